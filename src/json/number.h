#pragma once

#include <cstddef>
#include <string>

namespace calvera::json {

// Room for any number these functions write.
inline constexpr std::size_t kNumberBufferSize = 40;

// A 32-bit float in the text forms: the shortest digits that read back to the same value, plain
// for decimal exponents -6 to 12 (a whole number keeps ".0"), otherwise "1.5e-7", "1e+13".
// Not finite: "null". Returns the length written into `out` (kNumberBufferSize bytes).
std::size_t format_f32(float value, char* out);
// A 64-bit float likewise, plain for decimal exponents -5 to 15, and outside them without a plus
// sign in the exponent: "1e16", "1.5e-7".
std::size_t format_f64(double value, char* out);
std::size_t format_u64(unsigned long long value, char* out);
std::size_t format_i64(long long value, char* out);

// How messages show a float: the shortest digits that read back to it, in plain notation with
// ".0" added to a whole value ("2.0", "-0.0", "0.0001"), or with an exponent below 1e-4 and from
// 1e16 on ("1e40", "1.5e-7"); "inf", "-inf", "NaN".
[[nodiscard]] std::string display_float(double value);

}
