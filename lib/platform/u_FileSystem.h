// The platform layer over POSIX: folder listing with Windows-style masks, the single file
// query, the existence test and whole-file reading. No call here raises for a missing or
// unreadable file or folder; listings end, queries say not found.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "u_FileDescriptor.h"

// What the single file query reports; times are file times (100 ns since 1601-01-01 UTC).
struct TFileStatus {
  int64_t Size = 0;
  int64_t CreationTime = 0;   // birth time where the file system records it, else LastWriteTime
  int64_t LastWriteTime = 0;  // modification time
  bool IsFolder = false;
  uint64_t Device = 0;  // with Inode, the identity of the file or folder
  uint64_t Inode = 0;
};

// Returns whether APath names an existing file or folder (links followed) and fills AStatus.
[[nodiscard]] bool QueryFile(const std::string& APath, TFileStatus& AStatus);
// As QueryFile, of the file that AFd has open.
[[nodiscard]] bool QueryOpenFile(int AFd, TFileStatus& AStatus);
// Queries files of one folder by their names alone, which spares the system the walk
// along the whole path for every file. Keeps the folder open until another is asked for.
class TFolderQuery {
 public:
  TFolderQuery() = default;
  TFolderQuery(const TFolderQuery&) = delete;
  TFolderQuery& operator=(const TFolderQuery&) = delete;
  // As QueryFile of APath, by its name in its folder. REQUIRES: APath holds a "/".
  [[nodiscard]] bool Query(const std::string& APath, TFileStatus& AStatus);

 private:
  std::string FFolder;
  TFileDescriptor FFd;
};

// Returns whether a file that is not a folder exists under APath (links followed).
bool FileExists(const std::string& APath);
// Returns whether the file could be read whole into ABytes; AErrno gets errno on failure.
[[nodiscard]] bool ReadWholeFile(const std::string& AFileName, std::string& ABytes,
                                 int* AErrno = nullptr);

// What ReadRegularFile found; after Unreadable, errno tells why.
enum class TRegularFileRead { Read, Missing, Unreadable, NotRegular, TooLarge };
// Reads APath whole into ABytes when it is a regular file of at most AMaxBytes; with
// AHeadOnly, its first AMaxBytes bytes whatever its size. The file is opened without
// blocking and checked once open, so a FIFO or a device is refused rather than waited on
// or read without end.
[[nodiscard]] TRegularFileRead ReadRegularFile(const std::string& APath, size_t AMaxBytes,
                                               std::string& ABytes, bool AHeadOnly = false);
// Returns whether the process may write APath (effective ids; links followed); when not,
// errno tells why. On Windows a read-only file may not be written.
bool CanWrite(const std::string& APath);
// Flushes the folder that holds APath to disk, so that a rename or a link made in it
// lasts; returns 0, else the errno of the open or the sync that failed.
[[nodiscard]] int SyncFolderOf(const std::string& APath);
// Returns whether the two states are of one file: the same device and inode.
inline bool IsSameFile(const struct stat& A, const struct stat& B) {
  return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}
// Returns the path that a rename must replace to put a file at APath: the file its links
// lead to, also one that is not there yet (as writing through them would create it), else
// APath. Returns "" with errno set when a link cannot be read or the links run in a loop.
// On Windows APath itself: a symbolic link there is replaced by the new file.
[[nodiscard]] std::string ReplacedPath(const std::string& APath);

// Writes all of ABytes to the descriptor, again after an interruption; returns whether
// it could, else errno tells why.
[[nodiscard]] bool WriteFully(int AFd, std::string_view ABytes);

// Returns whether AName matches AMask: '*' any run, '?' any one character, letter case
// ignored; a mask ending in ".*" also matches a name without a dot, so "*.*" matches all.
bool MatchesMask(std::string_view AName, std::string_view AMask);

// One entry of a folder listing.
struct TFolderEntry {
  std::string Name;
  bool IsFolder = false;  // links are followed
};

// Lists the entries of one folder that match a mask, "." and ".." included, unsorted, in
// the file system's order. A folder that cannot be opened lists nothing and keeps the
// reason in Error. Not copyable.
class TFolderSearch {
 public:
  // How a search shares its listing: a walk lists each folder for its subfolders and, at
  // once after, for its files. A keeping search keeps its listing under a mask that
  // matches every name, with the error that stopped it, if one did; the next taking search
  // takes it when it is for the same folder, instead of listing again, and drops it
  // otherwise. So a folder that fails once fails for both: the walk that finds no
  // subfolders there is told why, as the folder's files are listed. Per thread.
  enum class TSharing { None, Keep, Take };
  explicit TFolderSearch(TSharing ASharing = TSharing::None) : FSharing(ASharing) {}
  TFolderSearch(const TFolderSearch&) = delete;
  TFolderSearch& operator=(const TFolderSearch&) = delete;
  ~TFolderSearch() { Close(); }

  // Starts a listing of AFolder (empty: the current folder; a trailing "/" is allowed) and
  // returns whether its first matching entry is in AEntry.
  [[nodiscard]] bool First(const std::string& AFolder, const std::string& AMask,
                           TFolderEntry& AEntry);
  // Returns whether the next matching entry is in AEntry.
  [[nodiscard]] bool Next(TFolderEntry& AEntry);
  void Close();
  // Returns the error number that stopped the listing (the folder could not be opened or
  // read), 0 when it ran to its end.
  int Error() const { return FError; }

 private:
  // Takes the kept listing when it is of FFolder; returns whether it did.
  bool TakeKept();
  // Ends the listing with AError (0: at its end), keeping it when the search keeps; returns
  // false.
  bool End(int AError);

  const TSharing FSharing;
  DIR* FDir = nullptr;
  int FError = 0;
  std::string FFolder;
  std::string FMask;
  bool FKeep = false;                  // the listing goes on to the next search of the folder
  std::vector<TFolderEntry> FEntries;  // what is kept, or the kept listing being read
  size_t FNext = 0;                    // the next kept entry to read
  bool FFromKept = false;
  int FKeptError = 0;  // what stopped the kept listing being read
};
