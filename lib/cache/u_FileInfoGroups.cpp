/*
 * Keeps recently asked groups in a deque ordered by use: the group in hand is at the back, the
 * next to be dropped at the front. A lookup moves its group to the back. When a bulk read is due,
 * rows of other zoom levels are trimmed first, then the new rows are stored sorted, and later
 * lookups search them.
 */
#include "u_FileInfoGroups.h"

#include <algorithm>

namespace {
constexpr size_t kMaxGroups = 64;  // groups remembered, read or only counted
}

TFileInfoGroups::TGroup& TFileInfoGroups::GroupOf(const TFileInfoGroupKey& AKey) {
  if (!FGroups.empty() && FGroups.back().Key == AKey) return FGroups.back();
  const auto found = std::find_if(FGroups.begin(), FGroups.end(),
                                  [&](const TGroup& AGroup) { return AGroup.Key == AKey; });
  TGroup group;
  if (found != FGroups.end()) {
    group = std::move(*found);
    FGroups.erase(found);
  } else {
    group.Key = AKey;
    // Only a new key drops a group, so moving a known one never costs another its rows.
    if (FGroups.size() >= kMaxGroups) FGroups.pop_front();
  }
  FGroups.push_back(std::move(group));
  return FGroups.back();
}

void TFileInfoGroups::Keep(TGroup& AGroup, std::vector<TGroupedFileInfo>&& ARows) {
  const auto byBlock = [](const TGroupedFileInfo& A, const TGroupedFileInfo& B) {
    return TTileBlock{A.X, A.Y} < TTileBlock{B.X, B.Y};
  };
  // FindRow's binary search needs this order; rows that arrive sorted cost one pass.
  if (!std::is_sorted(ARows.begin(), ARows.end(), byBlock))
    std::sort(ARows.begin(), ARows.end(), byBlock);
  AGroup.Blocks.reserve(ARows.size());
  AGroup.Infos.reserve(ARows.size());
  for (const TGroupedFileInfo& row : ARows) {
    AGroup.Blocks.push_back({row.X, row.Y});
    AGroup.Infos.push_back(row.Info);
  }
  AGroup.Read = true;
}

void TFileInfoGroups::KeepWithinBounds(const TFileInfoGroupKey& AKey) {
  const auto sameZoom = [&](const TGroup& AGroup) {
    return AGroup.Key.PathID == AKey.PathID && AGroup.Key.Zoom == AKey.Zoom;
  };
  size_t rows = 0;
  for (const TGroup& group : FGroups) rows += sameZoom(group) ? 0 : group.Blocks.size();
  // With 10000 rows of zoom 5 and then 9000 of zoom 6 kept, reading zoom 7 finds 19000, above
  // 16384, and drops zoom 5. Erasing can invalidate references into the deque, so Find takes the
  // back group anew.
  for (auto it = FGroups.begin(); rows > kMaxKeptRows && it != FGroups.end();) {
    if (sameZoom(*it)) {
      ++it;
      continue;
    }
    rows -= it->Blocks.size();
    it = FGroups.erase(it);
  }
}

bool TFileInfoGroups::FindRow(const TGroup& AGroup, int64_t AX, int64_t AY,
                              TStoredFileInfo& AStored) {
  const TTileBlock block{AX, AY};
  const auto found = std::lower_bound(AGroup.Blocks.begin(), AGroup.Blocks.end(), block);
  if (found == AGroup.Blocks.end() || *found != block) return false;
  AStored = AGroup.Infos[static_cast<size_t>(found - AGroup.Blocks.begin())];
  return true;
}
