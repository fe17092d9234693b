// The repair of one tile file: the busy test; the repair lock on the file, held to the
// end; a salvage job (libdb's salvage, the record checks and, when asked, the content
// checks, the kept records written to a hidden temporary file beside the file and
// synced); the temporary file checked with DB->verify and the same checks; then, unless
// the file changed meanwhile, the original kept as ".bad" and the repaired file put in
// its place (see PutInPlace); a file found changed then stays and fails. A dry run's
// salvage job writes nothing, and the repair ends there. Ctrl-C is heeded up to the
// moment the original is linked as ".bad"; from there the swap is finished. A file that
// a killed run repaired but did not record is only checked.
// Thread rule: Run may be called on several threads at once, each with its own salvage.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "u_FileBusyCheck.h"
#include "u_FilePlacement.h"
#include "u_RecordChecks.h"
#include "u_RepairOutcome.h"
#include "u_RepairPlan.h"
#include "u_RepairTestHook.h"
#include "u_SalvageJob.h"

struct TRepairSettings {
  bool DryRun = false;
  bool Aggressive = false;  // libdb's aggressive salvage, as db5.3_dump -R
  bool Content = false;     // the content checks too (u_RecordChecks.h)
};

// Runs a salvage job: its reply, or none when Ctrl-C stopped it.
using TSalvageRunner = std::function<std::optional<TSalvageReply>(const TSalvageRequest& ARequest)>;

class TFileRepair {
 public:
  // REQUIRES: ABusyCheck, AHook and AStop outlive the object.
  TFileRepair(const TFileBusyCheck& ABusyCheck, const TRepairSettings& ASettings,
              const TRepairTestHook& AHook, const std::atomic<bool>& AStop)
      : FBusyCheck(ABusyCheck), FSettings(ASettings), FHook(AHook), FStop(AStop) {}

  // Returns what became of the job's file; never raises (an error is a Failed outcome).
  TRepairOutcome Run(const TRepairJob& AJob, const TSalvageRunner& ASalvage) const;

 private:
  // An earlier run's repair: Repaired when the file passes its checks, else Skipped.
  TRepairOutcome CheckEarlierRepair(const std::string& AFileName) const;
  // Locks the file and repairs it into a temporary file, which goes at the end; a
  // temporary file that cannot be removed is told in the outcome.
  TRepairOutcome Repair(const TRepairJob& AJob, const TSalvageRunner& ASalvage) const;
  // Repairs the file, in state ABefore, into ATemporary and puts it in place.
  TRepairOutcome RepairInto(TTemporaryFile& ATemporary, const std::string& AFileName,
                            const TFileStatus& ABefore, const TSalvageRunner& ASalvage) const;
  // Salvages into ATarget ("" for a dry run) and counts into AOutcome; returns false
  // when Ctrl-C stopped the salvage.
  [[nodiscard]] bool Salvage(const std::string& AFileName, const std::string& ATarget,
                             const TSalvageRunner& ASalvage, TRepairOutcome& AOutcome) const;
  // Keeps the original, the file in state AChecked, as ".bad" and puts the repaired file
  // of ATemporary in its place.
  void PutInPlaceOfOriginal(TTemporaryFile& ATemporary, const std::string& AFileName,
                            const TFileStatus& AChecked, TRepairOutcome& AOutcome) const;

  // Returns the checks that the records of AFileName go through.
  TRecordChecks ChecksOf(const std::string& AFileName) const;

  const TFileBusyCheck& FBusyCheck;
  const TRepairSettings FSettings;
  const TRepairTestHook& FHook;
  const std::atomic<bool>& FStop;
};
