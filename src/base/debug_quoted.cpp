/*
 * Escapes byte by byte; each byte is made unsigned first, so those of multi-byte UTF-8 sequences,
 * 0x80 and above, are not taken for controls.
 */
#include "base/debug_quoted.h"

namespace calvera::base {

std::string debug_quoted(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\u{";
            if (byte >= 0x10)
                out += kHex[(byte >> 4) & 0xF];
            out += kHex[byte & 0xF];
            out += '}';
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}
