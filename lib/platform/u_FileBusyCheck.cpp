#include "u_FileBusyCheck.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "u_FileDescriptor.h"

namespace {

// Returns whether another owner holds a write lock on some part of the open file: a
// probe for a read lock over the whole file conflicts only with write locks.
bool HasWriteLock(int AFd) {
  struct flock probe = {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;
  // An open file description probe sees both lock kinds; kernels before 3.15 only know
  // the classic probe.
  if (fcntl(AFd, F_OFD_GETLK, &probe) != 0) {
    probe.l_type = F_RDLCK;
    probe.l_pid = 0;
    if (fcntl(AFd, F_GETLK, &probe) != 0) return false;
  }
  return probe.l_type != F_UNLCK;
}

// Returns whether an exclusive flock is held: a shared one cannot be had at once.
bool HasExclusiveFlock(int AFd) {
  if (flock(AFd, LOCK_SH | LOCK_NB) == 0) {
    flock(AFd, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

}  // namespace

TFileBusyReason TFileBusyCheck::ReasonOfOpenFile(int AFd, uint64_t ADevice, uint64_t AInode) const {
  if (HasWriteLock(AFd)) return TFileBusyReason::RecordLock;
  if (HasExclusiveFlock(AFd)) return TFileBusyReason::Flock;
  if (FWriters && FWriters->IsOpenForWriting(ADevice, AInode))
    return TFileBusyReason::OpenForWriting;
  return TFileBusyReason::None;
}

TFileBusyReason TFileBusyCheck::CheckOpenFile(int AFd) const {
  struct stat st;
  if (fstat(AFd, &st) != 0 || !S_ISREG(st.st_mode)) return TFileBusyReason::None;
  return ReasonOfOpenFile(AFd, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
}

TFileBusyReason TFileBusyCheck::Check(const std::string& AFileName) const {
  // Non-blocking, so that a FIFO with a tile name cannot stall the run.
  const TFileDescriptor fd(open(AFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.IsOpen()) return TFileBusyReason::None;
  return CheckOpenFile(fd.Get());
}
