/*
 * Tallies the outcomes of a run's files and turns the tallies into printed lines. Add takes in one
 * outcome at a time, and the formatting functions only read, so they are meant to be called once
 * the last outcome is in. Add leaves Planned alone: it has to be set elsewhere before NotReached
 * gives a meaningful number.
 */
#include "u_RepairSummary.h"

#include <numeric>

namespace {

// The reasons' texts, in the order of TSkipReason.
constexpr const char* kSkipTexts[] = {
    "without a record",
    "recorded as not Error",
    "changed since their verification",
    "busy",
    "changed during the repair",
};
// The texts are looked up by the reason's number, so a reason added without a text stops the build
// here. The order of the texts is not checked.
static_assert(std::size(kSkipTexts) == static_cast<size_t>(TSkipReason::Count));

}  // namespace

void TRepairCounts::Add(const TRepairOutcome& AOutcome) {
  if (AOutcome.Result != TRepairResult::Interrupted) ++Reached;
  switch (AOutcome.Result) {
    case TRepairResult::Repaired:
    case TRepairResult::Checked:
      ++Repaired;
      break;
    case TRepairResult::Unrecoverable:
      ++Unrecoverable;
      break;
    case TRepairResult::Skipped:
      ++Skipped[static_cast<size_t>(AOutcome.SkipReason)];
      return;
    case TRepairResult::Failed:
      ++Failed;
      return;
    case TRepairResult::Interrupted:
      return;
  }
  // Only salvaged files get here, as the other cases returned above. A Repaired outcome with
  // Salvaged 10 and Kept 8 adds 8 to RecordsKept and 2 to Dropped.
  RecordsKept += AOutcome.Kept;
  Dropped += AOutcome.Salvaged - AOutcome.Kept;
}

int64_t TRepairCounts::SkippedTotal() const {
  // The type of the start value is the type of the sum; a plain 0 would add up in int.
  return std::accumulate(Skipped.begin(), Skipped.end(), int64_t{0});
}

std::string FormatFileLine(const std::string& AFileName, const TRepairOutcome& AOutcome) {
  return AFileName + ": kept " + std::to_string(AOutcome.Kept) + " of " +
         std::to_string(AOutcome.Salvaged) + " records (dropped " +
         std::to_string(AOutcome.Salvaged - AOutcome.Kept) + ")";
}

std::string FormatSummary(const TRepairCounts& ACounts, bool ADryRun) {
  return (ADryRun ? "Would repair: " : "Repaired: ") + std::to_string(ACounts.Repaired) +
         " Unrecoverable: " + std::to_string(ACounts.Unrecoverable) +
         " Skipped: " + std::to_string(ACounts.SkippedTotal()) +
         " Failed: " + std::to_string(ACounts.Failed) +
         " Records kept: " + std::to_string(ACounts.RecordsKept) +
         " Dropped: " + std::to_string(ACounts.Dropped);
}

std::string FormatInterruption(const TRepairCounts& ACounts) {
  const int64_t notReached = ACounts.NotReached();
  return "Interrupted: " + std::to_string(notReached) + (notReached == 1 ? " file" : " files") +
         " not reached";
}

std::string FormatSkipReasons(const TSkipCounts& ASkipped) {
  std::string text;
  for (size_t i = 0; i < ASkipped.size(); ++i) {
    if (ASkipped[i] == 0) continue;
    // Tests the text, not the index, as the first reasons may have been passed over: counts 0, 2,
    // 0, 0, 1 give "Skipped: 2 recorded as not Error, 1 changed during the repair".
    text += (text.empty() ? "Skipped: " : ", ") + std::to_string(ASkipped[i]) + " " + kSkipTexts[i];
  }
  return text;
}
