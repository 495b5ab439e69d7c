/*
 * Decodes the text one scalar at a time, stepping by each decoded length, and stops at the first
 * Arabic letter.
 */
#include "base/arabic_letters.h"

#include "base/utf8.h"

namespace calvera::base {

bool has_arabic_letter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Decoded d = utf8::decode(text, i);
        if ((d.scalar >= 0x0621 && d.scalar <= 0x064A) || (d.scalar >= 0x0671 && d.scalar <= 0x06D3))
            return true;
        i += d.length;
    }
    return false;
}

}
