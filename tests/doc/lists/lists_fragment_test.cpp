/*
 * Checks how blocks_from_plain_text turns a string into a fragment. One test compares the
 * paragraph texts over many line endings, the other looks at the formatting of the paragraphs
 * made.
 */
#include "lists_fragment_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace lists_fragment_fixtures;

// Dereferences paragraph() on each block, so it suits only fragments that hold paragraphs and no
// tables.
std::vector<std::string> paragraph_texts(const Fragment& fragment)
{
    std::vector<std::string> out;
    for (const Block& block : fragment.blocks)
        out.push_back(block.paragraph()->text());
    return out;
}

TEST(BlocksFromPlainText, MakesOneParagraphPerLine)
{
    using Texts = std::vector<std::string>;
    struct Case {
        std::string_view text;
        Texts expected;
    };
    // A newline separates lines rather than ending them: "a\r\nb\r\n" splits into "a\r", "b\r" and
    // "", which gives three paragraphs once the trailing carriage returns are gone.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"", {""}},
        {"x\r\r", {"x"}},
        {"one", {"one"}},
        {"\n", {"", ""}},
        {"a\rb\nc", {"a\rb", "c"}},  // only trailing carriage returns go
        {"\xEF\xBF\xBCobj", {"obj"}},
        {"\u0645\u0631\u062D\u0628\u0627\n\u0639\u0627\u0644\u0645", {"\u0645\u0631\u062D\u0628\u0627", "\u0639\u0627\u0644\u0645"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Fragment fragment = blocks_from_plain_text(c.text);
        EXPECT_EQ(paragraph_texts(fragment), c.expected);
        EXPECT_TRUE(fragment.text_boxes.empty());
    }
}

TEST(BlocksFromPlainText, LeavesTheParagraphsUnformatted)
{
    const Fragment fragment = blocks_from_plain_text("text\n");
    const Paragraph& first = *fragment.blocks[0].paragraph();
    ASSERT_EQ(first.runs().size(), 1u);
    EXPECT_EQ(*first.runs()[0].props, CharProps{});
    EXPECT_EQ(first.props(), ParaProps{});
    EXPECT_EQ(first.mark(), CharProps{});
    // The paragraph after the final newline is empty and has no runs, not one run of length zero.
    EXPECT_TRUE(fragment.blocks[1].paragraph()->runs().empty());
}

}
}
