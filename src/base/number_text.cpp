/*
 * Turns a whole string into a finite floating-point number or an integer within bounds, and gives
 * no value for empty text or stray characters. An allowed plus sign is removed first. The signed
 * parser takes the sign off, lets the unsigned one read the magnitude against a limit for that
 * side, and then puts the sign back.
 */
#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace calvera::base {

namespace {

// The text without its one allowed "+"; a "+" that is left over makes from_chars fail.
std::string_view without_plus(std::string_view text, PlusSign plus)
{
    if (plus == PlusSign::Allowed && text.starts_with('+'))
        text.remove_prefix(1);
    return text;
}

template <typename T>
std::optional<T> parse_finite(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    T value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses "1.5x"; isfinite refuses "inf" and "nan", which from_chars accepts.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}

std::optional<double> parse_finite_number(std::string_view text, PlusSign plus)
{
    return parse_finite<double>(without_plus(text, plus));
}

std::optional<float> parse_finite_float(std::string_view text, PlusSign plus)
{
    return parse_finite<float>(without_plus(text, plus));
}

std::optional<std::uint64_t> parse_unsigned_number(std::string_view text, std::uint64_t max, PlusSign plus,
                                                   PastMax past)
{
    text = without_plus(text, plus);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // With max 255, "256" reaches value 25 and digit 6; (255 - 6) / 10 is 24, so it is past
        // the bound.
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // value * 10 + digit > max, asked without overflowing.
        if (digit > max || value > (max - digit) / 10) {
            if (past == PastMax::Refused)
                return std::nullopt;
            // Goes on reading, so that a later character that is not a digit still refuses the
            // text.
            value = max;
            continue;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::int64_t> parse_signed_number(std::string_view text, std::int64_t min, std::int64_t max,
                                                PlusSign plus)
{
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    else
        text = without_plus(text, plus);
    // The magnitude's bound comes from the side the sign chose; -min overflows for INT64_MIN.
    std::uint64_t limit = 0;
    // For min -128 this gives 127 + 1 = 128.
    if (negative && min < 0)
        limit = static_cast<std::uint64_t>(-(min + 1)) + 1;
    else if (!negative && max > 0)
        limit = static_cast<std::uint64_t>(max);
    const auto magnitude = parse_unsigned_number(text, limit, PlusSign::Refused);
    if (!magnitude)
        return std::nullopt;
    std::int64_t value = static_cast<std::int64_t>(*magnitude);
    // Negates one less than the magnitude, so INT64_MIN is reached without overflow: 128 becomes
    // -127 - 1.
    if (negative)
        value = *magnitude == 0 ? 0 : -static_cast<std::int64_t>(*magnitude - 1) - 1;
    // The limit covers only the far side: with min 5, "3" gets this far.
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

}
