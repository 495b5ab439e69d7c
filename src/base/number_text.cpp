#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace calvera::base {

std::optional<double> parse_finite_number(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}
