/*
 * Turns a damage list into a map from tile number to kind, and applies one such kind to a tile
 * value to give its hex text. Kinds that alter bytes act before the hex conversion, and the two
 * that alter digits act after it. Where a field is changed, the checksum is recomputed so that the
 * field itself is what is wrong.
 */
#include "u_TileDamage.h"

#include <charconv>
#include <string_view>

#include "CRC32.h"
#include "u_ByteOrder.h"
#include "u_HexText.h"

namespace {

// The tile value's fields (see u_BerkeleyDBValue.h).
constexpr size_t kChecksumOffset = 4;
constexpr size_t kTileSizeOffset = 8;
constexpr size_t kTileDateOffset = 12;
// The cut falls inside the date, which starts at byte 12 and takes eight bytes, up to byte 20.
constexpr size_t kTruncatedSize = 18;

const std::map<std::string_view, TTileDamage> kKinds = {
    {"checksum", TTileDamage::Checksum},
    {"magic", TTileDamage::Magic},
    {"size", TTileDamage::Size},
    {"date", TTileDamage::Date},
    {"truncated", TTileDamage::Truncated},
    {"odd-length", TTileDamage::OddLength},
    {"non-hex", TTileDamage::NonHex},
    {"tilesize-larger", TTileDamage::TileSizeLarger},
    {"tilesize-smaller", TTileDamage::TileSizeSmaller},
};

// How far the tilesize kinds move TileSize from the body's size.
constexpr int32_t kTileSizeLarger = 10;
constexpr int32_t kTileSizeSmaller = -1;

template <typename T>
void SetFieldFixingChecksum(std::vector<uint8_t>& AValue, size_t AOffset, T AField) {
  // The field must be written first, because the checksum is calculated over the whole value, new
  // field included.
  WriteLittleEndian(AValue.data() + AOffset, AField);
  WriteLittleEndian(AValue.data() + kChecksumOffset,
                    CalcCRC32ZeroedField(AValue.data(), AValue.size(), kChecksumOffset));
}

// Reads one "N:KIND" item; returns false when it is not one.
bool ParseItem(std::string_view AItem, std::map<long long, TTileDamage>& ADamage) {
  const size_t colon = AItem.find(':');
  if (colon == std::string_view::npos) return false;
  long long tile = 0;
  const std::string_view number = AItem.substr(0, colon);
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), tile);
  const auto kind = kKinds.find(AItem.substr(colon + 1));
  // Comparing end with the end of the number rejects trailing characters, as in "3x:size"; an
  // empty or overflowing number sets ec.
  if (ec != std::errc() || end != number.data() + number.size() || tile < 1 || kind == kKinds.end())
    return false;
  // A later item for the same tile replaces the earlier one.
  ADamage[tile] = kind->second;
  return true;
}

}  // namespace

std::string ParseTileDamage(const std::string& AText, std::map<long long, TTileDamage>& ADamage) {
  std::string_view rest = AText;
  while (!rest.empty()) {
    // Without a comma, find gives npos, which min turns into the remaining length, so the last
    // item is taken whole.
    const size_t comma = std::min(rest.find(','), rest.size());
    // Items read before the bad one stay in ADamage.
    if (!ParseItem(rest.substr(0, comma), ADamage)) return "bad damage list: " + AText;
    rest.remove_prefix(std::min(comma + 1, rest.size()));
  }
  return std::string();
}

std::string DamagedValueText(std::vector<uint8_t> AValue, TTileDamage ADamage) {
  switch (ADamage) {
    case TTileDamage::Checksum:
      AValue[kChecksumOffset] ^= 0x10;
      break;
    case TTileDamage::Magic:
      AValue[1] ^= 0xFF;
      break;
    case TTileDamage::Size:
      SetFieldFixingChecksum<int32_t>(AValue, kTileSizeOffset, -5);
      break;
    case TTileDamage::Date:
      // Written as an integer to keep the exact NaN bit pattern.
      SetFieldFixingChecksum<uint64_t>(AValue, kTileDateOffset, 0x7FF8000000000001ull);
      break;
    case TTileDamage::TileSizeLarger:
    case TTileDamage::TileSizeSmaller:
      SetFieldFixingChecksum<int32_t>(
          AValue, kTileSizeOffset,
          ReadLittleEndian<int32_t>(AValue.data() + kTileSizeOffset) +
              (ADamage == TTileDamage::TileSizeLarger ? kTileSizeLarger : kTileSizeSmaller));
      break;
    case TTileDamage::Truncated:
      AValue.resize(kTruncatedSize);
      break;
    default:
      break;
  }
  std::string text;
  AppendHex(AValue.data(), AValue.size(), text);
  // Dropping one of the two digits per byte leaves an odd count.
  if (ADamage == TTileDamage::OddLength) text.pop_back();
  if (ADamage == TTileDamage::NonHex) text[text.size() / 2] = 'x';
  return text;
}
