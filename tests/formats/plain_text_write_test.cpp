/*
 * Checks how a document is written as plain text, and the list markers used for it. Most tests
 * wrap a body in a document with two ready-made lists, write it and compare the whole string, so
 * separators and markers are checked along with the words. The last test drives the marker
 * function directly, passing one state object through successive calls because the counters live
 * in it.
 */
#include "formats/plain_text.h"

#include "plain_text_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::formats {
namespace {

using namespace plain_text_fixtures;

// One list instance (id 1) whose level 0 is numbered and level 1 a bullet, another (id 2) all
// bullets.
doc::Document list_document(doc::BlockList body)
{
    auto document = doc::new_document();
    auto& numbering = document.numbering.make_mut();
    doc::AbstractNum numbered{.id = 10};
    numbered.levels.resize(9);
    // All nine levels become bullets first; level 0 is changed after the loop, which would
    // otherwise overwrite it.
    for (auto& level : numbered.levels)
        level.format = doc::NumFormat::Bullet;
    numbered.levels[0].format = doc::NumFormat::Decimal;
    doc::AbstractNum bullets{.id = 20};
    bullets.levels.resize(9);
    for (auto& level : bullets.levels)
        level.format = doc::NumFormat::Bullet;
    numbering.abstracts = {numbered, bullets};
    // Paragraphs refer to the id of a Num, which leads through abstractId to the levels: 1 to 10,
    // 2 to 20.
    numbering.nums = {doc::Num{.id = 1, .abstractId = 10}, doc::Num{.id = 2, .abstractId = 20}};
    document.body = std::move(body);
    return document;
}

TEST(plain_text_write, lines_lists_tables_and_breaks)
{
    struct Case {
        std::string_view name;
        doc::BlockList body;
        std::string text;
    };
    const doc::NumRef numbered{1, 0};
    const doc::NumRef bullet1{1, 1};
    // Not const, because the loop moves each body out. Rows end in CRLF, cells are parted by a tab
    // and paragraphs within one cell by a space. A plain paragraph or a table between two numbered
    // ones sets the count back to 1. The literal with 0x0E is split so that the c after it is not
    // read as a hex digit.
    Case cases[] = {
        {"paragraphs", {para("x"), para("y")}, "x\r\ny"},
        {"numbered", {para("a", numbered), para("b", numbered), para("c", numbered)}, "1.\ta\r\n2.\tb\r\n3.\tc"},
        {"plain paragraph restarts", {para("a", numbered), para("p"), para("b", numbered)}, "1.\ta\r\np\r\n1.\tb"},
        {"bullet at level 1", {para("a", bullet1)}, "\t◦\ta"},
        {"table", {table({{{para("a")}, {para("b")}}, {{para("c")}, {para("d"), para("e")}}})}, "a\tb\r\nc\td e"},
        {"table restarts numbering",
         {para("a", numbered), table({{{para("t")}}}), para("b", numbered)},
         "1.\ta\r\nt\r\n1.\tb"},
        // A page break ends the flattened paragraph, so what follows it starts a line.
        {"breaks", {para("l1\nl2\fp\x0E" "c")}, "l1\r\nl2\r\npc"},
        {"empty body", {}, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(write_plain_text(list_document(std::move(c.body))), c.text);
    }
}

// The flattening turns tables nested eight deep into the paragraphs of their cells, so text that
// deep is written instead of coming out empty.
TEST(plain_text_write, keeps_the_text_of_deeply_nested_tables)
{
    doc::SharedBlock inner = table({{{para("deep")}}});
    // Twelve wraps around the first table give thirteen levels, well past the eight that are
    // flattened.
    for (int i = 0; i < 12; ++i)
        inner = table({{{inner}}});
    EXPECT_EQ(write_plain_text(list_document({inner})), "deep");
}

TEST(plain_text_write, leaves_out_what_the_reader_does_not_see)
{
    auto document = list_document({});
    auto& revisions = document.revisions.make_mut();
    revisions.push_back(doc::Revision{doc::RevisionKind::Delete, "A", "", {}});
    doc::CharProps deleted;
    // Refers to the revision pushed above, at index 0.
    deleted.del = 0;
    doc::CharProps hidden;
    hidden.hidden = true;
    doc::CharProps symbol;
    symbol.font = base::OptStr("Symbol");
    auto paragraph = doc::new_paragraph();
    {
        auto edit = paragraph.edit();
        edit.text() = "keep gone hid \xEF\x80\xA1 \xEF\xBF\xBC \xEF\xBF\xBC";
        // Run lengths count UTF-8 bytes and must add up to the text: 5 + 5 + 4 + 4 + 7 = 25. The
        // symbol takes three bytes plus a space, and the last run holds two three-byte
        // placeholders with a space between them.
        edit.runs() = {doc::Run{5, doc::share_run_props({})}, doc::Run{5, doc::share_run_props(deleted)},
                       doc::Run{4, doc::share_run_props(hidden)}, doc::Run{4, doc::share_run_props(symbol)},
                       doc::Run{7, doc::share_run_props({})}};
        doc::InlineObject::Field field;
        field.result = "7";
        doc::InlineObject::Ruby ruby;
        ruby.base = "base";
        // The objects belong to the U+FFFC placeholders in order: the field is written as its
        // result, the ruby as its base text.
        edit.objects() = {doc::InlineObject{field}, doc::InlineObject{ruby}};
    }
    document.body = {doc::share_block(std::move(paragraph))};
    // U+F021 in the Symbol font is the exclamation mark.
    EXPECT_EQ(write_plain_text(document), "keep ! 7 base");
}

TEST(plain_text_write, markers_cycle_by_level)
{
    flow::ListMarkerState state;
    EXPECT_EQ(flow::list_marker_text(state, flow::ListKind::Ordered, 1), "a.");
    EXPECT_EQ(flow::list_marker_text(state, flow::ListKind::Ordered, 1), "b.");
    EXPECT_EQ(flow::list_marker_text(state, flow::ListKind::Ordered, 2), "i.");
    // The count of level 1 outlives the visit to level 2, but coming back to level 1 makes level 2
    // start again at "i.".
    EXPECT_EQ(flow::list_marker_text(state, flow::ListKind::Ordered, 1), "c.");
    EXPECT_EQ(flow::list_marker_text(state, flow::ListKind::Ordered, 2), "i.");
    EXPECT_EQ(flow::list_marker_text(state, flow::ListKind::Bullet, 5), "▪");
}

}
}
