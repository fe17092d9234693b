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

// The key's bytes, in the order of what they stand for: a digit run before any other unit,
// a wrapped negative value before a zero, a zero before a positive value.
constexpr unsigned char kNegativeRun = 0x01;  // then the 32-bit value
constexpr unsigned char kZeroRun = 0x02;      // then the number of digits
constexpr unsigned char kPositiveRun = 0x02;  // plus the bytes of the value, then those
constexpr unsigned char kAsciiUnit = 0x10;    // plus the unit
constexpr unsigned char kWideUnit = 0x90;     // then the unit's two bytes
constexpr uint64_t kLongCount = 0xF0;         // a count from here on: 0xF0 plus its bytes

// Writes key bytes to a buffer of fixed capacity, counting those past its end.
class TKeyWriter {
 public:
  TKeyWriter(unsigned char* AOut, size_t ACapacity) : FOut(AOut), FCapacity(ACapacity) {}
  void Put(uint64_t AByte) {
    if (FLength < FCapacity) FOut[FLength] = static_cast<unsigned char>(AByte);
    ++FLength;
  }
  // Writes the lowest ABytes bytes of AValue, the highest first.
  void PutBigEndian(uint64_t AValue, int ABytes) {
    for (int shift = 8 * (ABytes - 1); shift >= 0; shift -= 8) Put(AValue >> shift);
  }
  size_t Length() const { return FLength; }

 private:
  unsigned char* FOut;
  size_t FCapacity;
  size_t FLength = 0;
};

// Returns the number of bytes AValue needs, 0 for 0.
int BytesOf(uint64_t AValue) {
  int bytes = 0;
  for (; AValue; AValue >>= 8) ++bytes;
  return bytes;
}

// A run compares by its value as a signed 32-bit number, and a zero run by its digits.
void PutRun(int32_t AValue, size_t ADigits, TKeyWriter& AOut) {
  if (AValue < 0) {
    AOut.Put(kNegativeRun);
    AOut.PutBigEndian(static_cast<uint32_t>(AValue), 4);
  } else if (AValue == 0) {
    AOut.Put(kZeroRun);
    if (ADigits < kLongCount) {
      AOut.Put(ADigits);
    } else {
      AOut.Put(kLongCount + static_cast<uint64_t>(BytesOf(ADigits)));
      AOut.PutBigEndian(ADigits, BytesOf(ADigits));
    }
  } else {
    const int bytes = BytesOf(static_cast<uint32_t>(AValue));
    AOut.Put(kPositiveRun + static_cast<uint64_t>(bytes));
    AOut.PutBigEndian(static_cast<uint32_t>(AValue), bytes);
  }
}

void PutUnit(uint32_t AUnit, TKeyWriter& AOut) {
  if (AUnit < 0x80) {
    AOut.Put(kAsciiUnit + AUnit);
  } else {
    AOut.Put(kWideUnit);
    AOut.PutBigEndian(AUnit, 2);
  }
}

// Writes the key of a text already lower-cased unit by unit by AUnit.
template <typename TChar, typename TUnit>
void PutText(std::basic_string_view<TChar> AText, TUnit AUnit, TKeyWriter& AOut) {
  size_t i = 0;
  while (i < AText.size()) {
    if (!IsDigit(AText[i])) {
      PutUnit(static_cast<uint32_t>(AUnit(AText[i++])), AOut);
      continue;
    }
    size_t digits = 0;
    const int32_t value = ReadNumber(AText, i, digits);
    PutRun(value, digits, AOut);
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
  // ASCII is its own UTF-16 form and lower-cases to ASCII, so the UTF-8 text is walked as
  // it is while the units compared are ASCII; the first other unit starts over in UTF-16.
  const int32_t ascii = Walk(A, B, LowerAsciiUnit);
  if (ascii != kNotAscii) return ascii;
  const std::u16string a = Utf8ToUtf16(LowerCase(A)), b = Utf8ToUtf16(LowerCase(B));
  return Walk<char16_t>(a, b, SameUnit);
}

// The comparison's walk over UTF-16 gives the order of an ASCII walk wherever that one
// decides, so every name that is not all ASCII is keyed in UTF-16 after lower-casing.
size_t NaturalSortKey(std::string_view AName, unsigned char* AKey, size_t ACapacity) {
  TKeyWriter out(AKey, ACapacity);
  if (IsAscii(AName)) {
    PutText(AName, LowerAsciiUnit, out);
  } else {
    const std::u16string units = Utf8ToUtf16(LowerCase(AName));
    PutText<char16_t>(units, SameUnit, out);
  }
  return out.Length();
}
