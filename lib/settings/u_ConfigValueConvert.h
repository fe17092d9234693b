// Text forms of settings values: integers, dates, times, date-times, floating-point
// numbers and binary data as hexadecimal text. Nothing here depends on the C locale.
// "Blanks" are space characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "u_DateTime.h"

// The separators and the two-digit-year window of the date, time and number texts. Dates
// are read and written day first ("dd.MM.yyyy"), times on the 24-hour clock ("HH:mm:ss").
struct TFormatSettings {
  char DecimalSeparator = '.';
  char DateSeparator = '.';
  char TimeSeparator = ':';
  // A one- or two-digit year lies in the hundred years that begin this many years before
  // the current year.
  int TwoDigitYearCenturyWindow = 50;
};

// Returns whether AText is an integer and sets AValue: optional blanks, an optional sign,
// then decimal digits, or hexadecimal digits after "$", "0x" or "0X". The value must fit
// in 32 signed bits; with AHexAsBits, hexadecimal text may also use all 32 bits and is read
// as two's complement ("$FFFFFFFF" is -1).
[[nodiscard]] bool TryStrToInt(std::string_view AText, int32_t& AValue, bool AHexAsBits = false);
// Returns the decimal text, "-" before a negative value.
std::string IntToStr(int32_t AValue);

// Returns whether AText is a day-first date and sets AValue (no time of day).
[[nodiscard]] bool TryStrToDate(std::string_view AText, const TFormatSettings& AFormat,
                                TDateTime& AValue);
// Returns whether AText is a time of day and sets AValue (no date).
[[nodiscard]] bool TryStrToTime(std::string_view AText, const TFormatSettings& AFormat,
                                TDateTime& AValue);
// Returns whether AText is a date, a time, or a date, blanks and a time, and sets AValue.
[[nodiscard]] bool TryStrToDateTime(std::string_view AText, const TFormatSettings& AFormat,
                                    TDateTime& AValue);
// Returns whether AText is a decimal number with an optional exponent (no digit groups),
// surrounded by optional blanks, and sets AValue.
[[nodiscard]] bool TryStrToFloat(std::string_view AText, const TFormatSettings& AFormat,
                                 double& AValue);

// The texts below raise EConvertError for a date-time outside the years 1 to 9999.
// Returns "dd.MM.yyyy".
std::string DateToStr(TDateTime AValue, const TFormatSettings& AFormat);
// Returns "HH:mm:ss".
std::string TimeToStr(TDateTime AValue, const TFormatSettings& AFormat);
// Returns the date, then a blank and the time unless the time is 00:00:00.
std::string DateTimeToStr(TDateTime AValue, const TFormatSettings& AFormat);
// Returns the shortest general form that reads back to the same double: fixed notation
// for decimal exponents -4 to 14, else d.dddE[-]x; "NAN", "INF" and "-INF" otherwise.
std::string FloatToStr(double AValue, const TFormatSettings& AFormat);

// Returns two upper-case hexadecimal digits per byte.
std::string BinToHex(const void* ABuffer, size_t ASize);
// Decodes pairs of hexadecimal digits (either case) into ABuffer, which holds
// AText.size() / 2 bytes; decoding stops at the first pair that is not hexadecimal and
// the bytes from there on are set to 0. Returns the number of pairs decoded.
size_t HexToBin(std::string_view AText, void* ABuffer);
