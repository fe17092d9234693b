// The window's views: the file list alone, or the list with another view beside it. One
// table names them for the command line, the settings and the View menu, so a new view is
// one more row of it.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

// The views by the number the settings store; the table's order.
enum TViewKind : int32_t {
  vkList = 0,
  vkMap = 1,
  vkTiles = 2,
};

struct TViewKindInfo {
  TViewKind Kind;
  const char* Name;     // on the command line
  const char* Caption;  // in the View menu
};

inline constexpr TViewKindInfo kViewKinds[] = {
    {vkList, "list", "&List only"},
    {vkMap, "map", "&Map"},
    {vkTiles, "tiles", "&Tiles"},
};
inline constexpr int32_t kViewKindCount = static_cast<int32_t>(std::size(kViewKinds));

// Returns the view of the command line's name, none for an unknown name.
inline std::optional<TViewKind> ViewKindByName(std::string_view AName) {
  for (const TViewKindInfo& view : kViewKinds) {
    if (AName == view.Name) return view.Kind;
  }
  return std::nullopt;
}

// Returns the names of the views joined by "|": "list|map|tiles".
inline std::string ViewKindNames() {
  std::string names;
  for (const TViewKindInfo& view : kViewKinds) {
    if (!names.empty()) names += '|';
    names += view.Name;
  }
  return names;
}

inline bool IsViewKind(int32_t AValue) { return AValue >= 0 && AValue < kViewKindCount; }
