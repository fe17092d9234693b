// The damage make_tile_dump can give a generated tile value, so that tests and demos
// make dumps with known bad records in one place: "--damage N:KIND,...".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class TTileDamage {
  Checksum,         // one bit of the stored checksum flipped
  Magic,            // the magic's second byte flipped
  Size,             // TileSize -5, checksum fixed
  Date,             // TileDate NaN, checksum fixed
  Truncated,        // cut to 18 bytes
  OddLength,        // the text's last digit dropped
  NonHex,           // the text's middle digit made "x"
  TileSizeLarger,   // TileSize 10 more than the body, checksum fixed
  TileSizeSmaller,  // TileSize 1 less than the body, checksum fixed
};

// Reads "N:KIND,..." (tile numbers from 1; kinds checksum, magic, size, date, truncated,
// odd-length, non-hex, tilesize-larger, tilesize-smaller) into ADamage. Returns "" or the text of
// the bad call.
std::string ParseTileDamage(const std::string& AText, std::map<long long, TTileDamage>& ADamage);

// Returns the hexadecimal text of the tile value AValue with ADamage done to it.
std::string DamagedValueText(std::vector<uint8_t> AValue, TTileDamage ADamage);
