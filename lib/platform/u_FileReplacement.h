// A file written whole: the bytes go to a new temporary file beside the target, which
// takes over the old file's permission bits and, where the system allows, its owner;
// Commit syncs it, renames it over the target and syncs the folder, so that the path
// holds the old file or the whole new one at every moment. Destroyed uncommitted, it
// removes its temporary file. Calls return 0 or the errno of the step that failed.
// On Windows the new file has the security of any new file in its folder (AOld is not
// used), and Commit flushes it and moves it over the target with MoveFileExW, replacing
// and writing through, which stands for the rename and the folder's sync.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "u_FileDescriptor.h"

// What a commit leaves when the folder's sync after the rename failed: the end of the
// messages that report it.
inline constexpr std::string_view kUnsyncedNewFileText =
    "the new file is in place, complete, but may not survive a power cut";

// Writes ABytes to AFileName whole: a temporary file beside it (beside the file a link
// leads to) named AFileName's target, AMark and six random letters, synced, renamed over
// it, the folder synced; a device or named pipe is written as it is. Raises EInOutError
// "cannot write <AFileName>: <reason>" on failure, the old file then as it was; when only
// the folder's sync failed, says that the new file is in place (kUnsyncedNewFileText).
void WriteFileWhole(const std::string& AFileName, std::string_view ABytes, std::string_view AMark);
// Returns whether WriteFileWhole could put a file at AFileName: a device or named pipe
// there may be written, or else the folder (that of the file a link leads to) takes a new
// file; when not, errno tells why. So a run can say so before it changes anything. On
// Windows an existing file must not be read-only, as the move does not replace one.
bool CanWriteWhole(const std::string& AFileName);

// Replaces the trailing "XXXXXX" of ATemplate with random letters and digits.
// REQUIRES: ATemplate ends in "XXXXXX".
void FillNameTemplate(std::string& ATemplate);

class TFileReplacement {
 public:
  TFileReplacement() = default;
  ~TFileReplacement() { Discard(); }
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // Makes the temporary file for ATarget beside it, named ATarget, AMark and six random
  // letters, with AOld's permission bits and owner (AOld null: a new file's, 0666 less
  // the umask). REQUIRES: not created before.
  [[nodiscard]] int Create(const std::string& ATarget, std::string_view AMark,
                           const struct stat* AOld);
  // As Create, with the permission bits and owner of the file at ATarget when there is one.
  [[nodiscard]] int CreateFor(const std::string& ATarget, std::string_view AMark);
  // Returns the temporary file's descriptor, open for writing; -1 once committed.
  int Fd() const { return FFd.Get(); }
  const std::string& TemporaryName() const { return FName; }
  // Syncs the temporary file, renames it over the target and syncs the folder.
  [[nodiscard]] int Commit();
  // Closes the temporary file and renames it over the target without a sync: for one of
  // many files that the caller syncs together afterwards (syncfs).
  [[nodiscard]] int CommitUnsynced();
  // Returns whether the new file stands under the target's name (Commit got past the
  // rename, even when the folder's sync failed).
  bool InPlace() const { return FInPlace; }
  // Closes and removes the temporary file unless it is in place; returns 0, or the errno
  // of a removal that failed (the file is left then).
  int Discard() noexcept;

 private:
  std::string FTarget;
  std::string FName;
  TFileDescriptor FFd;
  bool FInPlace = false;
};
