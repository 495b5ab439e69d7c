/*
 * Copies text byte by byte into a new string, so a reference just written is never escaped again;
 * UTF-8 bytes above 0x7F match no case and pass through whole.
 */
#include "formats/html/html_escape.h"

namespace calvera::formats::html {

std::string escape_html(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\f':
        case '\x0e':
            break;
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

}
