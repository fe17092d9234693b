// The repair of one file with the salvage job run in this process: what is left on disk
// in each way a repair can end.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "CaseName.h"
#include "RepairTestSupport.h"
#include "TempDir.h"
#include "TileDatabase.h"
#include "u_DateTime.h"
#include "u_FileRepair.h"
#include "u_TileFileVerifier.h"

namespace {

// Gives each test a fresh damaged tile file and runs the repair on it with a salvage function the
// test chooses. The outcome is then compared with what the folder and the file really hold.
class FileRepairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeTileFile(FFile, {"--records", "150", "--meta", "--bad-checksums", "4"}));
    ASSERT_TRUE(DamageMiddlePage(FFile));
    // Read after the damage, so "unchanged" in these tests means equal to the damaged file.
    FOriginal = ReadFileText(FFile);
  }

  // Returns the file's record as a verification of it now would make it.
  TBerkeleyDBFileInfoRec RecordNow() const {
    TFileStatus status;
    EXPECT_TRUE(QueryFile(FFile, status));
    TBerkeleyDBFileInfoRec record;
    // Size and both times come from the file as it is now, so the repair finds no difference from
    // its record unless a test makes one.
    record.ID = 1;
    record.Size = status.Size;
    record.CreationTime = FileTimeToLocalDateTime(status.CreationTime);
    record.LastWriteTime = FileTimeToLocalDateTime(status.LastWriteTime);
    record.VerifyStatus = vsError;
    return record;
  }

  // The record is made at this call, so whatever a test did to the file beforehand is already in
  // it.
  TRepairOutcome Run(const TSalvageRunner& ARunner, bool ADryRun = false) const {
    return RunWithRecord(ARunner, RecordNow(), ADryRun);
  }
  TRepairOutcome RunWithRecord(const TSalvageRunner& ARunner, const TBerkeleyDBFileInfoRec& ARecord,
                               bool ADryRun = false) const {
    const TFileRepair repair(FBusyCheck, {ADryRun, false}, FHook, FStop);
    return repair.Run({FFile, 1, false, ARecord}, ARunner);
  }

  // Returns the names in the file's folder.
  std::set<std::string> Folder() const {
    // Lists every name, so a temporary file left behind makes the comparison fail.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FDir / "z3/0/0"))
      names.insert(entry.path().filename());
    return names;
  }

  // Wraps the reply in an optional to fit the runner, where an empty one stands for an interrupted
  // salvage.
  static std::optional<TSalvageReply> InProcess(const TSalvageRequest& ARequest) {
    return RunSalvageJob(ARequest);
  }

  // The order of these members matters, as they are initialised from top to bottom: FFile is built
  // from FDir, and FHook is given FStop.
  TempDir FDir;
  const std::string FFile = FDir / "z3/0/0/7.8.sdb";
  std::string FOriginal;
  const TFileBusyCheck FBusyCheck{nullptr};
  std::atomic<bool> FStop{false};
  const TRepairTestHook FHook{TTestControl(), FStop};
};

TEST_F(FileRepairTest, RepairedFileTakesThePlaceOfTheOriginalKeptAsBad) {
  // A mode set on purpose, so that the permission check at the end shows it was carried over to
  // the new file.
  chmod(FFile.c_str(), 0640);
  const TRepairOutcome outcome = Run(InProcess);
  ASSERT_EQ(outcome.Result, TRepairResult::Repaired) << outcome.Message;
  EXPECT_EQ(Folder(), (std::set<std::string>{"7.8.sdb", "7.8.sdb.bad"}));
  EXPECT_EQ(ReadFileText(FFile + ".bad"), FOriginal);
  EXPECT_EQ(VerifyTileDatabase(FFile, TRecordChecks{true}).Status, vsOK);
  // The repaired file must hold the same records as the dump and scrub pipeline gets from the
  // original, now under .bad.
  EXPECT_EQ(DumpedRecords(FFile), ScrubbedSalvage(FFile + ".bad"));
  EXPECT_EQ(outcome.Kept, static_cast<int64_t>(DumpedRecords(FFile).size()));
  // A fresh query, because NewState must describe the file that now has the name and not the one
  // moved aside.
  TFileStatus now;
  ASSERT_TRUE(QueryFile(FFile, now));
  EXPECT_EQ(outcome.NewState.Inode, now.Inode);
  EXPECT_EQ(outcome.NewState.Size, now.Size);
  EXPECT_EQ(std::filesystem::status(FFile).permissions(), std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write |
                                                              std::filesystem::perms::group_read);
}

// One way for a repair to end without replacing the file, brought about by the salvage function
// alone.
struct TLeftAloneCase {
  const char* Name;
  TRepairResult Result;
  // What the salvage does: runs, and may first change the file or answer otherwise.
  std::function<std::optional<TSalvageReply>(const TSalvageRequest&)> Salvage;
};

class FileLeftAloneTest : public FileRepairTest,
                          public ::testing::WithParamInterface<TLeftAloneCase> {};

TEST_P(FileLeftAloneTest, KeepsTheOriginalAndLeavesNoTemporaryFile) {
  const TRepairOutcome outcome = Run(GetParam().Salvage);
  EXPECT_EQ(outcome.Result, GetParam().Result) << outcome.Message;
  EXPECT_EQ(Folder(), std::set<std::string>{"7.8.sdb"});
  // The skipped case appends to the file itself, so its content cannot equal FOriginal any more.
  if (GetParam().Result != TRepairResult::Skipped) {
    EXPECT_EQ(ReadFileText(FFile), FOriginal);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FileLeftAloneTest,
    ::testing::Values(
        TLeftAloneCase{"ChangedMeanwhile", TRepairResult::Skipped,
                       [](const TSalvageRequest& ARequest) -> std::optional<TSalvageReply> {
                         // The file grows by four bytes after its record was made, which the
                         // repair must notice although the salvage succeeds. The unnamed stream
                         // closes at the end of this statement, so the bytes are written before
                         // the salvage reads.
                         std::ofstream(ARequest.FileName, std::ios::app) << "more";
                         return RunSalvageJob(ARequest);
                       }},
        TLeftAloneCase{
            "Interrupted", TRepairResult::Interrupted,
            [](const TSalvageRequest&) -> std::optional<TSalvageReply> { return std::nullopt; }},
        TLeftAloneCase{"WorkerCrashed", TRepairResult::Failed,
                       [](const TSalvageRequest&) -> std::optional<TSalvageReply> {
                         // A reply that carries an error means Failed, whereas no reply at all, as
                         // in the case above, means Interrupted.
                         TSalvageReply reply;
                         reply.Error = "libdb's salvage crashed (signal 11, Segmentation fault)";
                         return reply;
                       }},
        TLeftAloneCase{"NothingKept", TRepairResult::Unrecoverable,
                       [](const TSalvageRequest& ARequest) -> std::optional<TSalvageReply> {
                         TSalvageRequest none = ARequest;
                         none.FileName = ARequest.Target;  // an empty file: no records
                         TSalvageReply reply = RunSalvageJob(none);
                         // With an error left in, the repair would end as Failed; cleared, the
                         // lack of records decides and gives Unrecoverable.
                         reply.Error.clear();
                         return reply;
                       }}),
    TCaseName());

TEST_F(FileRepairTest, FileWrittenSinceItWasLookedUpIsLeftAlone) {
  TBerkeleyDBFileInfoRec record = RecordNow();
  // One byte less than the real size is what a record would show if the file had grown since the
  // lookup.
  record.Size -= 1;
  const TRepairOutcome outcome = RunWithRecord(InProcess, record);
  EXPECT_EQ(outcome.Result, TRepairResult::Skipped);
  EXPECT_EQ(outcome.SkipReason, TSkipReason::ChangedDuringRepair);
  EXPECT_EQ(Folder(), std::set<std::string>{"7.8.sdb"});
  EXPECT_EQ(ReadFileText(FFile), FOriginal);
}

TEST_F(FileRepairTest, DryRunCountsAndChangesNothing) {
  const TRepairOutcome outcome = Run(InProcess, true);
  EXPECT_EQ(outcome.Result, TRepairResult::Checked) << outcome.Message;
  // A dry run still does the salvage, so its count matches the pipeline's although nothing is
  // replaced.
  EXPECT_EQ(outcome.Kept, static_cast<int64_t>(ScrubbedSalvage(FFile).size()));
  EXPECT_EQ(Folder(), std::set<std::string>{"7.8.sdb"});
  EXPECT_EQ(ReadFileText(FFile), FOriginal);
}

// A plain open of a FIFO for reading blocks until someone opens it for writing. Nobody does here,
// so a repair that opened it that way would hang the test.
TEST_F(FileRepairTest, FifoFailsWithoutWaitingForAWriter) {
  std::filesystem::remove(FFile);
  ASSERT_EQ(mkfifo(FFile.c_str(), 0644), 0);
  const TRepairOutcome outcome = Run(InProcess);
  EXPECT_EQ(outcome.Result, TRepairResult::Failed);
  EXPECT_EQ(outcome.Message, FFile + " is not a regular file");
  EXPECT_EQ(Folder(), std::set<std::string>{"7.8.sdb"});
}

TEST_F(FileRepairTest, FileLockedByAnotherIsBusy) {
  const int fd = open(FFile.c_str(), O_RDONLY);
  // A flock lock belongs to the open file description, so it also shuts out a second open in this
  // same process. The descriptor must stay open until Run returns, because closing it drops the
  // lock.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  const TRepairOutcome outcome = Run(InProcess);
  close(fd);
  EXPECT_EQ(outcome.Result, TRepairResult::Skipped);
  EXPECT_EQ(outcome.SkipReason, TSkipReason::Busy);
  EXPECT_EQ(ReadFileText(FFile), FOriginal);
}

}  // namespace
