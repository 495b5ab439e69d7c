/*
 * Turns attribute texts of the document XML into integers, lengths in points, flags, hexadecimal
 * numbers, colours and font names. Integers and lengths are trimmed first, then take a short path
 * for plain digits or go through parse_double; text that cannot be read gives none instead of an
 * error. The helpers that take an element fetch the attribute and pass its text to these parsers.
 * Theme colours go from a name to an index, then through Hsl for tint and shade, and back to
 * bytes. Nothing is kept between calls: theme, colour map and style ids come from the const
 * ReaderContext.
 */
#include "docx/read/read_values.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace calvera::docx {

namespace {

// In bytes, after trimming and with any unit included. Longer text gives none, which also bounds
// the work and the copies made for one number.
constexpr std::size_t kMaxNumberText = 40;

// Values nearly always begin and end with a printable ASCII byte, which no decoding can make a blank.
std::string_view trimmed(std::string_view text)
{
    // Bytes from 0x80 up fail this test whether char is signed or not, so text with a multi-byte
    // character at either end goes to the full trim.
    auto printable = [](char c) { return c > ' ' && c < 0x7F; };
    if (!text.empty() && printable(text.front()) && printable(text.back()))
        return text;
    return base::trim_whitespace(text);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Below 10^15 < 2^53, where every whole number is a double exactly.
constexpr std::size_t kMaxExactDigits = 15;

// The value of a run of ASCII digits, at most kMaxExactDigits of them.
std::uint64_t whole_number(std::string_view digits)
{
    std::uint64_t value = 0;
    for (char c : digits)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return value;
}

// strtod reads the locale's decimal point; numbers in the file always use ".", so parse a copy
// with from_chars, which is locale independent.
std::optional<double> parse_double(std::string_view text)
{
    // Both callers reject infinity and NaN, so the special words and overflow handled below end as
    // none there.
    if (text.empty())
        return std::nullopt;
    std::string_view body = text;
    bool negative = false;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // A second sign has to be refused here: from_chars takes a leading "-" itself and would read
    // "+-5" as -5.
    if (body.empty() || body.front() == '+' || body.front() == '-')
        return std::nullopt;
    // Nearly every number in a part is a plain whole number ("240", "-567"); up to fifteen digits it
    // is a double exactly, the value the general conversion would give.
    if (body.size() <= kMaxExactDigits && std::all_of(body.begin(), body.end(), is_digit)) {
        const double value = static_cast<double>(whole_number(body));
        return negative ? -value : value;
    }
    std::string lower = base::to_ascii_lower(body);
    if (lower == "inf" || lower == "infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (lower == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    double value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    // The whole text has to be used up: "12abc" and "1.5.2" stop early and give none.
    if (end != body.data() + body.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: from_chars leaves the value alone.
        bool tiny = lower.find("e-") != std::string::npos;
        // An exponent with a minus sign means too small: "1e-400" becomes 0, while "1e400" becomes
        // infinity.
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

double round_half_away(double value) { return std::round(value); }

// One colour channel from the hue position t, measured in turns. The channel rises from p to q
// over the first sixth, stays at q up to one half, falls back to p by two thirds and stays there.
double hue_channel(double p, double q, double t)
{
    // from_hsl passes the hue plus or minus a third, so a hue from 0 to 1 gives t between -1/3 and
    // 4/3 and a single step brings it back into range.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// Rounds to the nearest byte, so 0.5 gives 127.5 and then 128. The clamp comes before the cast
// because converting a double outside the byte's range is undefined.
std::uint8_t to_byte(double fraction)
{
    double v = std::round(fraction * 255);
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Position of a named colour in the theme's list of twelve. The dark and light names are fixed
// positions; the names in kMapped go through the document's colour map when there is one. Without
// a map "text1" is 0, the same as "dark1"; with a map it is whatever entry 0 holds.
std::optional<std::uint8_t> theme_color_index(const ReaderContext& ctx, std::string_view name)
{
    static constexpr std::array<std::string_view, 12> kMapped = {
        "text1",   "background1", "text2",   "background2", "accent1",   "accent2",
        "accent3", "accent4",     "accent5", "accent6",     "hyperlink", "followedHyperlink"};
    if (name == "dark1")
        return 0;
    if (name == "light1")
        return 1;
    if (name == "dark2")
        return 2;
    if (name == "light2")
        return 3;
    for (std::size_t i = 0; i < kMapped.size(); ++i) {
        if (kMapped[i] != name)
            continue;
        if (ctx.colorMap)
            return (*ctx.colorMap)[i];
        return static_cast<std::uint8_t>(i);
    }
    return std::nullopt;
}

// The limit counts bytes, not characters. An empty name gives none, so a theme slot without a font
// does not set an empty font name.
std::optional<std::string> usable_font(std::string_view name)
{
    if (name.empty() || name.size() > 255)
        return std::nullopt;
    return std::string(name);
}

}

// Saturated red (255, 0, 0) has max 1 and min 0, which gives lightness 0.5, saturation 1 and hue
// 0.
Hsl to_hsl(doc::Rgb rgb)
{
    double r = rgb.r / 255.0, g = rgb.g / 255.0, b = rgb.b / 255.0;
    double max = std::max({r, g, b}), min = std::min({r, g, b});
    Hsl out;
    out.l = (max + min) / 2;
    // Greys, black and white included, keep hue and saturation at 0. Going on would divide by a
    // difference of zero.
    if (max == min)
        return out;
    double d = max - min;
    out.s = out.l <= 0.5 ? d / (max + min) : d / (2 - max - min);
    double h;
    // The hue is counted in sixths of a turn from the strongest channel. Adding 6 when green is
    // below blue keeps it from going negative: magenta (255, 0, 255) gives -1 + 6 = 5, so 5/6.
    if (max == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (max == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    out.h = h / 6;
    return out;
}

// Inverse of to_hsl up to rounding. Hue 0, saturation 1, lightness 0.5 gives q = 1 and p = 0; red
// is read at t = 1/3 and gets q, green at 0 and blue at 2/3 get p, which is (255, 0, 0).
doc::Rgb from_hsl(Hsl hsl)
{
    if (hsl.s == 0) {
        auto v = to_byte(hsl.l);
        return {v, v, v};
    }
    double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
    double p = 2 * hsl.l - q;
    return {to_byte(hue_channel(p, q, hsl.h + 1.0 / 3)), to_byte(hue_channel(p, q, hsl.h)),
            to_byte(hue_channel(p, q, hsl.h - 1.0 / 3))};
}

// A whole number, rounded half away from zero when the text has a fraction: "12.5" gives 13 and
// "-2.5" gives -3. Digits beyond the 64-bit range give the nearest limit, while "1e999" is
// infinite as a double and gives none.
std::optional<std::int64_t> attr_int(std::string_view text)
{
    text = trimmed(text);
    if (text.empty() || text.size() > kMaxNumberText)
        return std::nullopt;
    std::string_view digits = text;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    if (std::all_of(digits.begin(), digits.end(), is_digit)) {
        if (digits.size() <= kMaxExactDigits) {
            const auto magnitude = static_cast<std::int64_t>(whole_number(digits));
            return negative ? -magnitude : magnitude;
        }
        // Sixteen digits and more are read as an integer first, since a double would lose the last
        // ones: 9007199254740993 has no exact double.
        std::int64_t value = 0;
        // from_chars accepts a leading "-" but not "+", so parse the magnitude with the sign re-attached.
        std::string signed_text = negative ? "-" + std::string(digits) : std::string(digits);
        auto [end, ec] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
        if (ec == std::errc() && end == signed_text.data() + signed_text.size())
            return value;
    }
    // Fractions, exponents and digit runs too long for 64 bits arrive here.
    auto value = parse_double(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    double rounded = round_half_away(*value);
    // The bound is 2^63 as a double. Casting a value at or past it would be undefined, so the
    // limits are returned before the cast.
    if (rounded >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

// With a divisor of 20, "1440" gives 72; "1in", "2.54cm", "6pc" and "96px" give 72 whatever the
// divisor. Units are lower case, blanks may stand before them, and an unknown unit gives none.
std::optional<float> attr_f64(std::string_view text, float divisor)
{
    text = trimmed(text);
    if (text.empty() || text.size() > kMaxNumberText)
        return std::nullopt;
    std::size_t n = 0;
    // "emu" is the one unit that begins with an exponent letter.
    std::size_t limit = text.ends_with("emu") ? text.size() - 3 : text.size();
    // Takes every byte that could belong to a number, so "1e3pt" splits into "1e3" and "pt". With
    // "914400emu" the limit stops the scan before the "e"; otherwise the number would be "914400e"
    // and fail.
    while (n < limit && (is_digit(text[n]) || text[n] == '+' || text[n] == '-' || text[n] == '.' ||
                               text[n] == 'e' || text[n] == 'E'))
        ++n;
    auto number = parse_double(text.substr(0, n));
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    std::string_view unit = trimmed(text.substr(n));
    double pts;
    if (unit.empty())
        pts = *number / divisor;
    else if (unit == "emu")
        pts = *number / doc::kEmuPerPointF64;
    else if (unit == "pt")
        pts = *number;
    else if (unit == "in")
        pts = *number * 72;
    else if (unit == "cm")
        pts = *number * 72 / 2.54;
    else if (unit == "mm")
        pts = *number * 72 / 25.4;
    else if (unit == "pc" || unit == "pi")
        pts = *number * 12;
    else if (unit == "px")
        pts = *number * 0.75;
    else
        return std::nullopt;
    // A finite double such as 1e300 is infinite as a float and gives none, whereas a merely large
    // length such as "1e9pt" is clamped to 14400.
    float narrowed = static_cast<float>(pts);
    if (!std::isfinite(narrowed))
        return std::nullopt;
    return std::clamp(narrowed, -14400.0f, 14400.0f);
}

std::optional<float> attr_length(const XmlNode& element, std::string_view name) { return len_attr(element, name, doc::kTwipsPerPoint); }

// A missing value means on, the opposite of attr_flag, where a missing attribute means off.
// Unknown words count as on too.
bool attr_on_off(const XmlNode& element)
{
    auto val = element.attr(w::kVal);
    if (!val)
        return true;
    auto v = trimmed(*val);
    return !(v == "0" || v == "off" || v == "false" || v == "False" || v == "FALSE");
}

// None when the child is absent, so that a caller can tell an unset property from one that is
// turned off.
std::optional<bool> child_on_off(const XmlNode& element, std::string_view child)
{
    const XmlNode* node = element.child(child);
    if (!node)
        return std::nullopt;
    return attr_on_off(*node);
}

std::optional<std::uint32_t> attr_hex_u32(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = base::ascii_hex_value(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
        // Checked after each digit, so the value is below 2^32 before the next multiplication and
        // cannot overflow 64 bits, however long the text is.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// One byte as a share of 255: "80" gives 128/255, about 0.502. Values above FF give none.
std::optional<float> attr_hex_fraction(const XmlNode& element, std::string_view name)
{
    auto raw = element.attr(name);
    if (!raw)
        return std::nullopt;
    const auto value = attr_hex_u32(*raw);
    if (!value || *value > 0xFF)
        return std::nullopt;
    return static_cast<float>(*value) / 255.0f;
}

bool attr_flag(const XmlNode& element, std::string_view name)
{
    auto v = element.attr(name);
    if (!v)
        return false;
    return !(*v == "0" || *v == "off" || *v == "false");
}

std::optional<doc::Rgb> resolve_theme_color(const ReaderContext& ctx, const XmlNode& element, std::string_view color,
                                            std::string_view tint, std::string_view shade)
{
    auto name = element.attr(color);
    if (!name)
        return std::nullopt;
    auto index = theme_color_index(ctx, *name);
    // The theme may hold fewer colours than the names allow; a position past its end counts as no
    // theme colour.
    if (!index || *index >= ctx.themeColors.size())
        return std::nullopt;
    doc::Rgb rgb = ctx.themeColors[*index];
    // Tint moves lightness towards white: black with tint "80" goes from 0 to 1 - 128/255 and ends
    // as (127, 127, 127). A missing or unreadable tint is skipped.
    if (auto t = attr_hex_fraction(element, tint)) {
        Hsl hsl = to_hsl(rgb);
        hsl.l = std::clamp(hsl.l * *t + (1 - *t), 0.0, 1.0);
        rgb = from_hsl(hsl);
    }
    // Shade scales lightness towards black and works on the tinted colour: white with shade "80"
    // ends as (128, 128, 128).
    if (auto s = attr_hex_fraction(element, shade)) {
        Hsl hsl = to_hsl(rgb);
        hsl.l = std::clamp(hsl.l * *s, 0.0, 1.0);
        rgb = from_hsl(hsl);
    }
    return rgb;
}

std::string_view theme_font_reference(const ReaderContext& ctx, std::string_view value)
{
    // The references are all six bytes long, so most font names skip the table. ThemeFont values
    // index ctx.themeFonts, so the two must keep the same order. The result is a view of either
    // the context's font or the argument and must not outlive them.
    if (value.size() == 6) {
        static constexpr std::array<std::pair<std::string_view, ThemeFont>, 6> kRefs = {{
            {"+mj-lt", ThemeFont::MajorLatin},
            {"+mn-lt", ThemeFont::MinorLatin},
            {"+mj-cs", ThemeFont::MajorCs},
            {"+mn-cs", ThemeFont::MinorCs},
            {"+mj-ea", ThemeFont::MajorEa},
            {"+mn-ea", ThemeFont::MinorEa},
        }};
        for (const auto& [ref, slot] : kRefs)
            if (ref == value)
                return ctx.themeFonts[static_cast<std::size_t>(slot)];
    }
    return value;
}

std::optional<std::string> resolve_theme_font(const ReaderContext& ctx, std::string_view value)
{
    return usable_font(theme_font_reference(ctx, value));
}

// Decided by prefix and suffix: "majorBidi" gives MajorCs, "minorEastAsia" gives MinorEa,
// "majorHAnsi" gives MajorLatin. Unknown words fall to the Latin slots, minor unless they start
// with "major".
ThemeFont theme_font_slot(std::string_view value)
{
    if (value.size() > 4) {
        bool major = value.starts_with("major");
        if (value.ends_with("Bidi"))
            return major ? ThemeFont::MajorCs : ThemeFont::MinorCs;
        if (value.size() > 7 && value.ends_with("EastAsia"))
            return major ? ThemeFont::MajorEa : ThemeFont::MinorEa;
        return major ? ThemeFont::MajorLatin : ThemeFont::MinorLatin;
    }
    if (value == "Bidi")
        return ThemeFont::MinorCs;
    return ThemeFont::MinorLatin;
}

// An id without an entry in the map is returned unchanged, so the caller gets a usable string in
// both cases.
std::string lookup_style_id(const ReaderContext& ctx, std::string_view id)
{
    auto it = ctx.styleIds.find(id);
    if (it != ctx.styleIds.end())
        return it->second;
    return std::string(id);
}

std::optional<std::int64_t> int_attr(const XmlNode& element, std::string_view name)
{
    auto v = element.attr(name);
    if (!v)
        return std::nullopt;
    return attr_int(*v);
}

std::optional<float> len_attr(const XmlNode& element, std::string_view name, float divisor)
{
    auto v = element.attr(name);
    if (!v)
        return std::nullopt;
    return attr_f64(*v, divisor);
}

// The limit counts characters, so a cut does not fall inside a multi-byte sequence.
std::string attr_text(const XmlNode& element, std::string_view name, std::size_t max_chars)
{
    auto v = element.attr(name);
    if (!v)
        return {};
    if (max_chars == SIZE_MAX)
        return std::string(*v);
    return std::string(base::utf8::take_chars(*v, max_chars));
}

}
