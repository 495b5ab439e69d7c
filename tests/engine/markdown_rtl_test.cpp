/*
 * Checks how right-to-left direction is worked out for opened Markdown. The helper `open` first
 * reads the text into a document, then hands the same raw bytes to `markdown_rtl_import`, which
 * marks the section and the paragraphs. The decision rests on counting strong letters, after code,
 * link targets and addresses have been stripped from each line. The last test checks the stripping
 * and the counting on their own.
 */
#include "engine/io/markdown_rtl.h"

#include "doc/paragraph.h"
#include "formats/markdown/markdown_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

std::string repeat(std::string_view piece, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

struct Opened {
    doc::Document document;
    // Blocks that are not paragraphs add no entry, so an index here can differ from the index in
    // `body`.
    std::vector<bool> rtl;  // per body paragraph
};

Opened open(std::string_view extension, const std::string& markdown)
{
    Opened out{formats::markdown::read_markdown(markdown), {}};
    // The import needs the source bytes as well as the document already read from them, so the
    // reading has to come first.
    markdown_rtl_import(extension, std::span(reinterpret_cast<const std::uint8_t*>(markdown.data()), markdown.size()),
                        out.document);
    for (const auto& block : out.document.body) {
        if (const auto* paragraph = block->paragraph())
            out.rtl.push_back(paragraph->props().bidi == true);
    }
    return out;
}

const std::string kArabicWord = "\u0645\u0631\u062D\u0628\u0627";  // five letters

TEST(MarkdownRtl, MostlyArabicTextTurnsTheDocumentRightToLeft)
{
    // 600 Arabic and 400 Latin letters; the digits and the empty paragraph follow the document.
    const std::string text = repeat(kArabicWord + " ", 120) + "\n\n" + repeat("latin ", 80) + "\n\n123\n\n" +
                             repeat(kArabicWord + " ", 2) + "ab\n";
    const auto opened = open("md", text);
    EXPECT_TRUE(opened.document.lastSection.rtl);
    // The last paragraph has ten Arabic letters against two Latin ones. `123` has no strong
    // letter, so it takes the document's direction.
    EXPECT_EQ(opened.rtl, (std::vector<bool>{true, false, true, true}));
}

TEST(MarkdownRtl, MostlyEnglishTextMarksOnlyItsArabicParagraphs)
{
    // There are 350 Latin letters in the first paragraph, so the document stays left to right. The
    // third paragraph has five letters of each kind, and such a tie is not marked here.
    const std::string text = repeat("english ", 50) + "\n\n" + kArabicWord + "\n\n" + kArabicWord + " abcde\n";
    const auto opened = open("markdown", text);
    EXPECT_FALSE(opened.document.lastSection.rtl);
    EXPECT_EQ(opened.rtl, (std::vector<bool>{false, true, false}));
    // With the extension `txt` the import marks nothing, not even the purely Arabic paragraph.
    EXPECT_EQ(open("txt", text).rtl, (std::vector<bool>{false, false, false}));
}

TEST(MarkdownRtl, CodeLinksAndAddressesDoNotCount)
{
    const std::string links = " [see](https://example.org/english/words/here) <https://english.example.org> "
                              "`english code words` mail@example.org www.example.org ";
    // The fence alone holds 280 Latin letters and would outvote the ten Arabic ones if it counted.
    // Of the link only its text `see` survives the stripping, three letters.
    const std::string text = "```\n" + repeat("english ", 40) + "\n```\n\n" + kArabicWord + links + kArabicWord +
                             "\n\n    indented english code block words\n";
    const auto opened = open("md", text);
    EXPECT_TRUE(opened.document.lastSection.rtl);
    ASSERT_FALSE(opened.rtl.empty());
    EXPECT_TRUE(opened.rtl[1]);

    // With CR LF line ends the fence never closes, and nothing after it counts.
    const std::string crlf = "```\r\ncode\r\n```\r\n" + kArabicWord + "\r\n";
    EXPECT_FALSE(open("md", crlf).document.lastSection.rtl);
}

TEST(MarkdownRtl, LineStripping)
{
    // A stripped tag, code span or link target leaves one space, so its neighbours don't join: `a
    // <b>x</b> c` ends up with two spaces on each side of the x. An address takes one of its own
    // spaces with it. A lone `<` stays, while an unclosed link target is dropped to the end of the
    // line.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a <b>x</b> c", "a  x  c"},
        {"a < b", "a < b"},
        {"a `code` b", "a   b"},
        {"a ``x` b", "a x b"},
        {"[t](u(v)) w", "[t  w"},
        {"[t](u", "[t"},
        {"x http://a.b y", "x y"},
        {"x a@b.c y", "x y"},
        {"x WWW.a y", "x y"},
        {"x \u0645@b.c y", "x \u0645@b.c y"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(strip_markdown_line(line), expected) << line;
    // The two right-to-left letters are one Arabic and one Hebrew. The vowel mark U+064E, the
    // digit and the space count for neither side.
    const auto counts = count_strong_letters("a\u0628\u064E1 \u05D0");
    EXPECT_EQ(counts.rtl, 2u);
    EXPECT_EQ(counts.other, 1u);
}

}
}
