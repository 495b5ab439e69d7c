#include "doc/edit/edit.h"

#include "doc/construct.h"
#include "doc/story.h"

#include "base/try.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace calvera;
using namespace calvera::doc;

namespace {

using namespace calvera::doc_test;

SharedBlock para(std::string_view text) { return share_block(Block(paragraph_from_text(text, CharProps{}))); }

SharedBlock table_of_cells(std::vector<BlockList> cells)
{
    Table t;
    Row row;
    for (auto& blocks : cells) {
        Cell cell;
        cell.blocks = std::move(blocks);
        row.cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
    return share_block(Block(std::move(t)));
}

const Paragraph& body_para(const Document& doc, std::size_t i) { return *doc.body[i]->paragraph(); }

}

TEST(SplitParagraphAt, CutsAndMovesTheSection)
{
    struct Case {
        std::uint64_t off;
        std::vector<std::string> texts;
    };
    for (const Case& c : {Case{0, {"", "Hello"}}, Case{2, {"He", "llo"}}, Case{5, {"Hello", ""}}}) {
        SCOPED_TRACE(c.off);
        Document doc = doc_with({para("Hello")});
        make_block_mut(doc.body[0]).paragraph()->edit().section() = SectionProps{};
        const Pos next = MUST(split_paragraph_at(doc, body_pos(0, c.off)));
        EXPECT_EQ(next, body_pos(1, 0));
        EXPECT_EQ(body_texts(doc), c.texts);
        EXPECT_EQ(body_para(doc, 0).section(), nullptr);
        EXPECT_NE(body_para(doc, 1).section(), nullptr);
    }
}

TEST(SplitParagraphAt, ReturnsThePathOfTheNewParagraph)
{
    Document doc = doc_with({table_of_cells({{para("0"), para("1"), para("2"), para("3"), para("four")}}), para("")});
    EXPECT_EQ(MUST(split_paragraph_at(doc, Pos{StoryRef::body(), {0, 0, 0, 4}, 2})),
              (Pos{StoryRef::body(), {0, 0, 0, 5}, 0}));
    EXPECT_EQ(paragraph_at(doc, StoryRef::body(), {0, 0, 0, 5})->text(), "ur");

    Document plain = doc_with({para("ab")});
    EXPECT_EQ(MUST(split_paragraph_at(plain, Pos{StoryRef::body(), {}, 1})), body_pos(1, 0));
}

TEST(PositionEdits, BadOffsetsFailAndChangeNothing)
{
    Document doc = doc_with({para("a\xC3\xA9z")});  // é at bytes 1..2
    const Document before = doc;
    struct Case {
        const char* name;
        ModelError got;
        const char* want;
    };
    const Case cases[] = {
        {"split inside a character", split_paragraph_at(doc, body_pos(0, 2)).error(),
         "offset 2 is not a character boundary in the paragraph"},
        {"split past the end", split_paragraph_at(doc, body_pos(0, 9)).error(),
         "offset 9 is not a character boundary in the paragraph"},
        {"text past the end", insert_text_at(doc, body_pos(0, 5), "x", {}).error(),
         "offset 5 is not a character boundary in the paragraph"},
        {"object inside a character", insert_object_at(doc, body_pos(0, 2), InlineObject{InlineObject::FieldEnd{}}, {}).error(),
         "offset 2 is not a character boundary in the paragraph"},
        {"no paragraph", insert_text_at(doc, body_pos(3, 0), "x", {}).error(), "no paragraph at 3"},
        {"no story", insert_text_at(doc, Pos{StoryRef::part(9), {0}, 0}, "x", {}).error(), "no story Part(9)"},
        {"bold inside a character",
         edit_char_props_in_range(doc, body_pos(0, 0), body_pos(0, 2), [](CharProps& p) { p.bold = true; }).error(),
         "offset 2 is not a character boundary in the paragraph"},
        {"insert block too far", insert_block_at(doc, StoryRef::body(), {2}, Block(new_paragraph())).error(),
         "no paragraph at 2"},
        {"remove block too far", remove_block_at(doc, StoryRef::body(), {1}).error(), "no paragraph at 1"},
        {"remove from a missing part", remove_block_at(doc, StoryRef::part(4), {0}).error(), "no story Part(4)"},
        {"set a missing part", set_story_blocks(doc, StoryRef::part(7), {para("x")}).error(), "no story Part(7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.message(), c.want);
    }
    EXPECT_EQ(doc, before);
    EXPECT_TRUE(doc.body[0].shares_with(before.body[0]));  // not even unshared
}

TEST(InsertBlockAt, AppendsAtTheLengthAndFailsBeyond)
{
    Document doc = doc_with({para("a"), para("b")});
    MUST(insert_block_at(doc, StoryRef::body(), {2}, Block(paragraph_from_text("c", {}))));
    MUST(insert_block_at(doc, StoryRef::body(), {0}, Block(paragraph_from_text("0", {}))));
    EXPECT_EQ(body_texts(doc), (std::vector<std::string>{"0", "a", "b", "c"}));

    Document cells = doc_with({table_of_cells({{para("x")}}), para("")});
    auto err = insert_block_at(cells, StoryRef::body(), {0, 0, 0, 2}, Block(new_paragraph()));
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error().message(), "no paragraph at 0/0/0/2");
}

TEST(RemoveBlockAt, KeepsListsNonEmptyAndEndingInAParagraph)
{
    Document doc = doc_with({table_of_cells({{para("only")}}), para("after")});
    const Block removed = MUST(remove_block_at(doc, StoryRef::body(), {0, 0, 0, 0}));
    EXPECT_EQ(removed.paragraph()->text(), "only");
    const auto& cell = doc.body[0]->table()->rows[0].cells[0].blocks;
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0]->paragraph()->text(), "");

    MUST(remove_block_at(doc, StoryRef::body(), {1}));
    EXPECT_EQ(body_texts(doc), (std::vector<std::string>{"<table>", ""}));
}

TEST(RemoveBlockAt, CopiesABlockOtherCopiesStillHold)
{
    Document doc = doc_with({para("shared"), para("b")});
    const Document copy = doc;
    Block removed = MUST(remove_block_at(doc, StoryRef::body(), {0}));
    removed.paragraph()->edit().text() += "!";
    EXPECT_EQ(copy.body[0]->paragraph()->text(), "shared");
    EXPECT_EQ(body_texts(doc), (std::vector<std::string>{"b"}));
}

TEST(InsertTextAt, DropsObjectCharacters)
{
    Document doc = doc_with({para("xy")});
    const Pos after = MUST(insert_text_at(doc, body_pos(0, 1), "a\xEF\xBF\xBC" "b", {}));
    EXPECT_EQ(after, body_pos(0, 3));
    EXPECT_EQ(body_para(doc, 0).text(), "xaby");
}

TEST(InsertObjectAt, TakesItsPlaceAmongTheObjects)
{
    Document doc = doc_with({para("abcdef")});
    MUST(insert_object_at(doc, body_pos(0, 0), InlineObject{InlineObject::BookmarkStart{"first"}}, {}));
    // "\uFFFC" "abcdef": the second object goes after f, at 9.
    MUST(insert_object_at(doc, body_pos(0, 9), InlineObject{InlineObject::BookmarkStart{"last"}}, {}));
    const Pos after = MUST(insert_object_at(doc, body_pos(0, 6), InlineObject{InlineObject::BookmarkStart{"mid"}}, {}));
    EXPECT_EQ(after, body_pos(0, 9));
    const auto& objects = body_para(doc, 0).objects();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(std::get<InlineObject::BookmarkStart>(objects[1].value).name, "mid");
}

TEST(EditCharPropsInRange, WholeParagraphsAlsoChangeTheMark)
{
    struct Case {
        const char* name;
        Pos from;
        Pos to;
        bool first_mark;
        bool second_mark;
    };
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
    MUST(edit_para_props_in_range(doc, body_pos(0, 1), body_pos(2, 0),
                                  [](ParaProps& p) { p.align = ParaAlign::Center; }));
    EXPECT_EQ(body_para(doc, 0).props().align, ParaAlign::Center);
    EXPECT_EQ(body_para(doc, 1).props().align, ParaAlign::Center);
    EXPECT_FALSE(body_para(doc, 2).props().align.has_value());
    EXPECT_NE(body_para(doc, 0).stamp(), stamp);
}

TEST(SetStoryBlocks, EmptyListLeavesOneEmptyParagraph)
{
    Document doc = doc_with({para("a"), para("b")});
    const std::uint32_t id = MUST(add_part(doc, PartKind::Header, {para("h")}));
    MUST(set_story_blocks(doc, StoryRef::body(), {}));
    MUST(set_story_blocks(doc, StoryRef::part(id), {para("new"), para("two")}));
    EXPECT_EQ(body_texts(doc), (std::vector<std::string>{""}));
    EXPECT_EQ(doc.parts->get(id)->blocks.size(), 2u);
}
