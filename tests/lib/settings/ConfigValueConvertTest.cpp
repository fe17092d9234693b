// The text forms of settings values. Rows marked "example" are the documented examples of
// the settings file format.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "u_ConfigValueConvert.h"
#include "u_Exceptions.h"

namespace {

// Checks the conversion of settings values to text and back, mostly with tables of input and
// expected result. An empty optional in a table means that the reader has to return false. Date
// and Time build the expected values, and kFormat, a default TFormatSettings, goes to the calls
// that depend on a format. Texts with a short or absent year depend on the current date, so their
// expected values are worked out when the test runs.
const TFormatSettings kFormat;

int CurrentYear() { return DecodeDateTime(NowLocal()).Year; }

// The expected values come from TryEncodeDateTime, so the date tests measure the readers against
// that function. If it refuses the parts, the test that asked is marked as failed.
TDateTime Date(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0,
               int AMs = 0) {
  TDateTime value = 0;
  EXPECT_TRUE(TryEncodeDateTime({AYear, AMonth, ADay, AHour, AMinute, ASecond, AMs}, value));
  return value;
}

// Puts the time on 30.12.1899, day zero of TDateTime, so only the fraction of a day remains: 06:00
// gives 0.25.
TDateTime Time(int AHour, int AMinute, int ASecond = 0, int AMs = 0) {
  return Date(1899, 12, 30, AHour, AMinute, ASecond, AMs);
}

// The year that a two-digit year AYY means now: the hundred years start 50 years ago.
int WindowYear(int AYY) {
  // If the current year were 2030, base would be 1980. Then 13 gives 1913, which is before base
  // and becomes 2013, while 99 gives 1999 and stays.
  const int base = CurrentYear() - 50;
  int year = base - base % 100 + AYY;
  return year < base ? year + 100 : year;
}

struct TIntCase {
  const char* Text;
  std::optional<int32_t> Value;  // none: not an integer
};

TEST(ConfigValueConvert, IntegerTexts) {
  // Spaces are accepted before the number but not after it, and a sign may stand before the
  // hexadecimal mark, so "-$10" is -16. Without the extra argument, hexadecimal obeys the signed
  // limit as well: $7FFFFFFF passes and $80000000, one more, is refused.
  const std::vector<TIntCase> cases = {
      {"0x1F", 31},  // example
      {"$1F", 31},   // example
      {"0X1f", 31},
      {"$abcDEF", 0xABCDEF},
      {"1F", std::nullopt},           // example
      {"", std::nullopt},             // example
      {"99999999999", std::nullopt},  // example
      {"-5", -5},
      {"+7", 7},
      {"  42", 42},
      {"42 ", std::nullopt},
      {"4 2", std::nullopt},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"-2147483649", std::nullopt},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"1.0", std::nullopt},
      {"true", std::nullopt},
      {"0000000000012", 12},
  };
  for (const TIntCase& c : cases) {
    // No row expects -999, so a reader that returns true without setting the value is caught.
    int32_t value = -999;
    const bool ok = TryStrToInt(c.Text, value);
    EXPECT_EQ(ok ? std::optional(value) : std::nullopt, c.Value) << c.Text;
  }
}

TEST(ConfigValueConvert, HexadecimalMayUseAllBitsWhenAsked) {
  // With the third argument set, hexadecimal may fill all 32 bits and the top bit becomes the
  // sign, so $FFFFFFFF reads as -1. $100000000 needs a 33rd bit and is still refused.
  const std::vector<TIntCase> cases = {
      {"$FFFFFFFF", -1},
      {"$FF00000F", static_cast<int32_t>(0xFF00000Fu)},
      {"$100000000", std::nullopt},
      {"2147483648", std::nullopt},  // decimal keeps the signed range
      {"$00F2FFEC", 15925228},
  };
  for (const TIntCase& c : cases) {
    int32_t value = -999;
    const bool ok = TryStrToInt(c.Text, value, true);
    EXPECT_EQ(ok ? std::optional(value) : std::nullopt, c.Value) << c.Text;
  }
}

TEST(ConfigValueConvert, IntegerWriteIsPlainDecimal) {
  EXPECT_EQ(IntToStr(-5), "-5");
  EXPECT_EQ(IntToStr(0), "0");
  // The smallest value has no positive counterpart in 32 bits, so a writer that negated it first
  // would overflow.
  EXPECT_EQ(IntToStr(std::numeric_limits<int32_t>::min()), "-2147483648");
}

struct TDateCase {
  const char* Text;
  std::optional<TDateTime> Value;
};

// Runs one table through any of the three readers, which share this signature. The comparison of
// the doubles is exact, so a reader has to produce the very value that TryEncodeDateTime gives.
void ExpectDates(const std::vector<TDateCase>& ACases,
                 bool (*ARead)(std::string_view, const TFormatSettings&, TDateTime&)) {
  for (const TDateCase& c : ACases) {
    TDateTime value = -1;
    const bool ok = ARead(c.Text, kFormat, value);
    EXPECT_EQ(ok ? std::optional(value) : std::nullopt, c.Value) << '"' << c.Text << '"';
  }
}

TEST(ConfigValueConvert, DateTexts) {
  const int y = CurrentYear();
  // A missing year means the current one, and a single dot may end the text, but two may not. Days
  // are checked against the month and the leap year: 29.02 passes in 2012 and fails in 2013. A
  // year of five digits or of zero is refused.
  ExpectDates(
      {
          {"05.03.2013", Date(2013, 3, 5)},  // example
          {"05.03.13", Date(WindowYear(13), 3, 5)},
          {"5.3.13", Date(WindowYear(13), 3, 5)},
          {"05.03.99", Date(WindowYear(99), 3, 5)},
          {"05.03.013", Date(13, 3, 5)},  // three digits are taken as written
          {"05.03", Date(y, 3, 5)},
          {"05.03.", Date(y, 3, 5)},
          {"05.03.2013.", Date(2013, 3, 5)},
          {" 05. 03. 2013  ", Date(2013, 3, 5)},
          {"29.02.2012", Date(2012, 2, 29)},
          {"29.02.2013", std::nullopt},
          {"32.01.2013", std::nullopt},
          {"05.13.2013", std::nullopt},
          {"05.03.2013..", std::nullopt},
          {"05.03.20131", std::nullopt},
          {"05/03/2013", std::nullopt},
          {"05", std::nullopt},
          {"05.03.2013 07:05", std::nullopt},
          {"2013-03-05", std::nullopt},
          {"05.03.0000", std::nullopt},
      },
      TryStrToDate);
}

TEST(ConfigValueConvert, TimeTexts) {
  // AM or PM may stand before or after the time, in either case. With it the hour has to be from 1
  // to 12: 12:30 am becomes 00:30, 7:05 PM becomes 19:05, and 13:00 PM and 0:10 AM are refused.
  // Minutes and seconds may be left out, but a colon needs a number after it.
  ExpectDates(
      {
          {"07:05:09", Time(7, 5, 9)},  // example
          {"7", Time(7, 0)},
          {"7:05", Time(7, 5)},
          {"07:05:09.250", Time(7, 5, 9, 250)},
          {"23:59:59", Time(23, 59, 59)},
          {"7:05 PM", Time(19, 5)},
          {"PM 7:05", Time(19, 5)},
          {"12:30 am", Time(0, 30)},
          {"12:30 PM", Time(12, 30)},
          {"07:05:09  ", Time(7, 5, 9)},
          {"13:00 PM", std::nullopt},
          {"0:10 AM", std::nullopt},
          {"24:00", std::nullopt},
          {"07:60", std::nullopt},
          {"07:05:60", std::nullopt},
          {"07:05:09.1000", std::nullopt},
          {"07:", std::nullopt},
          {"07:05x", std::nullopt},
          {"noon", std::nullopt},
      },
      TryStrToTime);
}

TEST(ConfigValueConvert, DateTimeTexts) {
  const int y = CurrentYear();
  // Either part may stand alone: a date means midnight, and a time falls on day zero. When both
  // are given, a space has to separate them, so "05.03.201307:05" is refused. The year 1800 lies
  // before day zero, where the stored number is negative.
  ExpectDates(
      {
          {"05.03.2013 07:05:09", Date(2013, 3, 5, 7, 5, 9)},  // example
          {"05.03.2013", Date(2013, 3, 5)},                    // example
          {"07:05:09", Time(7, 5, 9)},
          {"05.03 07:05", Date(y, 3, 5, 7, 5)},
          {"05.03.2013. 07:05", Date(2013, 3, 5, 7, 5)},
          {"01.01.1800 06:00", Date(1800, 1, 1, 6, 0)},
          {"05.03.201307:05", std::nullopt},
          {"05.03.2013 25:00", std::nullopt},
          {"05.03.2013 07:05 x", std::nullopt},
      },
      TryStrToDateTime);
}

TEST(ConfigValueConvert, DateAndTimeWrites) {
  EXPECT_EQ(DateToStr(Date(2013, 3, 5, 7, 5, 9), kFormat), "05.03.2013");  // example
  EXPECT_EQ(TimeToStr(Date(2013, 3, 5, 7, 5, 9), kFormat), "07:05:09");    // example
  EXPECT_EQ(DateTimeToStr(Date(2013, 3, 5, 7, 5, 9), kFormat), "05.03.2013 07:05:09");
  EXPECT_EQ(DateTimeToStr(Date(2013, 3, 5), kFormat), "05.03.2013");
  // Half a second past midnight still has 00:00:00 as its time in whole seconds, so only the date
  // is written and the fraction does not reach the text.
  EXPECT_EQ(DateTimeToStr(Date(2013, 3, 5, 0, 0, 0, 500), kFormat), "05.03.2013");
  EXPECT_EQ(DateTimeToStr(Date(1, 1, 1, 23, 59, 59), kFormat), "01.01.0001 23:59:59");
  EXPECT_EQ(DateTimeToStr(Date(9999, 12, 31, 12, 0), kFormat), "31.12.9999 12:00:00");
}

TEST(ConfigValueConvert, DateWritesRefuseValuesOutsideTheCalendar) {
  // The last two values lie one day outside the calendar, which runs from 01.01.0001 to
  // 31.12.9999. The huge values and the NaN have no day number at all, so they must be refused
  // before being converted to an integer.
  for (const double bad :
       {1e300, -1e300, std::nan(""), Date(9999, 12, 31) + 1.0, Date(1, 1, 1) - 1.0}) {
    EXPECT_THROW(DateToStr(bad, kFormat), EConvertError) << bad;
    EXPECT_THROW(DateTimeToStr(bad, kFormat), EConvertError) << bad;
  }
}

TEST(ConfigValueConvert, DateTimeWritesReadBack) {
  // These values are whole seconds because the text carries nothing finer. They include a plain
  // date, a moment before day zero, and one second past day zero.
  for (const TDateTime value : {Date(2013, 3, 5), Date(2013, 3, 5, 7, 5, 9), Date(1800, 1, 1, 6, 0),
                                Date(1899, 12, 30, 0, 0, 1)}) {
    TDateTime back = -1;
    ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(value, kFormat), kFormat, back)) << value;
    // Allows for a last-digit difference, since the fraction of the day is rebuilt from hours,
    // minutes and seconds.
    EXPECT_DOUBLE_EQ(back, value);
  }
}

struct TFloatReadCase {
  const char* Text;
  std::optional<double> Value;
};

TEST(ConfigValueConvert, FloatTexts) {
  // Digits may be missing on one side of the point but not on both, and an exponent needs digits
  // before and after the E. Unlike for integers, a space after the number is accepted. Words such
  // as INF, hexadecimal, and 1e999, which is too large for a double, are refused.
  const std::vector<TFloatReadCase> cases = {
      {"0.5", 0.5},
      {"3", 3.0},
      {"-2.25", -2.25},
      {"+1.5", 1.5},
      {" 1.5 ", 1.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1E3", 1000.0},
      {"1e-3", 1e-3},
      {"-1.5E+20", -1.5e20},
      {"1,5", std::nullopt},
      {"1 000", std::nullopt},
      {"1.2.3", std::nullopt},
      {".", std::nullopt},
      {"E5", std::nullopt},
      {"1E", std::nullopt},
      {"1E+", std::nullopt},
      {"0x10", std::nullopt},
      {"INF", std::nullopt},
      {"NAN", std::nullopt},
      {"1e999", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const TFloatReadCase& c : cases) {
    double value = -999;
    const bool ok = TryStrToFloat(c.Text, kFormat, value);
    EXPECT_EQ(ok ? std::optional(value) : std::nullopt, c.Value) << c.Text;
  }
}

TEST(ConfigValueConvert, FloatWriteIsShortestGeneralForm) {
  // The fewest digits that still identify the number are written, up to 17 for 0.1 + 0.2. The
  // change to an exponent falls between 0.0001 and 0.00001 for small numbers, and between the
  // 15-digit row and 1E15 for large ones. The exponent has neither a plus sign nor leading zeros.
  const std::vector<std::pair<double, const char*>> cases = {
      {0.5, "0.5"},  // examples
      {3.0, "3"},
      {-2.25, "-2.25"},
      {0.0, "0"},
      {100.0, "100"},
      {0.1, "0.1"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {-1.5e20, "-1.5E20"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.1 + 0.2, "0.30000000000000004"},
      {std::numeric_limits<double>::max(), "1.7976931348623157E308"},
      {std::numeric_limits<double>::denorm_min(), "5E-324"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FloatToStr(value, kFormat), text) << text;
}

TEST(ConfigValueConvert, FloatWritesReadBackExactly) {
  for (const double value : {0.5, -2.25, 1.0 / 3.0, 0.1 + 0.2, 6.02214076e23, -1e-300, 123456.789,
                             std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(), -0.0}) {
    double back = -999;
    const std::string text = FloatToStr(value, kFormat);
    ASSERT_TRUE(TryStrToFloat(text, kFormat, back)) << text;
    EXPECT_EQ(back, value) << text;
    // Negative zero equals zero in a comparison, so a lost sign would show only here.
    EXPECT_EQ(std::signbit(back), std::signbit(value)) << text;
  }
}

TEST(ConfigValueConvert, BinaryTexts) {
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"0a1B", {0x0A, 0x1B}},  // example
      {"0A1", {0x0A}},         // example
      {"", {}},
      {"FF00ff", {0xFF, 0x00, 0xFF}},
      // Decoding stops at the first pair that is not hexadecimal; the rest reads as 0.
      {"0AZZ1B", {0x0A, 0x00, 0x00}},
      {"G0A1B2", {0x00, 0x00, 0x00}},
  };
  for (const auto& [text, bytes] : cases) {
    // HexToBin is given no output size, so the buffer must hold half the text's length, rounded
    // down: "0A1" gives one byte and its last digit is ignored. The 0xEE filling reveals bytes
    // that the call leaves unwritten, because the expected rest is 0.
    std::vector<uint8_t> out(std::string_view(text).size() / 2, 0xEE);
    HexToBin(text, out.data());
    EXPECT_EQ(out, bytes) << text;
  }
  const uint8_t bytes[] = {0x0A, 0x1B, 0xFF, 0x00};
  EXPECT_EQ(BinToHex(bytes, 2), "0A1B");  // example
  EXPECT_EQ(BinToHex(bytes, 4), "0A1BFF00");
  // With a count of zero, a null pointer is accepted and gives an empty text.
  EXPECT_EQ(BinToHex(nullptr, 0), "");
}

}  // namespace
