/*
 * Turns raw character data of an XML document into UTF-8 strings and words the faults found in it.
 * Attribute values and text both use char_ref and predefined_entity, which answer nothing for what
 * they do not know and leave the consequence to the caller. resolve_references appends to the
 * caller's string piece by piece and stops with an error at bad UTF-8 or a stray ampersand, while
 * attr_value_special has no error to give and falls back to a lossy decoding. CDATA content goes
 * straight to the tree, and UTF-16 input is converted in one pass.
 */
#include "xml/xml_parse_internal.h"

#include "base/utf8.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::xml::parse_detail {

namespace {

// "#65" or "#x41" without the ampersand and semicolon. NUL, surrogates and values past U+10FFFF
// denote no character.
std::optional<char32_t> char_ref(std::string_view body)
{
    if (body.size() < 2 || body[0] != '#')
        return std::nullopt;
    int base = 10;
    std::string_view digits = body.substr(1);
    // Only a small "x" selects base 16. "#X41" stays in base 10 and fails below, because "X" is no
    // decimal digit.
    if (digits[0] == 'x') {
        base = 16;
        digits.remove_prefix(1);
    }
    // "#x" alone leaves no digits. Ten digits reach at most 16^10 - 1, far inside 64 bits, but
    // leading zeros count too, so "#00000000065" is refused.
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // from_chars stops at the first character that is no digit, so "#65a" would pass as 65 without
    // the comparison of end.
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

std::optional<char> predefined_entity(std::string_view name)
{
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "amp")
        return '&';
    if (name == "apos")
        return '\'';
    if (name == "quot")
        return '"';
    return std::nullopt;
}

// Attribute-value normalisation of XML 1.0 §3.3.3 for CDATA attributes: literal tabs and line breaks
// become spaces, references are resolved (so a line feed written as a reference stays one). Nothing
// when the value holds a reference that cannot be resolved or is not UTF-8.
std::optional<std::string> normalise_attr_value(std::string_view raw)
{
    std::string out;
    // A reference is longer than the UTF-8 it stands for ("&lt;" is four bytes for one), so the
    // result fits in this reservation.
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\t' || c == '\n') {
            out += ' ';
        } else if (c == '\r') {
            out += ' ';
            // A carriage return and line feed pair is one line break and gives one space, not two.
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else if (c == '&') {
            auto semi = raw.find(';', i + 1);
            if (semi == std::string_view::npos || semi == i + 1)
                return std::nullopt;
            auto name = raw.substr(i + 1, semi - i - 1);
            if (name[0] == '#') {
                auto scalar = char_ref(name);
                if (!scalar)
                    return std::nullopt;
                utf8::append(out, *scalar);
            } else if (auto ch = predefined_entity(name)) {
                out += *ch;
            } else {
                return std::nullopt;
            }
            // The loop's own increment steps past the semicolon. What a reference produced is not
            // scanned again, so "&#38;lt;" yields the text "&lt;" and not "<".
            i = semi;
        } else {
            out += c;
        }
    }
    if (!utf8::is_valid(out))
        return std::nullopt;
    return out;
}

}

// The texts follow the wording users of other tools know for UTF-8 faults; the index counts from
// the start of the text piece being decoded.
std::optional<std::string> utf8_fault_from(std::string_view text, std::size_t i)
{
    // The search runs on the tail of the text, so i is added back to place the fault within the
    // whole piece. i must not exceed text.size(), or substr throws.
    auto rest_bad = utf8::first_invalid(text.substr(i));
    if (!rest_bad)
        return std::nullopt;
    const std::size_t at = i + *rest_bad;
    auto decoded = utf8::decode(text, at);
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t needed = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        needed = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        needed = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        needed = 4;
    std::string message = "cannot decode input using UTF-8: ";
    // A sequence counts as incomplete only if the text ends inside it; the same short sequence
    // followed by further bytes is invalid.
    if (needed != 0 && decoded.length < needed && at + decoded.length == text.size())
        message += "incomplete utf-8 byte sequence from index " + std::to_string(at);
    else
        message += "invalid utf-8 sequence of " + std::to_string(decoded.length) + " bytes from index " +
                   std::to_string(at);
    return message;
}

std::string attr_value_special(std::string_view raw)
{
    // One bad reference makes the whole value fall back: in "&lt;&foo;" neither reference is
    // resolved.
    if (auto value = normalise_attr_value(raw))
        return std::move(*value);
    return utf8::decode_lossy(raw);
}

Result<void> resolve_references(std::string_view raw, std::string& out)
{
    std::size_t pos = 0;
    // A reference at the very end leaves pos equal to raw.size(). The last piece is then empty and
    // the loop leaves through the break.
    while (pos <= raw.size()) {
        auto amp = raw.find('&', pos);
        auto piece = raw.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
        if (auto fault = utf8_fault(piece))
            return tl::make_unexpected(Error::malformed(std::move(*fault)));
        out += piece;
        if (amp == std::string_view::npos)
            break;
        std::size_t end = amp + 1;
        while (end < raw.size() && raw[end] != ';' && raw[end] != '&' && raw[end] != '<' && raw[end] != ' ' &&
               raw[end] != '\t' && raw[end] != '\n' && raw[end] != '\r')
            ++end;
        // The name must be closed by a semicolon before any blank or markup, so "a & b" and
        // "&amp&lt;" are errors. Refusing "&;" also keeps name[0] below valid.
        if (end >= raw.size() || raw[end] != ';' || end == amp + 1)
            return tl::make_unexpected(Error::malformed("an ampersand in text does not begin a complete reference"));
        auto name = raw.substr(amp + 1, end - amp - 1);
        if (name[0] == '#') {
            if (auto scalar = char_ref(name))
                utf8::append(out, *scalar);
        } else {
            // The name itself is not copied to out, so a UTF-8 fault in it has to be caught here.
            if (auto fault = utf8_fault(name))
                return tl::make_unexpected(Error::malformed(std::move(*fault)));
            if (auto ch = predefined_entity(name))
                out += *ch;
        }
        pos = end + 1;
    }
    return {};
}

std::string utf16_to_utf8(std::span<const std::uint8_t> bytes, bool little_endian)
{
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char32_t {
        return little_endian ? static_cast<char32_t>(bytes[i] | (bytes[i + 1] << 8))
                             : static_cast<char32_t>((bytes[i] << 8) | bytes[i + 1]);
    };
    std::size_t i = 0;
    // Both bytes of a unit must be present; an odd last byte is ignored.
    while (i + 1 < bytes.size()) {
        char32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < bytes.size()) {
                char32_t low = unit(i);
                // The second unit is consumed only if it completes the pair. Otherwise it is read
                // again as a unit of its own and just the lone high surrogate is replaced.
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    i += 2;
                    // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    continue;
                }
            }
            utf8::append(out, utf8::kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            utf8::append(out, utf8::kReplacement);
        } else {
            utf8::append(out, u);
        }
    }
    return out;
}

// A CDATA section's content is taken as text, decoded lossily: no reference in it is resolved.
void TreeParser::on_cdata(std::string_view content)
{
    if (m_direct) {
        if ((m_stretch || !m_open.empty()) && !content.empty()) {
            PendingLevel level{m_pending, pending_begin()};
            append_text_child(level, utf8::decode_lossy(content));
        }
        return;
    }
    if (auto* level = text_level(); level && !content.empty())
        append_text_child(*level, utf8::decode_lossy(content));
}

}
