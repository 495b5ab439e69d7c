/*
 * Converts between text and property values: colours from and to hexadecimal digits, symbol-font
 * characters to Unicode, and typed labels to the text that is stored. The lenient colour parser
 * tries the words for the automatic colour and then falls back on the strict one. Symbol text is
 * decoded a character at a time, mapped through the font's table and encoded again.
 */
#include "doc/props/prop_values.h"

#include "base/utf8.h"

#include <utility>

namespace calvera::doc {
namespace {

// The scan stops here before anything is trimmed, so a label that starts with 1020 spaces comes
// out empty whatever follows them.
constexpr std::size_t kLabelScanChars = 1020;
constexpr std::size_t kLabelMaxChars = 255;

// Needs two characters, since both are read at once. "A0" gives 10 * 16 + 0 = 160.
std::optional<std::uint8_t> hex_byte(std::string_view two)
{
    const int high = base::ascii_hex_value(two[0]);
    const int low = base::ascii_hex_value(two[1]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(high * 16 + low);
}

bool is_control(char32_t c)
{
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

std::string_view trim_end(std::string_view text)
{
    // Trimming the whole text and keeping its start leaves only the end trimmed.
    const std::string_view trimmed = base::trim_whitespace(text);
    // Blank text is settled here, because the pointer difference below needs a trimmed view that
    // lies inside `text`.
    if (trimmed.empty())
        return {};
    // For " ab " the trimmed view starts at 1 and has size 2, so the first 3 characters are kept.
    return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

}

std::optional<Rgb> parse_color(std::string_view text)
{
    std::string_view digits = base::trim_whitespace(text);
    while (!digits.empty() && digits.front() == '#')
        digits.remove_prefix(1);
    // Short forms such as "#FFF" and eight-digit forms with an alpha part give no colour.
    if (digits.size() != 6)
        return std::nullopt;
    const auto r = hex_byte(digits.substr(0, 2));
    const auto g = hex_byte(digits.substr(2, 2));
    const auto b = hex_byte(digits.substr(4, 2));
    if (!r || !g || !b)
        return std::nullopt;
    return Rgb{*r, *g, *b};
}

std::optional<Color> parse_color_lenient(std::string_view text)
{
    // The words are compared untrimmed, so " auto" fails here and then in parse_color too, as its
    // four letters are not six digits.
    if (base::equals_ignore_ascii_case(text, "auto") || base::equals_ignore_ascii_case(text, "automatic"))
        return Color::automatic();
    if (const auto rgb = parse_color(text))
        return Color::rgb(*rgb);
    return std::nullopt;
}

std::string rgb_to_hex(Rgb rgb)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(6);
    for (const std::uint8_t byte : {rgb.r, rgb.g, rgb.b}) {
        // The high half goes first and is written even when zero, so 5 becomes "05" and the result
        // always has six digits.
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0x0F]);
    }
    return out;
}

char32_t symbol_char_to_unicode(char32_t scalar, const SymbolTable& table)
{
    char32_t code = 0;
    if (scalar >= 0xF020 && scalar <= 0xF0FF)
        code = scalar - 0xF000;
    else if (scalar >= 0x20 && scalar <= 0xFF && scalar != 0xAD)
        code = scalar;
    else
        return scalar;
    // Both ranges reduce to 0x20 .. 0xFF, which keeps the index within the 224 entries: U+F0B7
    // becomes 0xB7 and reads entry 0x97, or 151.
    const char32_t mapped = table[code - 0x20];
    // An entry that is 0, a surrogate or above U+10FFFF leaves the character as it was.
    const bool is_scalar = mapped <= 0x10FFFF && !(mapped >= 0xD800 && mapped <= 0xDFFF);
    return mapped != 0 && is_scalar ? mapped : scalar;
}

std::string symbol_text_to_unicode(std::string_view text, std::string_view font)
{
    const SymbolTable* table = symbol_font_table(font);
    if (!table)
        return std::string(text);
    std::string out;
    // A one-byte code can map to a character of two or three bytes, so the text may grow; this is
    // only a first estimate.
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t offset = 0; offset < text.size();) {
        const auto decoded = base::utf8::decode(text, offset);
        if (decoded.valid)
            base::utf8::append(out, symbol_char_to_unicode(decoded.scalar, *table));
        else
            out.append(text.substr(offset, decoded.length));  // not ours to repair; keep the bytes
        // The loop ends only if decoding reports at least one byte, for invalid sequences too.
        offset += decoded.length;
    }
    return out;
}

std::string sanitize_label_text(std::string_view text)
{
    std::string scanned;
    scanned.reserve(std::min(text.size(), kLabelScanChars * 4));
    std::size_t offset = 0;
    for (std::size_t count = 0; count < kLabelScanChars && offset < text.size(); ++count) {
        const auto decoded = base::utf8::decode(text, offset);
        offset += decoded.length;
        // An invalid sequence becomes U+FFFD, so what is stored is always valid UTF-8.
        base::utf8::append(scanned, is_control(decoded.scalar) ? U' ' : decoded.scalar);
    }
    const std::string_view trimmed = base::trim_whitespace(scanned);
    // The cut can fall just after a space: 254 letters, a space and another word are cut to 255
    // characters, and trimming the end leaves 254.
    return std::string(trim_end(base::utf8::take_chars(trimmed, kLabelMaxChars)));
}

}
