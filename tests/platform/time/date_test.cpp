/*
 * Tests the calendar code: parsing and formatting of date texts, day differences, and conversion
 * between civil dates and seconds counted from 1970-01-01. Parsing reports a bad text as an empty
 * optional, so the tables can hold accepted and refused inputs side by side. The conversions are
 * checked against fixed values and against a calendar stepped by hand.
 */
#include "platform/time/date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace bc {
namespace {

TEST(ParseDateTime, AcceptsBothFormsAndChecksTheCalendar) {
  struct Case {
    const char* text;
    std::optional<LocalDateTime> want;
  };
  // Refused texts fall into two groups: fields outside the calendar or the day, such as month 13
  // or second 60, and texts whose shape differs by as little as a missing zero, a space or a sign.
  const Case cases[] = {
      {"2024-03-05", LocalDateTime{2024, 3, 5, 0, 0, 0}},
      {"2024-03-05T07:08:09", LocalDateTime{2024, 3, 5, 7, 8, 9}},
      {"2024-12-31T23:59:59", LocalDateTime{2024, 12, 31, 23, 59, 59}},
      {"2024-02-29", LocalDateTime{2024, 2, 29, 0, 0, 0}},  // leap year
      {"2000-02-29", LocalDateTime{2000, 2, 29, 0, 0, 0}},  // divisible by 400
      {"2023-02-29", std::nullopt},
      {"1900-02-29", std::nullopt},  // divisible by 100 only
      {"2024-04-31", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-00-10", std::nullopt},
      {"2024-01-00", std::nullopt},
      {"0000-01-01", std::nullopt},
      {"2024-01-01T24:00:00", std::nullopt},
      {"2024-01-01T10:60:00", std::nullopt},
      {"2024-01-01T10:00:60", std::nullopt},
      {"2024-1-01", std::nullopt},
      {"2024-01-01T10:00", std::nullopt},
      {"2024-01-01 10:00:00", std::nullopt},
      {"2024-01-01T10:00:00Z", std::nullopt},
      {" 2024-01-01", std::nullopt},
      {"+024-01-01", std::nullopt},
      {"2024/01/01", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseDateTime(c.text), c.want) << c.text;
  }
}

TEST(ParseDate, ReadsOnlyStoredDateTexts) {
  EXPECT_EQ(parseDate("2019-08-21"), (LocalDateTime{2019, 8, 21, 0, 0, 0}));
  // parseDateTime takes this longer form, but parseDate must refuse it rather than drop the time.
  EXPECT_EQ(parseDate("2019-08-21T10:00:00"), std::nullopt);
  EXPECT_EQ(parseDate("2019-08-32"), std::nullopt);
  // Ten characters long like a real date, so a length check alone would let it through.
  EXPECT_EQ(parseDate("garbage!!!"), std::nullopt);
}

TEST(FormatDate, PadsAndRoundTrips) {
  EXPECT_EQ(formatDate({2024, 3, 5, 23, 59, 59}), "2024-03-05");
  EXPECT_EQ(formatDate({999, 1, 2, 0, 0, 0}), "0999-01-02");
  EXPECT_EQ(formatDateTime({2024, 3, 5, 7, 8, 9}), "2024-03-05T07:08:09");
  const LocalDateTime t{2031, 11, 9, 0, 0, 0};
  EXPECT_EQ(parseDate(formatDate(t)), t);
}

TEST(DayDifference, CountsCalendarDaysIgnoringTimeOfDay) {
  struct Case {
    LocalDateTime from, to;
    int want;
  };
  // The order of the arguments gives the sign, and dates before 1970 count the same way. From 1970
  // to 2000 there are 30 * 365 days plus 7 leap days, which makes 10957.
  const Case cases[] = {
      {{2024, 5, 1, 0, 0, 0}, {2024, 5, 1, 23, 59, 59}, 0},
      {{2024, 5, 1, 23, 59, 59}, {2024, 5, 2, 0, 0, 0}, 1},  // one second, one day
      {{2024, 2, 28, 12, 0, 0}, {2024, 3, 1, 12, 0, 0}, 2},  // through a leap day
      {{2023, 2, 28, 12, 0, 0}, {2023, 3, 1, 12, 0, 0}, 1},
      {{2023, 12, 31, 0, 0, 0}, {2024, 1, 1, 0, 0, 0}, 1},
      {{2024, 1, 1, 0, 0, 0}, {2023, 12, 25, 0, 0, 0}, -7},
      {{1970, 1, 1, 0, 0, 0}, {2000, 1, 1, 0, 0, 0}, 10957},
      {{1969, 12, 31, 0, 0, 0}, {1970, 1, 1, 0, 0, 0}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayDifference(c.from, c.to), c.want)
        << formatDateTime(c.from) << " -> " << formatDateTime(c.to);
  }
}

// Walks the calendar one day at a time by hand and checks the civil-days arithmetic agrees on
// every day, leap rules and era boundaries included.
TEST(EpochSeconds, AgreesWithADayByDayWalkOfTheCalendar) {
  LocalDateTime day{1599, 12, 1, 0, 0, 0};
  int64_t expectDays = daysFromCivil(day.year, day.month, day.day);
  // 300120 days is a little under 822 years, so the walk runs from 1599 into 2421 and passes the
  // leap years 1600, 2000 and 2400 as well as the common years 1700, 1800, 1900, 2100, 2200 and
  // 2300.
  for (int i = 0; i < 366 * 820; ++i) {
    ASSERT_EQ(daysFromCivil(day.year, day.month, day.day), expectDays) << formatDate(day);
    // A time with nonzero hour, minute and second shows that the round trip keeps the time of day,
    // also for the negative counts before 1970.
    const LocalDateTime noon{day.year, day.month, day.day, 12, 34, 56};
    ASSERT_EQ(fromEpochSeconds(toEpochSeconds(noon)), noon) << formatDateTime(noon);
    ++expectDays;
    if (++day.day > daysInMonth(day.year, day.month)) {
      day.day = 1;
      if (++day.month > 12) {
        day.month = 1;
        ++day.year;
      }
    }
  }
  EXPECT_EQ(toEpochSeconds({1970, 1, 1, 0, 0, 0}), 0);
  EXPECT_EQ(toEpochSeconds({2024, 1, 1, 0, 0, 0}), 1704067200);
  // Negative seconds must round down to the previous day; rounding toward zero would pick
  // 1970-01-01 with a negative time.
  EXPECT_EQ(fromEpochSeconds(-1), (LocalDateTime{1969, 12, 31, 23, 59, 59}));
}

}  // namespace
}  // namespace bc
