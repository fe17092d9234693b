// The walk of a cache that the verify and repair plans share: every file under the root in
// the iterator's order, a tile file told by its name and its record looked up in the verify
// cache. What is done with each thing met is the plan's rules.
// Thread rule: runs on the thread that owns the verify cache.
#pragma once

#include <atomic>
#include <string>

#include "i_BerkeleyDBVerifyCache.h"

// A tile file that the rules took, and what its record says.
struct TWalkedTileFile {
  std::string FileName;  // full path
  bool HasRecord = false;
  bool IsChanged = false;       // when HasRecord
  TBerkeleyDBFileInfoRec Info;  // when HasRecord
};

// A plan's rules for what the walk meets.
class ICacheWalkRules {
 public:
  virtual ~ICacheWalkRules() = default;
  // A folder that could not be listed; the walk goes on.
  virtual void FolderError(const std::string& AFolder, int AErrno) = 0;
  // A file that is not a tile file: no tile extension, or not there.
  virtual void OtherFile(const std::string& AFileName) = 0;
  // Returns whether the tile file AFileName is looked up and handed to TileFile; every one
  // is unless a plan says otherwise.
  virtual bool TakesTileFile(const std::string& /*AFileName*/) { return true; }
  virtual void TileFile(const TWalkedTileFile& AFile) = 0;
};

// Walks the cache under AStart, a folder with its trailing "/" (the cache root or a folder
// inside it), with ARules, looking the tile files up in ACache; an AStart without the
// trailing "/" is one file, the only one met. The walk ends early when AStop is set.
void WalkCacheFiles(const std::string& AStart, IBerkeleyDBVerifyCache& ACache,
                    ICacheWalkRules& ARules, const std::atomic<bool>& AStop);
