#include "doc/link_target.h"

#include "base/utf8.h"

#include <algorithm>

namespace calvera::doc {

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_scheme_char(char c)
{
    return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}

std::string strip_blank_and_control(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte != 0x7F)
            out += c;
    }
    return out;
}

bool is_safe_link_target(std::string_view target)
{
    const std::string stripped = strip_blank_and_control(target);
    if (stripped.empty())
        return false;
    std::string slashed = stripped;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // Network paths and protocol-relative references leave the document's own place.
    if (slashed.starts_with("//"))
        return false;
    const std::size_t colon = stripped.find(':');
    if (colon == std::string::npos)
        return true;
    const std::string_view scheme = std::string_view(stripped).substr(0, colon);
    if (scheme.empty() || !is_ascii_letter(scheme.front()) ||
        !std::all_of(scheme.begin(), scheme.end(), is_scheme_char))
        return true;
    const std::string lower = base::to_ascii_lower(scheme);
    return lower == "http" || lower == "https" || lower == "mailto";
}

}
