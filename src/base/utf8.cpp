/*
 * Decodes, encodes and measures UTF-8 text, and adds helpers for ASCII case and white space.
 * decode reads one character and consumes at least one byte even on bad input, so the loops built
 * on it keep moving forward; append writes one scalar back as bytes. The boundary functions only
 * ask whether a byte is a continuation byte (10xxxxxx) and do not validate, so on malformed text
 * their steps can differ from those of decode.
 */
#include "base/utf8.h"

#include "base/assert.h"

namespace calvera::base::utf8 {

// The first byte fixes how many continuation bytes follow and which range the second may have;
// each further byte adds six bits. For E2 82 AC the scalar grows from 0x2 to 0x82 to 0x20AC.
Decoded decode(std::string_view text, std::size_t offset)
{
    CALVERA_ASSERT(offset < text.size());
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80)
        return {b0, 1, true};

    std::size_t need;
    char32_t scalar;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        scalar = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        scalar = b0 & 0x0F;
        if (b0 == 0xE0)
            low = 0xA0;  // overlong
        if (b0 == 0xED)
            high = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        scalar = b0 & 0x07;
        // F0 followed by less than 90 would be overlong, below U+10000; F4 followed by more than
        // 8F would pass U+10FFFF.
        if (b0 == 0xF0)
            low = 0x90;
        if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return {kReplacement, 1, false};
    }

    const std::size_t available = text.size() - offset - 1;
    for (std::size_t i = 1; i <= need; ++i) {
        // Text that ends early consumes what is there: E2 82 at the very end gives length 2.
        if (i > available)
            return {kReplacement, static_cast<std::uint8_t>(i), false};
        const unsigned char b = byte(i);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        // The offending byte is not consumed, since it may start the next character: E2 82 41
        // gives length 2, and the 41 is then decoded as "A".
        if (b < lo || b > hi)
            return {kReplacement, static_cast<std::uint8_t>(i), false};
        scalar = (scalar << 6) | (b & 0x3F);
    }
    return {scalar, static_cast<std::uint8_t>(need + 1), true};
}

std::optional<std::size_t> first_invalid(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of ASCII are the common case; skip them a byte at a time without decoding.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        auto d = decode(text, i);
        if (!d.valid)
            return i;
        i += d.length;
    }
    return std::nullopt;
}

bool is_valid(std::string_view text) { return !first_invalid(text).has_value(); }

std::string decode_lossy(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto d = decode(text, i);
        if (d.valid)
            out.append(text.substr(i, d.length));
        else
            append(out, kReplacement);
        i += d.length;
    }
    return out;
}

// The high bits of the lead byte tell the length, and each further byte carries six bits: U+00E9
// becomes C3 A9.
void append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        CALVERA_ASSERT(c <= 0x10FFFF);
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encode(char32_t scalar)
{
    std::string out;
    append(out, scalar);
    return out;
}

std::u32string to_u32(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decode(text, i);
        out.push_back(d.scalar);
        i += d.length;
    }
    return out;
}

std::string from_u32(std::u32string_view scalars)
{
    std::string out;
    out.reserve(scalars.size());
    for (const char32_t c : scalars)
        append(out, c);
    return out;
}

std::string from_utf16(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (unit < 0xD800 || unit > 0xDFFF) {
            append(out, unit);
        } else if (unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Each surrogate holds ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra step of i then skips the low half.
            append(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            // Only this one unit is consumed, so the unit after a lone high surrogate is still
            // read on its own.
            append(out, kReplacement);
        }
    }
    return out;
}

std::size_t scalar_count(std::string_view text)
{
    std::size_t count = 0;
    // Each character is counted by its one byte that is not a continuation byte. Nothing is
    // decoded, so a stray 80 adds nothing here but is one U+FFFD in to_u32.
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

std::string_view take_chars(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    while (i < text.size() && count > 0) {
        i = next_boundary(text, i);
        --count;
    }
    return text.substr(0, i);
}

std::size_t next_boundary(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return text.size();
    ++offset;
    while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        ++offset;
    return offset;
}

std::size_t prev_boundary(std::string_view text, std::size_t offset)
{
    if (offset == 0)
        return 0;
    // An offset past the end counts as the end, so the step goes back into the last character.
    if (offset > text.size())
        offset = text.size();
    --offset;
    while (offset > 0 && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        --offset;
    return offset;
}

std::size_t floor_boundary(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return text.size();
    // Offset 0 is a boundary, so the loop ends even in a run of nothing but continuation bytes.
    while (offset > 0 && !is_char_boundary(text, offset))
        --offset;
    return offset;
}

}

namespace calvera::base {

bool equals_ignore_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    }
    return true;
}

std::string to_ascii_lower(std::string_view text)
{
    std::string out(text);
    for (auto& c : out)
        c = ascii_lower(c);
    return out;
}

bool is_unicode_whitespace(char32_t c)
{
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

namespace {

// The ASCII members of is_unicode_whitespace. An ASCII byte is a whole character wherever it
// stands, in valid text or not, so the trim tests it without decoding.
bool is_ascii_whitespace(unsigned char b) { return b == 0x20 || (b >= 0x09 && b <= 0x0D); }

}

std::string_view trim_whitespace(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const auto b = static_cast<unsigned char>(text[start]);
        if (b < 0x80) {
            if (!is_ascii_whitespace(b))
                break;
            ++start;
            continue;
        }
        auto d = utf8::decode(text, start);
        // An invalid sequence counts as content and stops the trim, so malformed bytes are kept.
        if (!d.valid || !is_unicode_whitespace(d.scalar))
            break;
        start += d.length;
    }
    std::size_t end = text.size();
    // For an all-blank text, start has already reached the end and the result is empty.
    while (end > start) {
        const auto b = static_cast<unsigned char>(text[end - 1]);
        if (b < 0x80) {
            if (!is_ascii_whitespace(b))
                break;
            --end;
            continue;
        }
        std::size_t prev = utf8::prev_boundary(text, end);
        auto d = utf8::decode(text, prev);
        // prev_boundary steps over continuation bytes unchecked, so the decoded character must
        // also end exactly at end. After a letter, E3 80 80 80 decodes as U+3000 over three of the
        // four bytes; the stray last byte is content and the trim stops.
        if (!d.valid || prev + d.length != end || !is_unicode_whitespace(d.scalar))
            break;
        end = prev;
    }
    return text.substr(start, end - start);
}

}
