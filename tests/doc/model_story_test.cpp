#include "doc/story.h"

#include "doc/construct.h"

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

Cell cell_of(BlockList blocks)
{
    Cell cell;
    cell.blocks = std::move(blocks);
    return cell;
}

// A table whose rows are given as lists of cell contents.
SharedBlock table(std::vector<std::vector<BlockList>> rows)
{
    Table t;
    for (auto& row_cells : rows) {
        Row row;
        for (auto& blocks : row_cells)
            row.cells.push_back(cell_of(std::move(blocks)));
        t.rows.push_back(std::move(row));
    }
    return share_block(Block(std::move(t)));
}

// a | table [[x, y], [p q]] | b
Document table_doc()
{
    return doc_with({para("a"), table({{{para("x")}, {para("y")}}, {{para("p"), para("q")}}}), para("b")});
}

std::string error_text(const ModelError& e) { return e.message(); }

}

TEST(StoryAddressing, EmptyPathNamesTheFirstBlock)
{
    Document doc = doc_with({para("first"), para("second")});
    const Paragraph* p = paragraph_at(doc, StoryRef::body(), {});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->text(), "first");
}

TEST(StoryAddressing, ResolvesIntoCells)
{
    Document doc = table_doc();
    struct Case {
        BlockPath path;
        const char* text;  // nullptr: no paragraph
    };
    const Case cases[] = {
        {{1, 0, 1, 0}, "y"}, {{1, 1, 0, 1}, "q"}, {{2}, "b"},  {{1}, nullptr},        {{1, 2, 0, 0}, nullptr},
        {{1, 0, 2, 0}, nullptr}, {{0, 0, 0, 0}, nullptr}, {{1, 0}, nullptr}, {{1, 0, 0}, nullptr}, {{3}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt_block_path(c.path));
        const Paragraph* p = paragraph_at(doc, StoryRef::body(), c.path);
        if (c.text) {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->text(), c.text);
        } else {
            EXPECT_EQ(p, nullptr);
        }
    }
    EXPECT_NE(table_at(doc, StoryRef::body(), {1}), nullptr);
    EXPECT_EQ(table_at(doc, StoryRef::body(), {0}), nullptr);
}

TEST(StoryAddressing, WriteErrorsNameThePathOrStory)
{
    Document doc = table_doc();
    struct Case {
        const char* name;
        Result<void> got;
        const char* want;
    };
    const auto para_err = [&](StoryRef s, BlockPath p) -> Result<void> {
        auto r = paragraph_mut_at(doc, s, p);
        if (!r)
            return tl::make_unexpected(r.error());
        return {};
    };
    const auto table_err = [&](BlockPath p) -> Result<void> {
        auto r = table_mut_at(doc, StoryRef::body(), p);
        if (!r)
            return tl::make_unexpected(r.error());
        return {};
    };
    const Case cases[] = {
        {"short path", para_err(StoryRef::body(), {1, 2}), "no paragraph at 1/2"},
        {"three indices", para_err(StoryRef::body(), {1, 0, 0}), "no paragraph at 1/0/0"},
        {"table as paragraph", para_err(StoryRef::body(), {1}), "no paragraph at 1"},
        {"paragraph as table", table_err({0}), "no paragraph at 0"},
        {"row out of range", para_err(StoryRef::body(), {1, 5, 0, 0}), "no paragraph at 1/5/0/0"},
        {"not a table", para_err(StoryRef::body(), {0, 0, 0, 0}), "no paragraph at 0/0/0/0"},
        {"block out of range", para_err(StoryRef::body(), {9}), "no paragraph at 9"},
        {"missing part", para_err(StoryRef::part(9), {0}), "no story Part(9)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.got.has_value());
        EXPECT_EQ(error_text(c.got.error()), c.want);
    }
}

TEST(StoryAddressing, ErrorTextsOfEveryKind)
{
    EXPECT_EQ(ModelError::not_char_boundary(9).message(), "offset 9 is not a character boundary in the paragraph");
    EXPECT_EQ(ModelError::no_paragraph(fmt_block_path({2, 0, 1, 0})).message(), "no paragraph at 2/0/1/0");
    EXPECT_EQ(ModelError::no_paragraph(fmt_block_path({})).message(), "no paragraph at ");
    EXPECT_EQ(ModelError::no_story(story_debug_text(StoryRef::body())).message(), "no story Body");
    EXPECT_EQ(fmt_doc_error(ModelError::message_only("range spans stories")), "range spans stories");
}

TEST(StoryPositions, ClampRepairsOffsetsAndLostParagraphs)
{
    Document doc = doc_with({para("ab\xC3\xA9"), para("hello")});  // "abé": é is bytes 2..3
    const std::uint32_t header = MUST(add_part(doc, PartKind::Header, {para("head")}));
    struct Case {
        const char* name;
        Pos in;
        Pos want;
    };
    const Case cases[] = {
        {"inside a character", body_pos(0, 3), body_pos(0, 2)},
        {"past the end", body_pos(1, 99), body_pos(1, 5)},
        {"deleted paragraph", body_pos(7, 3), body_pos(1, 3)},
        {"deleted part", Pos{StoryRef::part(42), {0}, 1}, body_pos(0, 1)},
        {"existing part", Pos{StoryRef::part(header), {3}, 9}, Pos{StoryRef::part(header), {0}, 4}},
        {"inside a vanished table", Pos{StoryRef::body(), {1, 0, 0, 0}, 9}, body_pos(1, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clamp_pos(doc, c.in), c.want);
    }
}

TEST(StoryPositions, ClampBeforeEveryParagraphTakesTheFirst)
{
    Document doc = doc_with({table({{{para("x")}}}), para("b")});
    // Block 0 is a table, so path [0] names no paragraph and every paragraph path is greater.
    EXPECT_EQ(clamp_pos(doc, body_pos(0, 4)), (Pos{StoryRef::body(), {0, 0, 0, 0}, 1}));
}

TEST(StoryPositions, StartAndEndOfStories)
{
    Document doc = table_doc();
    EXPECT_EQ(story_start_pos(doc, StoryRef::body()), body_pos(0, 0));
    EXPECT_EQ(story_end_pos(doc, StoryRef::body()), body_pos(2, 1));
    const std::uint32_t id = MUST(add_part(doc, PartKind::Footer, {table({{{}}})}));
    EXPECT_EQ(story_end_pos(doc, StoryRef::part(id)), (Pos{StoryRef::part(id), {0}, 0}));
    EXPECT_EQ(story_start_pos(doc, StoryRef::part(77)), (Pos{StoryRef::part(77), {0}, 0}));
}

TEST(StoryPositions, NeighbouringParagraphsInReadingOrder)
{
    Document doc = table_doc();
    EXPECT_EQ(next_paragraph_path(doc, StoryRef::body(), {0}), (BlockPath{1, 0, 0, 0}));
    EXPECT_EQ(next_paragraph_path(doc, StoryRef::body(), {1, 1, 0, 1}), (BlockPath{2}));
    EXPECT_EQ(prev_paragraph_path(doc, StoryRef::body(), {2}), (BlockPath{1, 1, 0, 1}));
    EXPECT_EQ(next_paragraph_path(doc, StoryRef::body(), {2}), std::nullopt);
    EXPECT_EQ(prev_paragraph_path(doc, StoryRef::body(), {0}), std::nullopt);
    EXPECT_EQ(next_paragraph_path(doc, StoryRef::body(), {1}), std::nullopt);  // a table, not a paragraph
}

TEST(StorySections, ListsSectionBreaksThenTheLastSection)
{
    Document doc = doc_with({para("a"), para("b"), para("c")});
    ASSERT_EQ(section_list(doc).size(), 1u);
    EXPECT_EQ(section_list(doc)[0].block, 2u);

    SectionProps landscape;
    landscape.landscape = true;
    {
        auto edit = make_block_mut(doc.body[0]).paragraph()->edit();
        edit.section() = landscape;
    }
    const auto sections = section_list(doc);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].block, 0u);
    EXPECT_TRUE(sections[0].props.landscape);
    EXPECT_EQ(section_index_of_block(doc, 0), 0u);
    EXPECT_EQ(section_index_of_block(doc, 1), 1u);
    EXPECT_EQ(section_index_of_block(doc, 9), 0u);
}

TEST(StoryWalks, ParagraphPathsStopBelowLevelSixteen)
{
    // Seventeen tables nested inside each other: the paragraph in the innermost cell is at level 17.
    BlockList inner{para("deep")};
    for (int i = 0; i < 17; ++i)
        inner = BlockList{table({{std::move(inner)}})};
    Document doc = doc_with({para("top"), inner[0]});
    const auto paths = story_paragraph_paths(doc, StoryRef::body());
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], BlockPath{0});
    EXPECT_EQ(story_plain_text(doc, StoryRef::body(), PlainTextMode::Visible), "top\n");

    // Sixteen levels are still walked.
    BlockList reachable{para("deep")};
    for (int i = 0; i < 16; ++i)
        reachable = BlockList{table({{std::move(reachable)}})};
    doc.body = {reachable[0], para("end")};
    EXPECT_EQ(story_paragraph_paths(doc, StoryRef::body()).size(), 2u);
}

TEST(StoryWalks, RangesOfParagraphs)
{
    Document doc = table_doc();
    const Pos in_cell{StoryRef::body(), {1, 0, 1, 0}, 0};
    EXPECT_EQ(paragraphs_in_range(doc, body_pos(2, 1), in_cell),
              (std::vector<BlockPath>{{1, 0, 1, 0}, {1, 1, 0, 0}, {1, 1, 0, 1}, {2}}));
    EXPECT_EQ(paragraphs_in_range(doc, body_pos(0, 1), body_pos(0, 0)), (std::vector<BlockPath>{{0}}));
    EXPECT_TRUE(paragraphs_in_range(doc, body_pos(0, 0), Pos{StoryRef::part(1), {0}, 0}).empty());

    // From the end of one paragraph to the very start of the next: only the first is selected.
    EXPECT_EQ(selected_paragraph_paths(doc, body_pos(0, 1), Pos{StoryRef::body(), {1, 0, 0, 0}, 0}),
              (std::vector<BlockPath>{{0}}));
    EXPECT_EQ(selected_paragraph_paths(doc, body_pos(2, 0), body_pos(2, 0)), (std::vector<BlockPath>{{2}}));
}

TEST(StoryWalks, PathHelpers)
{
    EXPECT_EQ(table_path_of({2}), std::nullopt);
    EXPECT_EQ(table_path_of({2, 0, 1, 0}), (TablePathOf{{2}, 0, 1}));
    EXPECT_EQ(table_path_of({2, 0, 1, 3, 4, 5, 6}), (TablePathOf{{2, 0, 1, 3}, 4, 5}));
    EXPECT_EQ(with_last_index({}, 4), BlockPath{});
    EXPECT_EQ(with_last_index({1, 2, 3, 4}, 9), (BlockPath{1, 2, 3, 9}));
    EXPECT_TRUE(path_less({1}, {1, 0, 0, 0}));
    EXPECT_TRUE(path_less({1, 0, 0, 5}, {2}));
    EXPECT_FALSE(path_less({2}, {2}));
    EXPECT_EQ(ordered_range(body_pos(3, 0), Pos{StoryRef::part(1), {0}, 0}).start, body_pos(3, 0));
    EXPECT_EQ(ordered_range(Pos{StoryRef::part(2), {0}, 0}, Pos{StoryRef::part(1), {5}, 0}).start.story,
              StoryRef::part(1));
    EXPECT_EQ(ordered_range(body_pos(1, 5), body_pos(1, 2)).start, body_pos(1, 2));
}

TEST(StoryPlainText, LinesCellsAndEmptyParagraphs)
{
    struct Case {
        const char* name;
        BlockList body;
        const char* want;
    };
    Case cases[] = {
        {"letter then empty", {para("a"), para("")}, "a\n"},
        {"two empty", {para(""), para("")}, "\n"},
        {"nothing", {}, ""},
        {"table row", {para("a"), table({{{para("x")}, {para("y")}}}), para("b")}, "a\nx\ty\nb"},
        {"cell of two paragraphs", {table({{{para("p"), para("q")}}})}, "p q"},
        {"row without cells", {table({{}}), para("z")}, "\nz"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = doc_with(std::move(c.body));
        EXPECT_EQ(story_plain_text(doc, StoryRef::body(), PlainTextMode::Visible), c.want);
    }
    EXPECT_EQ(story_plain_text(table_doc(), StoryRef::part(3), PlainTextMode::Visible), "");
}

TEST(StoryPlainText, LeavesOutTrackedDeletions)
{
    Paragraph p = paragraph_from_text("keep gone", CharProps{});
    MUST(apply_char_props(p, 4, 9, [](CharProps& props) { props.del = 0u; }));
    Document doc = doc_with({share_block(Block(std::move(p)))});
    EXPECT_EQ(story_plain_text(doc, StoryRef::body(), PlainTextMode::WithoutDeletions), "keep");
    EXPECT_EQ(story_plain_text(doc, StoryRef::body(), PlainTextMode::Visible), "keep gone");
}

TEST(StoryWords, CountsPiecesWithLettersOrDigits)
{
    struct Case {
        const char* text;
        std::uint64_t words;
    };
    const Case cases[] = {
        {"", 0},
        {"  ", 0},
        {"- !", 0},
        {"can't", 1},
        {"3.14", 1},
        {"e.g.", 1},
        {"\xD9\xA3", 1},                 // Arabic-Indic digit three
        {"a\xEF\xBF\xBC" "b", 2},        // split by U+FFFC
        {"x\xC2\xA0y", 2},               // split by no-break space
        {"\xD9\x83\xD8\xAA\xD8\xA8 \xD8\xB9", 2},  // Arabic words
        {"one\ttwo\nthree", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(count_words(c.text), c.words);
    }
}

TEST(StoryWords, NumberedLabelsCountButBulletsDoNot)
{
    Numbering numbering;
    AbstractNum numbered;
    numbered.id = 1;
    numbered.levels.push_back(Level{});  // "%1." decimal
    AbstractNum bullets;
    bullets.id = 2;
    Level bullet;
    bullet.format = NumFormat::Bullet;
    bullet.text = "\xE2\x80\xA2";
    bullets.levels.push_back(bullet);
    numbering.abstracts = {numbered, bullets};
    numbering.nums = {Num{1, 1, {}, {}}, Num{2, 2, {}, {}}};

    const auto list_paragraph = [](std::uint32_t num) {
        Paragraph p = paragraph_from_text("two words", CharProps{});
        p.edit().props().numbering = NumRef{num, 0};
        return share_block(Block(std::move(p)));
    };
    const StyleSheet styles = empty_style_sheet();
    struct Case {
        const char* name;
        std::uint32_t num;
        std::uint64_t words;
    };
    for (const Case c : {Case{"numbered", 1, 3}, Case{"bullet", 2, 2}, Case{"missing list", 9, 2}}) {
        SCOPED_TRACE(c.name);
        ListCounters counters;
        EXPECT_EQ(blocks_word_count({list_paragraph(c.num)}, numbering, styles, counters, 0), c.words);
    }
}

TEST(StoryWalks, SkipsFieldEndMarkers)
{
    Paragraph p = paragraph_from_text("ab", CharProps{});
    MUST(insert_object_in_paragraph(p, 1, InlineObject{InlineObject::FieldEnd{}}, CharProps{}));
    MUST(insert_object_in_paragraph(p, 4, InlineObject{InlineObject::FieldEnd{}}, CharProps{}));
    MUST(insert_object_in_paragraph(p, 7, InlineObject{InlineObject::BookmarkEnd{"m"}}, CharProps{}));
    Document doc = doc_with({share_block(Block(std::move(p)))});
    EXPECT_EQ(skip_marker_objects(doc, body_pos(0, 1)), body_pos(0, 7));
    EXPECT_EQ(skip_marker_objects(doc, body_pos(0, 0)), body_pos(0, 0));
    EXPECT_EQ(skip_marker_objects(doc, body_pos(5, 1)), body_pos(5, 1));
}

TEST(StoryVisitGuard, RefusesRepeatsFifthIdsAndRunawayNesting)
{
    StoryVisitGuard guard;
    EXPECT_TRUE(visit_story_once(guard, 1));
    EXPECT_FALSE(visit_story_once(guard, 1));
    EXPECT_TRUE(visit_story_once(guard, 2));
    EXPECT_TRUE(visit_story_once(guard, 3));
    EXPECT_TRUE(visit_story_once(guard, 4));
    EXPECT_FALSE(visit_story_once(guard, 5));

    StoryVisitGuard nesting;
    ASSERT_TRUE(visit_story_once(nesting, 1));
    std::size_t accepted = 0;
    for (std::uint32_t id = 2; id < 200; ++id) {
        if (!visit_story_once(nesting, id))
            break;
        ++accepted;
        nesting.ids.pop_back();  // the caller is done with that story
    }
    EXPECT_EQ(accepted, 64u);
}
