/*
 * Turns one damaged tile file into a repaired one, or into an outcome that says why not. Run tests
 * for a busy file, notes its state, and sends it to Check or Repair. Both feed the salvage through
 * a TRecordFilter and differ in where the kept records go. Repair compares the noted state with
 * the file just before the swap, so the order of these steps matters. Errors travel as exceptions
 * up to Run, which turns them into a Failed outcome.
 */
#include "u_FileRepair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "u_Exceptions.h"
#include "u_FilePlacement.h"
#include "u_KeptKeys.h"
#include "u_RecordFilter.h"
#include "u_RecordSalvage.h"
#include "u_TileDatabaseWriter.h"
#include "u_TileFileVerifier.h"
#include "u_BerkeleyDBVerifyCache.h"

namespace {

// Removes the temporary file when the repair leaves before the file is in place.
class TTemporaryFile {
 public:
  explicit TTemporaryFile(std::string AFileName) : FFileName(std::move(AFileName)) {}
  // An empty name means the file was released, so nothing is unlinked.
  ~TTemporaryFile() {
    if (!FFileName.empty()) unlink(FFileName.c_str());
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  void Release() { FFileName.clear(); }

 private:
  std::string FFileName;
};

// Device and inode are compared too, so another file put under the same name counts as changed
// even with equal size and times.
bool IsSameState(const TFileStatus& A, const TFileStatus& B) {
  return A.Size == B.Size && A.CreationTime == B.CreationTime && A.LastWriteTime == B.LastWriteTime &&
         A.Device == B.Device && A.Inode == B.Inode;
}

struct stat StatOf(const std::string& AFileName) {
  struct stat st;
  if (stat(AFileName.c_str(), &st) != 0) throw EInOutError("cannot read " + AFileName + ": " + std::strerror(errno));
  return st;
}

// Gives the repaired file the original's permission bits and, where the run may, owner.
void TakeOverAccess(const std::string& ATemporary, const struct stat& AOriginal) {
  // The mask drops the file type and keeps the permission, set-ID and sticky bits: st_mode 0100644
  // gives 0644.
  if (chmod(ATemporary.c_str(), AOriginal.st_mode & 07777) != 0) {
    throw EInOutError("cannot set the permissions of " + ATemporary + ": " + std::strerror(errno));
  }
  if (chown(ATemporary.c_str(), AOriginal.st_uid, AOriginal.st_gid) != 0) {
    // Only root may give a file away; the repaired file then belongs to the user of the run.
  }
}

// Salvages the file's records into AFilter and counts them into AOutcome.
void SalvageInto(const std::string& AFileName, bool AAggressive, TRecordFilter& AFilter, TRepairOutcome& AOutcome) {
  const TSalvageOutcome salvage =
      SalvageRecords(AFileName, AAggressive, [&AFilter](const TSalvagedRecord& ARecord) { AFilter.Take(ARecord); });
  AFilter.AddUnreadable(salvage.Unreadable);
  // A system error (a file that cannot be read) is a failure; libdb's own codes only
  // say that the salvage did not get through the whole damaged file.
  if (salvage.Code > 0 && AFilter.Salvaged() == 0) {
    throw EInOutError("cannot salvage " + AFileName + ": " + std::strerror(salvage.Code));
  }
  AOutcome.Salvaged = AFilter.Salvaged();
  AOutcome.Kept = AFilter.Kept();
  AOutcome.Dropped = AFilter.DroppedToFetch();
}

}  // namespace

TRepairOutcome TFileRepair::Run(const std::string& AFileName) const {
  try {
    TRepairOutcome outcome;
    TFileStatus before;
    if (FBusyCheck.Check(AFileName) != TFileBusyReason::None) {
      outcome.Result = TRepairResult::Skipped;
      outcome.SkipReason = TSkipReason::Busy;
      return outcome;
    }
    // Taken before any record is read, so that a write during the salvage shows up in Repair's
    // later comparison.
    if (!QueryFile(AFileName, before)) throw EInOutError("cannot read " + AFileName + ": " + std::strerror(errno));
    return FSettings.DryRun ? Check(AFileName) : Repair(AFileName, before);
  } catch (...) {
    // A fresh outcome, so the counts of a half-done repair are not reported with the failure.
    TRepairOutcome failed;
    failed.Result = TRepairResult::Failed;
    failed.Message = DescribeCurrentException().Message;
    return failed;
  }
}

TRepairOutcome TFileRepair::Check(const std::string& AFileName) const {
  TRepairOutcome outcome;
  TKeptKeys kept;
  // The filter passes its records to kept and not to a database writer.
  TRecordFilter filter(kept, HasCheckedRecords(AFileName));
  SalvageInto(AFileName, FSettings.Aggressive, filter, outcome);
  outcome.Result = outcome.Kept > 0 ? TRepairResult::Checked : TRepairResult::Unrecoverable;
  return outcome;
}

TRepairOutcome TFileRepair::Repair(const std::string& AFileName, const TFileStatus& ABefore) const {
  TRepairOutcome outcome;
  const struct stat original = StatOf(AFileName);
  const bool checkRecords = HasCheckedRecords(AFileName);
  const std::string temporary = TemporaryNameFor(AFileName);
  // Declared before the writer and the hold, so it is destroyed after them: on an early return or
  // an exception both are gone before the file is unlinked.
  TTemporaryFile cleanup(temporary);
  TTileDatabaseWriter writer(temporary, PageSizeOfFile(AFileName), original.st_mode & 0777);
  const TTemporaryHold hold(temporary);
  TRecordFilter filter(writer, checkRecords);
  SalvageInto(AFileName, FSettings.Aggressive, filter, outcome);
  FHook.At("salvaged", AFileName);
  // With nothing kept there is no file worth putting in place; the original stays as it is and
  // cleanup removes the temporary file.
  if (outcome.Kept == 0) {
    outcome.Result = TRepairResult::Unrecoverable;
    return outcome;
  }
  // Finish comes before the check, because VerifyTileDatabase opens the temporary file by name and
  // must find it complete.
  writer.Finish();
  TakeOverAccess(temporary, original);
  const TVerifyOutcome check = VerifyTileDatabase(temporary, checkRecords);
  if (check.Status != vsOK) {
    throw Exception("the repaired file fails its check, result " + VerifyResultToStr(check.Result));
  }
  FHook.At("written", AFileName);
  TFileStatus now;
  // Last look at the stop flag; PutRepairedInPlace does not read it. A file that can no longer be
  // queried is treated like a changed one.
  if (FStop.load()) {
    outcome.Result = TRepairResult::Interrupted;
  } else if (!QueryFile(AFileName, now) || !IsSameState(ABefore, now)) {
    outcome.Result = TRepairResult::Skipped;
    outcome.SkipReason = TSkipReason::ChangedDuringRepair;
  } else {
    PutRepairedInPlace(temporary, AFileName, outcome);
    // Reached only if the swap raised nothing; after an exception the destructor still unlinks the
    // temporary name.
    cleanup.Release();
  }
  return outcome;
}

void TFileRepair::PutRepairedInPlace(const std::string& ATemporary, const std::string& AFileName,
                                     TRepairOutcome& AOutcome) const {
  // Must come before PutInPlace, which gives the name to the repaired file: the original needs its
  // second name by then.
  KeepAsBad(AFileName);
  FHook.At("linked", AFileName);
  PutInPlace(ATemporary, AFileName);
  // Queried after the rename, so NewState describes the repaired file and not the damaged one.
  if (!QueryFile(AFileName, AOutcome.NewState)) {
    throw EInOutError("cannot read the repaired " + AFileName + ": " + std::strerror(errno));
  }
  FHook.At("renamed", AFileName);
  AOutcome.Result = TRepairResult::Repaired;
}
