/*
 * Applies property changes over a range and checks which paragraphs and paragraph marks they
 * reach. Character properties change the text in the range, and also the mark of a paragraph that
 * is covered from start to end. Paragraph properties need less: a paragraph changes even when the
 * range covers only part of it. The last test replaces the whole block list of a story.
 */
#include "model_edit_fixtures.h"

#include <gtest/gtest.h>

using namespace model_edit_fixtures;

namespace {

TEST(EditCharPropsInRange, WholeParagraphsAlsoChangeTheMark)
{
    struct Case {
        const char* name;
        Pos from;
        Pos to;
        bool first_mark;
        bool second_mark;
    };
    // In the reversed case the range runs from offset 2 of "Hello" to the end of "World". It
    // reaches the end of the first paragraph but not its start, so only the second mark changes.
    const Case cases[] = {
        {"whole first paragraph", body_pos(0, 0), body_pos(0, 5), true, false},
        {"one character short", body_pos(0, 0), body_pos(0, 4), false, false},
        {"across, reversed", body_pos(1, 5), body_pos(0, 2), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = doc_with({para("Hello"), para("World")});
        MUST(edit_char_props_in_range(doc, c.from, c.to, [](CharProps& p) { p.bold = true; }));
        EXPECT_EQ(body_para(doc, 0).mark().bold.value_or(false), c.first_mark);
        EXPECT_EQ(body_para(doc, 1).mark().bold.value_or(false), c.second_mark);
        // Offset 3 lies inside the range in each case, so the text is bold whether or not the mark
        // is.
        EXPECT_EQ(char_props_at(body_para(doc, 0), 3).bold, std::optional<bool>(true));
    }
}

TEST(EditCharPropsInRange, TheMarkNeverKeepsAHyperlink)
{
    struct Case {
        const char* name;
        OptStr style_before;
        OptStr mark_style;
    };
    // The text takes both the link and the Hyperlink style, but the mark takes neither. An earlier
    // style such as Strong stays on the mark, while an earlier Hyperlink style is cleared.
    for (const auto& c : {Case{"plain", OptStr(), OptStr()}, Case{"styled", OptStr("Strong"), OptStr("Strong")},
                          Case{"hyperlink style", OptStr("Hyperlink"), OptStr()}}) {
        SCOPED_TRACE(c.name);
        Paragraph p = paragraph_from_text("link", {});
        p.edit().mark().style = c.style_before;
        Document doc = doc_with({share_block(Block(std::move(p)))});
        MUST(edit_char_props_in_range(doc, body_pos(0, 0), body_pos(0, 4), [](CharProps& props) {
            props.link = "https://example.org/";
            props.style = "Hyperlink";
        }));
        EXPECT_EQ(char_props_at(body_para(doc, 0), 1).link, "https://example.org/");
        EXPECT_FALSE(body_para(doc, 0).mark().link.has_value());
        EXPECT_EQ(body_para(doc, 0).mark().style, c.mark_style);
    }
}

TEST(EditParaPropsInRange, ChangesTheSelectedParagraphsOnly)
{
    Document doc = doc_with({para("a"), para("b"), para("c")});
    const auto stamp = body_para(doc, 0).stamp();
    // The range starts at the end of "a" and stops at offset 0 of "c". The first paragraph still
    // counts as selected; the last does not, as none of it is covered.
    MUST(edit_para_props_in_range(doc, body_pos(0, 1), body_pos(2, 0),
                                  [](ParaProps& p) { p.align = ParaAlign::Center; }));
    EXPECT_EQ(body_para(doc, 0).props().align, ParaAlign::Center);
    EXPECT_EQ(body_para(doc, 1).props().align, ParaAlign::Center);
    EXPECT_FALSE(body_para(doc, 2).props().align.has_value());
    // An edit gives the paragraph a new stamp.
    EXPECT_NE(body_para(doc, 0).stamp(), stamp);
}

TEST(SetStoryBlocks, EmptyListLeavesOneEmptyParagraph)
{
    Document doc = doc_with({para("a"), para("b")});
    const std::uint32_t id = MUST(add_part(doc, PartKind::Header, {para("h")}));
    // A story needs at least one block, so an empty list is replaced by one empty paragraph.
    MUST(set_story_blocks(doc, StoryRef::body(), {}));
    MUST(set_story_blocks(doc, StoryRef::part(id), {para("new"), para("two")}));
    EXPECT_EQ(body_texts(doc), (std::vector<std::string>{""}));
    EXPECT_EQ(doc.parts->get(id)->blocks.size(), 2u);
}

}
