// Where an export puts its tiles: an MBTiles file or a folder of z/x/y files.
#pragma once

#include <cstdint>
#include <string_view>

#include "u_ExportTally.h"
#include "u_TileChoice.h"

class ITileSink {
 public:
  virtual ~ITileSink() = default;
  // Writes the tile at APosition, in place of AReplaced, a tile this sink wrote there
  // before (null: none). Returns the sink's handle of the tile. Raises when it cannot.
  virtual int64_t Put(const TTilePosition& APosition, TTileImageType AType, std::string_view ABody,
                      const TChosenTile* AReplaced) = 0;
  // Completes the output, whose tiles ATally counts; raises when it cannot.
  virtual void Finish(const TExportTally& ATally) = 0;
};
