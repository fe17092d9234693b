#include "u_VerifyTrace.h"

#include <string_view>

namespace {

constexpr std::string_view kExceptionPrefix = "<< !!! EXCEPTION: ";

}  // namespace

TVerifyTrace::TVerifyTrace(const std::string& ATraceFile) : FWanted(!ATraceFile.empty()) {
  if (FWanted) FFile.open(ATraceFile, std::ios::binary | std::ios::trunc);
}

void TVerifyTrace::Write(const std::string& ALine) {
  if (FFile.is_open()) {
    FFile << ALine;
    FFile.flush();
  }
  if (ALine.compare(0, kExceptionPrefix.size(), kExceptionPrefix) == 0) {
    const size_t end = ALine.find_last_not_of("\r\n");
    FLastError = ALine.substr(kExceptionPrefix.size(), end + 1 - kExceptionPrefix.size());
  }
}
