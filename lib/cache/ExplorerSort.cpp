#include "ExplorerSort.h"

#include <string>

#include "u_StrUtils.h"

namespace {

template <typename TChar>
bool IsDigit(TChar C) {
  return C >= '0' && C <= '9';
}

// Reads the run of digits at APos, moving past it; returns its value wrapped to 32 bits.
template <typename TChar>
int32_t ReadNumber(std::basic_string_view<TChar> AText, size_t& APos, size_t& ADigits) {
  uint32_t value = 0;
  const size_t start = APos;
  while (APos < AText.size() && IsDigit(AText[APos])) {
    value = value * 10 + static_cast<uint32_t>(AText[APos] - '0');
    ++APos;
  }
  ADigits = APos - start;
  return static_cast<int32_t>(value);
}

// What the walk over UTF-8 text returns when it meets a unit that is not ASCII.
constexpr int32_t kNotAscii = INT32_MIN;

// Returns the ASCII unit lower-cased, or -1 for a byte that is not ASCII.
int32_t LowerAsciiUnit(char C) {
  if (static_cast<unsigned char>(C) >= 0x80) return -1;
  return C >= 'A' && C <= 'Z' ? C + ('a' - 'A') : C;
}

int32_t SameUnit(char16_t C) { return C; }

// Compares two texts unit by unit, each unit lower-cased by AUnit; returns kNotAscii as
// soon as AUnit gives -1.
template <typename TChar, typename TUnit>
int32_t Walk(std::basic_string_view<TChar> A, std::basic_string_view<TChar> B, TUnit AUnit) {
  size_t i = 0, j = 0;
  for (;;) {
    if (i >= A.size()) return j >= B.size() ? 0 : -1;
    if (j >= B.size()) return 1;
    const int32_t unitA = AUnit(A[i]), unitB = AUnit(B[j]);
    if (unitA < 0 || unitB < 0) return kNotAscii;
    const bool digitA = IsDigit(unitA), digitB = IsDigit(unitB);
    if (digitA != digitB) return digitA ? -1 : 1;
    if (!digitA) {
      if (unitA != unitB) return unitA < unitB ? -1 : 1;
      ++i, ++j;
      continue;
    }
    size_t digitsA = 0, digitsB = 0;
    const int32_t valueA = ReadNumber(A, i, digitsA), valueB = ReadNumber(B, j, digitsB);
    if (valueA != valueB) return valueA < valueB ? -1 : 1;
    if (valueA == 0 && digitsA != digitsB) return digitsA < digitsB ? -1 : 1;
  }
}

}  // namespace

int32_t CompareNatural(std::string_view A, std::string_view B) {
  if (A.empty()) return B.empty() ? 0 : -1;
  if (B.empty()) return 1;
  // ASCII is its own UTF-16 form and lower-cases to ASCII, so the UTF-8 text is walked as
  // it is while the units compared are ASCII; the first other unit starts over in UTF-16.
  const int32_t ascii = Walk(A, B, LowerAsciiUnit);
  if (ascii != kNotAscii) return ascii;
  const std::u16string a = Utf8ToUtf16(LowerCase(A)), b = Utf8ToUtf16(LowerCase(B));
  return Walk<char16_t>(a, b, SameUnit);
}
