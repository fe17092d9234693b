// The worker side of the contained worker processes. A program that runs workers calls
// RunWorkerIfAsked at the very top of main, before its own work; started by
// TWorkerProcess, it then serves requests until its parent closes the socket, and
// returns the exit code. A request names its job kind; the table maps each kind to the
// function that runs it in the worker. What runs there may crash or hang on damaged
// input: the parent loses only that job (see TWorkerPool).
//
// To add a job kind:
//   1. give it a number below, once for the whole project (kinds are never renumbered);
//   2. write its request and reply payloads with TWireWriter and read them with
//      TWireReader (u_WireCoding.h), in one unit of the job that both sides share;
//   3. put its function in the table that the program's main hands to RunWorkerIfAsked
//      (made with the main's test control when the job has test hooks, u_TestControl.h),
//      and send its requests through a TWorkerPool of that same program.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

enum TWorkerJobKind : uint32_t {
  wjVerify = 1,       // quillverify: libdb's verification of one tile file (u_VerifyJob)
  wjSalvage = 2,      // quillrepair: libdb's salvage of one tile file into a new one (u_SalvageJob)
  wjTileRecords = 3,  // quillexport: one page of a tile file's records, decoded (u_TileRecordsJob)
};

// The hidden first argument that makes a program a worker; the second is the parent's
// process id.
inline constexpr const char* kWorkerArgument = "--quill-worker";

// The largest frame either side takes; a longer one counts as a broken worker.
inline constexpr uint32_t kMaxWorkerFrame = 64u << 20;

// A job's function: takes the request payload, returns the reply payload. Whatever it
// raises ends the worker, which the parent sees as a job without an answer.
using TWorkerJobHandler = std::function<std::string(std::string_view APayload)>;
using TWorkerJobTable = std::map<uint32_t, TWorkerJobHandler>;

inline constexpr int kNotAWorker = -1;

// Returns kNotAWorker when AArgs do not ask for a worker. Otherwise serves the requests on
// descriptor 3 and returns the exit code: 0 when the parent closed the socket, 3 on an
// unknown job kind or a broken frame, 4 when a job raised. The worker ends when its
// parent dies.
[[nodiscard]] int RunWorkerIfAsked(int AArgCount, char** AArgs, const TWorkerJobTable& AJobs);
