/*
 * Appends trace lines to a file emptied at the start, flushing each so that an abrupt end of the
 * process does not lose it.
 */
#include "u_VerifyTrace.h"

TVerifyTrace::TVerifyTrace(const std::string& ATraceFile) : FWanted(!ATraceFile.empty()) {
  if (FWanted) FFile.open(ATraceFile, std::ios::binary | std::ios::trunc);
}

void TVerifyTrace::Write(const std::string& ALine) {
  if (FFile.is_open()) {
    FFile << ALine;
    FFile.flush();
  }
}
