// What a run exports: the tile files under the cache root whose records hold tiles
// (".sdb" and ".sdbv"; ".tne" and ".tnev" files mark tiles that do not exist and hold no
// image) of a zoom level asked, sorted by path so that a run's choices do not hang on the
// order the folders list them in. What the walk could not take is said in Problems.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "u_TileSelection.h"

struct TExportPlan {
  std::vector<std::string> Files;     // full paths, sorted
  std::vector<std::string> Problems;  // the lines that tell them, without the program's name
  int64_t UnreadableFolders = 0;
};

// Walks the cache under ARoot (with its trailing "/"); a tile file whose path does not
// have the cache layout has no zoom level, and is a problem. The walk ends early when
// AStop is set.
TExportPlan MakeExportPlan(const std::string& ARoot, const TTileSelection& ASelection,
                           const std::atomic<bool>& AStop);
