// A second process that holds a file in one way (a lock, or the file open) until the
// object goes, for tests of what the busy test sees.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

enum class THold {
  Nothing,
  WriteLock,
  WriteLockOnRange,
  ReadLock,
  OfdWriteLock,
  FlockEx,
  FlockSh,
  OpenWrite,
  OpenReadWrite,
  OpenRead
};

// Takes the hold on AFileName; returns the descriptor that keeps it, -1 on failure.
inline int TakeHold(const std::string& AFileName, THold AHold) {
  const bool writes = AHold == THold::WriteLock || AHold == THold::WriteLockOnRange ||
                      AHold == THold::OfdWriteLock || AHold == THold::OpenReadWrite;
  const int flags = AHold == THold::OpenWrite ? O_WRONLY : writes ? O_RDWR : O_RDONLY;
  const int fd = open(AFileName.c_str(), flags);
  if (fd < 0) return -1;
  struct flock lock = {};
  lock.l_whence = SEEK_SET;
  lock.l_type = AHold == THold::ReadLock ? F_RDLCK : F_WRLCK;
  if (AHold == THold::WriteLockOnRange) {
    lock.l_start = 100;
    lock.l_len = 50;
  }
  switch (AHold) {
    case THold::WriteLock:
    case THold::WriteLockOnRange:
    case THold::ReadLock:
      return fcntl(fd, F_SETLK, &lock) == 0 ? fd : -1;
    case THold::OfdWriteLock:
      return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? fd : -1;
    case THold::FlockEx:
      return flock(fd, LOCK_EX | LOCK_NB) == 0 ? fd : -1;
    case THold::FlockSh:
      return flock(fd, LOCK_SH | LOCK_NB) == 0 ? fd : -1;
    default:
      return fd;
  }
}

class TFileHolder {
 public:
  TFileHolder(const std::string& AFileName, THold AHold) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) std::abort();
    FPid = fork();
    if (FPid == 0) {
      close(ready[0]);
      close(release[1]);
      const char ok = AHold == THold::Nothing || TakeHold(AFileName, AHold) >= 0 ? '1' : '0';
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      char c;
      while (read(release[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    FRelease = release[1];
    char ok = '0';
    FHolding = read(ready[0], &ok, 1) == 1 && ok == '1';
    close(ready[0]);
  }
  ~TFileHolder() {
    close(FRelease);
    int status;
    waitpid(FPid, &status, 0);
  }
  TFileHolder(const TFileHolder&) = delete;
  TFileHolder& operator=(const TFileHolder&) = delete;

  // Returns whether the second process took its hold.
  bool Holding() const { return FHolding; }

 private:
  pid_t FPid = -1;
  int FRelease = -1;
  bool FHolding = false;
};
