// Which of several tiles at one position is exported: the newest (the latest date, then
// the highest version), and of tiles equal in both the one of the file that comes first
// in path order. So the choice does not hang on the order the tiles arrive in. Holds one
// entry, some 70 bytes, per position of the export.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "u_TileImageType.h"
#include "u_TileRecord.h"

// A tile chosen at a position, and where the output holds it.
struct TChosenTile {
  double Date = 0;
  uint16_t Version = 0;
  uint32_t File = 0;  // the file's index in path order
  TTileImageType Type = TTileImageType::Unknown;
  int64_t Handle = 0;  // the output's name for the tile it wrote
};
static_assert(sizeof(TChosenTile) <= 32);

class TTileChoice {
 public:
  // Returns the entry of ATile's position when ATile is to be exported there, null when
  // the tile chosen there before stays. The entry then still holds the tile ATile
  // replaces, or IsNew tells that there was none; the caller puts ATile in it.
  // REQUIRES: APosition.Zoom <= 31.
  TChosenTile* Offer(const TTilePosition& APosition, const TChosenTile& ATile, bool& AIsNew);
  // Returns the number of positions with a tile.
  size_t Size() const { return FChosen.size(); }

 private:
  std::unordered_map<uint64_t, TChosenTile> FChosen;
};
