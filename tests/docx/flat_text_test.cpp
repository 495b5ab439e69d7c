#include "docx/read/read_blocks.h"

#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace calvera::docx {
namespace {

namespace utf8 = base::utf8;

// The rule one character at a time: line breaks become spaces, other controls and the object
// character go, a fault becomes U+FFFD, everything else stands for itself.
std::string sanitized_by_characters(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        const char32_t c = d.scalar;
        if (c == '\n' || c == '\r')
            out += ' ';
        else if (c == '\t' || (c >= 0x20 && c != 0xFFFC))
            utf8::append(out, c);
        i += d.length;
    }
    return out;
}

TEST(FlatText, KeepsTextAndDropsWhatAParagraphCannotHold)
{
    struct Case {
        std::string_view text;
        std::string_view want;
    };
    const Case cases[] = {
        {"plain words, and more of them", "plain words, and more of them"},
        {"line\nbreak\r\nand\ttab", "line break  and\ttab"},
        {"bell\x07 and nul\x01 go", "bell and nul go"},
        {"\xD9\x86\xD8\xB5 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A", "\xD9\x86\xD8\xB5 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A"},
        {"a\xEF\xBF\xBC" "b\xEF\xBF\xBD" "c", "ab\xEF\xBF\xBD" "c"},  // the object character goes, U+FFFD stays
        {"next line\xC2\x85 kept, del \x7F kept", "next line\xC2\x85 kept, del \x7F kept"},
        {"surrogate \xED\xA0\x80!", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!"},
        {"overlong \xE0\x80\xAF!", "overlong \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!"},
        {"cut short \xE2\x82", "cut short \xEF\xBF\xBD"},
        {"emoji \xF0\x9F\x98\x80 kept", "emoji \xF0\x9F\x98\x80 kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sanitize_flat_text(c.text), c.want);
        EXPECT_EQ(sanitize_flat_text(c.text), sanitized_by_characters(c.text));
    }
}

// Every string of up to four bytes from an alphabet of ASCII, controls, lead and continuation bytes
// at the edges of their ranges, each alone and behind eight ASCII bytes (which the copy takes a word
// at a time), comes out as the character-by-character rule gives it.
TEST(FlatText, MatchesTheCharacterRuleOnEveryShortString)
{
    const unsigned char alphabet[] = {'a',  '\n', '\r', '\t', 0x01, 0x7F, 0x80, 0xBC, 0xBF, 0xC2,
                                      0xDF, 0xE0, 0xA0, 0xED, 0x9F, 0xEF, 0xF0, 0xF4, 0x90, 0xFF};
    const std::size_t n = std::size(alphabet);
    std::string text;
    for (std::size_t length = 1; length <= 4; ++length) {
        std::size_t total = 1;
        for (std::size_t k = 0; k < length; ++k)
            total *= n;
        for (std::size_t index = 0; index < total; ++index) {
            text.clear();
            for (std::size_t k = 0, rest = index; k < length; ++k, rest /= n)
                text += static_cast<char>(alphabet[rest % n]);
            for (const std::string& input : {text, "12345678" + text, text + "abcdefgh"}) {
                const std::string got = sanitize_flat_text(input);
                if (got != sanitized_by_characters(input)) {
                    ADD_FAILURE() << "differs for bytes of length " << input.size() << " at index " << index;
                    return;
                }
            }
        }
    }
}

}
}
