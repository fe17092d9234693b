// The cache scan's host in quillscan: answers the scan from the command-line options,
// writes the listed rows as they come (or collects them when they are to be sorted), the
// scan's messages to standard error and, when asked, a progress line (files seen, rate)
// refreshed every 250 ms from the call before each file. That call ends the scan once the
// stop flag is set; the rows are written on the scan's thread, so the scan stops between
// two rows.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "u_CacheScan.h"
#include "u_ExitStatus.h"
#include "u_QuillScanOptions.h"
#include "u_QuillScanOutput.h"

class TQuillScanHost final : public ICacheScanHost {
 public:
  // AOut gets the result, AErr the messages and, with AShowProgress, the progress line;
  // AStop (Ctrl-C) stops the scan before its next file.
  TQuillScanHost(const TQuillScanOptions& AOptions, std::ostream& AOut, std::ostream& AErr,
                 bool AShowProgress, const std::atomic<bool>& AStop);

  // Returns kExitOk, or the exit status of the message the scan stopped at.
  int ExitCode() const { return FExitCode; }
  // Returns whether the stop flag ended the scan before its end.
  bool Interrupted() const { return FInterrupted; }
  // Writes the result: the rows written so far or, sorted, the rows collected; then AStat.
  void WriteResult(const TStatRec& AStat);

  std::string GetRootText() override { return FOptions.CacheRoot; }
  bool GetShowOk() override { return FOptions.ShowOk; }
  bool GetShowUnk() override { return FOptions.ShowUnk; }
  void ListClear() override { FRows.clear(); }
  void ListSetEnabled(bool /*AEnabled*/) override {}
  void ListBeginUpdate() override {}
  void ListEndUpdate() override {}
  void ListAddRow(TTreeNodeRec&& ARow) override;
  void ProgressStart() override;
  void ProgressStop() override;
  void ProgressRefresh() override {}  // the totals are printed with the rows
  bool BeforeFile() override;
  void ShowError(const std::string& AText) override;
  bool AskAbortIgnore(const std::string& AText) override;
  // Returns the verify cache front over the database of the options; the scan's own
  // default name is the options' default too.
  IBerkeleyDBVerifyCachePtr CreateVerifyCache(const std::string& AFileName) override;

 private:
  using TClock = std::chrono::steady_clock;

  void WriteProgress(TClock::time_point ANow);

  // Returns the result's writer, made (writing the header) on first use.
  TScanResultWriter& Writer();

  const TQuillScanOptions& FOptions;
  std::ostream& FOut;
  std::ostream& FErr;
  const bool FShowProgress;
  const std::atomic<bool>& FStop;
  bool FInterrupted = false;
  IBerkeleyDBVerifyCachePtr FCache;  // the scan's, kept to tell why it is unavailable
  std::vector<TTreeNodeRec> FRows;   // kept only to be sorted
  std::optional<TScanResultWriter> FWriter;
  int FExitCode = kExitOk;
  int64_t FFilesSeen = 0;
  TClock::time_point FStart;
  TClock::time_point FNextRefresh;
  bool FProgressShown = false;
};
