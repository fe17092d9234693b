// The folder iterator: yields the start folder and then the folders below it, breadth
// first, one level after the other, in the file system's listing order, down to a maximum
// depth. A folder's subfolders are listed when the folder itself is returned. Links are
// followed, but a folder that is already being walked (the folder expanded or one of its
// ancestors) is not entered again, so a link cycle cannot make the walk explode.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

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
  bool Next(std::string& AFileName) override;
  void Reset() override;

 protected:
  // Returns whether the subfolder AFolderName found in AParentPrefix (the searched folder's
  // relative path with its "/", empty for the root) is queued; refuses "." and "..".
  virtual bool AcceptFolder(const std::string& AParentPrefix, const std::string& AFolderName);

 private:
  // The identity of a folder on the walk, linked to that of its parent.
  struct TFolderIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    std::shared_ptr<const TFolderIdentity> Parent;
  };
  using TIdentityPtr = std::shared_ptr<const TFolderIdentity>;

  struct TQueuedFolder {
    std::string Name;
    int32_t Depth = 0;
    TIdentityPtr Chain;  // the folder and its ancestors; empty when it cannot be queried
  };

  void Expand(const TQueuedFolder& AFolder);
  bool QueryFolder(const std::string& AFolderName, TFileStatus& AStatus) const;
  static TIdentityPtr ChainOf(const TFileStatus& AStatus, const TIdentityPtr& AParent);
  static bool IsOnChain(const TFileStatus& AStatus, const TIdentityPtr& AChain);

  std::string FRootFolderName;
  std::string FFolderNameFromRoot;
  std::deque<TQueuedFolder> FFolderNamesList;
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
