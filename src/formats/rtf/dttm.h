#pragma once

// The packed date-time of RTF revision marks: minute in bits 0-5, hour 6-10, day 11-15, month
// 16-19, year less 1900 in 20-28 and the day of the week in 29-31. Writer and reader share these so
// what one writes the other reads back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::formats::rtf {

// "YYYY-MM-DD", or that followed by "T" or a space and "HH:MM" (anything after is ignored), for a
// real date of the years 1900 to 2411.
[[nodiscard]] std::optional<std::uint32_t> rtf_dttm_from_text(std::string_view text);
// "YYYY-MM-DDTHH:MM:00Z"; none for 0 and for fields that make no date.
[[nodiscard]] std::optional<std::string> rtf_dttm_to_text(std::uint32_t dttm);

}
