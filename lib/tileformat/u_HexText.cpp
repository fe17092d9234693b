#include "u_HexText.h"

#include <array>
#include <limits>

#include "u_ByteOrder.h"
#include "u_CpuFeatures.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Every pair of characters, read as a little-endian 16-bit word, mapped to the byte it
// spells, or to a value above 0xFF when either character is not a hexadecimal digit.
// One lookup per byte and no branch per character; it decodes what the vector loop
// leaves over, or everything where there is no SSE2.
class TPairTable {
 public:
  TPairTable() {
    for (unsigned high = 0; high < 256; ++high) {
      for (unsigned low = 0; low < 256; ++low) {
        const int h = Digit(high);
        const int l = Digit(low);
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

// Decodes ACount pairs with the table; returns a value with bit 8 set when a pair held
// another character than a hexadecimal digit.
uint16_t DecodePairs(const char* AText, size_t ACount, uint8_t* AOut) {
  const TPairTable& table = PairTable();
  uint16_t invalid = 0;
  for (size_t i = 0; i < ACount; ++i) {
    const uint16_t byte = table[ReadLittleEndian<uint16_t>(AText + 2 * i)];
    invalid |= byte;
    AOut[i] = static_cast<uint8_t>(byte);
  }
  return invalid & TPairTable::kInvalid;
}

#ifdef __SSE2__
// Returns the values of 16 digits; sets the lanes of AInvalid whose character is none.
// Signed compares are right here: characters from 0x80 up are negative and match nothing.
__m128i DigitValues(__m128i AChars, __m128i& AInvalid) {
  const __m128i isDigit = _mm_and_si128(_mm_cmpgt_epi8(AChars, _mm_set1_epi8('0' - 1)),
                                        _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), AChars));
  const __m128i lower = _mm_or_si128(AChars, _mm_set1_epi8(0x20));
  const __m128i isLetter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                         _mm_cmpgt_epi8(_mm_set1_epi8('f' + 1), lower));
  AInvalid =
      _mm_or_si128(AInvalid, _mm_andnot_si128(_mm_or_si128(isDigit, isLetter), _mm_set1_epi8(-1)));
  return _mm_or_si128(_mm_and_si128(isDigit, _mm_sub_epi8(AChars, _mm_set1_epi8('0'))),
                      _mm_and_si128(isLetter, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
}

// Joins the digit values of 8 pairs (high digit first) into 8 bytes in 16-bit lanes.
__m128i JoinPairs(__m128i AValues) {
  const __m128i high = _mm_slli_epi16(_mm_and_si128(AValues, _mm_set1_epi16(0x00FF)), 4);
  return _mm_or_si128(high, _mm_srli_epi16(AValues, 8));
}

// Decodes 32 characters to 16 bytes per step; returns how many pairs were decoded and
// sets AInvalid when a character was not a digit.
size_t DecodeBlocks(const char* AText, size_t ACount, uint8_t* AOut, bool& AInvalid) {
  __m128i invalid = _mm_setzero_si128();
  size_t done = 0;
  for (; done + 16 <= ACount; done += 16) {
    const char* text = AText + 2 * done;
    const __m128i first =
        DigitValues(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), invalid);
    const __m128i second =
        DigitValues(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16)), invalid);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + done),
                     _mm_packus_epi16(JoinPairs(first), JoinPairs(second)));
  }
  AInvalid = AInvalid || _mm_movemask_epi8(invalid) != 0;
  return done;
}
#endif

#ifdef QUILL_HAVE_AVX2_PATH
// DigitValues on 32 characters, by unsigned ranges: c - '0' is at most 9 for a digit,
// (c | 0x20) - 'a' at most 5 for a letter.
inline __attribute__((always_inline)) QUILL_TARGET_AVX2 __m256i DigitValuesAvx2(__m256i AChars,
                                                                                __m256i& AInvalid) {
  const __m256i digit = _mm256_sub_epi8(AChars, _mm256_set1_epi8('0'));
  const __m256i letter =
      _mm256_sub_epi8(_mm256_or_si256(AChars, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
  const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(digit, _mm256_set1_epi8(9)), digit);
  const __m256i isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(5)), letter);
  AInvalid = _mm256_or_si256(
      AInvalid, _mm256_cmpeq_epi8(_mm256_or_si256(isDigit, isLetter), _mm256_setzero_si256()));
  return _mm256_blendv_epi8(_mm256_add_epi8(letter, _mm256_set1_epi8(10)), digit, isDigit);
}

// DecodeBlocks with 64 characters to 32 bytes per step.
QUILL_TARGET_AVX2 size_t DecodeBlocksAvx2(const char* AText, size_t ACount, uint8_t* AOut,
                                          bool& AInvalid) {
  // Each pair's digits weighed 16 and 1 and summed into its 16-bit lane.
  const __m256i weights = _mm256_set1_epi16(0x0110);
  __m256i invalid = _mm256_setzero_si256();
  size_t done = 0;
  for (; done + 32 <= ACount; done += 32) {
    const char* text = AText + 2 * done;
    const __m256i first =
        DigitValuesAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text)), invalid);
    const __m256i second =
        DigitValuesAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32)), invalid);
    const __m256i packed = _mm256_packus_epi16(_mm256_maddubs_epi16(first, weights),
                                               _mm256_maddubs_epi16(second, weights));
    // The pack works within 128-bit halves; put the four quarters back in order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(AOut + done),
                        _mm256_permute4x64_epi64(packed, 0xD8));
  }
  AInvalid = !_mm256_testz_si256(invalid, invalid);
  return done;
}
#endif

}  // namespace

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
  if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  ABuffer.Resize(static_cast<int32_t>(count));
  const char* text = AText.data();
  uint8_t* out = ABuffer.Data.get();
  size_t done = 0;
  bool invalid = false;
#ifdef QUILL_HAVE_AVX2_PATH
  if (CpuHasAvx2()) done = DecodeBlocksAvx2(text, count, out, invalid);
#endif
#ifdef __SSE2__
  done += DecodeBlocks(text + 2 * done, count - done, out + done, invalid);
#endif
  if (invalid) return false;
  return DecodePairs(text + 2 * done, count - done, out + done) == 0;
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

#ifdef QUILL_HAVE_AVX2_PATH
namespace {

// Returns how many characters were copied: all but fewer than 32.
QUILL_TARGET_AVX2 size_t CopyHexLowerCaseAvx2(const char* AText, size_t ASize, char* AOut) {
  const __m256i lower = _mm256_set1_epi8(0x20);
  size_t done = 0;
  for (; done + 32 <= ASize; done += 32) {
    const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(AText + done));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(AOut + done), _mm256_or_si256(chars, lower));
  }
  return done;
}

}  // namespace
#endif

// Setting bit 5 maps A-F to a-f and leaves the digits 0-9 (0x30-0x39) as they are.
void CopyHexLowerCase(const char* AText, size_t ASize, char* AOut) {
  size_t done = 0;
#ifdef QUILL_HAVE_AVX2_PATH
  if (CpuHasAvx2()) done = CopyHexLowerCaseAvx2(AText, ASize, AOut);
#endif
#ifdef __SSE2__
  const __m128i lower = _mm_set1_epi8(0x20);
  for (; done + 16 <= ASize; done += 16) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AText + done));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + done), _mm_or_si128(chars, lower));
  }
#endif
  for (; done < ASize; ++done) AOut[done] = static_cast<char>(AText[done] | 0x20);
}
