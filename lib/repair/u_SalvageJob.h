// The salvage job of the contained worker processes: salvage one tile file's records
// with libdb, put them through the record checks (and the content checks when asked), and write
// those kept into the empty temporary file the parent made (a dry run writes nothing). libdb may
// crash on a damaged file; in a worker that costs only this job. The reply carries the counts and
// the dropped records a user can fetch again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "u_RecordChecks.h"
#include "u_RepairOutcome.h"
#include "u_TestControl.h"
#include "u_WorkerMain.h"

struct TSalvageRequest {
  std::string FileName;
  std::string Target;  // the empty file to write the kept records to; "" for a dry run
  bool Aggressive = false;
  bool CheckRecords = true;  // false keeps every record
  uint32_t PageSize = 1024;  // of the database written to Target
  bool SkipVerify = false;   // libdb's DB->verify crashed on the file: salvage without it
  std::optional<TTileFileKind> Content = std::nullopt;  // the content checks too, of this kind
};

struct TSalvageReply {
  std::string Error;  // "" when the job ran through
  int64_t Salvaged = 0;
  int64_t Kept = 0;
  std::vector<TDroppedRecord> Dropped;
  int64_t DroppedNotListed = 0;  // dropped records left out of Dropped to bound the reply
};

std::string EncodeSalvageRequest(const TSalvageRequest& ARequest);
// Raises EStreamError "Bad worker message" on a payload of another shape.
TSalvageRequest DecodeSalvageRequest(std::string_view APayload);
std::string EncodeSalvageReply(const TSalvageReply& AReply);
// Raises EStreamError "Bad worker message" on a payload of another shape.
TSalvageReply DecodeSalvageReply(std::string_view APayload);

// Returns the job's reply; never raises (a failure is in Error). Runs in the worker, or
// in the calling process where a crash does not matter (tests).
TSalvageReply RunSalvageJob(const TSalvageRequest& ARequest);
// Returns the worker's function for wjSalvage: decodes the request, runs it, encodes the
// reply. With AControl's SalvageCrashOn it aborts on a file whose name ends in that text.
TWorkerJobHandler MakeSalvageJobHandler(const TTestControl& AControl);
