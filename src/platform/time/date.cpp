/*
 * Converts between calendar fields, second counts and fixed-width text. Both directions of the
 * arithmetic go through a day number counted from 1970-01-01, with the time of day added or split
 * off separately. Parsing checks the shape first, then the digits, then the calendar, so a
 * returned value has passed isValid(). The conversion and formatting functions do not validate
 * their input, and the system time zone enters only through localTimeOf().
 */
#include "platform/time/date.h"

#include <cstdio>
#include <ctime>  // Required for: time(), localtime_r()

namespace bc {

namespace {

// Rounds toward negative infinity where plain division rounds toward zero. One second before the
// epoch gives floorDiv(-1, 86400) = -1, leaving 86399 as the second of that day instead of a
// negative time.
int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Reads exactly `width` decimal digits at text[pos]; no sign, no spaces.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
  if (pos + width > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<LocalDateTime> parseDatePart(std::string_view text) {
  // The length test must come first, since it keeps the two separator reads inside the text.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
  if (!y || !m || !d) return std::nullopt;
  LocalDateTime t{*y, *m, *d, 0, 0, 0};
  if (!isValid(t)) return std::nullopt;
  return t;
}

}  // namespace

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The month needs no test of its own: daysInMonth() returns 0 for a bad one, and no day can then
// pass.
bool isValid(const LocalDateTime& t) {
  return t.year >= 1 && t.year <= 9999 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month) &&
         t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
         t.second <= 59;
}

// Civil-days conversion: years counted from March so the leap day ends the year, in 400-year
// eras of 146097 days.
int64_t daysFromCivil(int year, int month, int day) {
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = floorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = (month + 9) % 12;  // March = 0
  // The fraction gives the days before each month counted from March: 0, 31, 61 for mp 0, 1, 2.
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Shifts day 0 from 0000-03-01 to 1970-01-01. For 1970-01-01 itself, era is 4 and doe 135080, so
  // 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

int64_t toEpochSeconds(const LocalDateTime& t) {
  return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

LocalDateTime fromEpochSeconds(int64_t seconds) {
  const int64_t days = floorDiv(seconds, 86400);
  const int64_t secOfDay = seconds - days * 86400;
  const int64_t z = days + 719468;
  const int64_t era = floorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // Removes the leap days before dividing by 365. Without this the era's last day, doe 146096,
  // would give year 400; with it, 145999 / 365 gives 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month formula: doy 30 gives 0 (March), doy 31 gives 1 (April).
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return LocalDateTime{static_cast<int>(year),
                       static_cast<int>(month),
                       static_cast<int>(day),
                       static_cast<int>(secOfDay / 3600),
                       static_cast<int>(secOfDay / 60 % 60),
                       static_cast<int>(secOfDay % 60)};
}

std::optional<LocalDateTime> parseDateTime(std::string_view text) {
  if (text.size() == 10) return parseDatePart(text);
  if (text.size() != 19 || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  auto t = parseDatePart(text.substr(0, 10));
  const auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
  if (!t || !h || !mi || !s) return std::nullopt;
  t->hour = *h;
  t->minute = *mi;
  t->second = *s;
  // The date part was checked with a zero time, so this second check is what rejects 24:00:00 or a
  // second of 60.
  if (!isValid(*t)) return std::nullopt;
  return t;
}

std::optional<LocalDateTime> parseDate(std::string_view text) {
  if (text.size() != 10) return std::nullopt;
  return parseDatePart(text);
}

std::string formatDate(const LocalDateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

std::string formatDateTime(const LocalDateTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

// From 23:59 to 00:01 the next day counts as 1.
int dayDifference(const LocalDateTime& from, const LocalDateTime& to) {
  return static_cast<int>(daysFromCivil(to.year, to.month, to.day) -
                          daysFromCivil(from.year, from.month, from.day));
}

LocalDateTime localNow() {
  return localTimeOf(static_cast<int64_t>(std::time(nullptr)));
}

LocalDateTime localTimeOf(int64_t unixSeconds) {
  const auto seconds = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  // A leap second (tm_sec 60) is folded into the minute's last second.
  return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour,        tm.tm_min,     tm.tm_sec > 59 ? 59 : tm.tm_sec};
}

}  // namespace bc
