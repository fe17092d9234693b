// The busy test against locks and open files held by a real second process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "CaseName.h"
#include "FileHolder.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "u_FileBusyCheck.h"

namespace {

// One way for another process to hold the file, and the reason that the check must give for it.
struct TBusyCase {
  const char* Name;
  THold Hold;
  TFileBusyReason Expected;
};

class FileBusyCheckTest : public ::testing::TestWithParam<TBusyCase> {
 protected:
  // FDir has to be declared before FFile, whose initializer writes into that folder.
  TempDir FDir;
  std::string FFile = FDir.Write("z1/0/0/1.2.sdb", std::string(4096, 'x'));
};

TEST_P(FileBusyCheckTest, SeesWhatAnotherProcessHolds) {
  const TBusyCase& c = GetParam();
  TFileHolder holder(FFile, c.Hold);
  // Without this, the cases that expect None could pass although nothing was held.
  ASSERT_TRUE(holder.Holding());
  const TFileBusyCheck check(
      std::make_unique<TOpenForWritingIndex>(std::chrono::milliseconds(1000)));
  EXPECT_EQ(check.Check(FFile), c.Expected);
}

// Exclusive locks and opening for writing make a file busy; shared locks and opening for reading
// do not. Taking a record write lock needs a descriptor open for writing, so such a file matches
// two reasons, and the lock is the one expected.
INSTANTIATE_TEST_SUITE_P(
    Holds, FileBusyCheckTest,
    ::testing::Values(
        TBusyCase{"Nothing", THold::Nothing, TFileBusyReason::None},
        TBusyCase{"WriteLock", THold::WriteLock, TFileBusyReason::RecordLock},
        TBusyCase{"WriteLockOnRange", THold::WriteLockOnRange, TFileBusyReason::RecordLock},
        TBusyCase{"ReadLock", THold::ReadLock, TFileBusyReason::None},
        TBusyCase{"OfdWriteLock", THold::OfdWriteLock, TFileBusyReason::RecordLock},
        TBusyCase{"FlockEx", THold::FlockEx, TFileBusyReason::Flock},
        TBusyCase{"FlockSh", THold::FlockSh, TFileBusyReason::None},
        TBusyCase{"OpenWrite", THold::OpenWrite, TFileBusyReason::OpenForWriting},
        TBusyCase{"OpenReadWrite", THold::OpenReadWrite, TFileBusyReason::OpenForWriting},
        TBusyCase{"OpenRead", THold::OpenRead, TFileBusyReason::None}),
    TCaseName());

TEST(FileBusyCheck, MissingFileIsNotBusy) {
  TempDir dir;
  const TFileBusyCheck check(
      std::make_unique<TOpenForWritingIndex>(std::chrono::milliseconds(1000)));
  EXPECT_EQ(check.Check(dir / "gone.sdb"), TFileBusyReason::None);
}

TEST(FileBusyCheck, ThisProcessWritingIsNotBusy) {
  TempDir dir;
  const std::string file = dir.Write("a.sdb");
  const int fd = open(file.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const TFileBusyCheck check(
      std::make_unique<TOpenForWritingIndex>(std::chrono::milliseconds(1000)));
  // The descriptor must still be open here, since the case is that this process's own writing does
  // not count.
  EXPECT_EQ(check.Check(file), TFileBusyReason::None);
  close(fd);
}

TEST(OpenForWritingIndex, RenewsItsPictureOnlyWhenOld) {
  TempDir dir;
  const std::string file = dir.Write("a.sdb");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The argument is the age up to which a picture of the open files is used again: none at all
  // against a whole hour.
  TOpenForWritingIndex fresh(std::chrono::milliseconds(0));
  TOpenForWritingIndex lasting(std::chrono::hours(1));
  // Both indexes are asked before the holder starts, so each has a picture in which the file is
  // not open.
  EXPECT_FALSE(fresh.IsOpenForWriting(st.st_dev, st.st_ino));
  EXPECT_FALSE(lasting.IsOpenForWriting(st.st_dev, st.st_ino));
  TFileHolder holder(file, THold::OpenWrite);
  ASSERT_TRUE(holder.Holding());
  // Lets the picture of the first index grow older than its limit of 0 ms, however close together
  // the calls are.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(fresh.IsOpenForWriting(st.st_dev, st.st_ino));
  // The old picture still answers, so a file opened since it was taken goes unseen until the age
  // limit has passed.
  EXPECT_FALSE(lasting.IsOpenForWriting(st.st_dev, st.st_ino));
}

// A user other than root cannot read which files root's processes hold open: the index
// says that it misses some, and a file that a process of root holds open for writing is
// not seen. As root the case is made, then run as nobody.
TEST(OpenForWritingIndex, SaysWhenItCannotSeeTheOpenFilesOfOtherUsers) {
  // Carries the path of the held file to the run as nobody, which cannot learn it from this
  // function's variables.
  const char* kFileVariable = "QUILL_TEST_HELD_FILE";
  const auto lookUp = [](TOpenForWritingIndex& AIndex, const std::string& AFile) {
    // The index is asked by device and inode, which name the file itself and not one of its paths.
    struct stat st {};
    EXPECT_EQ(stat(AFile.c_str(), &st), 0);
    return AIndex.IsOpenForWriting(st.st_dev, st.st_ino);
  };
  if (RunningAsRoot()) {
    TempDir dir;
    // Lets other users pass through the folder; the run as nobody has to reach the file for its
    // stat call.
    chmod(dir.Path().c_str(), 0755);
    const std::string file = dir.Write("a.sdb");
    const TFileHolder holder(file, THold::OpenWrite);
    ASSERT_TRUE(holder.Holding());
    TOpenForWritingIndex index(std::chrono::hours(1));
    EXPECT_FALSE(index.MissesSomeProcesses());
    EXPECT_TRUE(lookUp(index, file));
    // The holder and the folder belong to this block, so both last through the call of
    // RunsUnprivileged.
    setenv(kFileVariable, file.c_str(), 1);
    const bool ranHere = RunsUnprivileged();
    unsetenv(kFileVariable);
    // If the test goes on from here, the variable is already gone, and the lines below end in the
    // skip.
    if (!ranHere) return;
  }
  const char* file = std::getenv(kFileVariable);
  if (file == nullptr) GTEST_SKIP() << "needs root to hold a file as another user";
  TOpenForWritingIndex index(std::chrono::hours(1));
  EXPECT_TRUE(index.MissesSomeProcesses());
  EXPECT_FALSE(lookUp(index, file));
}

}  // namespace
