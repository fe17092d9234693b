/*
 * Converts between hexadecimal text and bytes. Decoding looks up two characters at a time in a
 * table built on first use; encoding writes lower-case digits. IsHexText tests only the length and
 * HexToBuffer only the digits, so a full check needs both, IsHexText first. A TByteBuffer keeps
 * its allocation between calls and grows only for a longer text.
 */
#include "u_HexText.h"

#include <array>
#include <cstring>
#include <limits>

namespace {

// Every pair of characters, read as a little-endian 16-bit word, mapped to the byte it
// spells, or to a value above 0xFF when either character is not a hexadecimal digit.
// One lookup per byte and no branch per character.
class TPairTable {
 public:
  TPairTable() {
    for (unsigned high = 0; high < 256; ++high) {
      for (unsigned low = 0; low < 256; ++low) {
        const int h = Digit(high);
        const int l = Digit(low);
        // The first character lies in the low byte of the word. For "4a" the characters are 0x34
        // and 0x61, so entry 0x6134 holds 0x4A.
        FTable[low << 8 | high] = (h < 0 || l < 0) ? kInvalid : static_cast<uint16_t>(h << 4 | l);
      }
    }
  }
  uint16_t operator[](uint16_t APair) const { return FTable[APair]; }

  static constexpr uint16_t kInvalid = 0x100;

 private:
  static int Digit(unsigned AChar) {
    if (AChar >= '0' && AChar <= '9') return static_cast<int>(AChar - '0');
    if (AChar >= 'a' && AChar <= 'f') return static_cast<int>(AChar - 'a' + 10);
    if (AChar >= 'A' && AChar <= 'F') return static_cast<int>(AChar - 'A' + 10);
    return -1;
  }
  std::array<uint16_t, 65536> FTable;
};

const TPairTable& PairTable() {
  static const TPairTable table;
  return table;
}

constexpr char kDigits[] = "0123456789abcdef";

}  // namespace

// Growing discards the old bytes and leaves the new ones uninitialized; callers must fill all of
// Size. A smaller size keeps the allocation.
void TByteBuffer::Resize(int32_t ASize) {
  if (ASize > Capacity) {
    Data = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(ASize));
    Capacity = ASize;
  }
  Size = ASize;
}

void TByteBuffer::Release() {
  Data.reset();
  Capacity = 0;
  Size = 0;
}

bool IsHexText(std::string_view AText) { return !AText.empty() && AText.size() % 2 == 0; }

bool HexToBuffer(std::string_view AText, TByteBuffer& ABuffer) {
  const size_t count = AText.size() / 2;
  // Size is an int32_t, so a longer text is refused before the cast could overflow.
  if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  ABuffer.Resize(static_cast<int32_t>(count));
  const TPairTable& table = PairTable();
  const char* text = AText.data();
  uint8_t* out = ABuffer.Data.get();
  uint16_t invalid = 0;
  for (size_t i = 0; i < count; ++i) {
    uint16_t pair;
    // Copied with memcpy because the text may start at an odd address.
    std::memcpy(&pair, text + 2 * i, sizeof pair);
    const uint16_t byte = table[pair];
    // Valid entries stay below 0x100, so that bit ends up set only if some pair was bad. After a
    // failure the buffer has its new size but no usable content.
    invalid |= byte;
    out[i] = static_cast<uint8_t>(byte);
  }
  return (invalid & TPairTable::kInvalid) == 0;
}

void AppendHex(const uint8_t* AData, size_t ASize, std::string& AText) {
  const size_t start = AText.size();
  AText.resize(start + 2 * ASize);
  char* out = AText.data() + start;
  for (size_t i = 0; i < ASize; ++i) {
    out[2 * i] = kDigits[AData[i] >> 4];
    out[2 * i + 1] = kDigits[AData[i] & 0x0F];
  }
}

std::string BytesToHex(const uint8_t* AData, size_t ASize) {
  std::string text;
  AppendHex(AData, ASize, text);
  return text;
}
