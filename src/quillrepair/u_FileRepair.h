// The repair of one tile file: the busy test; salvage of its records with libdb; the
// record checks; the kept records written to a hidden temporary file beside it, synced
// and checked with DB->verify and the record checks; then, unless the file changed
// meanwhile, the original kept as ".bad" and the repaired file renamed into its place.
// A dry run stops after the checks and writes nothing. Ctrl-C is heeded up to the
// moment the original is linked as ".bad"; from there the swap is finished.
// Thread rule: Run may be called on several threads at once.
#pragma once

#include <atomic>
#include <string>

#include "u_FileBusyCheck.h"
#include "u_RepairOutcome.h"
#include "u_RepairTestHook.h"

struct TRepairSettings {
  bool DryRun = false;
  bool Aggressive = false;  // libdb's aggressive salvage, as db5.3_dump -R
};

class TFileRepair {
 public:
  // REQUIRES: ABusyCheck, AHook and AStop outlive the object.
  TFileRepair(const TFileBusyCheck& ABusyCheck, const TRepairSettings& ASettings, const TRepairTestHook& AHook,
              const std::atomic<bool>& AStop)
      : FBusyCheck(ABusyCheck), FSettings(ASettings), FHook(AHook), FStop(AStop) {}

  // Returns what became of the file; never raises (an error is a Failed outcome).
  TRepairOutcome Run(const std::string& AFileName) const;

 private:
  TRepairOutcome Check(const std::string& AFileName) const;
  TRepairOutcome Repair(const std::string& AFileName, const TFileStatus& ABefore) const;
  void PutRepairedInPlace(const std::string& ATemporary, const std::string& AFileName, TRepairOutcome& AOutcome) const;

  const TFileBusyCheck& FBusyCheck;
  const TRepairSettings FSettings;
  const TRepairTestHook& FHook;
  const std::atomic<bool>& FStop;
};
