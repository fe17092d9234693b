/*
 * Remembers groups of stored file records, each with a hash table from X and Y to the record.
 * FGroups is ordered by use, the latest at the back, and both limits remove groups from the front.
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
  // A known group is moved to the back; a new one first pushes out the front group when 64 are
  // held.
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

size_t TFileInfoGroups::SlotOf(int64_t AX, int64_t AY, size_t AMask) {
  // Unsigned arithmetic lets negative coordinates wrap. The shift folds high bits into the low
  // ones, which are all that the mask keeps.
  const uint64_t h = (static_cast<uint64_t>(AX) * 0x9E3779B97F4A7C15ULL) ^
                     (static_cast<uint64_t>(AY) * 0xC2B2AE3D27D4EB4FULL);
  return static_cast<size_t>(h ^ (h >> 29)) & AMask;
}

void TFileInfoGroups::Keep(TGroup& AGroup, const std::vector<TGroupedFileInfo>& ARows) {
  // A power of two, as the mask needs, and at most three quarters full: 12 rows fit 16 slots, 13
  // rows (13 + 4 = 17) take 32. The free slots end every probe.
  size_t slots = 16;
  while (slots < ARows.size() + ARows.size() / 3) slots *= 2;
  AGroup.Slots.assign(slots, TSlot());
  for (const TGroupedFileInfo& row : ARows) {
    size_t slot = SlotOf(row.X, row.Y, slots - 1);
    while (AGroup.Slots[slot].Used) slot = (slot + 1) & (slots - 1);
    AGroup.Slots[slot] = {row.X, row.Y, true, row.Info};
  }
  AGroup.Read = true;
}

// Counts slots, not rows, and neither counts nor removes the groups that share the path and zoom
// of AKey.
void TFileInfoGroups::KeepWithinBounds(const TFileInfoGroupKey& AKey) {
  const auto sameZoom = [&](const TGroup& AGroup) {
    return AGroup.Key.PathID == AKey.PathID && AGroup.Key.Zoom == AKey.Zoom;
  };
  size_t rows = 0;
  for (const TGroup& group : FGroups) rows += sameZoom(group) ? 0 : group.Slots.size();
  for (auto it = FGroups.begin(); rows > kMaxKeptRows && it != FGroups.end();) {
    if (sameZoom(*it)) {
      ++it;
      continue;
    }
    rows -= it->Slots.size();
    it = FGroups.erase(it);
  }
}

// REQUIRES: Keep has filled AGroup, as the mask is its slot count minus one. An unused slot ends
// the search.
bool TFileInfoGroups::FindRow(const TGroup& AGroup, int64_t AX, int64_t AY,
                              TStoredFileInfo& AStored) {
  const size_t mask = AGroup.Slots.size() - 1;
  for (size_t slot = SlotOf(AX, AY, mask); AGroup.Slots[slot].Used; slot = (slot + 1) & mask) {
    const TSlot& found = AGroup.Slots[slot];
    if (found.X == AX && found.Y == AY) {
      AStored = found.Info;
      return true;
    }
  }
  return false;
}
