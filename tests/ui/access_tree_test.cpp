/*
 * Builds the accessibility tree of laid-out documents and checks its nodes, their order and their
 * ids. Most tests type a document through engine commands with `run`, then let `tree_of` lay it
 * out, place its pages on a made-up screen and build the tree. They walk down from `top_level` by
 * id, with `roles_of` and `text_under` reducing a branch to something that can be compared. A tree
 * describes the session at the moment it was built, so a test that edits or moves the caret builds
 * another one. The node limit is tested on trees filled by hand.
 */
#include "ui/access/access_tree.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// The id of the tree's root. Node ids are derived from it, so a test that works out an expected id
// must start from this same value.
constexpr std::uint64_t kRoot = 77;

// Carries out one engine command at the session's current caret or selection, so the order of
// calls matters. A refused command fails the test, but the ASSERT leaves only this helper and the
// caller's next lines still run.
void run(engine::Session& session, std::string_view id, json::Value params = json::Value::object())
{
    ASSERT_TRUE(engine::execute(session, id, params)) << id;
}

// The tree of every page, each drawn at 4/3 from (10, 20) down the screen.
DocAccessTree tree_of(engine::Session& session)
{
    const layout::SharedDocLayout laid_out = engine::session_layout(session);
    std::vector<Rect> rects;
    float top = 20;
    for (const layout::LayoutPage& page : laid_out->pages) {
        // A page of 612 by 792 points at the first position spans x from 10 to 826 and y from 20
        // to 1076. With the gap of 18, the next page starts at y = 1094.
        rects.push_back(Rect{{10, top}, {10 + page.width * 4 / 3, top + page.height * 4 / 3}});
        top = rects.back().max.y + 18;
    }
    // The builder takes one rectangle per page and a range of pages whose end is not included, so
    // 0 and `rects.size()` cover them all.
    return build_doc_access_tree(session.document, *laid_out, kRoot, rects, 0, rects.size(), session.selection.anchor,
                                 session.selection.focus);
}

// Keeps the order of `ids`, so an index into the result is also an index into the list passed in.
// Every id must be in the tree, as the node is used without a check.
std::vector<AccessRole> roles_of(const DocAccessTree& tree, const std::vector<std::uint64_t>& ids)
{
    std::vector<AccessRole> roles;
    for (std::uint64_t id : ids)
        roles.push_back(tree.find(id)->role);
    return roles;
}

// The values of the text runs under a node, in order.
std::string text_under(const DocAccessTree& tree, std::uint64_t id)
{
    // Goes depth first, so the text comes out in reading order even when runs sit inside links or
    // list items. Only text runs count: a list marker also has a value, but it is left out.
    const AccessNode* node = tree.find(id);
    std::string text = node->role == AccessRole::TextRun ? node->value.value_or("") : "";
    for (std::uint64_t child : node->children)
        text += text_under(tree, child);
    return text;
}

TEST(AccessTree, AnEmptyParagraphIsOneRunWithItsMark)
{
    engine::Session session = engine::session_new(doc::new_document());
    const DocAccessTree tree = tree_of(session);
    ASSERT_EQ(tree.top_level.size(), 1u);
    const AccessNode* paragraph = tree.find(tree.top_level[0]);
    EXPECT_EQ(paragraph->role, AccessRole::Paragraph);
    // Even without text the paragraph keeps one run, which gives the caret a node to stand in. Its
    // value is the paragraph mark, a newline of one byte.
    ASSERT_EQ(paragraph->children.size(), 1u);
    const AccessNode* run = tree.find(paragraph->children[0]);
    EXPECT_EQ(run->value, std::optional<std::string>("\n"));
    EXPECT_EQ(run->character_lengths, std::vector<std::uint8_t>{1});
    // A caret is a selection whose two ends are equal. Each end names a run and a character within
    // that run, not a place in the paragraph.
    EXPECT_EQ(tree.selection, (AccessSelection{{paragraph->children[0], 0}, {paragraph->children[0], 0}}));
}

TEST(AccessTree, RunsCarryTheirTextWordsAndPlaces)
{
    engine::Session session = engine::session_new(doc::new_document());
    run(session, "text.insert", json::Value::object({{"text", "Hello brave world"}}));
    const DocAccessTree tree = tree_of(session);
    const AccessNode* paragraph = tree.find(tree.top_level.at(0));
    ASSERT_EQ(paragraph->children.size(), 1u);
    const AccessNode* line = tree.find(paragraph->children[0]);
    EXPECT_EQ(line->value, std::optional<std::string>("Hello brave world\n"));
    // "Hello " and "brave " take six characters each, so the later words start at 6 and 12. The
    // word at the very start of the run is not listed.
    EXPECT_EQ(line->word_starts, (std::vector<std::uint8_t>{6, 12}));
    EXPECT_EQ(line->rtl, std::optional<bool>(false));
    // There are 17 typed characters and the paragraph mark, which has a position of its own.
    ASSERT_EQ(line->character_positions.size(), 18u);
    EXPECT_EQ(line->character_positions[0], 0);
    // Positions are measured from the start of the run and must grow strictly, the mark included;
    // two equal ones would leave a character without width.
    for (std::size_t i = 1; i < line->character_positions.size(); ++i)
        EXPECT_GT(line->character_positions[i], line->character_positions[i - 1]) << i;
    ASSERT_TRUE(line->bounds);
    // Inside the first page, below its top margin: 72 points at 4/3 from y = 20.
    EXPECT_GE(line->bounds->y0, 20 + 72 * 4.0 / 3 - 1);
    EXPECT_GT(line->bounds->x1, line->bounds->x0);
    EXPECT_LT(line->bounds->x1, 10 + 612 * 4.0 / 3);
    // The caret after "Hello" is the sixth character; the end of the paragraph is its mark.
    run(session, "caret.docStart");
    for (int i = 0; i < 5; ++i)
        run(session, "caret.right");
    EXPECT_EQ(tree_of(session).selection->focus.character, 5u);
    run(session, "caret.docEnd");
    // The text fills characters 0 to 16, so the end of the paragraph is the mark at 17.
    EXPECT_EQ(tree_of(session).selection->focus.character, 17u);
}

TEST(AccessTree, ArabicRunsReadRightToLeftWithoutCharacterPositions)
{
    engine::Session session = engine::session_new(doc::new_document());
    // Five letters, a space and seven letters. Each letter is two bytes in UTF-8, so the second
    // word starts at byte 11 but at character 6, and the check on `word_starts` below shows that
    // characters are counted.
    run(session, "text.insert", json::Value::object({{"text", "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"}}));
    run(session, "para.rtl");
    const DocAccessTree tree = tree_of(session);
    const AccessNode* line = tree.find(tree.find(tree.top_level.at(0))->children.at(0));
    EXPECT_EQ(line->rtl, std::optional<bool>(true));
    // Runs that read from right to left leave the positions out, so a reader of the tree must
    // accept an empty list here.
    EXPECT_TRUE(line->character_positions.empty());
    EXPECT_EQ(line->word_starts, std::vector<std::uint8_t>{6});
}

TEST(AccessTree, LinksAndLongLinesSplitTheRuns)
{
    engine::Session session = engine::session_new(doc::new_document());
    run(session, "text.insert", json::Value::object({{"text", "Visit page now"}}));
    run(session, "caret.docStart");
    // Six steps pass "Visit " and the next four extend the selection over "page", so the link is
    // set on exactly that word.
    for (int i = 0; i < 6; ++i)
        run(session, "caret.right");
    for (int i = 0; i < 4; ++i)
        run(session, "caret.right", json::Value::object({{"extend", true}}));
    run(session, "format.set", json::Value::object({{"props", json::Value::object({{"link", "https://example.org"}})}}));
    const DocAccessTree tree = tree_of(session);
    const AccessNode* paragraph = tree.find(tree.top_level.at(0));
    // The linked word leaves the paragraph's own runs: the link is a node between them and has a
    // text run of its own below it.
    ASSERT_EQ(roles_of(tree, paragraph->children),
              (std::vector<AccessRole>{AccessRole::TextRun, AccessRole::Link, AccessRole::TextRun}));
    const AccessNode* link = tree.find(paragraph->children[1]);
    EXPECT_EQ(link->url, std::optional<std::string>("https://example.org"));
    EXPECT_EQ(text_under(tree, paragraph->children[1]), "page");
    EXPECT_EQ(text_under(tree, paragraph->children[2]), " now\n");
    // The runs of a line are chained in reading order.
    const AccessNode* first = tree.find(paragraph->children[0]);
    const std::uint64_t linked = link->children.at(0);
    // The chain joins runs and skips the nodes that hold them: after the first run comes the run
    // inside the link, not the link, although the two runs have different parents.
    EXPECT_EQ(first->next_on_line, std::optional<std::uint64_t>(linked));
    EXPECT_EQ(tree.find(linked)->previous_on_line, std::optional<std::uint64_t>(paragraph->children[0]));

    // A line of 600 characters is three runs of at most 255.
    engine::Session long_line = engine::session_new(doc::new_document());
    // The tiny size lets the whole text stand on one line, so the limit of 255 is the only thing
    // that cuts it. It is set before typing so that the inserted text takes it.
    run(long_line, "format.size", json::Value::object({{"size", 1}}));
    run(long_line, "text.insert", json::Value::object({{"text", std::string(599, 'a')}}));
    const DocAccessTree split = tree_of(long_line);
    const AccessNode* one = split.find(split.top_level.at(0));
    std::vector<std::size_t> lengths;
    for (std::uint64_t id : one->children)
        lengths.push_back(split.find(id)->character_lengths.size());
    // With its mark the line has 599 + 1 = 600 characters, and 600 - 255 - 255 leaves 90 for the
    // last run.
    EXPECT_EQ(lengths, (std::vector<std::size_t>{255, 255, 90}));
}

TEST(AccessTree, PicturesAreImagesLabelledByTheirAltText)
{
    doc::Document document = doc::new_document();
    doc::InlineObject::Image picture;
    picture.w = 60;
    picture.h = 40;
    picture.alt = "A red square";
    // The picture is put in through the document functions before a session exists. These
    // references point into `document` and are not used after it has been moved into the session.
    auto& block = document.body[0].make_mut();
    auto& paragraph = std::get<doc::Paragraph>(block.value);
    ASSERT_TRUE(doc::insert_text_in_paragraph(paragraph, 0, "See  here", doc::CharProps{}));
    // The text has two spaces in the middle and offset 4 falls between them, which gives "See "
    // before the picture and " here" after it.
    ASSERT_TRUE(doc::insert_object_in_paragraph(paragraph, 4, doc::InlineObject{picture}, doc::CharProps{}));
    engine::Session session = engine::session_new(std::move(document));
    const DocAccessTree tree = tree_of(session);
    const AccessNode* node = tree.find(tree.top_level.at(0));
    ASSERT_EQ(roles_of(tree, node->children),
              (std::vector<AccessRole>{AccessRole::TextRun, AccessRole::Image, AccessRole::TextRun}));
    const AccessNode* image = tree.find(node->children[1]);
    EXPECT_EQ(image->label, std::optional<std::string>("A red square"));
    ASSERT_TRUE(image->bounds);
    // A width of 60 points drawn at 4/3 is 80 on the screen; the tolerance of 1 allows for
    // rounding.
    EXPECT_NEAR(image->bounds->x1 - image->bounds->x0, 60 * 4.0 / 3, 1);
    EXPECT_EQ(text_under(tree, node->children[0]), "See ");
    EXPECT_EQ(text_under(tree, node->children[2]), " here\n");
}

TEST(AccessTree, ListsHeadingsAndTables)
{
    engine::Session session = engine::session_new(doc::new_document());
    const std::vector<std::string> texts = {"One", "Two", "Three", "Plain", "Four", "Five", "Title"};
    // A new paragraph carries on the list of the one before, so "Two", "Three" and "Five" need no
    // command. "Plain" has to switch the bullets off, and "Four" switches them on again for a
    // second list.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            run(session, "text.newParagraph");
        run(session, "text.insert", json::Value::object({{"text", texts[i]}}));
        if (texts[i] == "Plain")
            run(session, "para.bullets", json::Value::object({{"off", true}}));
        else if (texts[i] == "Title")
            run(session, "para.heading1");
        else if (i == 0 || i == 4)
            run(session, "para.bullets");
    }
    // The heading is ended by a normal paragraph first, so that the table is not inserted into the
    // title.
    run(session, "text.newParagraph");
    run(session, "para.normal");
    run(session, "insert.table", json::Value::object({{"rows", 2}, {"cols", 3}}));

    const DocAccessTree tree = tree_of(session);
    const std::vector<AccessRole> top = roles_of(tree, tree.top_level);
    // Only the first four nodes have a fixed place. The table is searched for, because ordinary
    // paragraphs may stand before or after it.
    ASSERT_GE(top.size(), 5u);
    EXPECT_EQ(std::vector<AccessRole>(top.begin(), top.begin() + 4),
              (std::vector<AccessRole>{AccessRole::List, AccessRole::Paragraph, AccessRole::List, AccessRole::Heading}));
    const auto table_at = std::find(top.begin(), top.end(), AccessRole::Table);
    ASSERT_NE(table_at, top.end());
    const AccessNode* first = tree.find(tree.top_level[0]);
    EXPECT_EQ(roles_of(tree, first->children), std::vector<AccessRole>(3, AccessRole::ListItem));
    EXPECT_EQ(tree.find(tree.top_level[2])->children.size(), 2u);
    // The list's id comes from the block of its first item.
    const std::array<std::uint64_t, 1> block{4};
    // Blocks count from zero: "One" to "Plain" are 0 to 3, so the second list begins at block 4
    // with "Four".
    EXPECT_EQ(tree.top_level[2], derive_access_id(kRoot, "list", block));
    const AccessNode* item = tree.find(first->children[1]);
    // List levels count from one, so an item that is not nested has level 1.
    EXPECT_EQ(item->level, std::optional<std::uint64_t>(1));
    EXPECT_EQ(roles_of(tree, item->children), (std::vector<AccessRole>{AccessRole::ListMarker, AccessRole::TextRun}));
    EXPECT_EQ(tree.find(item->children[0])->value, std::optional<std::string>("\u2022"));
    // The bullet is a node of the item but not part of its text.
    EXPECT_EQ(text_under(tree, first->children[1]), "Two\n");
    const AccessNode* heading = tree.find(tree.top_level[3]);
    EXPECT_EQ(heading->level, std::optional<std::uint64_t>(1));

    // `top` was made from `top_level` in the same order, so the table's offset in one is its index
    // in the other.
    const AccessNode* table = tree.find(tree.top_level[static_cast<std::size_t>(table_at - top.begin())]);
    EXPECT_EQ(table->row_count, std::optional<std::uint64_t>(2));
    EXPECT_EQ(table->column_count, std::optional<std::uint64_t>(3));
    ASSERT_EQ(roles_of(tree, table->children), std::vector<AccessRole>(2, AccessRole::Row));
    const AccessNode* row = tree.find(table->children[1]);
    ASSERT_EQ(roles_of(tree, row->children), std::vector<AccessRole>(3, AccessRole::Cell));
    const AccessNode* cell = tree.find(row->children[2]);
    // Row and column indexes count from zero while the table's counts are totals: the last cell of
    // a table of 2 by 3 is at row 1, column 2.
    EXPECT_EQ(cell->row_index, std::optional<std::uint64_t>(1));
    EXPECT_EQ(cell->column_index, std::optional<std::uint64_t>(2));
    // A cell without text still holds its empty paragraph, so it is never a node without children.
    EXPECT_EQ(roles_of(tree, cell->children), std::vector<AccessRole>{AccessRole::Paragraph});
}

TEST(AccessTree, IdsStayFromOneBuildToTheNext)
{
    engine::Session session = engine::session_new(doc::new_document());
    run(session, "text.insert", json::Value::object({{"text", "Same"}}));
    const DocAccessTree a = tree_of(session);
    run(session, "text.newParagraph");
    run(session, "text.insert", json::Value::object({{"text", "more"}}));
    const DocAccessTree b = tree_of(session);
    ASSERT_EQ(b.top_level.size(), 2u);
    EXPECT_EQ(a.top_level[0], b.top_level[0]);
    // The two trees come from separate builds with an edit between them. A paragraph added below
    // must not change the ids above it, down to the text runs.
    EXPECT_EQ(a.find(a.top_level[0])->children, b.find(b.top_level[0])->children);

    // Written one after the other, 1 and 2 look the same as 12, so the parts must be kept apart
    // when the id is derived. The root and the kind of node have to count as well.
    const std::array<std::uint64_t, 2> one_two{1, 2};
    const std::array<std::uint64_t, 1> twelve{12};
    EXPECT_NE(derive_access_id(5, "run", one_two), derive_access_id(5, "run", twelve));
    EXPECT_NE(derive_access_id(5, "run", one_two), derive_access_id(6, "run", one_two));
    EXPECT_NE(derive_access_id(5, "link", one_two), derive_access_id(5, "run", one_two));
}

TEST(AccessTree, TheTreeStopsAtItsNodeLimit)
{
    DocAccessTree tree;
    tree.root = kRoot;
    // Nodes added without a parent go to the top level. The ids start at 1 and none repeats, so
    // the limit is the only reason for a refusal below.
    for (std::uint64_t i = 1; i <= kMaxAccessNodes; ++i)
        ASSERT_TRUE(access_add_node(tree, i, std::nullopt, AccessNode{}));
    EXPECT_FALSE(access_add_node(tree, kMaxAccessNodes + 1, std::nullopt, AccessNode{}));
    // Tried twice to show that a full tree goes on refusing and that its size stays exactly at the
    // limit.
    EXPECT_FALSE(access_add_node(tree, kMaxAccessNodes + 2, std::nullopt, AccessNode{}));
    EXPECT_EQ(tree.nodes.size(), kMaxAccessNodes);

    // A refused node must leave no trace: after the repeated id and the unknown parent, the lists
    // below hold only the two nodes that were accepted.
    DocAccessTree small;
    EXPECT_TRUE(access_add_node(small, 1, std::nullopt, AccessNode{}));
    EXPECT_FALSE(access_add_node(small, 1, std::nullopt, AccessNode{})) << "a repeated id";
    EXPECT_FALSE(access_add_node(small, 2, 9, AccessNode{})) << "a parent not in the tree";
    EXPECT_TRUE(access_add_node(small, 3, 1, AccessNode{}));
    EXPECT_EQ(small.find(1)->children, std::vector<std::uint64_t>{3});
    EXPECT_EQ(small.top_level, std::vector<std::uint64_t>{1});
}

TEST(AccessTree, OnlyTheGivenPagesAreDescribed)
{
    engine::Session session = engine::session_new(doc::new_document());
    for (int i = 0; i < 80; ++i) {
        run(session, "text.insert", json::Value::object({{"text", "Line " + std::to_string(i)}}));
        run(session, "text.newParagraph");
    }
    const layout::SharedDocLayout laid_out = engine::session_layout(session);
    // The 80 paragraphs are there to overflow the first page. Without a second page the range
    // asked for below would not exist, so the test stops here.
    ASSERT_GE(laid_out->pages.size(), 2u);
    // Every page gets the same rectangle because this test looks at which text is described, not
    // at where it stands.
    std::vector<Rect> rects(laid_out->pages.size(), Rect{{0, 0}, {816, 1056}});
    const DocAccessTree second = build_doc_access_tree(session.document, *laid_out, kRoot, rects, 1, 2,
                                                       session.selection.anchor, session.selection.focus);
    ASSERT_FALSE(second.top_level.empty());
    EXPECT_NE(text_under(second, second.top_level[0]), "Line 0\n");
    const DocAccessTree none_shown = build_doc_access_tree(session.document, *laid_out, kRoot, rects, 0, 0,
                                                           session.selection.anchor, session.selection.focus);
    EXPECT_TRUE(none_shown.nodes.empty());
    // The session does have a caret, but with no page described there is no run it could refer to,
    // so the selection is absent.
    EXPECT_FALSE(none_shown.selection);
}

}
}
