// The verify job of the contained workers (job kind wjVerify): what quillverify's main
// process sends for one tile file, what the worker sends back, and the function the
// worker runs it with. Request: file name, deep flag, test pause in ms, content flag,
// list flag. Reply: status, result, size, creation time, last-write time, not-regular
// flag, the bad records (u_BadRecords.h).
#pragma once

#include <string>
#include <string_view>

#include "u_TestControl.h"
#include "u_TileFileVerifier.h"
#include "u_VerifyOutcome.h"
#include "u_WorkerMain.h"

struct TVerifyRequest {
  std::string FileName;
  TVerifyChecks Checks;
  int64_t PauseMs = 0;  // test hook: wait before verifying
};

std::string EncodeVerifyRequest(const TVerifyRequest& ARequest);
TVerifyRequest DecodeVerifyRequest(std::string_view APayload);
std::string EncodeVerifiedFile(const TVerifiedFile& AFile);
// Raises EStreamError on a broken reply.
TVerifiedFile DecodeVerifiedFile(std::string_view APayload);

// Returns the worker's function for wjVerify. Its busy test looks at locks only: whether
// another process has the file open for writing is the main process's test (one picture
// of /proc for the run, not one per worker). With AControl's VerifyCrashOn it aborts on a
// file whose name ends in that text.
TWorkerJobHandler MakeVerifyJobHandler(const TTestControl& AControl);
