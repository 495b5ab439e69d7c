#include "doc/inline_object.h"

#include "base/utf8.h"

namespace calvera::doc {

namespace {

namespace utf8 = base::utf8;

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}

// The copies, the moves and the comparison of the object tree take units of their own
// (inline_object_copy.cpp, inline_object_assign.cpp, inline_object_move.cpp,
// inline_object_equality.cpp): each is large.

std::string label_prefix_chars(std::string_view text, std::size_t count)
{
    std::string out;
    std::size_t offset = 0;
    for (std::size_t taken = 0; taken < count && offset < text.size(); ++taken) {
        // Invalid bytes become U+FFFD, so the label is valid UTF-8 whatever the file held.
        const auto decoded = utf8::decode(text, offset);
        offset += decoded.length;
        if (is_control(decoded.scalar))
            out.push_back(' ');
        else
            utf8::append(out, decoded.scalar);
    }
    return out;
}

}
