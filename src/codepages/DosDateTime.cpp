/*
 * Converts packed DOS date-time words to Fields, local calendar time and day-count date values,
 * and back. decode and encode split and pack the bit fields. isValid checks the fields against the
 * real calendar, and toTime and toDateValue refuse any value it rejects. fromTime clamps the local
 * time to the years the 7-bit field can hold.
 */
#include "codepages/DosDateTime.h"

namespace dostime {

namespace {

// 2000 is a leap year and 1900 is not.
bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1..12. isValid checks it before calling this.
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long daysFromCivil(int y, int m, int d) {
    // Counting years from March puts the leap day last in the year. For example,
    // daysFromCivil(1970, 1, 1) is 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // This is the day of the year counted from March 1. For example, March 1 gives (0 + 2) / 5 + 0
    // = 0.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

Fields decode(std::uint32_t value) {
    Fields f;
    const std::uint32_t time = value & 0xFFFF, date = value >> 16;
    // Seconds are stored halved, so the resolution is two seconds and a field of 29 reads as 58.
    f.second = static_cast<int>(time & 0x1F) * 2;
    f.minute = static_cast<int>((time >> 5) & 0x3F);
    f.hour = static_cast<int>(time >> 11);
    f.day = static_cast<int>(date & 0x1F);
    f.month = static_cast<int>((date >> 5) & 0x0F);
    // Seven bits of year cover 1980..2107.
    f.year = 1980 + static_cast<int>(date >> 9);
    return f;
}

std::uint32_t encode(const Fields& f) {
    const std::uint32_t time = (static_cast<std::uint32_t>(f.hour & 0x1F) << 11) |
                               (static_cast<std::uint32_t>(f.minute & 0x3F) << 5) |
                               static_cast<std::uint32_t>((f.second / 2) & 0x1F);
    const std::uint32_t date = (static_cast<std::uint32_t>((f.year - 1980) & 0x7F) << 9) |
                               (static_cast<std::uint32_t>(f.month & 0x0F) << 5) |
                               static_cast<std::uint32_t>(f.day & 0x1F);
    return (date << 16) | time;
}

bool isValid(const Fields& f) {
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= daysInMonth(f.year, f.month) && f.hour <= 23 &&
           f.minute <= 59 && f.second <= 59;
}

std::uint32_t fromTime(std::time_t t) {
    std::tm local{};
    // If the local time cannot be found, the default 1980-01-01 00:00 is used.
    if (!localtime_r(&t, &local)) return encode(Fields{});
    Fields f{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    // tm_sec can be 60 during a leap second.
    if (f.second > 59) f.second = 59;  // a leap second
    if (f.year < 1980) return encode(Fields{});
    // Second 58, stored as 29, is the last second the field can hold.
    if (f.year > 2107) return encode(Fields{2107, 12, 31, 23, 59, 58});
    return encode(f);
}

std::optional<std::time_t> toTime(std::uint32_t value) {
    const Fields f = decode(value);
    if (!isValid(f)) return std::nullopt;
    std::tm local{};
    local.tm_year = f.year - 1900;
    local.tm_mon = f.month - 1;
    local.tm_mday = f.day;
    local.tm_hour = f.hour;
    local.tm_min = f.minute;
    local.tm_sec = f.second;
    // -1 lets mktime work out whether daylight saving applies.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
}

std::optional<DateValue> toDateValue(std::uint32_t value) {
    const Fields f = decode(value);
    if (!isValid(f)) return std::nullopt;
    // For example, 1980-01-01 gives 80 × 365 + 19 leap days + 2 = 29221.
    const long long days = daysFromCivil(f.year, f.month, f.day) - daysFromCivil(1899, 12, 30);
    // The time of day becomes a fraction, so 12:00:00 adds 0.5.
    return static_cast<double>(days) + (f.hour * 3600 + f.minute * 60 + f.second) / 86400.0;
}

}  // namespace dostime
