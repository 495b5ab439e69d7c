/*
 * Converts between ISO-style date text and the packed 32-bit date-time of RTF revision marks. Both
 * directions check the calendar, so a day such as 30 February is refused either way. The day of
 * the week is computed when packing and ignored when unpacking. No time zone is applied: the
 * fields are copied as they stand.
 */
#include "formats/rtf/dttm.h"

#include <fmt/format.h>

namespace calvera::formats::rtf {

namespace {

// 2000 is a leap year, 1900 and 2100 are not.
bool is_leap(std::uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be known to be 1 to 12, since it indexes the table.
std::uint32_t month_length(std::uint32_t year, std::uint32_t month)
{
    static constexpr std::uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// Sakamoto's method; 0 is Sunday.
std::uint32_t day_of_week(std::uint32_t year, std::uint32_t month, std::uint32_t day)
{
    static constexpr std::uint32_t kTable[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so that a leap day falls at the end of the
    // counted year. 2024-02-29 uses 2023: 2023 + 505 - 20 + 5 + 3 + 29 = 2545, and 2545 % 7 = 4, a
    // Thursday.
    if (month < 3)
        year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + kTable[month - 1] + day) % 7;
}

// Does not check the length; the caller makes sure that at + count lies within the text. Signs and
// spaces are refused like any other non-digit.
std::optional<std::uint32_t> digits(std::string_view text, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    }
    return value;
}

}

std::optional<std::uint32_t> rtf_dttm_from_text(std::string_view text)
{
    // A bare date has exactly 10 characters and one with a time at least 16; the lengths between
    // hold a cut-off time.
    if (text.size() != 10 && text.size() < 16)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    if (!year || !month || !day)
        return std::nullopt;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    if (text.size() >= 16) {
        if ((text[10] != 'T' && text[10] != ' ') || text[13] != ':')
            return std::nullopt;
        const auto h = digits(text, 11, 2);
        const auto m = digits(text, 14, 2);
        if (!h || !m)
            return std::nullopt;
        hour = *h;
        minute = *m;
    }
    // The year has nine bits, so the last one is 1900 + 511 = 2411. The month is tested before
    // month_length uses it as an index.
    if (*year < 1900 || *year > 2411 || *month < 1 || *month > 12 || *day < 1 ||
        *day > month_length(*year, *month) || hour > 23 || minute > 59)
        return std::nullopt;
    // 2024-02-29T10:30 packs as 30 | 10 << 6 | 29 << 11 | 2 << 16 | 124 << 20 | 4 << 29, which is
    // 2277698206.
    return minute | hour << 6 | *day << 11 | *month << 16 | (*year - 1900) << 20 |
           day_of_week(*year, *month, *day) << 29;
}

std::optional<std::string> rtf_dttm_to_text(std::uint32_t dttm)
{
    if (dttm == 0)
        return std::nullopt;
    const std::uint32_t minute = dttm & 0x3F;
    const std::uint32_t hour = (dttm >> 6) & 0x1F;
    const std::uint32_t day = (dttm >> 11) & 0x1F;
    const std::uint32_t month = (dttm >> 16) & 0xF;
    const std::uint32_t year = ((dttm >> 20) & 0x1FF) + 1900;
    // The masks let through values that are no time or date, such as minute 63 or month 15. The
    // month is tested before month_length is called, as above.
    if (day == 0 || minute >= 60 || hour >= 24 || month == 0 || month > 12 || day > month_length(year, month))
        return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:00Z", year, month, day, hour, minute);
}

}
