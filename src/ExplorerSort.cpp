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

// Compares two lower-cased texts of code units.
template <typename TChar>
int32_t Walk(std::basic_string_view<TChar> A, std::basic_string_view<TChar> B) {
  size_t i = 0, j = 0;
  for (;;) {
    if (i >= A.size()) return j >= B.size() ? 0 : -1;
    if (j >= B.size()) return 1;
    const bool digitA = IsDigit(A[i]), digitB = IsDigit(B[j]);
    if (digitA != digitB) return digitA ? -1 : 1;
    if (!digitA) {
      if (A[i] != B[j]) return A[i] < B[j] ? -1 : 1;
      ++i, ++j;
      continue;
    }
    size_t digitsA = 0, digitsB = 0;
    const int32_t valueA = ReadNumber(A, i, digitsA), valueB = ReadNumber(B, j, digitsB);
    if (valueA != valueB) return valueA < valueB ? -1 : 1;
    if (valueA == 0 && digitsA != digitsB) return digitsA < digitsB ? -1 : 1;
  }
}

bool IsAscii(std::string_view AText) {
  for (const char c : AText) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

int32_t CompareNatural(std::string_view A, std::string_view B) {
  if (A.empty()) return B.empty() ? 0 : -1;
  if (B.empty()) return 1;
  // ASCII text is its own UTF-16 form, so it is walked as it is.
  if (IsAscii(A) && IsAscii(B)) {
    const std::string a = LowerCaseAscii(A), b = LowerCaseAscii(B);
    return Walk<char>(a, b);
  }
  const std::u16string a = Utf8ToUtf16(LowerCase(A)), b = Utf8ToUtf16(LowerCase(B));
  return Walk<char16_t>(a, b);
}
