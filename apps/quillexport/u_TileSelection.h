// Which tiles the options ask for: the zoom levels, the rectangle (given in tile numbers
// of the lowest zoom level asked, each tile there covering 2^d x 2^d tiles d levels
// deeper) and, of versioned files, the version.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "u_ExportOptions.h"
#include "u_TileRecord.h"

class TTileSelection {
 public:
  explicit TTileSelection(const TExportOptions& AOptions);

  bool TakesZoom(int AZoom) const { return AZoom >= FZoom.Min && AZoom <= FZoom.Max; }
  // Returns whether the position is of a zoom level asked and in the rectangle there.
  bool TakesPosition(const TTilePosition& APosition) const;
  // Returns whether the tile is of the version asked: any when the newest is asked, and
  // always a tile of a file without versions.
  bool TakesVersion(const TTileRecord& ATile) const {
    return !FVersion || !ATile.Versioned || ATile.Version == *FVersion;
  }

 private:
  const TZoomRange FZoom;
  std::array<TTileRect, kMaxExportZoom + 1> FRects{};  // by zoom level, when a box is asked
  const bool FBoxed;
  const std::optional<uint16_t> FVersion;
};
