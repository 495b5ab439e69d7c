#pragma once

// Reading a number written in plain decimal or exponent form, as several formats store them.

#include <optional>
#include <string_view>

namespace calvera::base {

// The whole text as a finite number ("12", "-0.5", "1e3"); none for anything else, including an
// empty text, a leading "+", surrounding spaces, infinities and NaN.
[[nodiscard]] std::optional<double> parse_finite_number(std::string_view text);

}
