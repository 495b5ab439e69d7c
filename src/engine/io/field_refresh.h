#pragma once

// DATE and TIME fields show the moment a document is opened, written with their date pictures.

#include "doc/document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::engine {

// A moment in UTC, broken down.
struct UtcTime {
    std::int32_t year = 1970;
    std::uint32_t month = 1;  // 1-12
    std::uint32_t day = 1;    // 1-31
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
    std::int64_t days_since_epoch = 0;  // 1970-01-01, a Thursday, is day 0

    friend bool operator==(const UtcTime&, const UtcTime&) = default;
};

// Seconds since 1970 in UTC: the one clock every date a field or a command shows comes from. Tests
// put a fixed moment in; null restores the system clock.
using ClockFn = std::int64_t (*)();
void set_field_clock(ClockFn clock);
[[nodiscard]] std::int64_t field_clock_now();

// The clock's moment.
[[nodiscard]] UtcTime utc_now();
[[nodiscard]] UtcTime utc_time_from_seconds(std::int64_t seconds_since_epoch);

// The picture of the "\@" switch: quoted, the text up to the next double quote; otherwise up to
// the next white space. None when there is no switch or the picture is empty.
[[nodiscard]] std::optional<std::string> date_picture_switch(std::string_view instruction);
// "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm am/pm" and the like, with English month and day names.
[[nodiscard]] std::string format_date_picture(std::string_view picture, const UtcTime& time);

// Every DATE and TIME field of every story that is not locked takes `now` in its own picture,
// "M/d/yyyy" and "h:mm am/pm" when it has none, and is no longer dirty.
void refresh_date_time_fields(doc::Document& document, const UtcTime& now);

}
