// Date-time values: double days since 1899-12-30 00:00, the fraction being the time of
// day (local time where a wall clock is meant). Calendar conversions, the local clock,
// file-time conversions (file time: int64 100 ns ticks since 1601-01-01 UTC) and the
// "yyyy-mm-dd hh:mm:ss.zzz" text.
#pragma once

#include <cstdint>
#include <string>

using TDateTime = double;

struct TDateTimeFields {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Returns whether the fields form a real date and time (years 1 to 9999) and sets AValue.
[[nodiscard]] bool TryEncodeDateTime(const TDateTimeFields& AFields, TDateTime& AValue);
// Returns the calendar fields of AValue, rounded to the millisecond.
TDateTimeFields DecodeDateTime(TDateTime AValue);
bool IsLeapYear(int AYear);
int DaysInMonth(int AYear, int AMonth);

// Returns the local wall-clock time now, with milliseconds.
TDateTime NowLocal();
// Returns the UTC time now as a file time, to the millisecond.
int64_t NowAsFileTime();
// Returns the file time as local date-time; raises EOSError when the zone rules fail and
// EConvertError "Invalid date-time value" past the year 9999.
TDateTime FileTimeToLocalDateTime(int64_t AFileTime);
// Returns whether FileTimeToLocalDateTime(AFileTime) succeeds in every zone: a file time
// from 1601-01-03 to 9999-12-29 UTC.
bool FileTimeConvertsInAnyZone(int64_t AFileTime);

// Returns "yyyy-mm-dd hh:mm:ss.zzz" with ATimeSeparator between hours, minutes, seconds.
std::string FormatDateTimeIso(TDateTime AValue, char ATimeSeparator = ':');
