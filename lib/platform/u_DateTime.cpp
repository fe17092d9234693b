/*
 * Converts between calendar fields, day-count doubles and file times, and formats the doubles as
 * text. Day numbers counted from 0001-01-01 are the common ground: DaysFromCivil and CivilFromDays
 * translate them, and kDaysTo18991230 shifts them to the origin of TDateTime. Local times from the
 * clock or a file time pass through FromLocalTm and so through the range checks of
 * TryEncodeDateTime. FormatDateTimeIso decodes first, so its text has the rounding of
 * DecodeDateTime.
 */
#include "u_DateTime.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "u_Exceptions.h"

namespace {

// Writes AValue as ADigits decimal digits with leading zeros; returns the end.
// REQUIRES: 0 <= AValue < 10^ADigits.
char* PutDigits(char* AOut, int AValue, int ADigits) {
  // Fills from the last digit backwards, which gives the leading zeros: 7 in three digits becomes
  // 007.
  for (int i = ADigits - 1; i >= 0; --i, AValue /= 10)
    AOut[i] = static_cast<char>('0' + AValue % 10);
  return AOut + ADigits;
}

constexpr int64_t kTicksPerSecond = 10000000LL;
// The ticks from 1601-01-01 to 1970-01-01: 134774 days of 864000000000 ticks.
constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;
constexpr double kMsPerDay = 86400000.0;

// Days from 0001-01-01 to the given date (proleptic Gregorian).
int64_t DaysFromCivil(int AYear, int AMonth, int ADay) {
  const int64_t y = AYear - 1;
  // Counts the full years before AYear with their leap days; for 1900, y is 1899 and the leap days
  // are 474 - 18 + 4 = 460.
  int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < AMonth; ++m) days += DaysInMonth(AYear, m);
  return days + ADay - 1;
}

// Comes to 693593; adding it to the whole days of a TDateTime gives the count that CivilFromDays
// expects.
const int64_t kDaysTo18991230 = DaysFromCivil(1899, 12, 30);

void CivilFromDays(int64_t ADays, TDateTimeFields& AFields) {
  // ADays counted from 0001-01-01.
  int64_t n = ADays;
  const int64_t n400 = n / 146097;
  n %= 146097;
  int64_t n100 = n / 36524;
  // The 400-year cycle has one day more than four centuries of 36524 days. On that last day, such
  // as 2000-12-31, n is 146096 and the quotient 4, which would start a fifth century.
  if (n100 == 4) n100 = 3;
  n -= n100 * 36524;
  const int64_t n4 = n / 1461;
  n %= 1461;
  int64_t n1 = n / 365;
  // The same for the last day of a leap year that ends a four-year group: on 2024-12-31 n is 1460
  // and 1460 / 365 gives 4.
  if (n1 == 4) n1 = 3;
  n -= n1 * 365;
  AFields.Year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
  int month = 1;
  while (n >= DaysInMonth(AFields.Year, month)) n -= DaysInMonth(AFields.Year, month++);
  AFields.Month = month;
  // What the month loop leaves in n is the day within the month, counted from 0.
  AFields.Day = static_cast<int>(n) + 1;
}

TDateTime FromLocalTm(const std::tm& ATm, int AMillisecond) {
  TDateTimeFields f{ATm.tm_year + 1900, ATm.tm_mon + 1, ATm.tm_mday, ATm.tm_hour,
                    ATm.tm_min,         ATm.tm_sec,     AMillisecond};
  TDateTime value = 0;
  // Fails for a year past 9999, and also for a second of 60, which std::tm allows for leap
  // seconds.
  if (!TryEncodeDateTime(f, value)) throw EConvertError("Invalid date-time value");
  return value;
}

}  // namespace

bool IsLeapYear(int AYear) { return (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0; }

int DaysInMonth(int AYear, int AMonth) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (AMonth == 2 && IsLeapYear(AYear)) ? 29 : kDays[AMonth - 1];
}

bool TryEncodeDateTime(const TDateTimeFields& F, TDateTime& AValue) {
  // The month is tested before DaysInMonth is called, because that function uses it unchecked as a
  // table index.
  if (F.Year < 1 || F.Year > 9999 || F.Month < 1 || F.Month > 12 || F.Day < 1 ||
      F.Day > DaysInMonth(F.Year, F.Month) || F.Hour < 0 || F.Hour > 23 || F.Minute < 0 ||
      F.Minute > 59 || F.Second < 0 || F.Second > 59 || F.Millisecond < 0 || F.Millisecond > 999) {
    return false;
  }
  const double days = static_cast<double>(DaysFromCivil(F.Year, F.Month, F.Day) - kDaysTo18991230);
  const double time =
      (((F.Hour * 60.0 + F.Minute) * 60.0 + F.Second) * 1000.0 + F.Millisecond) / kMsPerDay;
  // Before 1899-12-30 the fraction counts forward from the day's start: -1.25 is 29th 06:00.
  AValue = days >= 0 ? days + time : days - time;
  return true;
}

TDateTimeFields DecodeDateTime(TDateTime AValue) {
  TDateTimeFields f;
  // Truncation goes toward zero, in line with the encoding: -1.25 splits into day -1 and 0.25,
  // which is 06:00.
  const double whole = std::trunc(AValue);
  // Rounding can yield a full day: the fraction of 1.9999999999 becomes 86400000 ms, which is no
  // valid time of day and has to be carried into the day.
  int64_t ms = std::llround(std::fabs(AValue - whole) * kMsPerDay);
  int64_t day = static_cast<int64_t>(whole);
  if (ms >= static_cast<int64_t>(kMsPerDay)) {
    ms -= static_cast<int64_t>(kMsPerDay);
    day += AValue >= 0 ? 1 : -1;
  }
  CivilFromDays(day + kDaysTo18991230, f);
  f.Hour = static_cast<int>(ms / 3600000);
  f.Minute = static_cast<int>(ms / 60000 % 60);
  f.Second = static_cast<int>(ms / 1000 % 60);
  f.Millisecond = static_cast<int>(ms % 1000);
  return f;
}

TDateTime NowLocal() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return FromLocalTm(tm, static_cast<int>(ts.tv_nsec / 1000000));
}

int64_t NowAsFileTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The nanoseconds are cut to whole milliseconds before scaling to 10000 ticks each, so the last
  // four decimal digits of the result are 0.
  return kUnixEpochInFileTime + ts.tv_sec * kTicksPerSecond + (ts.tv_nsec / 1000000) * 10000;
}

TDateTime FileTimeToLocalDateTime(int64_t AFileTime) {
  const int64_t sinceEpoch = AFileTime - kUnixEpochInFileTime;
  int64_t seconds = sinceEpoch / kTicksPerSecond;
  int64_t rest = sinceEpoch % kTicksPerSecond;
  // Division truncates toward zero, so times before 1970 need a borrow: one tick before the epoch
  // gives 0 seconds and rest -1, which becomes -1 seconds and rest 9999999, or 999 ms.
  if (rest < 0) rest += kTicksPerSecond, --seconds;
  const time_t t = static_cast<time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) {
    // Saved first, since building the message may change errno.
    const int err = errno;
    throw EOSError("System Error.  Code: " + std::to_string(err) + ".\n" + std::strerror(err));
  }
  return FromLocalTm(tm, static_cast<int>(rest / 10000));
}

bool FileTimeConvertsInAnyZone(int64_t AFileTime) {
  // Zone offsets stay within a day, so two days off the ends of the range are safe.
  constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
  static const int64_t kLatest =
      (DaysFromCivil(9999, 12, 30) - DaysFromCivil(1601, 1, 1)) * kTicksPerDay;
  return AFileTime >= 2 * kTicksPerDay && AFileTime < kLatest;
}

std::string FormatDateTimeIso(TDateTime AValue, char ATimeSeparator) {
  const TDateTimeFields f = DecodeDateTime(AValue);
  if (f.Year >= 0 && f.Year <= 9999) {  // the usual case, without the cost of a format
    // Exactly the length of the text, 10 for the date, 1 blank and 12 for the time; there is no
    // terminator, so the string is made from the pointer range.
    char text[23];
    char* p = PutDigits(text, f.Year, 4);
    *p++ = '-';
    p = PutDigits(p, f.Month, 2);
    *p++ = '-';
    p = PutDigits(p, f.Day, 2);
    *p++ = ' ';
    p = PutDigits(p, f.Hour, 2);
    *p++ = ATimeSeparator;
    p = PutDigits(p, f.Minute, 2);
    *p++ = ATimeSeparator;
    p = PutDigits(p, f.Second, 2);
    *p++ = '.';
    p = PutDigits(p, f.Millisecond, 3);
    return std::string(text, p);
  }
  // Years outside 0 to 9999 come here, because PutDigits handles neither a sign nor a fifth digit.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d%c%02d%c%02d.%03d", f.Year, f.Month, f.Day,
                f.Hour, ATimeSeparator, f.Minute, ATimeSeparator, f.Second, f.Millisecond);
  return buf;
}
