#include "u_TileFileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <thread>

#include "u_FileDescriptor.h"
#include "u_FileSystem.h"

namespace {

bool IsSameState(const TFileStatus& A, const TFileStatus& B) {
  return A.Size == B.Size && A.CreationTime == B.CreationTime &&
         A.LastWriteTime == B.LastWriteTime && A.Device == B.Device && A.Inode == B.Inode;
}

TVerifiedFile NotRegular() {
  TVerifiedFile file;
  file.Outcome = {vsError, kNotRegularFileResult};
  file.NotRegular = true;
  return file;
}

// Returns whether APath names something that is there and is not a regular file.
bool IsThereAndNotRegular(const std::string& APath) {
  struct stat st;
  return stat(APath.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

TVerifiedFile TTileFileCheck::Run(const std::string& AFileName) const {
  if (IsThereAndNotRegular(AFileName)) return NotRegular();
  // Non-blocking: the file may have been swapped for a FIFO since the test above.
  const TFileDescriptor fd(open(AFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.IsOpen()) return {{vsError, SystemErrorResult(errno)}, {}, false};
  return RunOnOpenFile(AFileName, fd.Get());
}

TVerifiedFile TTileFileCheck::RunOnOpenFile(const std::string& AFileName, int AFd) const {
  struct stat st;
  if (fstat(AFd, &st) != 0 || !S_ISREG(st.st_mode)) return NotRegular();
  // The descriptor's own path: libdb opens the very file this descriptor holds.
  const std::string openFile = "/proc/self/fd/" + std::to_string(AFd);
  TFileStatus before;
  if (!QueryFile(openFile, before)) return {{vsError, SystemErrorResult(errno)}, {}, false};
  TVerifiedFile file;
  file.State = {before.Size, before.CreationTime, before.LastWriteTime};
  if (FBusyCheck.CheckOpenFile(AFd) != TFileBusyReason::None) {
    file.Outcome = {vsBusy, 0};
    return file;
  }
  if (FPause.count() > 0) std::this_thread::sleep_for(FPause);
  file.Outcome = FVerifier.Verify(AFileName, openFile, &file.Bad);
  TFileStatus after;
  if (!(QueryFile(AFileName, after) && IsSameState(before, after))) {
    file.Outcome = {vsBusy, 0};
    file.Bad = {};
  }
  return file;
}
