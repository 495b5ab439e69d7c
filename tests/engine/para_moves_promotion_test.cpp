/*
 * Tests the commands that promote, demote, move and sort paragraphs, and the one that turns a
 * paragraph right to left. Successful cases compare the resulting paragraph order, styles and,
 * where given, the selection, which has to follow the moved text. A second table holds the
 * situations where a command must refuse, such as tables and section breaks in the way. The last
 * test builds nested tables by hand and checks how far a direction change spreads from the caret.
 */
#include "engine/cmd/para/para.h"

#include "para_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace para_fixtures;

using testing::caret_at;

// Writes only the style id on the paragraph. The style sheet is not touched, so the id may name a
// style that the sheet lacks.
void with_heading(doc::Document& d, std::uint32_t block, const char* style)
{
    doc::make_block_mut(d.body[block]).paragraph()->edit().props().style = style;
}

std::string style_of(const Session& s, std::uint32_t block)
{
    return std::string(para(s, block).style.view());
}

// Blocks from `at` onwards shift down by one, so selections given after this call must count the
// table as a block. `at` may equal the block count, which appends.
void insert_table_at(doc::Document& d, std::uint32_t at)
{
    doc::Table table;
    table.grid = {100};
    table.rows = doc::new_table_rows(1, 1, 100);
    d.body.insert(d.body.begin() + at, doc::share_block(doc::Block{std::move(table)}));
}

TEST(Para, MovesPromotionAndSorting)
{
    // A selection ending at offset 0 leaves its last paragraph out of a move: from block 2 to the
    // start of block 4, only `c` and `d` go below `e`. If the moved run reaches the end of the
    // document, no paragraph follows to hold that end, so it becomes the end of `b`, at block 2,
    // offset 1. Sorting does include the paragraph at such an end: ` 2 figs` takes part, its
    // leading space is skipped, and 2, 9 and 10 compare as numbers, ahead of `zebra`.
    const CommandCase cases[] = {
        {.name = "promote a third-level heading", .text = "title\nbody",
         .prepare = [](doc::Document& d) { with_heading(d, 0, "Heading3"); }, .id = "para.promote",
         .paragraphs = {"title", "body"},
         .check = [](const Session& s) { EXPECT_EQ(style_of(s, 0), "Heading2"); }},
        {.name = "body text below a second-level heading becomes one", .text = "العنوان\nنص",
         .prepare = [](doc::Document& d) { with_heading(d, 0, "Heading2"); }, .selection = caret_at(1, 0),
         .id = "para.promote", .paragraphs = {"العنوان", "نص"},
         .check = [](const Session& s) { EXPECT_EQ(style_of(s, 1), "Heading2"); }},
        {.name = "body text with no heading before it becomes a first-level heading", .text = "body",
         .id = "para.promote", .paragraphs = {"body"},
         .check = [](const Session& s) { EXPECT_EQ(style_of(s, 0), "Heading1"); }},
        {.name = "a list paragraph and a heading promote together", .text = "item\nhead",
         .prepare = [](doc::Document& d) {
             // The second number is the list level. Promoting takes it from 2 to 1 and keeps the
             // list itself, while the heading in the same selection moves up by its style.
             doc::make_block_mut(d.body[0]).paragraph()->edit().props().numbering = doc::NumRef{1, 2};
             with_heading(d, 1, "Heading2");
         },
         .selection = {0, 1, 1, 1}, .id = "para.promote", .paragraphs = {"item", "head"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).numbering, std::optional(doc::NumRef{1, 1}));
             EXPECT_EQ(style_of(s, 1), "Heading1");
         }},
        {.name = "demoting adds the missing heading style with its character style", .text = "head",
         .prepare = [](doc::Document& d) {
             with_heading(d, 0, "Heading1");
             // The prefix match removes both `Heading2` and its character style `Heading2Char`, so
             // the command has to bring back what it needs.
             std::erase_if(d.styles.make_mut().styles, [](const doc::Style& st) { return st.id.starts_with("Heading2"); });
         },
         .id = "para.demote", .paragraphs = {"head"},
         .check = [](const Session& s) {
             EXPECT_EQ(style_of(s, 0), "Heading2");
             // Pointing the paragraph at the style is not enough; the definition must be in the
             // document's sheet too.
             EXPECT_NE(doc::style_by_exact_id(*s.document.styles, "Heading2"), nullptr);
             // The linked character style comes along where the built-in sheet has one.
             const auto builtin = doc::builtin_style_sheet();
             EXPECT_EQ(doc::style_by_exact_id(*s.document.styles, "Heading2Char") != nullptr,
                       doc::style_by_exact_id(builtin, "Heading2Char") != nullptr);
         }},
        {.name = "move up", .text = "one\ntwo\nthree", .selection = caret_at(1, 2), .id = "para.moveUp",
         .paragraphs = {"two", "one", "three"}, .after = caret_at(0, 2)},
        {.name = "a selection ending at a paragraph start moves the paragraphs before it", .text = "a\nb\nc\nd\ne\nf",
         .selection = {2, 0, 4, 0}, .id = "para.moveDown", .paragraphs = {"a", "b", "e", "c", "d", "f"},
         .after = testing::BodyRange{3, 0, 5, 0}},
        {.name = "moving down to the end puts the end at the run's last paragraph", .text = "a\nb\nc",
         .selection = {0, 0, 2, 0}, .id = "para.moveDown", .paragraphs = {"c", "a", "b"},
         .after = testing::BodyRange{1, 0, 2, 1}},
        {.name = "sort by leading number, then text", .text = "10 apples\n9 pears\nzebra\n 2 figs",
         .selection = {0, 1, 3, 0}, .id = "para.sort", .paragraphs = {" 2 figs", "9 pears", "10 apples", "zebra"},
         .after = testing::BodyRange{0, 0, 3, 0}},
        {.name = "sort descending", .text = "10 apples\n9 pears\nzebra\n 2 figs", .selection = {0, 0, 3, 2},
         .id = "para.sort", .params = json::Value::object({{"descending", true}}),
         .paragraphs = {"zebra", "10 apples", "9 pears", " 2 figs"}},
        {.name = "Arabic sorts by collation", .text = "ياسمين\nبرتقال\nتفاح", .selection = {0, 0, 2, 2},
         .id = "para.sort", .paragraphs = {"برتقال", "تفاح", "ياسمين"}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

// Makes `count` stops at the distinct positions 0 to `count` - 1, so none of them coincide.
json::Value many_stops(int count)
{
    auto stops = json::Value::array();
    for (int i = 0; i < count; ++i)
        stops.push(json::Value::object({{"pos", i}}));
    return stops;
}

TEST(Para, MovesPromotionAndSortingRefuse)
{
    struct Case {
        std::string name;
        std::string text;
        // An empty function is allowed and means that the text is used unchanged.
        std::function<void(doc::Document&)> prepare;
        testing::BodyRange selection;
        std::string id;
        json::Value params;
        std::string message;
    };
    // The inner lambda copies only the pointer, so the style name must outlive the case table, as
    // a string literal does.
    const auto heading = [](const char* style) { return [style](doc::Document& d) { with_heading(d, 0, style); }; };
    // The body becomes `one`, the table, `two`. That is why the sorting case selects up to block 2
    // although its text has two paragraphs.
    const auto table_after_first = [](doc::Document& d) { insert_table_at(d, 1); };
    // The edges of the heading range refuse in both directions: level 1 can't be promoted, and
    // level 9 can't be demoted. Body text can be promoted but not demoted. The tab case uses 65
    // stops, one more than the 64 allowed.
    const Case cases[] = {
        {"first heading level", "head", heading("Heading1"), caret_at(0, 0), "para.promote", json::Value::object(),
         "nothing to promote"},
        {"body text", "body", {}, caret_at(0, 0), "para.demote", json::Value::object(), "nothing to demote"},
        {"ninth heading level", "head", heading("Heading9"), caret_at(0, 0), "para.demote", json::Value::object(),
         "nothing to demote"},
        {"top", "one\ntwo", {}, caret_at(0, 1), "para.moveUp", json::Value::object(), "already at the top"},
        {"bottom", "one\ntwo", {}, caret_at(1, 1), "para.moveDown", json::Value::object(), "already at the bottom"},
        {"table below", "one\ntwo", table_after_first, caret_at(0, 1), "para.moveDown", json::Value::object(),
         "a table is in the way"},
        {"section break", "one\ntwo",
         [](doc::Document& d) { doc::make_block_mut(d.body[0]).paragraph()->edit().section() = doc::SectionProps{}; },
         caret_at(0, 1), "para.moveDown", json::Value::object(), "paragraphs don't move across a section break"},
        {"sorting over a table", "one\ntwo", table_after_first, {0, 0, 2, 1}, "para.sort", json::Value::object(),
         "sorting tables isn't supported here; use Table › Sort"},
        {"sixty-five tab stops", "one", {}, caret_at(0, 0), "para.tabs", json::Value::object({{"set", many_stops(65)}}),
         "bad parameters: at most 64 tab stops"},
        {"a tab stop read from a string", "one", {}, caret_at(0, 0), "para.tabs",
         json::Value::object({{"tabs", json::Value::array({json::Value("x")})}}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = doc::document_from_plain_text(c.text);
        // Calling an empty `std::function` throws, hence the test.
        if (c.prepare)
            c.prepare(document);
        auto session = session_new(std::move(document));
        session.selection = testing::body_selection(c.selection);
        testing::expect_refused(session, c.id, c.params, c.message);
    }
}

doc::SharedBlock text_block(std::string_view text)
{
    return doc::share_block(doc::Block{doc::paragraph_from_text(text, doc::CharProps{})});
}

// Takes the blocks by value and moves them in, so a finished table can itself be one of the blocks
// and tables can be nested.
doc::SharedBlock one_cell_table(doc::BlockList blocks)
{
    doc::Table table;
    table.grid = {100};
    doc::Cell cell;
    cell.blocks = std::move(blocks);
    doc::Row row;
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    return doc::share_block(doc::Block{std::move(table)});
}

TEST(Para, DirectionTurnsOnlyTheInnermostTable)
{
    doc::Document document = doc::document_from_plain_text("after");
    // Block 0 becomes the outer table and `after` moves to block 1. The outer cell holds the
    // paragraph `outer`, the inner table and an empty paragraph, in that order.
    document.body.insert(document.body.begin(),
                         one_cell_table({text_block("outer"), one_cell_table({text_block("أ"), text_block("ب")}),
                                         text_block("")}));
    auto session = session_new(std::move(document));
    // Each step into a table takes a row, a cell and a block. The path goes to block 0, row 0,
    // cell 0, then to block 1, the inner table, and in it to row 0, cell 0, block 0.
    const doc::BlockPath inner_first{0, 0, 0, 1, 0, 0, 0};
    // Both ends are the same position, so this is a caret in the first inner paragraph and not a
    // range.
    session.selection = Selection{doc::Pos{doc::StoryRef::body(), inner_first, 0},
                                  doc::Pos{doc::StoryRef::body(), inner_first, 0}};
    const auto before = session.document;
    ASSERT_TRUE(execute(session, "para.rtl", json::Value::object()).has_value());
    const auto body = doc::StoryRef::body();
    // A path to a table ends at the table's own block index, without a row or cell. The inner
    // table turns, but the outer one that contains it must not.
    EXPECT_TRUE(doc::table_at(session.document, body, {0, 0, 0, 1})->props.bidiVisual);
    EXPECT_FALSE(doc::table_at(session.document, body, {0})->props.bidiVisual);
    // The second inner paragraph turns too, although the caret is only in the first one.
    for (const doc::BlockPath& path : {inner_first, doc::BlockPath{0, 0, 0, 1, 0, 0, 1}}) {
        EXPECT_EQ(doc::paragraph_at(session.document, body, path)->props().bidi, std::optional(true));
    }
    // Checks that no direct direction was written at all on the outer table's own paragraph.
    EXPECT_FALSE(doc::paragraph_at(session.document, body, {0, 0, 0, 0})->props().bidi);

    // Outside any table only the paragraph turns.
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()).has_value());
    // One undo takes back the table flag and both paragraphs, which also gives the next part a
    // clean start.
    EXPECT_EQ(session.document, before);
    session.selection = testing::body_selection(caret_at(1, 0));
    ASSERT_TRUE(execute(session, "para.rtl", json::Value::object()).has_value());
    EXPECT_FALSE(doc::table_at(session.document, body, {0})->props.bidiVisual);
    EXPECT_EQ(doc::paragraph_at(session.document, body, {1})->props().bidi, std::optional(true));
}

}
}
