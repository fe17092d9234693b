// The folder iterator: yields the start folder and then the folders below it, breadth
// first, one level after the other, in the file system's listing order, down to a maximum
// depth. A folder's subfolders are listed when the folder itself is returned. Links are
// followed, but every folder is walked once: folders are remembered by device and inode,
// and a link to a folder already queued is not followed again, so the walk's cost is
// bounded by the tree's size and no file comes twice.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>

#include "i_FileNameIterator.h"
#include "u_FileSystem.h"

class TFoldersIteratorRecursiveByLevels : public IFileNameIterator {
 public:
  // An empty root stays empty (the searches are then relative to the current folder);
  // any other root gets a trailing "/".
  TFoldersIteratorRecursiveByLevels(const std::string& ARootFolderName,
                                    const std::string& AFolderNameFromRoot,
                                    int32_t AMaxFolderDepth);

  std::string GetRootFolderName() override;
  [[nodiscard]] bool Next(std::string& AFileName) override;
  void Reset() override;

 protected:
  // Returns whether the subfolder AFolderName found in AParentPrefix (the searched folder's
  // relative path with its "/", empty for the root) is queued; refuses "." and "..".
  virtual bool AcceptFolder(const std::string& AParentPrefix, const std::string& AFolderName);

 private:
  struct TQueuedFolder {
    std::string Name;
    int32_t Depth = 0;
  };
  // A folder's device and inode, as one key.
  struct TFolderId {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    bool operator==(const TFolderId&) const = default;
  };
  struct TFolderIdHash {
    size_t operator()(const TFolderId& AId) const { return AId.Inode * 31 + AId.Device; }
  };

  void Expand(const TQueuedFolder& AFolder);
  // Returns whether the folder is new to the walk and remembers it. A folder that cannot
  // be queried counts as new; its listing then tells what is wrong.
  bool FirstVisit(const std::string& AFolderName);

  std::string FRootFolderName;
  std::string FFolderNameFromRoot;
  std::deque<TQueuedFolder> FFolderNamesList;
  std::unordered_set<TFolderId, TFolderIdHash> FVisited;
  int32_t FMaxFolderDepth;
};

// Makes folder iterators with one maximum depth.
class TFoldersIteratorRecursiveByLevelsFactory : public IFileNameIteratorFactory {
 public:
  explicit TFoldersIteratorRecursiveByLevelsFactory(int32_t AMaxFolderDepth);
  IFileNameIteratorPtr CreateIterator(const std::string& ARootFolderName,
                                      const std::string& AFolderNameFromRoot) override;

 private:
  int32_t FMaxFolderDepth;
};
