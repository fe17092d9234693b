// One contained worker process, seen from the process that started it: a child that
// serves requests on a socket (see u_WorkerMain.h for its side). Started with
// posix_spawn and exec, never a bare fork, so it is safe to start from a process that
// runs threads. Frames on the socket, all integers in host order:
//   request: u32 byte count of what follows, u32 job kind, payload
//   reply:   u32 byte count of what follows, payload
// The payloads are the job kind's own (u_WireCoding.h).
// Thread rule: one thread at a time uses an object.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "u_Exceptions.h"
#include "u_FileDescriptor.h"

QUILL_DECLARE_EXCEPTION(EWorkerStart, Exception);
// Raises EWorkerStart "cannot start a worker process: <AError's text>".
[[noreturn]] void RaiseWorkerStart(int AError);

// How a worker process ended.
struct TWorkerEnd {
  int Signal = 0;    // the signal that ended it; 0 when it exited
  int ExitCode = 0;  // its exit status when it exited
};

enum class TWorkerRead { Pending, Reply, Ended };

class TWorkerProcess {
 public:
  // Starts AExecutable with the worker argument and this process's id; the worker gets
  // the socket as descriptor 3, standard input and output on /dev/null, standard error
  // shared, SIGINT ignored (Ctrl-C reaches the parent only, which stops the workers).
  // Raises EWorkerStart "cannot start a worker process: <reason>".
  explicit TWorkerProcess(const std::string& AExecutable);
  // Kills the worker if it still runs and waits for it.
  ~TWorkerProcess();
  TWorkerProcess(const TWorkerProcess&) = delete;
  TWorkerProcess& operator=(const TWorkerProcess&) = delete;

  // Sends one request; returns false when the worker is gone (errno tells why).
  [[nodiscard]] bool Send(uint32_t AKind, std::string_view APayload);
  // The descriptor to poll for replies (readable: a reply or the worker's end).
  int Fd() const { return FSocket.Get(); }
  // Reads what has arrived without blocking: Reply with the payload in AReply, Pending
  // while a reply is incomplete, Ended when the worker closed its end (it ended or broke).
  [[nodiscard]] TWorkerRead Read(std::string& AReply);
  // Kills the worker (SIGKILL) and returns how it ended.
  TWorkerEnd Kill();
  // Waits for a worker whose Read said Ended and returns how it ended.
  TWorkerEnd Reap();

 private:
  pid_t FPid = -1;
  TFileDescriptor FSocket;
  // The frame being read: its byte count, then its payload.
  uint32_t FFrameSize = 0;
  size_t FHeaderRead = 0;
  std::string FPayload;
  size_t FPayloadRead = 0;
};

// Returns the path that starts this program again: "/proc/self/exe".
std::string SelfExecutable();
