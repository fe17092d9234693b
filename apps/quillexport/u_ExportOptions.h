// quillexport's command line:
//   quillexport [--zoom A[-B]] [--bbox XMIN,YMIN,XMAX,YMAX] [--tile-version newest|N]
//               [--format mbtiles|folder] [--name TEXT] [--content] [--jobs N]
//               [--report FILE]
//               CACHE_ROOT OUT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "u_OptionReader.h"
#include "u_ProgramOptions.h"

// The highest zoom level an export takes: its grid, 2^31 tiles a side, is the last that
// the tile keys' signed 32-bit points fill.
inline constexpr int kMaxExportZoom = 31;

enum class TExportFormat { Mbtiles, Folder };

struct TZoomRange {
  int Min = 0;
  int Max = kMaxExportZoom;
};

// A rectangle of tiles, both corners in it: columns XMin to XMax, rows YMin to YMax.
struct TTileRect {
  int64_t XMin = 0;
  int64_t YMin = 0;
  int64_t XMax = 0;
  int64_t YMax = 0;
};

struct TExportOptions {
  TZoomRange Zoom;
  std::optional<TTileRect> Bbox;    // in tile numbers of Zoom.Min; none: every tile
  std::optional<uint16_t> Version;  // of the versioned files' tiles; none: the newest
  TExportFormat Format = TExportFormat::Mbtiles;
  std::string Name;               // the MBTiles name; "": the cache root's folder name
  bool Content = false;           // the records go through the content checks too
  unsigned Jobs = DefaultJobs();  // worker processes
  std::string ReportFile;         // the CSV of dropped records; empty: none
  std::string CacheRoot;
  std::string Out;
};

// Returns the reader of quillexport's command line into AOptions. --bbox is checked
// against --zoom, which its table row comes after.
// REQUIRES: AOptions outlives the reader.
TOptionReader ExportOptionReader(TExportOptions& AOptions);
