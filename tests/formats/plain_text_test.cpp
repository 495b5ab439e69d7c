/*
 * Checks the reading of plain text from raw bytes: the limits on lines and size, the treatment of
 * line ends and control characters, and the choice of encoding. The bounded reader returns either
 * a document or a FormatError, so its tests look at which one they hold before they open it. The
 * unbounded reader's result goes straight to a helper that lists the paragraph texts for
 * comparison.
 */
#include "formats/plain_text.h"

#include "plain_text_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::formats {
namespace {

using namespace plain_text_fixtures;

std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    return {text.begin(), text.end()};
}

// A table gets a fixed word in the list, so positions still match the blocks of the body.
std::vector<std::string> texts(const doc::Document& document)
{
    std::vector<std::string> out;
    for (const auto& block : document.body)
        out.push_back(block->paragraph() ? block->paragraph()->text() : "<table>");
    return out;
}

// A line end at the close of the text opens one more, empty line: three lone carriage returns make
// four lines, one over the bound, while a CRLF pair counts once.
TEST(ReadPlainTextBounded, RefusesMoreLinesThanTheBound)
{
    struct Case {
        std::string text;
        bool opens;
    };
    // Every line end counts, whichever form it takes; the lines counted are those after folding.
    const Case cases[] = {
        {"a\nb\nc", true},
        {"a\r\nb\r\nc", true},
        {"a\nb\nc\n", false},
        {"\r\r\r", false},
        {"\n\n\n\n\n\n", false},
    };
    for (const auto& c : cases) {
        auto read = read_plain_text_bounded(bytes_of(c.text), PlainTextLimits{.max_lines = 3});
        if (c.opens) {
            // ASSERT leaves the test on failure, before std::get could throw on the wrong
            // alternative.
            ASSERT_TRUE(std::holds_alternative<doc::Document>(read)) << c.text;
            EXPECT_EQ(std::get<doc::Document>(read).body.size(), 3u);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<FormatError>(read)) << c.text;
        EXPECT_EQ(std::get<FormatError>(read).message, "limit exceeded: the text has more than 3 lines");
    }
}

TEST(ReadPlainTextBounded, RefusesMoreTextThanTheBound)
{
    struct Case {
        // An owning string with an explicit length keeps the zero bytes of the UTF-16 cases; a
        // plain literal would end at the first of them.
        std::string bytes;
        bool opens;
    };
    // Eight bytes at most, counted in the file and again in its UTF-8 text: a legacy or UTF-16 file
    // is refused when either side is over.
    const Case cases[] = {
        {"abcdefgh", true},
        {"abcd\nefgh", false},
        {"\xEF\xBB\xBF" "abcde", true},                 // the mark counts in the file
        {"\xEF\xBB\xBF" "abcdef", false},
        {"\xE9\xE8\xE0\xF9", true},                    // windows-1252, two bytes each in UTF-8
        {"\xE9\xE8\xE0\xF9\xE7", false},              // five bytes in the file, ten decoded
        {std::string("\xFF\xFE" "a\0b\0c\0", 8), true},  // UTF-16: eight bytes, three decoded
        {std::string("\xFF\xFE" "a\0b\0c\0d\0", 10), false},
    };
    for (const auto& c : cases) {
        auto read = read_plain_text_bounded(bytes_of(c.bytes), PlainTextLimits{.max_text_bytes = 8});
        if (c.opens) {
            EXPECT_TRUE(std::holds_alternative<doc::Document>(read)) << c.bytes;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<FormatError>(read)) << c.bytes;
        EXPECT_EQ(std::get<FormatError>(read).message, "limit exceeded: the text has more than 8 bytes");
        EXPECT_EQ(std::get<FormatError>(read).kind, FormatErrorKind::Unreadable);
    }
}

TEST(plain_text_read, line_ends_and_control_characters)
{
    struct Case {
        std::string_view bytes;
        std::vector<std::string> paragraphs;
    };
    // A carriage return followed by CRLF is two line ends, hence three empty paragraphs. A form
    // feed stays inside its paragraph and a tab is kept, but the vertical tab and U+0085 are
    // dropped without breaking the line.
    const Case cases[] = {
        {"a\r\nb\rc\n", {"a", "b", "c", ""}},
        {"page\fbreak", {"page\fbreak"}},
        {"v\vt\tx", {"vt\tx"}},
        {"n\xC2\x85" "el", {"nel"}},
        {"\r\r\n", {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bytes));
        EXPECT_EQ(texts(read_plain_text(bytes_of(c.bytes))), c.paragraphs);
    }
}

TEST(plain_text_read, decodes_the_encodings_of_text_files)
{
    struct Case {
        std::string_view name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // The byte order mark never shows up in the text. The UTF-16 case without one has to be
    // recognised from the bytes themselves.
    const Case cases[] = {
        {"utf-8", bytes_of("caf\xC3\xA9"), "café"},
        {"utf-8 with mark", bytes_of("\xEF\xBB\xBF" "caf\xC3\xA9"), "café"},
        {"utf-16 le with mark", {0xFF, 0xFE, 'h', 0, 'i', 0}, "hi"},
        {"utf-16 be with mark", {0xFE, 0xFF, 0, 'h', 0, 'i'}, "hi"},
        {"utf-16 le without mark", {'h', 0, 'i', 0, '!', 0}, "hi!"},
        {"utf-16 le arabic", {0xFF, 0xFE, 0x44, 0x06, 0x27, 0x06}, "\u0644\u0627"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(texts(read_plain_text(c.bytes)), std::vector<std::string>{c.text});
    }
}

}
}
