/*
 * Strips hyperlink targets of blanks and controls and decides which may become live links. The
 * check keeps running state instead of calling strip_blank_and_control, but both skip the same
 * bytes, so the two conditions must change together.
 */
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
    // Judged on the target without its blanks and controls (strip_blank_and_control), read in one
    // pass instead of on copies: links are checked for every span that carries one.
    std::size_t kept = 0;
    bool leading_slashes = true;
    bool colon = false;
    bool scheme_valid = true;
    std::size_t scheme_size = 0;
    // Fits "mailto", the longest accepted scheme, with its six letters; further characters are
    // counted in scheme_size but not stored.
    char scheme[6] = {};
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
            continue;
        if (kept < 2)
            leading_slashes = leading_slashes && (c == '/' || c == '\\');
        ++kept;
        if (colon) {
            // The slash test needs two kept characters; past the colon nothing else can change the
            // result.
            if (kept >= 2)
                break;
            continue;
        }
        if (c == ':') {
            colon = true;
            continue;
        }
        scheme_valid = scheme_valid && (scheme_size == 0 ? is_ascii_letter(c) : is_scheme_char(c));
        if (scheme_size < sizeof scheme)
            scheme[scheme_size] = base::ascii_lower(c);
        ++scheme_size;
    }
    if (kept == 0)
        return false;
    // Network paths and protocol-relative references leave the document's own place.
    if (kept >= 2 && leading_slashes)
        return false;
    // In "a/b:c" the slash makes the scheme invalid, so the colon belongs to a relative path.
    if (!colon || scheme_size == 0 || !scheme_valid)
        return true;
    // Must come before the string_view, which would otherwise run past the array.
    if (scheme_size > sizeof scheme)
        return false;
    const std::string_view lower(scheme, scheme_size);
    return lower == "http" || lower == "https" || lower == "mailto";
}

}
