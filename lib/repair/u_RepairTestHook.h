// Test hook: with a repair pause step in the test control, every repair stops at that
// step, says so on standard error ("quillrepair: test pause at STEP: PATH") and waits up
// to a minute, or until Ctrl-C; the tests interrupt or kill the run there. The steps, in
// order: "salvaged" (records checked, the temporary file not complete), "written" (the
// temporary file complete and checked), "linked" (the original also under its ".bad"
// name), "renamed" (the repaired file in place, not yet recorded).
// Thread rule: At may run on several threads at once.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "u_TestControl.h"

class TRepairTestHook {
 public:
  // Takes the step from AControl's RepairPause; none: At does nothing.
  // REQUIRES: AStop outlives the hook.
  TRepairTestHook(const TTestControl& AControl, const std::atomic<bool>& AStop)
      : FStep(AControl.RepairPause), FStop(AStop) {}

  // Pauses when AStep is the step asked for.
  void At(std::string_view AStep, const std::string& AFileName) const;

 private:
  std::string FStep;
  const std::atomic<bool>& FStop;
};
