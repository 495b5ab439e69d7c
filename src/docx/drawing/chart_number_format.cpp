/*
 * Renders chart values as label text according to spreadsheet format codes. A code is first split
 * into sections at its semicolons, then the chosen section is cut into tokens, and the tokens
 * drive the output. format_with_code is the entry for values that may be dates: it takes the date
 * path when the first section holds a date letter and the serial is in range, and otherwise hands
 * over to format_number. Axis and category helpers at the end apply these two to whole lists. The
 * `step` passed along is the spacing of the values, which decides what counts as zero and how many
 * decimals a code without digit marks gets.
 */
#include "docx/drawing/chart_number_format.h"

#include "base/civil_date.h"
#include "base/utf8.h"
#include "docx/drawing/chart_spec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace calvera::docx {

namespace {

// Applies to category labels only; axis labels are not cut.
constexpr std::size_t kMaxLabelChars = 200;
// Bounds the decimals a pattern can ask for, which also keeps the printf buffers below large
// enough.
constexpr int kMaxDecimals = 12;

// printf converts the double exactly and rounds an exact tie to the even digit, which is the
// rounding spreadsheet codes are shown with.
std::string fixed(double value, int decimals)
{
    // The largest double has 309 digits before the point; with a sign, the point and at most 12
    // decimals it fits in 400 characters.
    std::array<char, 400> buffer{};
    const int n = std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    if (n < 0)
        return "0";
    // snprintf returns the length it wanted to write, so the count is capped at what the buffer
    // holds without its terminator.
    return std::string(buffer.data(), std::min<std::size_t>(static_cast<std::size_t>(n), buffer.size() - 1));
}

// One piece of a number section. Marks are "0", "#", "," and "."; text that is to be shown as it
// stands is a literal, including "%".
struct NumberToken {
    enum class Kind { Literal, Mark, Exponent } kind = Kind::Literal;
    std::string text;  // the literal, or the one mark character
    bool plus = false;  // exponent written "E+"
};

// Bracket content: "$" followed by a currency symbol and an optional "-locale" gives the symbol.
std::string bracket_literal(std::string_view content)
{
    // Colours and conditions such as "[Red]" or "[>100]" show nothing. "[$€-407]" gives "€", and
    // "[$-409]" gives an empty text.
    if (content.empty() || content.front() != '$')
        return {};
    content.remove_prefix(1);
    return std::string(content.substr(0, content.find('-')));
}

// The marks both kinds of section share: a quoted text, an escaped character, "_" (a space the
// width of the next character) and "*" (a fill character, dropped). True when one was read; `i`
// then stands after it and `literal` holds what it shows (empty for nothing).
bool read_quoted_or_escaped(std::string_view s, std::size_t& i, std::string& literal)
{
    const char c = s[i];
    if (c == '"') {
        // A quote that is never closed takes the rest of the section as its text.
        const std::size_t end = s.find('"', i + 1);
        literal = s.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
        i = end == std::string_view::npos ? s.size() : end + 1;
        return true;
    }
    // The character after the mark may be several bytes long, so the end is found by UTF-8
    // boundary. A mark that ends the section consumes just itself.
    const auto after_next = [&] { return i + 1 < s.size() ? base::utf8::next_boundary(s, i + 1) : s.size(); };
    if (c == '\\') {
        const std::size_t end = after_next();
        if (i + 1 < s.size())
            literal = s.substr(i + 1, end - i - 1);
        i = end;
        return true;
    }
    if (c == '_') {
        literal = " ";
        i = after_next();
        return true;
    }
    // `literal` is left as the caller passed it, so callers must pass an empty string.
    if (c == '*') {
        i = after_next();
        return true;
    }
    return false;
}

// Every branch moves `i` forward, so the loop ends on malformed codes too. Empty literals are not
// stored.
std::vector<NumberToken> tokenize_number(std::string_view s)
{
    std::vector<NumberToken> out;
    const auto literal = [&](std::string text) {
        if (!text.empty())
            out.push_back({NumberToken::Kind::Literal, std::move(text), false});
    };
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        // Tried before the mark characters, so that a "0" or "." inside quotes or after a
        // backslash stays text and does not become a digit place.
        if (std::string text; read_quoted_or_escaped(s, i, text)) {
            literal(std::move(text));
        } else if (c == '[') {
            const std::size_t end = s.find(']', i + 1);
            literal(bracket_literal(s.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1)));
            i = end == std::string_view::npos ? s.size() : end + 1;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            out.push_back({NumberToken::Kind::Exponent, {}, s[i + 1] == '+'});
            i += 2;
        } else if (c == '0' || c == '#' || c == ',' || c == '.') {
            out.push_back({NumberToken::Kind::Mark, std::string(1, c), false});
            ++i;
        } else {
            // Takes a whole UTF-8 character, so a multi-byte currency sign is not split.
            const std::size_t len = base::utf8::next_boundary(s, i) - i;
            literal(std::string(s.substr(i, len)));
            i += len;
        }
    }
    return out;
}

// Finds the fewest decimals, 0 to 5, at which the step becomes a whole number, and falls back to
// 6. A step of 0.25 becomes 25 at two decimals, so 0.5 reads "0.50" and all labels of one axis get
// the same number of places.
std::string general_form(double value, double step)
{
    int decimals = 6;
    for (int k = 0; k <= 5; ++k) {
        const double s = step * std::pow(10.0, k);
        // The tolerance absorbs binary rounding in the product of the step and the power of ten.
        if (std::abs(s - std::trunc(s)) <= 1e-9) {
            decimals = k;
            break;
        }
    }
    std::string text = fixed(value, decimals);
    // A small negative value can round to "-0.00"; when no digit but 0 is left, the minus is
    // removed.
    if (text.find_first_not_of("-.0") == std::string::npos)
        text.erase(0, text.find_first_not_of('-'));
    return text;
}

// The number of "0" and "#" after the first "." of a pattern, and how many of them are "#" at its end.
struct Decimals {
    int count = 0;
    int optional_tail = 0;
};

// For "0.0##" this gives a count of 3 and a tail of 2. Other characters after the point, such as a
// comma, are passed over.
Decimals pattern_decimals(std::string_view pattern)
{
    Decimals d;
    const std::size_t dot = pattern.find('.');
    if (dot == std::string_view::npos)
        return d;
    for (char c : pattern.substr(dot + 1)) {
        if (c == '0') {
            ++d.count;
            // A "0" after a "#" makes the earlier places mandatory, so "0.#0" has no optional
            // tail.
            d.optional_tail = 0;
        } else if (c == '#') {
            ++d.count;
            ++d.optional_tail;
        }
    }
    d.count = std::min(d.count, kMaxDecimals);
    // The tail cannot be longer than the capped count, as with a pattern of fourteen "#".
    d.optional_tail = std::min(d.optional_tail, d.count);
    return d;
}

// Lets printf normalise and round the mantissa, then rewrites the exponent the way the code asks.
// With "0.00E+00", 12345 is printed as "1.23e+04" and comes out as "1.23E+04"; with "E-" in the
// code it is "1.23E04".
std::string scientific(std::string_view prefix, std::string_view suffix, std::string_view mantissa_pattern,
                       std::string_view exponent_pattern, bool plus, double value)
{
    const int decimals = pattern_decimals(mantissa_pattern).count;
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.*e", decimals, std::abs(value));
    std::string text(buffer.data());
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    // Parsing the exponent as a number drops printf's own padding, so the width below depends only
    // on the pattern.
    long exponent = e == std::string::npos ? 0 : std::strtol(text.c_str() + e + 1, nullptr, 10);
    std::string sign;
    if (value == 0)
        exponent = 0;
    // A negative exponent shows its minus under both spellings; the plus appears only for "E+".
    if (exponent < 0)
        sign = "-";
    else if (plus)
        sign = "+";
    std::string digits = std::to_string(std::labs(exponent));
    // At least one digit is shown even if no mark follows the exponent, and padding stops at four.
    // A longer exponent is not cut.
    const std::size_t width = std::clamp<std::size_t>(exponent_pattern.size(), 1, 4);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    std::string out(prefix);
    // The mantissa was printed from the absolute value, so the minus is added here, after the
    // prefix.
    if (value < 0)
        out += '-';
    out += mantissa;
    out += 'E';
    out += sign;
    out += digits;
    out += suffix;
    return out;
}

}  // namespace

// There is always at least one section, even for an empty code, which is why callers may index 0
// unchecked. Quotes and backslashes are kept in the text because the tokenizers still need them.
// `0";"0` therefore remains one section, while "0;(0)" gives "0" and "(0)".
std::vector<std::string> split_format_sections(std::string_view code)
{
    std::vector<std::string> sections(1);
    bool quoted = false;
    bool escaped = false;
    for (char c : code) {
        if (escaped) {
            sections.back() += c;
            escaped = false;
        } else if (c == '"') {
            quoted = !quoted;
            sections.back() += c;
        } else if (c == '\\' && !quoted) {
            escaped = true;
            sections.back() += c;
        } else if (c == ';' && !quoted) {
            sections.emplace_back();
        } else {
            sections.back() += c;
        }
    }
    return sections;
}

std::string format_number_section(std::string_view section, double value, double step)
{
    const std::vector<NumberToken> tokens = tokenize_number(section);
    // Marks and exponents span from `first` to `last`; literals before that range form the prefix
    // and those after it the suffix.
    std::size_t first = tokens.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == NumberToken::Kind::Literal)
            continue;
        first = std::min(first, i);
        last = i;
    }
    // With no mark at all, as in "General", there is no pattern to follow and the step decides the
    // decimals.
    if (first == tokens.size())
        return general_form(value, step);
    std::string prefix;
    std::string suffix;
    for (std::size_t i = 0; i < first; ++i)
        prefix += tokens[i].text;
    for (std::size_t i = last + 1; i < tokens.size(); ++i)
        suffix += tokens[i].text;
    std::string mantissa;
    std::string exponent;
    std::optional<bool> exponent_plus;
    for (std::size_t i = first; i <= last; ++i) {
        const NumberToken& t = tokens[i];
        if (t.kind == NumberToken::Kind::Exponent) {
            // The first exponent fixes the sign style, and every mark after it belongs to the
            // exponent pattern.
            if (!exponent_plus)
                exponent_plus = t.plus;
        } else if (t.kind == NumberToken::Kind::Mark) {
            (exponent_plus ? exponent : mantissa) += t.text;
        }
    }
    // Exponent codes leave here, so percent scaling and grouping below concern plain numbers only.
    if (exponent_plus)
        return scientific(prefix, suffix, mantissa, exponent, *exponent_plus, value);

    const std::string& pattern = mantissa;
    // Scaling comes before rounding: 0.256 under "0.0%" becomes 25.6 and reads "25.6%". Rounding
    // first would lose those digits.
    if (prefix.find('%') != std::string::npos || suffix.find('%') != std::string::npos)
        value *= 100;
    const Decimals decimals = pattern_decimals(pattern);
    // The digits are made without a sign, because the minus goes before the prefix and would
    // disturb padding and grouping.
    std::string text = fixed(std::abs(value), decimals.count);
    const std::size_t dot = text.find('.');
    std::string integer = text.substr(0, dot);
    // The fraction keeps its point. Under "0.0##", 1.5 is first ".500" and is then trimmed to
    // ".5"; the two optional places allow no further removal.
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot);
    // Optional "#" places at the end of the fraction show only digits that are not zero.
    for (int k = 0; k < decimals.optional_tail && fraction.size() > 1 && fraction.back() == '0'; ++k)
        fraction.pop_back();
    // When all places were optional zeros only the point is left, so 3 under "0.##" reads "3".
    if (fraction == ".")
        fraction.clear();
    // "0" places before the point pad the integer part with zeros.
    const std::size_t int_dot = pattern.find('.');
    const std::string_view int_pattern = std::string_view(pattern).substr(0, int_dot);
    const auto zeros = static_cast<std::size_t>(std::count(int_pattern.begin(), int_pattern.end(), '0'));
    if (integer.size() < zeros)
        integer.insert(0, zeros - integer.size(), '0');
    // A comma anywhere in the pattern turns grouping on. It runs after the padding, so that 7
    // under "0,000" becomes "0007" and then "0,007".
    if (pattern.find(',') != std::string::npos) {
        std::string grouped;
        for (std::size_t i = 0; i < integer.size(); ++i) {
            // Commas are placed by the number of digits still to come: in 1234567 the first falls
            // where six remain, giving "1,234,567".
            if (i > 0 && (integer.size() - i) % 3 == 0)
                grouped += ',';
            grouped += integer[i];
        }
        integer = std::move(grouped);
    }
    // A negative value that rounds to zero loses its minus: -0.004 under "0.00" reads "0.00".
    // Otherwise the minus stands before the prefix, so -5 under "$0" reads "-$5".
    const bool shows_nonzero = (integer + fraction).find_first_not_of("0.,") != std::string::npos;
    std::string out = value < 0 && shows_nonzero ? "-" : "";
    out += prefix;
    out += integer;
    out += fraction;
    out += suffix;
    return out;
}

std::string format_number(std::string_view code, double value, double step)
{
    // Clears the residue of floating-point sums: 0.1 + 0.2 - 0.3 is about 5.6e-17, which is far
    // below a step of 0.1 and should read as zero.
    if (std::abs(value) < 1e-9 * step)
        value = 0;
    const std::vector<std::string> sections = split_format_sections(code);
    // The negative section supplies its own sign, so it gets the value without one: -5 under
    // "0;(0)" reads "(5)". With a single section the minus is added by format_number_section.
    if (value < 0 && sections.size() >= 2)
        return format_number_section(sections[1], -value, step);
    return format_number_section(sections[0], value, step);
}

namespace {

// One piece of a date section. `letter` and `count` are set for Field and Elapsed tokens, and
// `text` for literals. The letter "n" never comes from the code's text; it marks an "m" that was
// resolved to minutes.
struct DateToken {
    enum class Kind { Literal, Field, Elapsed, AmPmLong, AmPmShort } kind = Kind::Literal;
    std::string text;
    char letter = 0;  // d, m, n, h, s, y
    std::size_t count = 0;
};

bool is_date_letter(char c)
{
    const char l = base::ascii_lower(c);
    return l == 'd' || l == 'h' || l == 'm' || l == 's' || l == 'y';
}

// Letters in quotes or brackets do not make a code a date: the "d" of "[Red]0.00" and the words in
// `0 "days"` are skipped.
bool holds_date_letter(std::string_view section)
{
    bool quoted = false;
    bool bracket = false;
    for (char c : section) {
        if (c == '"' && !bracket)
            quoted = !quoted;
        else if (c == '[' && !quoted)
            bracket = true;
        else if (c == ']' && bracket)
            bracket = false;
        else if (!quoted && !bracket && is_date_letter(c))
            return true;
    }
    return false;
}

bool ieq(char a, char b) { return base::ascii_lower(a) == b; }

std::vector<DateToken> tokenize_date(std::string_view s)
{
    std::vector<DateToken> out;
    const auto literal = [&](std::string text) {
        if (!text.empty())
            out.push_back({DateToken::Kind::Literal, std::move(text), 0, 0});
    };
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (std::string text; read_quoted_or_escaped(s, i, text)) {
            literal(std::move(text));
        } else if (c == '[') {
            const std::size_t end = s.find(']', i + 1);
            const std::string_view content =
                s.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
            // Elapsed time: "[h]", "[mm]", "[ss]" count whole hours, minutes or seconds past the
            // day boundary, so 1.5 days under "[h]:mm" read 36:00.
            const char first = content.empty() ? 0 : base::ascii_lower(content.front());
            // All letters in the bracket must be the same, so "[Red]" or "[hm]" goes to
            // bracket_literal instead.
            const bool elapsed = (first == 'h' || first == 'm' || first == 's') &&
                                 std::all_of(content.begin(), content.end(),
                                             [&](char ch) { return base::ascii_lower(ch) == first; });
            if (elapsed)
                out.push_back({DateToken::Kind::Elapsed, {}, first, content.size()});
            else
                literal(bracket_literal(content));
            i = end == std::string_view::npos ? s.size() : end + 1;
        } else if ((c == 'a' || c == 'A') && i + 4 < s.size() + 0 && ieq(s[i + 1], 'm') && s[i + 2] == '/' &&
                   ieq(s[i + 3], 'p') && ieq(s[i + 4], 'm')) {
            out.push_back({DateToken::Kind::AmPmLong, {}, 0, 0});
            i += 5;
        } else if ((c == 'a' || c == 'A') && i + 2 < s.size() && s[i + 1] == '/' && ieq(s[i + 2], 'p')) {
            out.push_back({DateToken::Kind::AmPmShort, {}, 0, 0});
            i += 3;
        } else if (is_date_letter(c)) {
            const char letter = base::ascii_lower(c);
            std::size_t count = 0;
            // A run of one letter, in either case, is a single field, and its length selects the
            // form: "yyyy" gives y with a count of 4.
            while (i < s.size() && base::ascii_lower(s[i]) == letter) {
                ++count;
                ++i;
            }
            out.push_back({DateToken::Kind::Field, {}, letter, count});
        } else {
            const std::size_t len = base::utf8::next_boundary(s, i) - i;
            literal(std::string(s.substr(i, len)));
            i += len;
        }
    }
    // A one- or two-letter "m" next to hours or seconds means minutes.
    std::vector<std::size_t> fields;
    // Only fields are listed, so the ":" literal in "h:mm" does not stand between the hour and its
    // minutes.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i].kind == DateToken::Kind::Field || out[i].kind == DateToken::Kind::Elapsed)
            fields.push_back(i);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        DateToken& t = out[fields[f]];
        // Three or more letters are left as a month name, and an elapsed "[m]" already has its
        // meaning.
        if (t.kind != DateToken::Kind::Field || t.letter != 'm' || t.count > 2)
            continue;
        // In "mm/dd/yyyy hh:mm:ss" the first "mm" is followed by the day and remains the month,
        // while the second follows the hours and becomes minutes. An elapsed "[h]" counts as hours
        // here too.
        const bool after_hours = f > 0 && out[fields[f - 1]].letter == 'h';
        const bool before_seconds = f + 1 < fields.size() && out[fields[f + 1]].letter == 's';
        if (after_hours || before_seconds)
            t.letter = 'n';
    }
    return out;
}

// Holds what is to be shown, which need not exist in the calendar: day 0 and 29 February 1900 both
// occur.
struct CivilDate {
    std::int64_t year = 1900;
    int month = 1;
    int day = 0;
};

// Days since 1970-01-01 to a Gregorian date.
CivilDate civil_from_days(std::int64_t days)
{
    const base::CivilDate date = base::civil_from_days(days);
    return {date.year, static_cast<int>(date.month), static_cast<int>(date.day)};
}

// Serial day numbers as spreadsheets count them, with the fictitious 29 February 1900.
CivilDate serial_date(std::int64_t days)
{
    // Serial 0 is shown as day 0 of January 1900.
    if (days == 0)
        return {1900, 1, 0};
    if (days == 60)
        return {1900, 2, 29};
    constexpr std::int64_t kDec31_1899 = -25568;  // days from 1970-01-01
    // From serial 61 on, one day is taken off to make up for the fictitious one. Serial 1 gives
    // -25567, which is 1 January 1900, and serial 61 gives -25508, which is 1 March.
    return civil_from_days(kDec31_1899 + (days < 60 ? days : days - 1));
}

constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first because the weekday index computed in format_with_code is 0 for Sunday.
constexpr std::array<std::string_view, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};

std::string two_digits(std::int64_t v)
{
    std::string s = std::to_string(v);
    if (s.size() < 2)
        s.insert(0, 1, '0');
    return s;
}

}  // namespace

std::string format_with_code(std::string_view code, double value, bool date1904, double step)
{
    // Moves a 1904-based serial onto the 1900 count, so that serial_date serves both: 0 becomes
    // 1462, which is 1 January 1904.
    const double serial = value + (date1904 ? 1462.0 : 0.0);
    // The negated comparison also catches NaN. The bounds keep the later cast to an integer in
    // range, and the fallback formats the original value, not the shifted one.
    if (!(serial >= 0) || serial >= 2958466)
        return format_number(code, value, step);
    const std::vector<std::string> sections = split_format_sections(code);
    if (!holds_date_letter(sections[0]))
        return format_number(code, value, step);
    const auto days = static_cast<std::int64_t>(std::floor(serial));
    // The time is rounded to whole seconds and held at 86399. A serial of 1.999999 would round to
    // 86400 and read as hour 24; it stays at 23:59:59 of the same day.
    const double seconds_raw = std::round((serial - std::floor(serial)) * 86400.0);
    const auto seconds = static_cast<std::int64_t>(std::clamp(seconds_raw, 0.0, 86399.0));
    const CivilDate date = serial_date(days);
    // Counted from the serial, not from the calendar date, so the fictitious day has a weekday as
    // well. Serial 1 gives 0, Sunday; adding 7 turns the -1 of serial 0 into 6, Saturday.
    const std::int64_t weekday = ((days - 1) % 7 + 7) % 7;
    const std::vector<DateToken> tokens = tokenize_date(sections[0]);
    // Known before any output, because the AM/PM mark usually follows the hour it changes.
    const bool twelve_hour = std::any_of(tokens.begin(), tokens.end(), [](const DateToken& t) {
        return t.kind == DateToken::Kind::AmPmLong || t.kind == DateToken::Kind::AmPmShort;
    });
    const std::int64_t hour = seconds / 3600;
    const std::int64_t minute = seconds / 60 % 60;
    const std::int64_t second = seconds % 60;
    const bool am = seconds < 43200;
    std::string out;
    for (const DateToken& t : tokens) {
        switch (t.kind) {
        case DateToken::Kind::Literal:
            out += t.text;
            break;
        case DateToken::Kind::AmPmLong:
            out += am ? "AM" : "PM";
            break;
        case DateToken::Kind::AmPmShort:
            out += am ? "A" : "P";
            break;
        case DateToken::Kind::Elapsed: {
            const std::int64_t total = days * 86400 + seconds;
            // The total is not wrapped at a day or an hour: 1.5 days under "[mm]" is 2160 minutes.
            // The letter count is only a minimum width.
            const std::int64_t v = t.letter == 'h' ? total / 3600 : t.letter == 'm' ? total / 60 : total;
            std::string digits = std::to_string(v);
            if (digits.size() < t.count)
                digits.insert(0, t.count - digits.size(), '0');
            out += digits;
            break;
        }
        case DateToken::Kind::Field:
            switch (t.letter) {
            case 'd':
                if (t.count == 1)
                    out += std::to_string(date.day);
                else if (t.count == 2)
                    out += two_digits(date.day);
                else if (t.count == 3)
                    out += kDays[static_cast<std::size_t>(weekday)].substr(0, 3);
                else
                    out += kDays[static_cast<std::size_t>(weekday)];
                break;
            case 'm': {
                const std::string_view name = kMonths[static_cast<std::size_t>(date.month - 1)];
                if (t.count == 1)
                    out += std::to_string(date.month);
                else if (t.count == 2)
                    out += two_digits(date.month);
                else if (t.count == 3)
                    out += name.substr(0, 3);
                else if (t.count == 4)
                    out += name;
                else
                    out += name.substr(0, 1);
                break;
            }
            case 'n':
                out += t.count == 1 ? std::to_string(minute) : two_digits(minute);
                break;
            case 'h': {
                std::int64_t h = hour;
                if (twelve_hour)
                    h = h % 12 == 0 ? 12 : h % 12;
                out += t.count == 1 ? std::to_string(h) : two_digits(h);
                break;
            }
            case 's':
                out += t.count == 1 ? std::to_string(second) : two_digits(second);
                break;
            case 'y':
                // One or two letters give the last two digits, so 2005 reads "05"; three or more
                // give the full year.
                if (t.count <= 2)
                    out += two_digits(((date.year % 100) + 100) % 100);
                else
                    out += std::to_string(date.year);
                break;
            default:
                break;
            }
            break;
        }
    }
    return out;
}

// Gives one label for each text, in order. Text that does not parse as a number, and any text when
// there is no code, is kept as it is.
std::vector<std::string> format_category_labels(std::span<const std::string> texts,
                                                const std::optional<std::string>& code, bool date1904)
{
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const std::string& text : texts) {
        std::string label = text;
        if (code)
            if (const auto number = parse_number_text(text))
                label = format_with_code(*code, *number, date1904, 1);
        // The limit is applied after formatting and counts characters, so a multi-byte one is not
        // cut in half.
        out.emplace_back(base::utf8::take_chars(label, kMaxLabelChars));
    }
    return out;
}

// Each value stays paired with its label, so the caller can place the text without parsing it
// back. Date letters have no special meaning on this path.
std::vector<std::pair<double, std::string>> format_axis_values(std::span<const double> values, std::string_view code,
                                                               double step)
{
    std::vector<std::pair<double, std::string>> out;
    out.reserve(values.size());
    for (double v : values)
        out.emplace_back(v, format_number(code, v, step));
    return out;
}

// Differs from format_axis_values in that a date code is honoured; a value outside the serial
// range still gets a number label.
std::vector<std::pair<double, std::string>> format_date_axis_values(std::span<const double> values,
                                                                    std::string_view code, bool date1904, double step)
{
    std::vector<std::pair<double, std::string>> out;
    out.reserve(values.size());
    for (double v : values)
        out.emplace_back(v, format_with_code(code, v, date1904, step));
    return out;
}

}
