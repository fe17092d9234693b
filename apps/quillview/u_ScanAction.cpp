#include "u_ScanAction.h"

#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr auto kHandOverInterval = std::chrono::milliseconds(50);

// The walk's host on the action's thread: it collects the rows and hands them over with
// the totals, and stops the walk when the action is stopped.
class TScanRows final : public ICacheScanWalkHost {
 public:
  TScanRows(TCacheAction& AAction, const TScanShowSwitches& AShow, std::chrono::milliseconds APause)
      : FAction(AAction), FShow(AShow), FPause(APause) {}

  TStatRec& Totals() { return FTotals; }
  void HandOver() {
    FAction.RowsFound(std::move(FRows), FTotals);
    FRows.clear();
    FNextHandOver = TClock::now() + kHandOverInterval;
  }

  bool GetShowOk() override { return FShow.ShowOk; }
  bool GetShowUnk() override { return FShow.ShowUnk; }
  void ListAddRow(TTreeNodeRec&& ARow) override { FRows.push_back(std::move(ARow)); }
  bool BeforeFile() override {
    if (FPause.count() > 0) std::this_thread::sleep_for(FPause);
    if (TClock::now() >= FNextHandOver) HandOver();
    return !FAction.Stopped();
  }

 private:
  TCacheAction& FAction;
  const TScanShowSwitches& FShow;
  const std::chrono::milliseconds FPause;
  std::vector<TTreeNodeRec> FRows;
  TStatRec FTotals;
  TClock::time_point FNextHandOver = TClock::now() + kHandOverInterval;
};

// However the walk ends, the rows it found and what it could not do reach the window.
void Scan(TCacheAction& AAction, const TCacheScanSource& ASource, const TScanShowSwitches& AShow,
          std::chrono::milliseconds APause) {
  TScanRows rows(AAction, AShow, APause);
  TScanProblems problems;
  std::exception_ptr failure;
  try {
    WalkCacheScan(rows, ASource, rows.Totals(), problems);
  } catch (...) {
    failure = std::current_exception();
  }
  rows.HandOver();
  AAction.SetScanProblems(std::move(problems));
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::unique_ptr<TCacheAction> StartScanAction(TCacheScanSource ASource,
                                              const TScanShowSwitches& AShow,
                                              std::chrono::milliseconds APause) {
  return std::make_unique<TCacheAction>(
      [source = std::move(ASource), &AShow, APause](TCacheAction& AAction) {
        Scan(AAction, source, AShow, APause);
      });
}
