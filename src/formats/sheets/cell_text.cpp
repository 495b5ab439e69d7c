// How a stored spreadsheet value becomes the text of a cell, the same for every format.

#include "formats/sheets/sheets.h"

#include "base/civil_date.h"
#include "base/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace calvera::formats::sheets {

namespace {

// Exclusive upper limit. With the 1900 date system, 2,958,465 is 9999-12-31.
constexpr double kLastSerial = 2'958'466;
constexpr std::int64_t kSecondsPerDay = 86'400;

std::string two(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02u", value % 100);
    return text;
}

// The year is padded to four digits and grows beyond that if it must.
std::string date_text(std::int64_t year, unsigned month, unsigned day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(year), month, day);
    return text;
}

std::string time_text(unsigned hours, unsigned minutes, unsigned seconds)
{
    std::string out = two(hours) + ":" + two(minutes);
    // Seconds appear only when they aren't zero, so 9:05:00 becomes "09:05".
    if (seconds != 0)
        out += ":" + two(seconds);
    return out;
}

// Accepts one leading plus and then digits to the very end. Empty text, a minus sign, trailing
// characters and values beyond 64 bits give no result.
std::optional<std::uint64_t> parse_unsigned(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::size_t count_chars(std::string_view text)
{
    std::size_t count = 0;
    // Counts every byte that isn't a UTF-8 continuation byte, so a two-byte letter counts once.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

// Rewrites the shortest scientific form in spreadsheet style, without a plus sign or leading zeros
// in the exponent: "1e+15" becomes "1E15".
std::string exponent_form(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, error == std::errc() ? end : buffer);
    const std::size_t e = text.find('e');
    if (e == std::string::npos)
        return text;
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        negative = exponent[0] == '-';
        exponent.erase(0, 1);
    }
    while (exponent.size() > 1 && exponent[0] == '0')
        exponent.erase(0, 1);
    return mantissa + "E" + (negative ? "-" : "") + exponent;
}

}

std::string format_plain_number(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Whole numbers below 1e15 are printed exactly, without a decimal point.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        char text[32];
        // Negative zero equals 0 too, and would print as "-0" if it weren't replaced.
        std::snprintf(text, sizeof text, "%.0f", value == 0 ? 0.0 : value);
        return text;
    }
    char rounded[64];
    // Rounds to 15 significant digits, which hides binary noise: 0.1 + 0.2 comes out as "0.3".
    std::snprintf(rounded, sizeof rounded, "%.14e", value);
    const double f = std::strtod(rounded, nullptr);
    // Tests the rounded value, because rounding can cross the limit: 999999999999999.9 becomes
    // 1e15 and takes the exponent form.
    if (std::fabs(f) >= 1e15 || std::fabs(f) < 1e-9)
        return exponent_form(f);
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::fixed);
    return error == std::errc() ? std::string(buffer, end) : std::string(rounded);
}

std::optional<std::string> format_serial_date(double serial, DateKind kind, bool date1904)
{
    if (kind == DateKind::None || !std::isfinite(serial) || serial < 0 || serial >= kLastSerial)
        return std::nullopt;
    auto days = static_cast<std::int64_t>(std::floor(serial));
    auto seconds = static_cast<std::int64_t>(std::round((serial - static_cast<double>(days)) * kSecondsPerDay));
    // Rounding can fill up the day. For 1.999999 the fraction gives 86,400 seconds, which has to
    // become midnight of day 2, not hour 24.
    if (seconds >= kSecondsPerDay) {
        ++days;
        seconds -= kSecondsPerDay;
    }
    // Turns the serial into days since 1970-01-01. The 1900 system counts a 29 February 1900 that
    // never existed as serial 60, so earlier serials are moved by one: 1 gives 1900-01-01, and 61
    // gives 1900-03-01. The carry above must come first, as it can change which side of 60 a day
    // is on.
    std::int64_t since_epoch = date1904 ? days - 24'107 : days - 25'569 + (days < 60 ? 1 : 0);
    const base::CivilDate date = base::civil_from_days(since_epoch);
    const std::int64_t year = date.year;
    const unsigned month = date.month;
    const unsigned day = date.day;
    const auto hours = static_cast<unsigned>(seconds / 3600);
    const auto minutes = static_cast<unsigned>(seconds % 3600 / 60);
    const auto secs = static_cast<unsigned>(seconds % 60);
    switch (kind) {
        case DateKind::Time: return time_text(hours, minutes, secs);
        case DateKind::Date: return date_text(year, month, day);
        case DateKind::DateTime: return date_text(year, month, day) + " " + time_text(hours, minutes, secs);
        case DateKind::None: break;
    }
    return std::nullopt;
}

std::optional<std::string> format_iso_date_text(std::string_view text)
{
    // Without a T, t is npos and the substr below takes the whole text as the date.
    const std::size_t t = text.find('T');
    const std::string_view date = text.substr(0, t);
    const std::size_t dash = date.find('-');
    // A dash at the start would be a negative year, which is refused.
    if (dash == std::string_view::npos || dash == 0)
        return std::nullopt;
    const auto year = parse_unsigned(date.substr(0, dash));
    const std::string_view rest = date.substr(dash + 1);
    const std::size_t dash2 = rest.find('-');
    if (!year || dash2 == std::string_view::npos)
        return std::nullopt;
    const auto month = parse_unsigned(rest.substr(0, dash2));
    // Reads at most two characters for the day, so whatever follows them in the date part is
    // ignored.
    const auto day = parse_unsigned(rest.substr(dash2 + 1, 2));
    if (!month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    std::string out = date_text(static_cast<std::int64_t>(*year), static_cast<unsigned>(*month),
                                static_cast<unsigned>(*day));
    if (t == std::string_view::npos)
        return out;
    std::string_view time = text.substr(t + 1);
    // Drops fractions and zone marks, so "14:07:30.5Z" is read as 14:07:30. The time is not
    // shifted to another zone.
    time = time.substr(0, time.find_first_of("Z+."));
    std::vector<std::uint64_t> numbers;
    std::size_t start = 0;
    while (numbers.size() < 3) {
        const std::size_t colon = time.find(':', start);
        const auto number =
            parse_unsigned(time.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        // A part that isn't a number stops the reading but keeps what came before, so "14:07:x"
        // still counts as 14:07.
        if (!number)
            break;
        numbers.push_back(*number);
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    // A broken time never spoils the date: with less than hours and minutes, the date is returned
    // alone.
    if (numbers.size() < 2)
        return out;
    const std::uint64_t seconds = numbers.size() > 2 ? numbers[2] : 0;
    // Midnight is taken as a plain date, so "2024-03-05T00:00:00" gives "2024-03-05".
    if (numbers[0] == 0 && numbers[1] == 0 && seconds == 0)
        return out;
    return out + " " + time_text(static_cast<unsigned>(numbers[0]), static_cast<unsigned>(numbers[1]),
                                 static_cast<unsigned>(seconds));
}

// Decides from the letters of a number format whether it shows a date, a time or both. Literal
// parts are removed first, since the d in "[Red]0.00" would otherwise make a plain number a date.
DateKind number_format_kind(std::string_view code)
{
    std::string reduced;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        // Only the first section of the format counts.
        if (c == ';')
            break;
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            // An unclosed quote or bracket ends the scan, and the decision rests on what was
            // gathered before it.
            if (close == std::string_view::npos)
                break;
            i = close;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos)
                break;
            i = close;
        } else if (c == '\\' || c == '*' || c == '_') {
            // Each of these marks takes the next character as its argument, so that one is skipped
            // as well.
            ++i;
        } else {
            reduced += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    const auto has = [&](char c) { return reduced.find(c) != std::string::npos; };
    const bool d = has('d') || has('y');
    if (has('h') || has('s'))
        return d ? DateKind::DateTime : DateKind::Time;
    if (d)
        return DateKind::Date;
    // An m alone is ambiguous: "mmm" is a month, but beside digit places, as in "0 m", it doesn't
    // make the format a date.
    if (has('m'))
        return has('0') || has('#') ? DateKind::None : DateKind::Date;
    return DateKind::None;
}

// The limit is in characters, not bytes, and covers what target already holds. Text beyond it is
// dropped without notice to the caller.
void append_capped_text(std::string& target, std::string_view text)
{
    const std::size_t have = count_chars(target);
    if (have >= kCellTextMaxChars)
        return;
    std::size_t room = kCellTextMaxChars - have;
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t next = end + 1;
        // Moves to the start of the next character, so the cut never falls inside a UTF-8
        // sequence.
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        if (room == 0)
            break;
        --room;
        end = next;
    }
    target.append(text.substr(0, end));
}

std::string truth_text(std::string_view value)
{
    const std::string_view trimmed = base::trim_whitespace(value);
    // Anything but "1" or "true" in any ASCII case is FALSE, blank text included.
    return trimmed == "1" || base::equals_ignore_ascii_case(trimmed, "true") ? "TRUE" : "FALSE";
}

}
