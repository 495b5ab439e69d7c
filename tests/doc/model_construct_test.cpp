#include "doc/construct.h"

#include "base/try.h"
#include "doc/story.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace calvera;
using namespace calvera::doc;

namespace {

using namespace calvera::doc_test;

SharedBlock para(std::string_view text) { return share_block(Block(paragraph_from_text(text, CharProps{}))); }

SharedBlock para_with(std::string_view text, std::vector<std::pair<std::uint64_t, InlineObject>> objects)
{
    Paragraph p = paragraph_from_text(text, CharProps{});
    // Inserted from the last offset to the first so that the earlier offsets stay valid.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        MUST(insert_object_in_paragraph(p, it->first, std::move(it->second), CharProps{}));
    return share_block(Block(std::move(p)));
}

InlineObject shape_showing(std::optional<std::uint32_t> story, float w = 10, float h = 20, std::uint32_t id = 0)
{
    InlineObject::Shape shape;
    shape.story = story;
    shape.w = w;
    shape.h = h;
    shape.extra.id = id;
    return InlineObject{std::move(shape)};
}

void add_text_box(Document& doc, std::uint32_t id, std::optional<std::uint32_t> next)
{
    Part part{PartKind::TextBox, {para("box")}, TextBody{}};
    part.body.next = next;
    doc.parts.make_mut().insert_or_assign(id, std::move(part));
}

}

TEST(DocumentFromPlainText, OneParagraphPerLine)
{
    struct Case {
        const char* name;
        std::string_view text;
        std::vector<std::string> paragraphs;
    };
    const Case cases[] = {
        {"empty", "", {""}},
        {"crlf and final line feed", "a\r\nb\n", {"a", "b", ""}},
        {"carriage returns alone", "x\r\r", {"x"}},
        {"object characters dropped", "a\xEF\xBF\xBC" "b", {"ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body_texts(document_from_plain_text(c.text)), c.paragraphs);
    }
}

// A text of many blank lines costs a handle per line: the empty paragraphs share one block, and a
// change to one of them leaves the others as they were.
TEST(DocumentFromPlainText, BlankLinesShareOneBlockUntilOneChanges)
{
    Document doc = document_from_plain_text("a\n\n\nb\n");
    ASSERT_EQ(body_texts(doc), (std::vector<std::string>{"a", "", "", "b", ""}));
    EXPECT_TRUE(doc.body[1].shares_with(doc.body[2]));
    EXPECT_TRUE(doc.body[1].shares_with(doc.body[4]));
    EXPECT_FALSE(doc.body[0].shares_with(doc.body[3]));
    ASSERT_TRUE(insert_text_in_paragraph(*make_block_mut(doc.body[2]).paragraph(), 0, "c", {}).has_value());
    EXPECT_EQ(body_texts(doc), (std::vector<std::string>{"a", "", "c", "b", ""}));
    EXPECT_TRUE(doc.body[1].shares_with(doc.body[4]));
}

TEST(NormalizeDocument, RestoresBodyCellsAndParts)
{
    Document doc = doc_with({para("a"), one_cell_table({one_cell_table({para("inner")})})});
    const std::uint32_t id = add_part_or_zero(doc, PartKind::Footer, {para("f")});
    doc.parts.make_mut().get(id)->blocks.clear();
    normalize_document(doc);
    EXPECT_EQ(body_texts(doc), (std::vector<std::string>{"a", "<table>", ""}));
    const auto& cell = doc.body[1]->table()->rows[0].cells[0].blocks;
    ASSERT_EQ(cell.size(), 2u);
    EXPECT_EQ(cell[1]->paragraph()->text(), "");
    EXPECT_EQ(doc.parts->get(id)->blocks.size(), 1u);

    Document plain = doc_with({para("only")});
    const Document before = plain;
    normalize_document(plain);
    EXPECT_EQ(plain, before);
    EXPECT_TRUE(plain.body[0].shares_with(before.body[0]));
}

TEST(AddPart, TakesTheNextFreeId)
{
    const auto with_ids = [](std::vector<std::uint32_t> ids) {
        Document doc = new_document();
        for (auto id : ids)
            doc.parts.make_mut().insert_or_assign(id, Part{PartKind::Header, {para("")}, {}});
        return doc;
    };
    struct Case {
        const char* name;
        std::vector<std::uint32_t> ids;
        std::uint32_t want;
    };
    const std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
    const Case cases[] = {
        {"none", {}, 1},
        {"after the largest", {1, 2, 5}, 6},
        {"gap below the maximum", {1, 2, max}, 3},
        {"gap at one", {4, max}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = with_ids(c.ids);
        const std::uint32_t id = MUST(add_part(doc, PartKind::Comment, {}));
        EXPECT_EQ(id, c.want);
        ASSERT_EQ(doc.parts->get(id)->blocks.size(), 1u);  // an empty list gets a paragraph
        EXPECT_EQ(doc.parts->get(id)->kind, PartKind::Comment);
    }
}

TEST(AddMedia, ReusesIdenticalBytesAndFindsAFreeName)
{
    Document doc = new_document();
    const auto png = base::make_bytes({1, 2, 3});
    EXPECT_EQ(add_media(doc, png, "png"), "image1.png");
    EXPECT_EQ(add_media(doc, base::make_bytes({1, 2, 3}), "png"), "image1.png");
    EXPECT_EQ(doc.media->size(), 1u);

    Document named = new_document();
    named.media.make_mut().insert_or_assign("image2.png", base::make_bytes({9}));
    named.media.make_mut().insert_or_assign("logo.gif", base::make_bytes({8}));
    EXPECT_EQ(add_media(named, base::make_bytes({7}), "png"), "image3.png");
}

TEST(SetCustomProp, MatchesNamesWithoutCase)
{
    Document doc = new_document();
    doc.customProps.make_mut().push_back({"status", "i4", "1"});
    set_custom_prop(doc, "STATUS", "done");
    set_custom_prop(doc, "Other", "x");
    ASSERT_EQ(doc.customProps->size(), 2u);
    EXPECT_EQ((*doc.customProps)[0], (CustomProp{"status", "lpwstr", "done"}));
    EXPECT_EQ((*doc.customProps)[1], (CustomProp{"Other", "lpwstr", "x"}));
}

TEST(TextBoxChains, FollowLinksFromHeads)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::optional<std::uint32_t>>> boxes;
        std::vector<std::vector<std::uint32_t>> chains;
    };
    const Case cases[] = {
        {"cycle", {{3, 4}, {4, 3}}, {}},
        {"two into one", {{3, 4}, {4, std::nullopt}, {5, 4}}, {{3, 4}}},
        {"three long", {{1, 2}, {2, 3}, {3, std::nullopt}}, {{1, 2, 3}}},
        {"self link", {{1, 1}}, {}},
        {"dangling", {{1, 9}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = new_document();
        for (const auto& [id, next] : c.boxes)
            add_text_box(doc, id, next);
        EXPECT_EQ(part_link_chains(doc), c.chains);
    }
    Document doc = new_document();
    add_text_box(doc, 1, 2);
    add_text_box(doc, 2, std::nullopt);
    EXPECT_EQ(text_box_chain_of(doc, 2), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(text_box_chain_of(doc, 7), std::nullopt);
}

TEST(TextBoxes, OrphansAreRemovedAndTheirLinksCleared)
{
    Document doc = doc_with({para_with("ab", {{1, shape_showing(2)}})});
    add_text_box(doc, 2, 3);
    add_text_box(doc, 3, std::nullopt);  // shown by nothing
    add_text_box(doc, 4, std::nullopt);  // shown from inside box 2
    doc.parts.make_mut().get(2)->blocks = {para_with("x", {{0, shape_showing(4)}})};

    remove_orphan_text_boxes(doc);
    EXPECT_TRUE(doc.parts->contains(2));
    EXPECT_TRUE(doc.parts->contains(4));
    EXPECT_FALSE(doc.parts->contains(3));
    EXPECT_FALSE(doc.parts->get(2)->body.next.has_value());

    // A shape deleted from the body takes its text boxes along at the next clean-up.
    doc.body = {para("gone")};
    remove_orphan_text_boxes(doc);
    EXPECT_TRUE(doc.parts->empty());
}

TEST(TextBoxes, AnchorAndFrameSizes)
{
    InlineObject::Group group;
    group.w = 200;
    group.h = 100;
    group.ch_w = 100;
    group.ch_h = 0;  // no usable extent: factor 1
    group.children.push_back(GroupChild{0, 0, shape_showing(6, 30, 40)});
    Document doc = doc_with({para("start"), para_with("abc", {{1, shape_showing(5, 11, 22)}, {2, InlineObject{group}}})});
    add_text_box(doc, 5, std::nullopt);
    add_text_box(doc, 6, std::nullopt);

    EXPECT_EQ(text_box_anchor_pos(doc, 5), body_pos(1, 4));
    EXPECT_EQ(text_box_anchor_pos(doc, 6), body_pos(1, 8));
    EXPECT_EQ(text_box_anchor_pos(doc, 9), std::nullopt);

    const auto sizes = text_box_sizes(doc, {5, 6, 9});
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(*sizes.get(5), (FrameSize{11, 22}));
    EXPECT_EQ(*sizes.get(6), (FrameSize{60, 40}));
}

TEST(ShapeIds, NextIsOneAboveTheLargest)
{
    EXPECT_EQ(next_shape_id(new_document()), 1u);
    InlineObject::Group group;
    group.children.push_back(GroupChild{0, 0, shape_showing(std::nullopt, 1, 1, 40)});
    Document doc = doc_with({one_cell_table({para_with("a", {{0, shape_showing(std::nullopt, 1, 1, 7)}})}),
                             para_with("b", {{1, InlineObject{group}}})});
    EXPECT_EQ(next_shape_id(doc), 41u);
    doc.body.push_back(para_with("", {{0, shape_showing(std::nullopt, 1, 1, std::numeric_limits<std::uint32_t>::max())}}));
    EXPECT_EQ(next_shape_id(doc), std::numeric_limits<std::uint32_t>::max());
}

TEST(Queries, BookmarksParagraphsAndWords)
{
    Document doc = doc_with({para_with("one two", {{4, InlineObject{InlineObject::BookmarkStart{"mark"}}}}),
                             one_cell_table({para("three"), para("four five")}),
                             para_with("see", {{3, InlineObject{InlineObject::NoteRef{NoteKind::Footnote, 1, ""}}}})});
    const std::uint32_t note = MUST(add_part(doc, PartKind::Footnote, {para("note words")}));
    ASSERT_EQ(note, 1u);
    MUST(add_part(doc, PartKind::Header, {para("not counted")}));
    doc.body.push_back(para(""));

    EXPECT_EQ(bookmark_list(doc), (std::vector<BookmarkEntry>{{"mark", body_pos(0, 4)}}));
    EXPECT_EQ(paragraph_count(doc.body), 5u);
    EXPECT_EQ(story_word_count(doc, StoryRef::body()), 6u);
    EXPECT_EQ(story_word_count(doc, StoryRef::part(9)), 0u);
    EXPECT_EQ(document_word_count(doc), 8u);
}

TEST(Queries, EveryoneGroup)
{
    for (const char* yes : {"everyone", "EVERYONE", "Everyone"})
        EXPECT_TRUE(is_everyone_group(yes)) << yes;
    for (const char* no : {"everyone ", "every one", "", "editors"})
        EXPECT_FALSE(is_everyone_group(no)) << no;
}
