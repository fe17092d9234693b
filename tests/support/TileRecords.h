// Real tile databases of chosen tiles for the tests of the tile readers: each tile at its
// point (and version, in a versioned file) with its body and date, written as a dump that
// db5.3_load turns into the database. Needs quill_tileformat.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TileDatabase.h"
#include "u_BerkeleyDBKey.h"
#include "u_BerkeleyDBValue.h"
#include "u_HexText.h"

struct TTestTile {
  TTestTile(TPoint APoint, std::string ABody, double ADate = 45000.5,
            std::optional<uint16_t> AVersion = std::nullopt)
      : Point(APoint), Body(std::move(ABody)), Date(ADate), Version(AVersion) {}

  TPoint Point;
  std::string Body;
  double Date;
  std::optional<uint16_t> Version;  // a versioned key; none: a plain one
  bool BadChecksum = false;         // the value fails the record checks
};

// Returns the key bytes of ATile.
inline std::string TestTileKey(const TTestTile& ATile) {
  const auto point = EncodePoint(ATile.Point);
  std::string key(point.begin(), point.end());
  if (ATile.Version) {
    key += static_cast<char>(*ATile.Version >> 8);
    key += static_cast<char>(*ATile.Version & 0xFF);
  }
  return key;
}

// Returns the value bytes of ATile: a tile value of its body and date, "image/png" its type.
inline std::string TestTileValue(const TTestTile& ATile) {
  const auto* body = reinterpret_cast<const uint8_t*>(ATile.Body.data());
  const std::vector<uint8_t> value =
      MakeTileValue(static_cast<int32_t>(ATile.Body.size()), ATile.Date, u"image/png", u"", body,
                    ATile.Body.size());
  std::string bytes(value.begin(), value.end());
  if (ATile.BadChecksum) bytes[4] = static_cast<char>(bytes[4] ^ 1);
  return bytes;
}

// Returns a dump of the records: every tile, then the meta record when AMeta.
inline std::string TestTileDump(const std::vector<TTestTile>& ATiles, bool AMeta) {
  std::string dump = "VERSION=3\nformat=bytevalue\ntype=btree\ndb_pagesize=4096\nHEADER=END\n";
  const auto line = [&dump](const std::string& ABytes) {
    dump += ' ' + BytesToHex(reinterpret_cast<const uint8_t*>(ABytes.data()), ABytes.size()) + '\n';
  };
  for (const TTestTile& tile : ATiles) {
    line(TestTileKey(tile));
    line(TestTileValue(tile));
  }
  if (AMeta) {
    const auto key = EncodePoint({MetaKeyX, MetaKeyY});
    const TBerkeleyDBMetaValue value(0);
    line(std::string(key.begin(), key.end()));
    line(std::string(reinterpret_cast<const char*>(value.GetData()),
                     static_cast<size_t>(value.GetSize())));
  }
  return dump + "DATA=END\n";
}

// Makes the tile database AFile (its folders made) of the tiles; returns whether
// db5.3_load made it.
inline bool MakeTestTileFile(const std::string& AFile, const std::vector<TTestTile>& ATiles,
                             bool AMeta = false) {
  return LoadDump(TestTileDump(ATiles, AMeta), AFile);
}
