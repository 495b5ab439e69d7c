#include "formats/html/html_entities.h"

#include "base/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace calvera::formats::html {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Numeric references to 80..9F name the Windows-1252 characters of those bytes; zero keeps the
// byte itself (81, 8D, 8F, 90, 9D, which that code page leaves unassigned).
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<std::uint32_t> parse_digits(std::string_view digits, std::uint32_t base)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = base == 16 ? base::ascii_hex_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * base + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::string numeric_reference_text(std::uint32_t code)
{
    char32_t scalar = code;
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        scalar = kReplacement;
    else if (code >= 0x80 && code <= 0x9F && kWindows1252High[code - 0x80] != 0)
        scalar = kWindows1252High[code - 0x80];
    return base::utf8::encode(scalar);
}

// The longest prefix of at most `limit` bytes that does not split a UTF-8 character.
std::size_t window_length(std::string_view text, std::size_t start, std::size_t limit)
{
    std::size_t length = std::min(limit, text.size() - start);
    while (length > 0 && !base::utf8::is_char_boundary(text, start + length))
        --length;
    return length;
}

}

std::optional<std::string> decode_char_ref(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    if (name.front() == '#') {
        name.remove_prefix(1);
        std::uint32_t base = 10;
        if (!name.empty() && (name.front() == 'x' || name.front() == 'X')) {
            name.remove_prefix(1);
            base = 16;
        }
        const auto code = parse_digits(name, base);
        if (!code)
            return std::nullopt;
        return numeric_reference_text(*code);
    }
    const auto* begin = detail::kNamedReferences;
    const auto* end = begin + detail::kNamedReferenceCount;
    const auto by_name = [](const detail::NamedReference& entry, std::string_view key) {
        return detail::reference_name(entry) < key;
    };
    const auto* found = std::lower_bound(begin, end, name, by_name);
    if (found == end || detail::reference_name(*found) != name)
        return std::nullopt;
    return std::string(detail::reference_text(*found));
}

void append_char_refs_decoded(std::string_view text, std::string& out)
{
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t amp = text.find('&', position);
        if (amp == std::string_view::npos) {
            out.append(text.substr(position));
            return;
        }
        out.append(text.substr(position, amp - position));
        const std::size_t name_start = amp + 1;
        const std::string_view window = text.substr(name_start, window_length(text, name_start, kCharRefWindow));
        if (const std::size_t semicolon = window.find(';'); semicolon != std::string_view::npos) {
            if (const auto decoded = decode_char_ref(window.substr(0, semicolon))) {
                out += *decoded;
                position = name_start + semicolon + 1;
                continue;
            }
        }
        out += '&';
        position = name_start;
    }
}

std::string decode_char_refs(std::string_view text)
{
    if (text.find('&') == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    append_char_refs_decoded(text, out);
    return out;
}

}
