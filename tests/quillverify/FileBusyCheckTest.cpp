// The busy test against locks and open files held by a real second process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "TempDir.h"
#include "u_FileBusyCheck.h"

namespace {

enum class THold { Nothing, WriteLock, WriteLockOnRange, ReadLock, OfdWriteLock, FlockEx, FlockSh, OpenWrite, OpenReadWrite, OpenRead };

// Takes the hold on AFileName; returns the descriptor that keeps it, -1 on failure.
int TakeHold(const std::string& AFileName, THold AHold) {
  // A write lock set with fcntl needs a descriptor open for writing, whereas flock takes an
  // exclusive lock on a read-only one too.
  const bool writes = AHold == THold::WriteLock || AHold == THold::WriteLockOnRange ||
                      AHold == THold::OfdWriteLock || AHold == THold::OpenReadWrite;
  const int flags = AHold == THold::OpenWrite ? O_WRONLY : writes ? O_RDWR : O_RDONLY;
  const int fd = open(AFileName.c_str(), flags);
  if (fd < 0) return -1;
  // The zeros matter: a length of 0 locks from the start to the end of the file however far it
  // grows, and F_OFD_SETLK requires l_pid to be 0.
  struct flock lock = {};
  lock.l_whence = SEEK_SET;
  lock.l_type = AHold == THold::ReadLock ? F_RDLCK : F_WRLCK;
  // Locks only bytes 100 to 149, to show that a lock on part of the file is found as well.
  if (AHold == THold::WriteLockOnRange) {
    lock.l_start = 100;
    lock.l_len = 50;
  }
  switch (AHold) {
    case THold::WriteLock:
    case THold::WriteLockOnRange:
    case THold::ReadLock: return fcntl(fd, F_SETLK, &lock) == 0 ? fd : -1;
    case THold::OfdWriteLock: return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? fd : -1;
    case THold::FlockEx: return flock(fd, LOCK_EX | LOCK_NB) == 0 ? fd : -1;
    case THold::FlockSh: return flock(fd, LOCK_SH | LOCK_NB) == 0 ? fd : -1;
    default: return fd;
  }
}

// A second process that holds the file in one way until it is released.
class THolder {
 public:
  // Two pipes keep the processes in step: the child reports over ready once it has the hold, and
  // the constructor returns only after reading that. The child takes the hold itself because fcntl
  // record locks are not inherited through fork.
  THolder(const std::string& AFileName, THold AHold) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) std::abort();
    FPid = fork();
    if (FPid == 0) {
      close(ready[0]);
      // The child must drop its own copy of the write end; otherwise its read on release would
      // never see the end of the pipe and it would wait for ever.
      close(release[1]);
      const char ok = AHold == THold::Nothing || TakeHold(AFileName, AHold) >= 0 ? '1' : '0';
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      char c;
      while (read(release[0], &c, 1) > 0) {
      }
      // Leaves without running exit handlers or destructors, which belong to the test process this
      // child was copied from.
      _exit(0);
    }
    // With the parent's copy closed, a child that dies before reporting ends the read below with 0
    // bytes, and FHolding stays false instead of the test hanging.
    close(ready[1]);
    close(release[0]);
    FRelease = release[1];
    char ok = '0';
    FHolding = read(ready[0], &ok, 1) == 1 && ok == '1';
    close(ready[0]);
  }
  ~THolder() {
    // Closing the pipe is the signal to let go, so it must come before waitpid, which would
    // otherwise wait for a child that never ends.
    close(FRelease);
    int status;
    waitpid(FPid, &status, 0);
  }
  bool Holding() const { return FHolding; }

 private:
  pid_t FPid = -1;
  int FRelease = -1;
  bool FHolding = false;
};

struct TBusyCase {
  const char* Name;
  THold Hold;
  TFileBusyReason Expected;
};

class FileBusyCheckTest : public ::testing::TestWithParam<TBusyCase> {
 protected:
  TempDir FDir;
  // Uses FDir in its initializer, so it must stay declared after it.
  std::string FFile = FDir.Write("z1/0/0/1.2.sdb", std::string(4096, 'x'));
};

TEST_P(FileBusyCheckTest, SeesWhatAnotherProcessHolds) {
  const TBusyCase& c = GetParam();
  THolder holder(FFile, c.Hold);
  ASSERT_TRUE(holder.Holding());
  // The index is made after the holder has reported, so even its first picture of the open files
  // is taken with the hold in place.
  const TFileBusyCheck check(std::make_shared<TOpenForWritingIndex>(std::chrono::milliseconds(1000)));
  EXPECT_EQ(check.Check(FFile), c.Expected);
}

// Shared holds (a read lock, LOCK_SH, a read-only descriptor) do not make a file busy. The write
// lock cases also have the file open for writing but expect RecordLock, so a lock is the reason
// given ahead of the open descriptor.
INSTANTIATE_TEST_SUITE_P(
    Holds, FileBusyCheckTest,
    ::testing::Values(TBusyCase{"Nothing", THold::Nothing, TFileBusyReason::None},
                      TBusyCase{"WriteLock", THold::WriteLock, TFileBusyReason::RecordLock},
                      TBusyCase{"WriteLockOnRange", THold::WriteLockOnRange, TFileBusyReason::RecordLock},
                      TBusyCase{"ReadLock", THold::ReadLock, TFileBusyReason::None},
                      TBusyCase{"OfdWriteLock", THold::OfdWriteLock, TFileBusyReason::RecordLock},
                      TBusyCase{"FlockEx", THold::FlockEx, TFileBusyReason::Flock},
                      TBusyCase{"FlockSh", THold::FlockSh, TFileBusyReason::None},
                      TBusyCase{"OpenWrite", THold::OpenWrite, TFileBusyReason::OpenForWriting},
                      TBusyCase{"OpenReadWrite", THold::OpenReadWrite, TFileBusyReason::OpenForWriting},
                      TBusyCase{"OpenRead", THold::OpenRead, TFileBusyReason::None}),
    [](const ::testing::TestParamInfo<TBusyCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST(FileBusyCheck, MissingFileIsNotBusy) {
  TempDir dir;
  const TFileBusyCheck check(std::make_shared<TOpenForWritingIndex>(std::chrono::milliseconds(1000)));
  EXPECT_EQ(check.Check(dir / "gone.sdb"), TFileBusyReason::None);
}

// The same O_RDWR open that counts as OpenForWriting in another process must be ignored when this
// process has it.
TEST(FileBusyCheck, ThisProcessWritingIsNotBusy) {
  TempDir dir;
  const std::string file = dir.Write("a.sdb");
  const int fd = open(file.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const TFileBusyCheck check(std::make_shared<TOpenForWritingIndex>(std::chrono::milliseconds(1000)));
  EXPECT_EQ(check.Check(file), TFileBusyReason::None);
  close(fd);
}

// Both indexes take their first picture before the holder opens the file. Afterwards the one with
// an age limit of 0 ms looks again and finds it, while the one with an hour still answers from the
// old picture, so its false is outdated by design.
TEST(OpenForWritingIndex, RenewsItsPictureOnlyWhenOld) {
  TempDir dir;
  const std::string file = dir.Write("a.sdb");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  TOpenForWritingIndex fresh(std::chrono::milliseconds(0));
  TOpenForWritingIndex lasting(std::chrono::hours(1));
  EXPECT_FALSE(fresh.IsOpenForWriting(st.st_dev, st.st_ino));
  EXPECT_FALSE(lasting.IsOpenForWriting(st.st_dev, st.st_ino));
  THolder holder(file, THold::OpenWrite);
  ASSERT_TRUE(holder.Holding());
  // Lets the first picture grow older than the limit of 0 ms, so that the next question has to
  // renew it.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(fresh.IsOpenForWriting(st.st_dev, st.st_ino));
  EXPECT_FALSE(lasting.IsOpenForWriting(st.st_dev, st.st_ino));
}

}  // namespace
