/*
 * Checks the conversions between calendar fields, date-time numbers, text and file times. A
 * date-time counts days from 1899-12-30 with the time as a fraction; a file time counts steps of
 * 100 nanoseconds from 1601 in UTC. Local time follows the TZ variable, which belongs to the whole
 * process, so the tests that set it call tzset after each change and remove it at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "u_DateTime.h"
#include "u_Exceptions.h"

namespace {

TEST(DateTime, EncodesKnownDaysAndRoundTripsFields) {
  // Before day zero the fraction still counts forward within the day: 6:00 on 1899-12-29 is day -1
  // with a quarter, written -1.25 and not -0.75.
  const struct {
    TDateTimeFields Fields;
    double Expected;
  } cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
      {{1900, 1, 1, 12, 0, 0, 0}, 2.5},
      {{2013, 3, 5, 0, 0, 0, 0}, 41338.0},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
  };
  for (const auto& c : cases) {
    // No case expects -99, so an encoder that leaves the value alone is noticed.
    TDateTime value = -99;
    ASSERT_TRUE(TryEncodeDateTime(c.Fields, value));
    EXPECT_DOUBLE_EQ(value, c.Expected);
    const TDateTimeFields back = DecodeDateTime(value);
    EXPECT_EQ(back.Year, c.Fields.Year);
    EXPECT_EQ(back.Month, c.Fields.Month);
    EXPECT_EQ(back.Day, c.Fields.Day);
    EXPECT_EQ(back.Hour, c.Fields.Hour);
  }
  TDateTime v;
  EXPECT_FALSE(TryEncodeDateTime({2013, 2, 29, 0, 0, 0, 0}, v));
  EXPECT_TRUE(TryEncodeDateTime({2012, 2, 29, 0, 0, 0, 0}, v));
}

TEST(DateTime, FormatsWithMilliseconds) {
  TDateTime v;
  ASSERT_TRUE(TryEncodeDateTime({2024, 7, 1, 9, 5, 3, 42}, v));
  EXPECT_EQ(FormatDateTimeIso(v), "2024-07-01 09:05:03.042");
}

TEST(DateTime, FileTimeConvertsToLocalTimeByZoneRules) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  // 2024-07-01 10:00:00 UTC is 12:00 summer time in Berlin.
  const int64_t ft = 116444736000000000LL + 1719828000LL * 10000000LL;
  EXPECT_EQ(FormatDateTimeIso(FileTimeToLocalDateTime(ft)), "2024-07-01 12:00:00.000");
  unsetenv("TZ");
  tzset();
}

TEST(DateTime, AFileTimePastTheYear9999RaisesConvertError) {
  // 10000-01-02 00:00:00 UTC, a day past what a date-time holds in any zone.
  const int64_t ft = 116444736000000000LL + 253402387200LL * 10000000LL;
  EXPECT_THROW(FileTimeToLocalDateTime(ft), EConvertError);
}

// Within the range, the conversion succeeds even in the zones farthest from UTC; the
// range ends two days inside what a date-time holds.
TEST(DateTime, FileTimesConvertibleInAnyZoneConvertInTheFarthestZones) {
  // 86,400 seconds of 10,000,000 steps each.
  constexpr int64_t kDay = 864000000000LL;
  constexpr int64_t kLatest = 2650466016000000000LL;  // 9999-12-30 00:00:00 UTC
  // The range includes its start, 2 * kDay, and excludes its end, kLatest; each bound is tried
  // together with the step before it.
  const struct {
    int64_t FileTime;
    bool Convertible;
  } cases[] = {
      {2 * kDay - 1, false}, {2 * kDay, true}, {133000000000000000LL, true},
      {kLatest - 1, true},   {kLatest, false}, {-kDay, false},
  };
  // Kiritimati is 14 hours ahead of UTC. Names of the Etc kind have their sign reversed, so
  // Etc/GMT+12 is 12 hours behind.
  for (const char* zone : {"Pacific/Kiritimati", "Etc/GMT+12", "UTC"}) {
    setenv("TZ", zone, 1);
    tzset();
    for (const auto& c : cases) {
      EXPECT_EQ(FileTimeConvertsInAnyZone(c.FileTime), c.Convertible) << c.FileTime;
      if (c.Convertible) {
        EXPECT_NO_THROW(FileTimeToLocalDateTime(c.FileTime)) << zone << " " << c.FileTime;
      }
    }
  }
  unsetenv("TZ");
  tzset();
}

}  // namespace
