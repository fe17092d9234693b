/*
 * Converts settings values to text and back. Date and time texts run through one TTextScanner:
 * ScanDate and ScanTime move its position forward and fill a shared TDateTimeFields, then the
 * caller checks that the text is used up and lets TryEncodeDateTime build the value. A failed scan
 * does not rewind, so another reading of the same text needs a new scanner. Float texts are first
 * normalized by hand and then parsed by std::from_chars. In the other direction DecodeChecked
 * checks the range before a date or time is formatted.
 */
#include "u_ConfigValueConvert.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "u_Exceptions.h"

namespace {

// Returns the value of a digit in base 10 or 16, or -1.
int DigitValue(char AChar, int ABase) {
  if (AChar >= '0' && AChar <= '9') return AChar - '0';
  if (ABase == 16 && AChar >= 'a' && AChar <= 'f') return AChar - 'a' + 10;
  if (ABase == 16 && AChar >= 'A' && AChar <= 'F') return AChar - 'A' + 10;
  return -1;
}

bool IsDigit(char AChar) { return AChar >= '0' && AChar <= '9'; }

// Walks a date or time text the way both readers need it.
class TTextScanner {
 public:
  explicit TTextScanner(std::string_view AText) : FText(AText) {}

  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos] == ' ') ++FPos;
  }
  // Reads blanks, then one to four digits.
  bool Number(int& AValue, int& ADigits) {
    SkipBlanks();
    const size_t start = FPos;
    AValue = 0;
    // Stopping at four digits keeps the value at 9999 or less, so the int cannot overflow. A fifth
    // digit stays unread: "1.2.20245" gives the year 2024 and a leftover "5", for which
    // TryStrToDate refuses the text.
    while (FPos < FText.size() && FPos - start < 4 && IsDigit(FText[FPos])) {
      AValue = AValue * 10 + (FText[FPos++] - '0');
    }
    ADigits = static_cast<int>(FPos - start);
    return ADigits > 0;
  }
  bool Number(int& AValue) {
    int digits;
    return Number(AValue, digits);
  }
  // Takes AChar when it stands at the current position.
  bool Char(char AChar) {
    if (FPos < FText.size() && FText[FPos] == AChar) return ++FPos, true;
    return false;
  }
  // Takes "AM" or "PM" in either case; returns 0 for AM, 1 for PM, -1 for neither.
  int AmPm() {
    if (FText.size() - FPos < 2) return -1;
    const char a = FText[FPos], m = FText[FPos + 1];
    if ((m != 'M' && m != 'm') || (a != 'A' && a != 'a' && a != 'P' && a != 'p')) return -1;
    FPos += 2;
    return (a == 'P' || a == 'p') ? 1 : 0;
  }
  bool AtEnd() const { return FPos == FText.size(); }
  size_t Pos() const { return FPos; }

 private:
  std::string_view FText;
  // Never passes FText.size(); AmPm relies on this, as its unsigned subtraction would wrap
  // otherwise.
  size_t FPos = 0;
};

int CurrentYear() { return DecodeDateTime(NowLocal()).Year; }

// Places a one- or two-digit year in the hundred years that start AWindow years ago.
int ExpandYear(int AYear, int AWindow) {
  // With the current year 2025 and a window of 50, base is 1975: 80 becomes 1980, while 30 first
  // becomes 1930, lies before base and moves on to 2030.
  const int base = CurrentYear() - AWindow;
  int year = base - base % 100 + AYear;
  if (year < base) year += 100;
  return year;
}

// Reads day, separator, month and optionally separator and year, then an optional
// trailing separator and blanks.
bool ScanDate(TTextScanner& AScan, const TFormatSettings& AFormat, TDateTimeFields& AFields) {
  const char sep = AFormat.DateSeparator;
  if (!AScan.Number(AFields.Day) || !AScan.Char(sep) || !AScan.Number(AFields.Month)) {
    return false;
  }
  int digits = 0;
  // The year may be missing with or without the second separator: "5.3" and "5.3." both take the
  // current year. Number counts digits as typed, so "0024" stays the year 24 while "24" is
  // expanded.
  if (AScan.Char(sep) && AScan.Number(AFields.Year, digits)) {
    AScan.Char(sep);
    if (digits <= 2) AFields.Year = ExpandYear(AFields.Year, AFormat.TwoDigitYearCenturyWindow);
  } else {
    AFields.Year = CurrentYear();
  }
  AScan.SkipBlanks();
  return true;
}

// Reads hours[:minutes[:seconds[.milliseconds]]] with an optional AM/PM marker before or
// after the numbers, then blanks.
bool ScanTime(TTextScanner& AScan, const TFormatSettings& AFormat, TDateTimeFields& AFields) {
  AScan.SkipBlanks();
  int ampm = AScan.AmPm();
  int& h = AFields.Hour;
  int& m = AFields.Minute;
  int& s = AFields.Second;
  int& ms = AFields.Millisecond;
  // Parts that the text leaves out stay 0. The date fields are not touched, so TryStrToDateTime
  // can add a time to the date already scanned.
  h = m = s = ms = 0;
  if (!AScan.Number(h)) return false;
  if (AScan.Char(AFormat.TimeSeparator)) {
    if (!AScan.Number(m)) return false;
    if (AScan.Char(AFormat.TimeSeparator)) {
      if (!AScan.Number(s)) return false;
      // The digits are a count of milliseconds, not a decimal fraction: "1:02:03.5" means 5 ms.
      if (AScan.Char(AFormat.DecimalSeparator) && !AScan.Number(ms)) return false;
    }
  }
  // A marker after the numbers is looked for only when none came before them, so "AM 1:00 PM"
  // leaves "PM" unread and fails the end check.
  if (ampm < 0) {
    AScan.SkipBlanks();
    ampm = AScan.AmPm();
  }
  if (ampm >= 0) {
    // A marker implies the 12-hour clock, where hours run from 1 to 12: 12 AM becomes 0, 12 PM
    // stays 12 and 3 PM becomes 15.
    if (h == 0 || h > 12) return false;
    h = (h == 12 ? 0 : h) + (ampm == 1 ? 12 : 0);
  }
  AScan.SkipBlanks();
  return true;
}

// Days from 1899-12-30 of 0001-01-01 and of the day after 9999-12-31.
constexpr double kMinDateTime = -693593.0;
constexpr double kMaxDateTime = 2958466.0;

TDateTimeFields DecodeChecked(TDateTime AValue) {
  // The test is negated so that NaN, for which both comparisons are false, is refused too. The
  // lower bound lets a first-day value with a fraction, such as -693593.75, through.
  if (!(AValue > kMinDateTime - 1 && AValue < kMaxDateTime)) {
    throw EConvertError("Invalid date-time value");
  }
  return DecodeDateTime(AValue);
}

std::string FormatDate(const TDateTimeFields& F, const TFormatSettings& AFormat) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", F.Day, AFormat.DateSeparator, F.Month,
                AFormat.DateSeparator, F.Year);
  return buf;
}

std::string FormatTime(const TDateTimeFields& F, const TFormatSettings& AFormat) {
  char buf[16];
  // Milliseconds are dropped, not rounded, so 10:00:59.999 is written as 10:00:59.
  std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", F.Hour, AFormat.TimeSeparator, F.Minute,
                AFormat.TimeSeparator, F.Second);
  return buf;
}

// Returns whether AText is [sign] digits [sep digits] [(e|E) [sign] digits] with at least
// one mantissa digit, and copies it to AOut with '.' as the separator and no '+' sign.
bool NormalizeFloat(std::string_view AText, char ASeparator, std::string& AOut) {
  size_t i = 0;
  const size_t n = AText.size();
  if (i < n && (AText[i] == '+' || AText[i] == '-')) {
    if (AText[i] == '-') AOut += '-';
    ++i;
  }
  size_t digits = 0;
  for (; i < n && IsDigit(AText[i]); ++i, ++digits) AOut += AText[i];
  if (i < n && AText[i] == ASeparator) {
    AOut += '.';
    for (++i; i < n && IsDigit(AText[i]); ++i, ++digits) AOut += AText[i];
  }
  // The count covers both sides of the separator, so "5." and ".5" pass but "." does not. Words
  // such as "inf" and "nan", which from_chars would accept, are stopped here as well.
  if (digits == 0) return false;
  if (i < n && (AText[i] == 'e' || AText[i] == 'E')) {
    AOut += 'e';
    ++i;
    if (i < n && (AText[i] == '+' || AText[i] == '-')) AOut += AText[i++];
    size_t expDigits = 0;
    for (; i < n && IsDigit(AText[i]); ++i, ++expDigits) AOut += AText[i];
    if (expDigits == 0) return false;
  }
  return i == n;
}

std::string_view TrimBlanks(std::string_view AText) {
  const size_t first = AText.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return AText.substr(first, AText.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool TryStrToInt(std::string_view AText, int32_t& AValue, bool AHexAsBits) {
  size_t i = 0;
  const size_t n = AText.size();
  while (i < n && AText[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (AText[i] == '+' || AText[i] == '-')) negative = AText[i++] == '-';
  int base = 10;
  if (i < n && AText[i] == '$') {
    base = 16, i += 1;
  } else if (i + 1 < n && AText[i] == '0' && (AText[i + 1] == 'x' || AText[i + 1] == 'X')) {
    base = 16, i += 2;
  }
  if (i == n) return false;
  // The limit applies to the magnitude, before the sign: a negative number may reach 2147483648,
  // one more than a positive one.
  const uint64_t limit =
      (base == 16 && AHexAsBits) ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  uint64_t value = 0;
  for (; i < n; ++i) {
    const int digit = DigitValue(AText[i], base);
    if (digit < 0) return false;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Checking after each digit keeps value within 32 bits before the next multiplication, so the
    // 64-bit arithmetic cannot overflow however long the text is.
    if (value > limit) return false;
  }
  const uint32_t bits = static_cast<uint32_t>(value);
  // Negating as unsigned avoids signed overflow for -2147483648, whose magnitude has no int32_t
  // form.
  AValue = static_cast<int32_t>(negative ? 0u - bits : bits);
  return true;
}

std::string IntToStr(int32_t AValue) { return std::to_string(AValue); }

bool TryStrToDate(std::string_view AText, const TFormatSettings& AFormat, TDateTime& AValue) {
  TTextScanner scan(AText);
  TDateTimeFields f;
  return ScanDate(scan, AFormat, f) && scan.AtEnd() && TryEncodeDateTime(f, AValue);
}

bool TryStrToTime(std::string_view AText, const TFormatSettings& AFormat, TDateTime& AValue) {
  TTextScanner scan(AText);
  TDateTimeFields f;
  return ScanTime(scan, AFormat, f) && scan.AtEnd() && TryEncodeDateTime(f, AValue);
}

bool TryStrToDateTime(std::string_view AText, const TFormatSettings& AFormat, TDateTime& AValue) {
  TTextScanner scan(AText);
  TDateTimeFields f;
  if (ScanDate(scan, AFormat, f)) {
    if (scan.AtEnd()) return TryEncodeDateTime(f, AValue);
    // The time must be set off by a blank: "1.2.2024 10:30" is read, "1.2.202410:30" is not. Pos()
    // is at least 1 here because ScanDate has succeeded.
    const bool blanksBefore = AText[scan.Pos() - 1] == ' ';
    if (blanksBefore && ScanTime(scan, AFormat, f) && scan.AtEnd()) {
      return TryEncodeDateTime(f, AValue);
    }
  }
  return TryStrToTime(AText, AFormat, AValue);
}

bool TryStrToFloat(std::string_view AText, const TFormatSettings& AFormat, double& AValue) {
  const std::string_view text = TrimBlanks(AText);
  std::string normal;
  if (!NormalizeFloat(text, AFormat.DecimalSeparator, normal)) return false;
  double value = 0;
  // from_chars reports a value beyond the range of double as an error, so "1e999" is refused and
  // AValue keeps its old value.
  const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (ec != std::errc() || end != normal.data() + normal.size()) return false;
  AValue = value;
  return true;
}

std::string DateToStr(TDateTime AValue, const TFormatSettings& AFormat) {
  return FormatDate(DecodeChecked(AValue), AFormat);
}

std::string TimeToStr(TDateTime AValue, const TFormatSettings& AFormat) {
  return FormatTime(DecodeChecked(AValue), AFormat);
}

std::string DateTimeToStr(TDateTime AValue, const TFormatSettings& AFormat) {
  const TDateTimeFields f = DecodeChecked(AValue);
  std::string text = FormatDate(f, AFormat);
  if (f.Hour != 0 || f.Minute != 0 || f.Second != 0) text += ' ' + FormatTime(f, AFormat);
  return text;
}

std::string FloatToStr(double AValue, const TFormatSettings& AFormat) {
  if (std::isnan(AValue)) return "NAN";
  if (std::isinf(AValue)) return AValue > 0 ? "INF" : "-INF";
  // The shortest digits that read back exactly, as d.ddde[+-]x.
  char buf[64];
  // Sign, 17 digits, point and a three-digit exponent need at most 24 characters, so the buffer
  // cannot run out and res.ec needs no check.
  const auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  const bool negative = sci.front() == '-';
  const size_t ePos = sci.find('e');
  std::string digits;
  for (const char c : sci.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0))) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  const char* expText = sci.data() + ePos + 1;
  // from_chars takes a minus sign but no plus sign, so the plus is stepped over.
  std::from_chars(expText + (*expText == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  std::string out = negative ? "-" : "";
  if (exponent < -4 || exponent >= 15) {
    out += digits[0];
    if (digits.size() > 1) out += AFormat.DecimalSeparator + digits.substr(1);
    return out + "E" + std::to_string(exponent);
  }
  if (exponent < 0) {
    // For 0.00123 digits is "123" and exponent is -3, so two zeros go between the separator and
    // the digits.
    return out + "0" + AFormat.DecimalSeparator +
           std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  const size_t intDigits = static_cast<size_t>(exponent) + 1;
  // For 1200 digits is "12" and exponent is 3: four integer digits are needed, so two zeros are
  // added. For 1234.5 the digits "12345" are split after the fourth.
  if (digits.size() <= intDigits) return out + digits + std::string(intDigits - digits.size(), '0');
  return out + digits.substr(0, intDigits) + AFormat.DecimalSeparator + digits.substr(intDigits);
}

std::string BinToHex(const void* ABuffer, size_t ASize) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto* bytes = static_cast<const unsigned char*>(ABuffer);
  std::string text(2 * ASize, '0');
  for (size_t i = 0; i < ASize; ++i) {
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return text;
}

size_t HexToBin(std::string_view AText, void* ABuffer) {
  auto* bytes = static_cast<unsigned char*>(ABuffer);
  const size_t count = AText.size() / 2;
  size_t i = 0;
  for (; i < count; ++i) {
    const int hi = DigitValue(AText[2 * i], 16), lo = DigitValue(AText[2 * i + 1], 16);
    if (hi < 0 || lo < 0) break;
    bytes[i] = static_cast<unsigned char>(hi << 4 | lo);
  }
  // ReadBinaryStream ignores the returned count and uses the whole buffer, so the tail must hold
  // defined bytes. An odd last digit of AText belongs to no pair and is ignored.
  for (size_t j = i; j < count; ++j) bytes[j] = 0;
  return i;
}
