// The counts of a run and the line that ends it.
#pragma once

#include <cstdint>
#include <optional>

#include "u_ExportOptions.h"

struct TExportCounts {
  int64_t Tiles = 0;
  int64_t FilesRead = 0;     // read to their end
  int64_t FilesSkipped = 0;  // that could not be read to their end
  int64_t Dropped = 0;
  std::optional<TZoomRange> Zooms;  // of the tiles; none without tiles
};

// Returns "Exported: T tiles from F files (zoom A-B) Skipped files: S Dropped records: D",
// "(zoom none)" without tiles.
std::string FormatExportSummary(const TExportCounts& ACounts);
