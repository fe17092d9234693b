// How a repaired file takes the place of its original without a moment in which the
// path holds neither: the repaired file is written under a hidden temporary name in the
// same folder; the original's bytes stay under a free ".bad" name as a second link to
// them; one rename puts the repaired file in place. Each step is synced with its folder.
// A temporary file is held with an exclusive flock while it is made, so that a run can
// tell the files left by a killed run from those of a run still at work.
// Thread rule: the functions may run on several threads at once.
#pragma once

#include <string>
#include <string_view>

#include "u_FileDescriptor.h"

// Returns a new temporary name beside AFileName: ".NAME.quillrepair-" and six random
// letters and digits. It ends in no tile extension, so no walk takes it for a tile file.
std::string TemporaryNameFor(const std::string& AFileName);
// Returns whether the bare name AName has the form of such a temporary name.
bool IsTemporaryName(std::string_view AName);

// The temporary file beside a file being repaired: made empty under a new temporary
// name and held with an exclusive flock while the object lives; removed when the object
// goes, unless it was renamed into place meanwhile (Keep).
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
  // Leaves the file when the object goes.
  void Keep() { FKept = true; }

 private:
  std::string FName;
  TFileDescriptor FFd;
  bool FKept = false;
};

// Removes the temporary file APath unless a run holds it; returns whether it was removed.
bool RemoveLeftOver(const std::string& APath);

// Returns the AIndex-th ".bad" name of AFileName: NAME.bad for 0, else NAME.AIndex.bad.
std::string BadName(const std::string& AFileName, int AIndex);

// Makes the file's bytes reachable under a free name beside it that ends in ".bad"
// (NAME.bad, else NAME.1.bad, NAME.2.bad, ...) as a second hard link, syncs the folder
// and returns that name. A ".bad" name that already links to the file (left by a run
// that was killed) is taken again. Where no link may be made (a file system without
// hard links, or another user's file under the kernel's protected_hardlinks), the bytes
// are copied to a synced temporary file that is renamed to the free name, never over
// another file. Raises EInOutError when neither works.
std::string KeepAsBad(const std::string& AFileName);

// Renames ATemporary over AFileName and syncs the folder; raises EInOutError on failure.
void PutInPlace(const std::string& ATemporary, const std::string& AFileName);
