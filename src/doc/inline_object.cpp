#include "doc/inline_object.h"

#include "base/utf8.h"

namespace calvera::doc {

namespace {

namespace utf8 = base::utf8;

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}

// Moves stay noexcept, as the variant's own are, so that vectors of objects keep moving them.
static_assert(std::is_nothrow_move_constructible_v<InlineObject::Value>);
static_assert(std::is_nothrow_move_assignable_v<InlineObject::Value>);

InlineObject::InlineObject(const InlineObject& other) = default;
InlineObject::InlineObject(InlineObject&& other) noexcept = default;
InlineObject& InlineObject::operator=(const InlineObject& other) = default;
InlineObject& InlineObject::operator=(InlineObject&& other) noexcept = default;
InlineObject::~InlineObject() = default;

bool operator==(const InlineObject& a, const InlineObject& b) { return a.value == b.value; }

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
