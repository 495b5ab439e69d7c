/*
 * Converts lengths between typed text and points, and derives paper, unit and decimal separator
 * from locale names. Parsing normalises the text, splits it into number and unit and multiplies by
 * the unit's factor; formatting divides by the factor and trims the result. Locale names are
 * reduced to a language and a region, which the default functions look up in the constant tables
 * unless a flag on the locale decides first. The functions keep no state between calls;
 * detect_locale reads the environment through the lookup it is handed.
 */
#include "layout/units.h"

#include "base/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

namespace calvera::layout {

namespace {

// Indexed by the numeric value of LengthUnit, as is kSuffixes, so a change to the enum's order has
// to be made in both arrays too.
constexpr std::array<float, 5> kPointsPerUnit = {72.0F, 28.346457F, 2.8346457F, 1.0F, 12.0F};
constexpr std::array<std::string_view, 5> kSuffixes = {"\"", " cm", " mm", " pt", " pi"};

// A half point either way still names the size: page sizes read from files are rounded twips or
// millimetres, and 0.5 itself is out so that neighbouring sizes never both match.
constexpr float kPaperTolerance = 0.5F;
// Bounds the work on a locale name, which may come straight from the environment.
constexpr std::size_t kMaxLocaleChars = 64;

// Regions whose default paper is Letter; others get A4. Membership is tested by a linear scan, so
// the order carries no meaning.
constexpr std::array<std::string_view, 14> kLetterRegions = {"BZ", "CA", "CL", "CO", "CR", "GT", "MX",
                                                             "NI", "PA", "PH", "PR", "SV", "US", "VE"};
constexpr std::array<std::string_view, 3> kUsMeasurementRegions = {"LR", "MM", "US"};

// Languages that write a decimal comma; sorted, for the binary search.
constexpr std::array<std::string_view, 47> kCommaLanguages = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
    "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lb", "lt", "lv", "mk", "nb", "nl",
    "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};
// Regions where English is written with a decimal comma; sorted.
constexpr std::array<std::string_view, 42> kCommaEnglishRegions = {
    "AR", "AT", "BE", "BG", "BO", "BR", "CL", "CO", "CZ", "DE", "DK", "EC", "EE", "ES",
    "FI", "FR", "GR", "HR", "HU", "ID", "IS", "IT", "LT", "LU", "LV", "NL", "NO", "PL",
    "PT", "PY", "RO", "RS", "RU", "SE", "SI", "SK", "TR", "UA", "UY", "VE", "VN", "ZA"};
// Spanish-speaking regions that write a decimal point; sorted.
constexpr std::array<std::string_view, 11> kPointSpanishRegions = {"CU", "DO", "GT", "HN", "MX", "NI",
                                                                   "PA", "PE", "PR", "SV", "US"};

// Linear search, for lists that need not be sorted; a value that is absent, the empty region
// included, gives false.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Binary search: the list must stay in ascending byte order, or entries that are present can be
// missed.
template <std::size_t N>
bool sorted_contains(const std::array<std::string_view, N>& list, std::string_view value)
{
    return std::binary_search(list.begin(), list.end(), value);
}

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool all_of(std::string_view text, bool (*pred)(char))
{
    return std::all_of(text.begin(), text.end(), pred);
}

// Lower-cases ASCII letters and turns U+2212 MINUS SIGN into "-".
std::string normalise_length_text(std::string_view text)
{
    static constexpr std::string_view kMinusSign = "\xE2\x88\x92";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // The substr is cut short at the end of the text, so a truncated sign simply fails to
        // match and its bytes are copied one at a time.
        if (text.substr(i, kMinusSign.size()) == kMinusSign) {
            out.push_back('-');
            i += kMinusSign.size();
            continue;
        }
        out.push_back(base::ascii_lower(text[i]));
        ++i;
    }
    return out;
}

// Optional sign, digits with at most one point, at least one digit.
std::optional<float> parse_plain_decimal(std::string_view number)
{
    // The sign is taken off by hand because from_chars accepts no leading plus. What is left may
    // hold only digits and points, so a second sign, as in "--5", gives none.
    std::string_view body = number;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    std::size_t digits = 0;
    std::size_t points = 0;
    for (const char c : body) {
        if (c == '.')
            ++points;
        else if (is_ascii_digit(c))
            ++digits;
        else
            return std::nullopt;
    }
    // ".5" and "5." pass; "." has no digit and "1.2.3" has two points, so both give none.
    if (digits == 0 || points > 1)
        return std::nullopt;
    float value = 0;
    // from_chars ignores the process's locale, so the point is the decimal mark on every system.
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::fixed);
    // Out of range reads as none too: a length that does not fit a float is no length.
    if (ec != std::errc() || end != body.data() + body.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// Expects `rest` lower-cased and trimmed, as parse_length passes it, since names are compared
// exactly. No unit at all means the default unit, while an unknown one gives none rather than the
// default.
std::optional<float> unit_factor(std::string_view rest, LengthUnit default_unit)
{
    struct Entry {
        std::string_view name;
        float factor;
    };
    // The factors of the printable units repeat those in kPointsPerUnit; both must agree for a
    // printed length to read back as the same size. A pixel is 1/96 inch, hence 72 / 96 = 0.75
    // points.
    static constexpr std::array<Entry, 18> kUnits = {{
        {"\"", 72.0F},      {"in", 72.0F},       {"inch", 72.0F},  {"inches", 72.0F}, {"cm", 28.346457F},
        {"mm", 2.8346457F}, {"pt", 1.0F},        {"pts", 1.0F},    {"point", 1.0F},   {"points", 1.0F},
        {"pi", 12.0F},      {"pc", 12.0F},       {"pica", 12.0F},  {"picas", 12.0F},  {"li", 12.0F},
        {"line", 12.0F},    {"lines", 12.0F},    {"px", 0.75F},
    }};
    if (rest.empty())
        return points_per_unit(default_unit);
    for (const auto& entry : kUnits) {
        if (entry.name == rest)
            return entry.factor;
    }
    return std::nullopt;
}

// The subtags after the language: the first of two letters or three digits is the region; one of
// a single character (a private-use or extension singleton) ends the search.
std::string find_region(std::string_view rest)
{
    // "Hant-TW" skips the four-letter script and returns "TW"; "x-us" stops at the single "x" and
    // returns an empty region, so a private-use subtag is never taken for a country.
    while (!rest.empty()) {
        const auto cut = rest.find_first_of("-_");
        const std::string_view tag = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (tag.size() == 2 && all_of(tag, is_ascii_alpha)) {
            std::string region(tag);
            for (char& c : region)
                c = base::ascii_upper(c);
            return region;
        }
        if (tag.size() == 3 && all_of(tag, is_ascii_digit))
            return std::string(tag);
        if (tag.size() == 1)
            break;
    }
    return {};
}

}

float points_per_unit(LengthUnit unit) { return kPointsPerUnit[static_cast<std::size_t>(unit)]; }

std::string_view unit_suffix(LengthUnit unit) { return kSuffixes[static_cast<std::size_t>(unit)]; }

std::optional<std::string_view> paper_size_name(float width, float height)
{
    for (const auto& paper : kPaperSizes) {
        const bool portrait =
            std::fabs(paper.width - width) < kPaperTolerance && std::fabs(paper.height - height) < kPaperTolerance;
        const bool landscape =
            std::fabs(paper.width - height) < kPaperTolerance && std::fabs(paper.height - width) < kPaperTolerance;
        if (portrait || landscape)
            return paper.name;
    }
    return std::nullopt;
}

// "2,5 CM" becomes "2,5 cm", splits into "2,5" and " cm", reads as 2.5 and returns 2.5 *
// 28.346457, about 70.87 points.
std::optional<float> parse_length(std::string_view text, LengthUnit default_unit)
{
    const std::string normal = normalise_length_text(base::trim_whitespace(text));
    const std::string_view all = normal;
    // The number ends at the first character that cannot belong to one. "1e3" therefore splits
    // into "1" and the unknown unit "e3" and gives none.
    const auto number_end = all.find_first_not_of("+,-.0123456789");
    std::string number(all.substr(0, number_end));
    if (number.empty())
        return std::nullopt;
    // Every comma becomes a point, so there is no thousands grouping: "1,000" reads as 1, and
    // "1,000.5" ends up with two points and is refused.
    std::replace(number.begin(), number.end(), ',', '.');
    const auto value = parse_plain_decimal(number);
    if (!value)
        return std::nullopt;
    const std::string_view rest =
        base::trim_whitespace(number_end == std::string_view::npos ? std::string_view() : all.substr(number_end));
    const auto factor = unit_factor(rest, default_unit);
    if (!factor)
        return std::nullopt;
    // Both factors are finite here, but their product can still overflow a float, hence the second
    // check.
    const float length = *value * *factor;
    if (!std::isfinite(length))
        return std::nullopt;
    return length;
}

std::string format_length_number(float points, LengthUnit unit, char32_t separator)
{
    const float v = std::isfinite(points) ? points : 0.0F;
    const float n = v / points_per_unit(unit);
    // fmt writes the exact binary value rounded half to even, never with an exponent.
    std::string text = fmt::format("{:.2f}", n);
    // Zeros are stripped before the point, and the first loop stops at the point, so "100.00"
    // becomes "100" and not "1"; "2.50" becomes "2.5".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        while (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // A tiny negative length such as -0.001 prints as "-0.00", which the trimming leaves as "-0".
    if (text == "-0")
        text = "0";
    // The separator goes in last because the trimming above looks for an ASCII point. It is
    // encoded as UTF-8 and may take several bytes.
    const auto point = text.find('.');
    if (point != std::string::npos)
        text.replace(point, 1, base::utf8::encode(separator));
    return text;
}

std::string format_length(float points, LengthUnit unit, char32_t separator)
{
    std::string text = format_length_number(points, unit, separator);
    text.append(unit_suffix(unit));
    return text;
}

// The encoding and modifier are cut off before the name is split: "en_US.UTF-8" becomes "en_US",
// then language "en" and region "US". Both flags of the result stay unset, so paper and units
// follow the region.
Locale parse_locale(std::string_view text)
{
    text = base::utf8::take_chars(text, kMaxLocaleChars);
    text = text.substr(0, text.find_first_of("@."));
    text = base::trim_whitespace(text);
    if (text.empty() || base::equals_ignore_ascii_case(text, "C") || base::equals_ignore_ascii_case(text, "POSIX"))
        return Locale{};
    const auto cut = text.find_first_of("-_");
    const std::string_view language = text.substr(0, cut);
    // A language that is not two or three ASCII letters discards the whole name, region included,
    // and yields the default locale.
    if (language.size() < 2 || language.size() > 3 || !all_of(language, is_ascii_alpha))
        return Locale{};
    Locale locale;
    locale.language = base::to_ascii_lower(language);
    locale.region = cut == std::string_view::npos ? std::string() : find_region(text.substr(cut + 1));
    // English alone is given a region. "de" keeps an empty one, which is in neither the Letter nor
    // the US list and so leads to A4 and centimetres.
    if (locale.region.empty() && locale.language == "en")
        locale.region = "US";
    return locale;
}

// Lets detect_locale move on to its next source. parse_locale could not signal that, as it answers
// en / US for "C" as well as for a real American locale.
bool locale_name_is_usable(std::string_view text)
{
    text = base::trim_whitespace(text);
    if (text.empty() || base::equals_ignore_ascii_case(text, "C") || base::equals_ignore_ascii_case(text, "POSIX"))
        return false;
    return !text.starts_with("C.");
}

// An absent category leaves its flag as it was; a present one sets it to 0 or 1. With paper
// "de_DE", region DE is not a Letter region, so letter_paper becomes 0. An unusable name would
// parse as US and set 1, so callers filter those out first.
Locale apply_locale_category_overrides(Locale locale, std::optional<std::string_view> paper,
                                       std::optional<std::string_view> measurement)
{
    if (paper)
        locale.letter_paper = contains(kLetterRegions, parse_locale(*paper).region) ? 1 : 0;
    if (measurement)
        locale.us_measurement = contains(kUsMeasurementRegions, parse_locale(*measurement).region) ? 1 : 0;
    return locale;
}

PaperSize default_paper_size(const Locale& locale)
{
    bool letter = false;
    // A flag that is set beats the region, so LC_PAPER can ask for A4 under an American language
    // setting.
    if (locale.letter_paper == kLocaleFlagUnset)
        letter = locale.region.size() == 2 && contains(kLetterRegions, locale.region);
    else
        letter = locale.letter_paper == 1;
    // Rows 0 and 4 of kPaperSizes are Letter and A4; reordering that table changes the default
    // paper.
    return letter ? kPaperSizes[0] : kPaperSizes[4];
}

// The language decides first and the region then makes exceptions. English is not in the comma
// list, so "en" with ZA gives a comma and with US a point; languages in neither group, such as
// "ja", give a point.
char32_t decimal_separator_for_language(const Locale& locale)
{
    const std::string_view language = locale.language;
    const std::string_view region = locale.region;
    if (!sorted_contains(kCommaLanguages, language))
        return language == "en" && sorted_contains(kCommaEnglishRegions, region) ? U',' : U'.';
    if (language == "de" && (region == "CH" || region == "LI"))
        return U'.';
    if (language == "it" && region == "CH")
        return U'.';
    // 419 is the numeric code for Latin America, so "es-419" writes a point although some
    // countries in that area use a comma; "es" with ES, or with no region, falls through to the
    // comma.
    if (language == "es" && (region == "419" || sorted_contains(kPointSpanishRegions, region)))
        return U'.';
    return U',';
}

LengthUnit default_length_unit(const Locale& locale)
{
    bool us = false;
    // The region is looked up only while the flag is unset. An empty region is not in the list and
    // gives centimetres.
    if (locale.us_measurement == kLocaleFlagUnset)
        us = contains(kUsMeasurementRegions, locale.region);
    else
        us = locale.us_measurement == 1;
    return us ? LengthUnit::Inches : LengthUnit::Centimeters;
}

Locale detect_locale(const EnvLookup& variable, std::optional<std::string_view> preferred)
{
    // Treats a variable holding "C", "POSIX" or nothing but whitespace as if it were not set, so
    // that the next source gets its turn.
    const auto usable = [&](std::string_view name) -> std::optional<std::string> {
        auto value = variable(name);
        if (value && locale_name_is_usable(*value))
            return value;
        return std::nullopt;
    };
    // Returns before the paper and measurement categories are read, since LC_ALL outranks every
    // other category.
    if (const auto all = usable("LC_ALL"))
        return parse_locale(*all);
    // Stays empty when no source answers, and parse_locale then gives en / US. `preferred` skips
    // the usable check because it is the last source and parse_locale copes with any text.
    std::string base_name;
    if (auto numeric = usable("LC_NUMERIC"))
        base_name = std::move(*numeric);
    else if (auto lang = usable("LANG"))
        base_name = std::move(*lang);
    else if (preferred)
        base_name = std::string(*preferred);
    // These strings must stay alive as locals, because the overrides are passed as views into
    // them. With LANG "en_US.UTF-8" and LC_PAPER "de_DE", the result keeps en / US and its inch
    // default but has A4 paper.
    const auto paper = usable("LC_PAPER");
    const auto measurement = usable("LC_MEASUREMENT");
    return apply_locale_category_overrides(parse_locale(base_name), paper ? std::optional<std::string_view>(*paper)
                                                                          : std::nullopt,
                                           measurement ? std::optional<std::string_view>(*measurement)
                                                       : std::nullopt);
}

}
