/*
 * Turns one repair job into one outcome. Run picks the path: a record-only check, a dry run that
 * salvages with no target, or a full repair, where Repair holds the lock and the temporary file
 * while RepairInto salvages, verifies and swaps. The file state read through the lock is passed
 * down and compared again later, so a file that changed on the way is not replaced. Errors travel
 * as exceptions and end as a Failed outcome, in Repair when a temporary file exists, else in Run.
 */
#include "u_FileRepair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "u_BtreeMetaPage.h"
#include "u_Exceptions.h"
#include "u_FilePlacement.h"
#include "u_TileDatabaseWriter.h"
#include "u_TileFileVerifier.h"

namespace {

// Reads errno itself, so it must follow the failed call before another call can overwrite errno.
[[noreturn]] void FailWithErrno(const std::string& AWhat) {
  throw EInOutError(AWhat + ": " + std::strerror(errno));
}

// Gives the repaired file the original's permission bits and, where the run may, owner.
void TakeOverAccess(const std::string& ATemporary, const std::string& AOriginal) {
  struct stat original;
  if (stat(AOriginal.c_str(), &original) != 0) FailWithErrno("cannot read " + AOriginal);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits: 0100644
  // becomes 0644.
  if (chmod(ATemporary.c_str(), original.st_mode & 07777) != 0)
    FailWithErrno("cannot set the permissions of " + ATemporary);
  if (chown(ATemporary.c_str(), original.st_uid, original.st_gid) != 0) {
    // Only root may give a file away; the repaired file then belongs to the user of the run.
  }
}

TRepairOutcome ResultOnly(TRepairResult AResult) {
  TRepairOutcome outcome;
  outcome.Result = AResult;
  return outcome;
}

TRepairOutcome Skipped(TSkipReason AReason) {
  TRepairOutcome outcome = ResultOnly(TRepairResult::Skipped);
  outcome.SkipReason = AReason;
  return outcome;
}

// Works only inside a catch block, as it describes the exception in flight. It starts from a fresh
// outcome, so counts gathered before the error are not reported.
TRepairOutcome FailedByCurrentException() {
  TRepairOutcome failed = ResultOnly(TRepairResult::Failed);
  failed.Message = DescribeCurrentException().Message;
  return failed;
}

}  // namespace

TRepairOutcome TFileRepair::Run(const TRepairJob& AJob, const TSalvageRunner& ASalvage) const {
  const std::string& fileName = AJob.FileName;
  try {
    if (FBusyCheck.Check(fileName) != TFileBusyReason::None) return Skipped(TSkipReason::Busy);
    // libdb would wait for ever on a FIFO; only a regular file can be a tile database.
    struct stat st;
    if (stat(fileName.c_str(), &st) != 0) FailWithErrno("cannot read " + fileName);
    if (!S_ISREG(st.st_mode)) throw EInOutError(fileName + " is not a regular file");
    // Tested before DryRun, so a dry run also comes this way; CheckEarlierRepair then reports
    // Checked in place of Repaired.
    if (AJob.RecordOnly) return CheckEarlierRepair(fileName);
    if (!FSettings.DryRun) return Repair(AJob, ASalvage);
    TRepairOutcome outcome;
    if (!Salvage(fileName, "", ASalvage, outcome)) return ResultOnly(TRepairResult::Interrupted);
    // One record kept out of 500 is enough for Checked; with none kept the result is
    // Unrecoverable, as in a full repair.
    outcome.Result = outcome.Kept > 0 ? TRepairResult::Checked : TRepairResult::Unrecoverable;
    return outcome;
  } catch (...) {
    return FailedByCurrentException();
  }
}

TRecordChecks TFileRepair::ChecksOf(const std::string& AFileName) const {
  return RecordChecksOf(AFileName, true, FSettings.Content);
}

TRepairOutcome TFileRepair::CheckEarlierRepair(const std::string& AFileName) const {
  // A file that fails here is treated like any other that changed since its record: it is skipped
  // and left untouched.
  if (VerifyTileDatabase(AFileName, ChecksOf(AFileName)).Status != vsOK) {
    return Skipped(TSkipReason::Changed);
  }
  TRepairOutcome outcome =
      ResultOnly(FSettings.DryRun ? TRepairResult::Checked : TRepairResult::Repaired);
  // Nothing was salvaged in this run, so the counts stay 0 and BadName stays empty.
  outcome.ByEarlierRun = true;
  if (!QueryFile(AFileName, outcome.NewState)) FailWithErrno("cannot read " + AFileName);
  return outcome;
}

bool TFileRepair::Salvage(const std::string& AFileName, const std::string& ATarget,
                          const TSalvageRunner& ASalvage, TRepairOutcome& AOutcome) const {
  TSalvageRequest request;
  request.FileName = AFileName;
  request.Target = ATarget;
  request.Aggressive = FSettings.Aggressive;
  const TRecordChecks checks = ChecksOf(AFileName);
  request.CheckRecords = checks.Records;
  request.Content = checks.Content;
  request.PageSize = PageSizeOfFile(AFileName);
  std::optional<TSalvageReply> reply = ASalvage(request);
  // AOutcome is filled only after a reply without an error, so on an interruption or a raise it is
  // as the caller passed it.
  if (!reply) return false;
  if (!reply->Error.empty()) throw Exception(reply->Error);
  AOutcome.Salvaged = reply->Salvaged;
  AOutcome.Kept = reply->Kept;
  AOutcome.Dropped = std::move(reply->Dropped);
  AOutcome.DroppedNotListed = reply->DroppedNotListed;
  return true;
}

TRepairOutcome TFileRepair::Repair(const TRepairJob& AJob, const TSalvageRunner& ASalvage) const {
  const std::string& fileName = AJob.FileName;
  // Declared before the temporary file and so destroyed after it: the lock is still held while the
  // temporary file is removed.
  const TFileDescriptor lock = LockForRepair(fileName);
  if (!lock.IsOpen()) return Skipped(TSkipReason::Busy);
  // The state of the file locked, which is the file the repair checks and keeps.
  TFileStatus before;
  if (!QueryOpenFile(lock.Get(), before)) FailWithErrno("cannot read " + fileName);
  // Written since the run looked it up: what is there now was not found in Error.
  if (!MatchesRecord(before, AJob.Recorded)) return Skipped(TSkipReason::ChangedDuringRepair);
  TTemporaryFile temporary(fileName);
  TRepairOutcome outcome;
  // Run would catch the exception too, but catching it here lets the result of Remove be reported
  // together with a failure.
  try {
    outcome = RepairInto(temporary, fileName, before, ASalvage);
  } catch (...) {
    outcome = FailedByCurrentException();
  }
  // After an exchange the temporary name holds the original, and this removes that name; the bytes
  // live on under the ".bad" name. On the other paths it removes the unused repaired file, unless
  // Keep was called.
  outcome.TemporaryLeft = temporary.Remove();
  return outcome;
}

TRepairOutcome TFileRepair::RepairInto(TTemporaryFile& ATemporary, const std::string& AFileName,
                                       const TFileStatus& ABefore,
                                       const TSalvageRunner& ASalvage) const {
  TRepairOutcome outcome;
  if (!Salvage(AFileName, ATemporary.Name(), ASalvage, outcome))
    return ResultOnly(TRepairResult::Interrupted);
  FHook.At("salvaged", AFileName);
  // Must come before the swap, or a database without records would take the place of the damaged
  // file.
  if (outcome.Kept == 0) {
    outcome.Result = TRepairResult::Unrecoverable;
    return outcome;
  }
  TakeOverAccess(ATemporary.Name(), AFileName);
  // The checks are chosen by the original's name, not the temporary one, so the file is verified
  // with the same set that salvage applied.
  const TVerifyOutcome check = VerifyTileDatabase(ATemporary.Name(), ChecksOf(AFileName));
  if (check.Status != vsOK) {
    throw Exception("the repaired file fails its check: " + OutcomeText(check));
  }
  FHook.At("written", AFileName);
  // The last look at the stop flag. Past this point the original gets its second name and the swap
  // runs to its end.
  if (FStop.load()) return ResultOnly(TRepairResult::Interrupted);
  // flock is advisory, so a program that does not ask for the lock can still write to the file or
  // rename another over it. The size and times show the first, the inode the second.
  if (!IsSameState(ABefore, FileStateOf(AFileName)))
    return Skipped(TSkipReason::ChangedDuringRepair);
  PutInPlaceOfOriginal(ATemporary, AFileName, ABefore, outcome);
  return outcome;
}

void TFileRepair::PutInPlaceOfOriginal(TTemporaryFile& ATemporary, const std::string& AFileName,
                                       const TFileStatus& AChecked,
                                       TRepairOutcome& AOutcome) const {
  // The second name must exist before the exchange: afterwards the original is reachable under the
  // temporary name, which Repair removes.
  AOutcome.BadName = KeepAsBad(AFileName, AChecked);
  if (AOutcome.BadName.empty()) {
    // Replaces the whole outcome, so the salvage counts of a file that is skipped are not
    // reported.
    AOutcome = Skipped(TSkipReason::ChangedDuringRepair);
    return;
  }
  FHook.At("linked", AFileName);
  const TPlacement placement = PutInPlace(ATemporary, AFileName, AChecked);
  if (placement == TPlacement::Changed) {
    throw Exception(
        "it changed during the repair; the file now in its place stays, and the "
        "original is kept as " +
        AOutcome.BadName);
  }
  AOutcome.RenamedWithoutExchange = placement == TPlacement::Renamed;
  if (!QueryFile(AFileName, AOutcome.NewState))
    FailWithErrno("cannot read the repaired " + AFileName);
  FHook.At("renamed", AFileName);
  AOutcome.Result = TRepairResult::Repaired;
}
