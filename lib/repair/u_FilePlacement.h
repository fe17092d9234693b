// How a repaired file takes the place of its original without a moment in which the
// path holds neither, and without removing a file that the repair did not check: the
// repaired file is written under a hidden temporary name in the same folder; the
// original's bytes stay under a free ".bad" name as a second link to them; one exchange
// of the two names puts the repaired file in place, and what came out is checked to be
// the original. Each step is synced with its folder.
// A temporary file is held with an exclusive flock while it is made, so that a run can
// tell the files left by a killed run from those of a run still at work; the file being
// repaired is held so too, so that two runs never repair it at once.
// Thread rule: the functions may run on several threads at once.
#pragma once

#include <string>
#include <string_view>

#include "u_FileDescriptor.h"
#include "u_FileSystem.h"

// Returns a new temporary name beside AFileName: ".NAME.quillrepair-" and six random
// letters and digits. It ends in no tile extension, so no walk takes it for a tile file.
std::string TemporaryNameFor(const std::string& AFileName);
// Returns whether the bare name AName has the form of such a temporary name.
bool IsTemporaryName(std::string_view AName);

// The temporary file beside a file being repaired: made empty under a new temporary
// name and held with an exclusive flock while the object lives; removed when the object
// goes, unless Keep was called: whatever its name holds then goes with it.
class TTemporaryFile {
 public:
  // Raises EInOutError when the file cannot be made.
  explicit TTemporaryFile(const std::string& AFileName);
  ~TTemporaryFile();
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  const std::string& Name() const { return FName; }
  // Returns the descriptor, open for reading and writing.
  int Fd() const { return FFd.Get(); }
  // Leaves the name as it is when the object goes: it is gone, or holds a file to keep.
  void Keep() { FKept = true; }
  // Removes the file now unless it is kept; returns "" or, where it cannot be removed,
  // "cannot remove the temporary file NAME: REASON".
  [[nodiscard]] std::string Remove();

 private:
  std::string FName;
  TFileDescriptor FFd;
  bool FKept = false;
};

// Removes the temporary file APath unless a run holds it; returns whether it was removed.
// Raises EInOutError when it is free and cannot be removed.
bool RemoveLeftOver(const std::string& APath);

// Takes the repair lock of the file at AFileName: an exclusive flock on it, which the
// busy test of other runs sees, so that one run at a time repairs the file. Returns the
// descriptor that holds it, one not open when another holds such a lock. Raises
// EInOutError when the file cannot be opened or locked.
TFileDescriptor LockForRepair(const std::string& AFileName);

// Returns the AIndex-th ".bad" name of AFileName: NAME.bad for 0, else NAME.AIndex.bad.
std::string BadName(const std::string& AFileName, int AIndex);

// Returns the state of the file at APath; raises EInOutError when it cannot be read.
TFileStatus FileStateOf(const std::string& APath);
// Returns whether the two states are of one file, unchanged: the same device, inode,
// size, creation and last-write time.
bool IsSameState(const TFileStatus& A, const TFileStatus& B);

// Makes the bytes of the file at AFileName, which must be the file in state AChecked,
// reachable under a free name beside it that ends in ".bad" (NAME.bad, else NAME.1.bad,
// NAME.2.bad, ...) as a second hard link, syncs the folder and returns that name. Where
// no link may be made (a file system without hard links, or another user's file under
// the kernel's protected_hardlinks), the bytes are copied, with the file's last-access
// and last-write time, to a synced temporary file that is renamed to the free name,
// never over another file. A ".bad" name that already holds the file, as a link or such
// a copy (left by a run that was killed), is taken again. Returns "" when the file at
// AFileName is no longer the one checked; no name is left to it then. Raises
// EInOutError when neither works.
std::string KeepAsBad(const std::string& AFileName, const TFileStatus& AChecked);

// How PutInPlace ended.
enum class TPlacement {
  Exchanged,  // the repaired file is in place; the checked file came out under the temporary name
  Renamed,    // the file system cannot exchange two names: renamed over the checked file
  Changed,    // the file at the name was not the checked one: it stays, the repaired file too
};

// Puts the repaired file of ATemporary in place of AFileName, which must still be the
// file in state AChecked, and syncs the folder. The two names are exchanged, and where
// what came out is not the checked file, exchanged back. Where the file system cannot
// exchange two names, the repaired file is renamed over AFileName after a last check
// that it is the checked file, and the temporary file is kept (its name is gone).
// Raises EInOutError on failure; where the exchange back fails, the other file is kept
// under a free ".bad" name (else the temporary file is kept, for it holds that file).
TPlacement PutInPlace(TTemporaryFile& ATemporary, const std::string& AFileName,
                      const TFileStatus& AChecked);
