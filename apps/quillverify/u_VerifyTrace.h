// The verify cache front's trace callback for a run: writes every trace line to the trace
// file when one is given.
// Thread rule: used on the thread that owns the front.
#pragma once

#include <fstream>
#include <string>

class TVerifyTrace {
 public:
  // Opens (truncates) ATraceFile; empty: no file.
  explicit TVerifyTrace(const std::string& ATraceFile);

  // Returns whether the trace file, if one was asked for, is open.
  bool IsOpen() const { return !FWanted || FFile.is_open(); }
  // Takes one trace line of the front.
  void Write(const std::string& ALine);

 private:
  const bool FWanted;
  std::ofstream FFile;
};
