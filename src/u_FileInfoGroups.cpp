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
    if (FGroups.size() >= kMaxGroups) FGroups.pop_front();
  }
  FGroups.push_back(std::move(group));
  return FGroups.back();
}

void TFileInfoGroups::SortRows(TGroup& AGroup) {
  std::sort(AGroup.Rows.begin(), AGroup.Rows.end(),
            [](const TGroupedFileInfo& A, const TGroupedFileInfo& B) {
              return std::pair(A.X, A.Y) < std::pair(B.X, B.Y);
            });
}

void TFileInfoGroups::KeepWithinBounds(const TFileInfoGroupKey& AKey) {
  const auto sameZoom = [&](const TGroup& AGroup) {
    return AGroup.Key.PathID == AKey.PathID && AGroup.Key.Zoom == AKey.Zoom;
  };
  size_t rows = 0;
  for (const TGroup& group : FGroups) rows += sameZoom(group) ? 0 : group.Rows.size();
  for (auto it = FGroups.begin(); rows > kMaxKeptRows && it != FGroups.end();) {
    if (sameZoom(*it)) {
      ++it;
      continue;
    }
    rows -= it->Rows.size();
    it = FGroups.erase(it);
  }
}

bool TFileInfoGroups::FindRow(const TGroup& AGroup, int64_t AX, int64_t AY, TStoredFileInfo& AStored) {
  const auto row = std::lower_bound(
      AGroup.Rows.begin(), AGroup.Rows.end(), std::pair(AX, AY),
      [](const TGroupedFileInfo& ARow, const std::pair<int64_t, int64_t>& AXY) {
        return std::pair(ARow.X, ARow.Y) < AXY;
      });
  if (row == AGroup.Rows.end() || row->X != AX || row->Y != AY) return false;
  AStored = row->Info;
  return true;
}
