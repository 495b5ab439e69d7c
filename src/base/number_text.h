#pragma once

// Reading numbers written in plain decimal or exponent form, as the attributes of several formats
// store them. Callers trim what their format counts as space; these see the number alone.

#include <cstdint>
#include <optional>
#include <string_view>

namespace calvera::base {

// Whether one "+" may stand before a number. A second "+" is never a number.
enum class PlusSign : std::uint8_t { Refused, Allowed };

// What a whole number past the largest allowed value gives.
enum class PastMax : std::uint8_t { Refused, Clamped };

// The whole text as a finite number ("12", "-0.5", "1e3"); none for anything else, including an
// empty text, a leading "+" unless allowed, surrounding spaces, infinities and NaN.
[[nodiscard]] std::optional<double> parse_finite_number(std::string_view text, PlusSign plus = PlusSign::Refused);
// The same read as a float: a value past float's range is none rather than an infinity.
[[nodiscard]] std::optional<float> parse_finite_float(std::string_view text, PlusSign plus = PlusSign::Refused);

// The whole text as decimal digits, at most `max`, or `max` itself when clamped; the digits are
// checked to the end either way. No "-", no fraction, no exponent.
[[nodiscard]] std::optional<std::uint64_t> parse_unsigned_number(std::string_view text, std::uint64_t max,
                                                                 PlusSign plus, PastMax past = PastMax::Refused);
// The whole text as decimal digits after an optional "-" (or an allowed "+"), within [min, max].
[[nodiscard]] std::optional<std::int64_t> parse_signed_number(std::string_view text, std::int64_t min,
                                                              std::int64_t max, PlusSign plus);

}
