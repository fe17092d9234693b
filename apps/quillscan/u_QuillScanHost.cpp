/*
 * Answers the callbacks of the cache scan for a run without a window. Rows go straight to the
 * writer or, when a sort column is set, into a list that WriteResult orders and writes after the
 * scan. BeforeFile drives both the progress line and the stop. Messages set an exit code, which
 * the caller has to read before it asks for the result.
 */
#include "u_QuillScanHost.h"

#include <cstdio>
#include <memory>

#include "u_BerkeleyDBVerifyCache.h"
#include "u_ProgramOptions.h"

namespace {
constexpr auto kRefreshInterval = std::chrono::milliseconds(250);
}

TQuillScanHost::TQuillScanHost(const TQuillScanOptions& AOptions, std::ostream& AOut,
                               std::ostream& AErr, bool AShowProgress,
                               const std::atomic<bool>& AStop)
    : FOptions(AOptions), FOut(AOut), FErr(AErr), FShowProgress(AShowProgress), FStop(AStop) {}

TScanResultWriter& TQuillScanHost::Writer() {
  // Made late because its constructor already writes a header: a run that ends before its first
  // row leaves the output empty.
  if (!FWriter) FWriter.emplace(FOut, FOptions.Format);
  return *FWriter;
}

void TQuillScanHost::ListAddRow(TTreeNodeRec&& ARow) {
  if (FOptions.SortColumn < 0) {
    Writer().Row(ARow);
  } else {
    FRows.push_back(std::move(ARow));
  }
}

void TQuillScanHost::WriteResult(const TStatRec& AStat) {
  // Without a sort column FRows is empty here, so only the totals are still to be written.
  SortRows(FRows, FOptions.SortColumn, FOptions.SortDescending);
  for (const TTreeNodeRec& row : FRows) Writer().Row(row);
  Writer().End(AStat);
}

void TQuillScanHost::ProgressStart() {
  FFilesSeen = 0;
  FStart = TClock::now();
  FNextRefresh = FStart + kRefreshInterval;
}

void TQuillScanHost::ProgressStop() {
  // Output that never got a progress line gets no control codes either.
  if (!FProgressShown) return;
  FErr << "\r\x1b[K" << std::flush;  // clear the progress line
  FProgressShown = false;
}

bool TQuillScanHost::BeforeFile() {
  ++FFilesSeen;
  if (FShowProgress) {
    const TClock::time_point now = TClock::now();
    if (now >= FNextRefresh) {
      WriteProgress(now);
      // Counted from now, not from the missed time, so a slow file is not followed by a burst of
      // refreshes.
      FNextRefresh = now + kRefreshInterval;
    }
  }
  // Keeps the answer given to the scan: a flag set after the last file does not mark a complete
  // result as interrupted.
  FInterrupted = FStop.load();
  return !FInterrupted;
}

void TQuillScanHost::WriteProgress(TClock::time_point ANow) {
  const double seconds = std::chrono::duration<double>(ANow - FStart).count();
  char line[96];
  // With no time elapsed the rate is 0 instead of a division by zero; 500 files in 2 seconds show
  // as 250 files/s.
  std::snprintf(line, sizeof line, "\r\x1b[K%lld files seen, %.0f files/s",
                static_cast<long long>(FFilesSeen), seconds > 0 ? FFilesSeen / seconds : 0.0);
  FErr << line << std::flush;
  FProgressShown = true;
}

void TQuillScanHost::ShowError(const std::string& AText) {
  FErr << kErrorPrefix << AText << "\n";
  FExitCode = kExitFailed;
}

bool TQuillScanHost::AskAbortIgnore(const std::string& AText) {
  if (FOptions.IgnoreUnavailable) return true;
  // The question's first line is the message; the second asks for a button.
  FErr << kErrorPrefix << AText.substr(0, AText.find('\n')) << "\n";
  // The cache may not have been created yet; then only the message is written.
  const std::string reason = FCache ? FCache->LastError() : std::string();
  if (!reason.empty()) FErr << kErrorPrefix << reason << "\n";
  FExitCode = UnopenedDatabaseStatus(FOptions.DbFileName);
  return false;
}

IBerkeleyDBVerifyCachePtr TQuillScanHost::CreateVerifyCache(const std::string& /*AFileName*/) {
  // The name the scan passes is ignored in favour of the option's. The pointer is shared with the
  // scan so that AskAbortIgnore can read LastError.
  FCache = std::make_shared<TBerkeleyDBVerifyCache>(FOptions.DbFileName, nullptr, omReadExisting);
  return FCache;
}
