// Calendar dates and times of day as the game sees them: the device's local wall time, with no
// time zone attached. Arithmetic reads a local date-time as if it were UTC (proleptic Gregorian
// calendar, no leap seconds), which is what day counting and the millisecond clock need.
//
// Texts: parseDateTime() accepts exactly "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS" (the --date flag);
// parseDate() accepts exactly "yyyy-MM-dd" (dates kept in the preferences store); formatDate()
// writes that same form. Years run 1..9999; invalid days (2023-02-29, 2024-04-31) are rejected.
// Depends on nothing but the C library (localtime_r for localNow()).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bc {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

  bool operator==(const LocalDateTime&) const = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);  // 0 for a month outside 1..12
bool isValid(const LocalDateTime& t);

// Days since 1970-01-01 of a civil date (negative before it).
int64_t daysFromCivil(int year, int month, int day);
// Seconds since 1970-01-01 00:00:00 of t, reading t as UTC; and back.
int64_t toEpochSeconds(const LocalDateTime& t);
LocalDateTime fromEpochSeconds(int64_t seconds);

std::optional<LocalDateTime> parseDateTime(std::string_view text);
std::optional<LocalDateTime> parseDate(std::string_view text);
std::string formatDate(const LocalDateTime& t);      // "yyyy-MM-dd"
std::string formatDateTime(const LocalDateTime& t);  // "yyyy-MM-ddTHH:mm:ss"

// to's calendar date minus from's, in whole days; times of day are ignored.
int dayDifference(const LocalDateTime& from, const LocalDateTime& to);

// The wall clock's local date-time. Game code asks the Clock instead; this is for the clock's own
// start and for stamps on files.
LocalDateTime localNow();
// The local date-time of a Unix time under the system's time zone.
LocalDateTime localTimeOf(int64_t unixSeconds);

}  // namespace bc
