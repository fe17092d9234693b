// What the exported tiles come to: how many of each image type (the MBTiles format is the
// majority's), the zoom levels and, per zoom level, the rectangle of tiles they cover,
// which gives the bounds in longitude and latitude on the spherical Web Mercator grid
// that MBTiles assumes (a cache does not record its projection).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "u_ExportOptions.h"
#include "u_ImageTypeNames.h"
#include "u_TileRecord.h"

class TExportTally {
 public:
  // Counts a tile at a position that had none.
  void Add(const TTilePosition& APosition, TTileImageType AType);
  // Counts a tile that took the place of one of AOld's type.
  void Replace(TTileImageType AOld, TTileImageType ANew);

  int64_t Tiles() const { return FTiles; }
  // Returns the lowest and highest zoom level of the tiles, none without tiles.
  std::optional<TZoomRange> Zooms() const;
  // Returns the type most tiles are of (of equal counts the first in TTileImageType's
  // order; Png without tiles).
  TTileImageType Majority() const;
  // Returns the types and their counts when the tiles are of more than one, e.g.
  // "120 png, 3 jpg", else "".
  std::string Mixture() const;
  // Returns the bounds "WEST,SOUTH,EAST,NORTH" in degrees, "" without tiles.
  std::string Bounds() const;

 private:
  int64_t FTiles = 0;
  std::array<int64_t, kImageTypeCount> FTypes{};
  std::array<std::optional<TTileRect>, kMaxExportZoom + 1> FRects;
};
