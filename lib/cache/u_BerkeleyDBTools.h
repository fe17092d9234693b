// Tile file naming: the parser that takes a tile file's path apart into cache root,
// zoom, block coordinates and file type, the cache root of a tile file or of a folder
// inside a cache, and the known-extension test.
// Layout: <root>z<N>/<n>/<n>/<X>.<Y>.<ext>, zoom = N - 1; "\" and "/" both separate.
#pragma once

#include <cstdint>
#include <string>

#include "t_BerkeleyDB.h"

// The known tile extensions, in the order IsBerkeleyDBFile tries them.
inline constexpr const char* kBerkeleyDBFileExtensions[] = {".sdbv", ".sdb", ".tnev", ".tne"};

struct TBerkeleyDBFileNameParser {
  uint8_t FZoom = 0;
  int64_t FFileX = 0;
  int64_t FFileY = 0;
  TBerkeleyDBFileType FFileType = ftUnk;
  std::string FFileName;   // the path passed in, lower-cased
  std::string FCachePath;  // FFileName without the matched tail: the cache root

  // Returns whether AFileName has the tile file layout, with numbers that fit 32 bits; then
  // every field is set, else only FFileName. A parser used again reuses its memory.
  // REQUIRES: the extension is one of the four (IsBerkeleyDBFile accepts the name); for
  // another one, a programming error, raises EAssertionFailed "Unknown file extension: <ext>"
  // after setting the fields.
  [[nodiscard]] bool DoParse(const std::string& AFileName);
};

// Returns the cache root of a tile file's path, in the path's own letter case and with its
// trailing separator; "" when the path has no tile extension or not the layout.
std::string CacheRootOfTileFile(const std::string& AFileName);
// Returns the cache root that a folder inside a cache lies in: AFolder (with its trailing
// "/") without its tail "z<N>/", "z<N>/<n>/" or "z<N>/<n>/<n>/"; "" when it has none.
std::string CacheRootAboveFolder(const std::string& AFolder);

// Returns the type that the file's extension names (any letter case), ftUnk for another.
TBerkeleyDBFileType FileTypeOfName(const std::string& AFileName);

// Returns whether the name's extension is a known tile extension, in any case.
bool HasBerkeleyDBFileExt(const std::string& AFileName);
// Returns whether the file's extension is a known tile extension and the file exists.
bool IsBerkeleyDBFile(const std::string& AFileName);
