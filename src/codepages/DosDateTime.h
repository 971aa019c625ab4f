#pragma once
// DOS date-time values: the time in the low 16 bits (hour 11-15, minute 5-10, second / 2
// 0-4) and the date in the high 16 bits (year - 1980 9-15, month 5-8, day 0-4), in local time.

#include <cstdint>
#include <ctime>
#include <optional>

namespace dostime {

struct Fields {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

Fields decode(std::uint32_t value);
// The second is halved, rounding down; fields outside the bit widths are masked.
std::uint32_t encode(const Fields& f);

// A calendar time as local time, clamped to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
std::uint32_t fromTime(std::time_t t);
// The calendar time of a DOS date-time read as local time; nothing for an impossible date.
std::optional<std::time_t> toTime(std::uint32_t value);

// A date value as days since 1899-12-30 with the time of day as fraction (the class
// library's date-time type); nothing when the fields do not form a real date and time.
using DateValue = double;
std::optional<DateValue> toDateValue(std::uint32_t value);

bool isValid(const Fields& f);

}  // namespace dostime
