#pragma once

// Lengths as users see and type them, the named paper sizes, and the defaults a locale implies
// (paper, units, decimal separator). Layout itself works in points; these functions are the one
// place where points meet the user's unit. None of them fails: bad input gives none or a default.

#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::layout {

// The values of the Options key "units", in this order.
enum class LengthUnit : std::uint8_t { Inches, Centimeters, Millimeters, Points, Picas };

// 72/2.54 and 72/25.4, rounded to the nearest float.
[[nodiscard]] float points_per_unit(LengthUnit unit);
// The suffix format_length appends: a double quote for inches, " cm", " mm", " pt", " pi".
[[nodiscard]] std::string_view unit_suffix(LengthUnit unit);

struct PaperSize {
    std::string_view name;  // static text
    float width = 0;        // points, portrait: width not above height
    float height = 0;

    friend bool operator==(const PaperSize&, const PaperSize&) = default;
};

inline constexpr std::array<PaperSize, 12> kPaperSizes = {{
    {"Letter", 612, 792},
    {"Legal", 612, 1008},
    {"Executive", 522, 756},
    {"A3", 841.89F, 1190.55F},
    {"A4", 595.28F, 841.89F},
    {"A5", 419.53F, 595.28F},
    {"B4 (JIS)", 728.5F, 1031.8F},
    {"B5 (JIS)", 515.9F, 728.5F},
    {"Tabloid", 792, 1224},
    {"Statement", 396, 612},
    {"Envelope #10", 297, 684},
    {"Envelope DL", 311.8F, 623.6F},
}};

// The first row within half a point of the size, portrait or landscape; none when no row is.
[[nodiscard]] std::optional<std::string_view> paper_size_name(float width, float height);

// "2 CM", "2,5 cm", "1\"", "12 px": a number (a "," reads as the decimal point, no exponent) and an
// optional unit; the default unit applies when none is written. Negative lengths come back as they
// are; callers clamp.
[[nodiscard]] std::optional<float> parse_length(std::string_view text, LengthUnit default_unit);
// At most two decimals, trailing zeros dropped, with the given decimal separator; a non-finite
// length prints 0. format_length appends the unit's suffix.
[[nodiscard]] std::string format_length_number(float points, LengthUnit unit, char32_t separator);
[[nodiscard]] std::string format_length(float points, LengthUnit unit, char32_t separator);

// Tri-state flags of a Locale.
inline constexpr std::uint8_t kLocaleFlagUnset = 2;

struct Locale {
    std::string language = "en";  // lower-case ISO 639, 2 or 3 letters
    std::string region = "US";    // upper-case 2 letters or 3 digits; may be empty
    std::uint8_t letter_paper = kLocaleFlagUnset;    // 0 A4, 1 Letter, 2 by region
    std::uint8_t us_measurement = kLocaleFlagUnset;  // 0 metric, 1 US customary, 2 by region

    friend bool operator==(const Locale&, const Locale&) = default;
};

// A POSIX locale name or a language tag ("en_US.UTF-8", "sr_RS@latin", "zh-Hant-TW", "es-419");
// anything unreadable, "C" and "POSIX" give en / US.
[[nodiscard]] Locale parse_locale(std::string_view text);
// False for the empty text, "C", "POSIX" (any case) and names beginning with "C.".
[[nodiscard]] bool locale_name_is_usable(std::string_view text);
// The paper and measurement categories override the flags only; language and region stay.
[[nodiscard]] Locale apply_locale_category_overrides(Locale locale, std::optional<std::string_view> paper,
                                                     std::optional<std::string_view> measurement);
[[nodiscard]] PaperSize default_paper_size(const Locale& locale);
[[nodiscard]] char32_t decimal_separator_for_language(const Locale& locale);
// Inches where the locale measures in US customary units, centimetres elsewhere.
[[nodiscard]] LengthUnit default_length_unit(const Locale& locale);

// The start-up detection: "LC_ALL" alone when usable; else the first usable of "LC_NUMERIC" and
// "LANG", else the platform's first preferred locale, with "LC_PAPER" and "LC_MEASUREMENT" (when
// usable) as overrides. `variable` answers the environment; tests pass their own.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;
[[nodiscard]] Locale detect_locale(const EnvLookup& variable, std::optional<std::string_view> preferred);

}

namespace calvera::json {

template <>
struct Enum<layout::LengthUnit> {
    static constexpr std::array<std::string_view, 5> names = {"inches", "centimeters", "millimeters", "points",
                                                              "picas"};
};

}
