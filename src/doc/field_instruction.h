#pragma once

// The one reading of a field instruction (the name, its positional arguments and its backslash
// switches) that every command reading or writing fields shares, and the small readers of switch
// arguments built on it. Instructions come from documents and are untrusted: every function here
// is total and bounded by the length of its input.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::doc {

struct FieldSwitch {
    char32_t letter = 0;  // ASCII capitals folded to lower case
    std::optional<std::string> arg;

    friend bool operator==(const FieldSwitch&, const FieldSwitch&) = default;
};

struct FieldInstruction {
    std::string name;  // the first word without leading "=", ASCII letters upper-cased
    std::vector<std::string> args;
    std::vector<FieldSwitch> switches;

    friend bool operator==(const FieldInstruction&, const FieldInstruction&) = default;
};

// Never fails; any text, an empty one included, gives a result.
[[nodiscard]] FieldInstruction parse_field_instruction(std::string_view text);

// The first switch with that letter, or null.
[[nodiscard]] const FieldSwitch* find_switch(const FieldInstruction& instruction, char32_t letter);
[[nodiscard]] bool has_switch(const FieldInstruction& instruction, char32_t letter);

// A whole number 0-255 with an optional leading "+", nothing else; none for anything else.
[[nodiscard]] std::optional<std::uint8_t> parse_small_number(std::string_view text);
// "a-b" as (smaller, larger), each clamped to 1-9 ("4" gives (4, 4)); none when a part is unusable.
[[nodiscard]] std::optional<std::pair<std::uint8_t, std::uint8_t>> parse_level_range(std::string_view text);

// The picture after the first "\@", quoted or up to the next white space; none when absent or empty.
[[nodiscard]] std::optional<std::string> date_picture_switch(std::string_view instruction);

struct DateParts {
    std::int64_t year = 1970;
    std::uint32_t month = 1;
    std::uint32_t day = 1;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
    std::int64_t days = 0;  // whole days since 1970-01-01 (a Thursday), which gives the weekday
};

// The moment in UTC for a count of seconds since 1970 (proleptic Gregorian calendar).
[[nodiscard]] DateParts date_parts_from_unix(std::int64_t seconds);

// Renders a date picture: y, M, d, H, h, m, s, a/A and "am/pm" are special, every other character
// is copied. The output is bounded by a fixed multiple of the picture's length.
[[nodiscard]] std::string format_date_pattern(std::string_view pattern, const DateParts& date);

}
