/*
 * Tests document.inspect, the command that describes a whole document as JSON: a list of body
 * blocks with text, formatting and table cells, then parts, selection, counts and undo state. The
 * tests build bodies with the shared fixtures, run the command on a session and read the answer.
 * Two limits shape it, one on the blocks listed and one on the formatted runs of a paragraph, and
 * several tests go past them on purpose. Members with nothing to say are left out of a paragraph's
 * entry, so a null pointer from get() is often the expected result.
 */
#include "engine/cmd/file/agents.h"

#include "agents_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace agents_fixtures;

// Runs of the given lengths over a text of as many bytes, each formatted or plain as marked.
doc::Paragraph paragraph_of_runs(const std::vector<std::pair<std::uint64_t, bool>>& runs)
{
    // The text is made exactly as long as the runs together, so that they cover it without a gap
    // or an overrun.
    std::uint64_t total = 0;
    for (const auto& [len, formatted] : runs)
        total += len;
    doc::Paragraph paragraph = doc::paragraph_from_text(std::string(total, 'x'), {});
    {
        auto edit = paragraph.edit();
        // Drops the runs that came with the text; the given ones would otherwise follow them and
        // reach past its end.
        edit.runs().clear();
        for (const auto& [len, formatted] : runs)
            edit.runs().push_back(doc::Run{len, formatted ? doc::share_run_props(bold()) : doc::unset_run_props()});
    }
    return paragraph;
}

// The reference points into the report, so the report has to outlive it. A caller that passes a
// temporary must copy what it needs in the same statement.
const json::Value& blocks_of(const json::Value& report) { return *report.get("blocks"); }

TEST(DocumentInspect, KeepsTheFirst2000BlocksAndHonoursTheTextSwitch)
{
    // 500 blocks more than the limit, so the list has to stop before the body does.
    doc::BlockList body;
    for (int i = 0; i < 2500; ++i)
        body.push_back(paragraph_block("line " + std::to_string(i)));
    Session session = session_of(std::move(body));

    const json::Value full = run(session, "document.inspect");
    const auto& blocks = *blocks_of(full).as_array();
    ASSERT_EQ(blocks.size(), kMaxInspectedBlocks);
    EXPECT_EQ(blocks.front().get("index")->u64(), 0U);
    EXPECT_EQ(blocks.back().get("index")->u64(), 1999U);
    EXPECT_EQ(blocks.back().get("text")->str(), "line 1999");
    // 2500 paragraphs of two words each: the count covers the whole document and not just the 2000
    // blocks listed.
    EXPECT_EQ(full.get("words")->u64(), 5000U);

    // Only the JSON value false leaves the texts out; the lengths stay.
    for (const auto& [given, with_text] : std::vector<std::pair<std::string_view, bool>>{
             {R"({"text": false})", false}, {R"({"text": "no"})", true}, {R"({"text": 0})", true}, {"{}", true}}) {
        SCOPED_TRACE(std::string(given));
        const json::Value report = run(session, "document.inspect", given);
        const json::Value& first = *blocks_of(report).at(0);
        EXPECT_EQ(first.get("len")->u64(), 6U);
        EXPECT_EQ(first.get("text") != nullptr, with_text);
    }
}

TEST(DocumentInspect, ParagraphEntriesCarryTheirFormattingAndLimits)
{
    doc::Paragraph styled = doc::paragraph_from_text("Title", {});
    {
        auto edit = styled.edit();
        edit.props().style = doc::OptStr("Heading1");
        // List 3 at level 1, as the expected "list" member below shows.
        edit.props().numbering = doc::NumRef{3, 1};
    }
    doc::Paragraph unlisted = doc::paragraph_from_text("plain", {});
    unlisted.edit().props().numbering = doc::NumRef{0, 0};
    doc::Paragraph with_object = doc::paragraph_from_text("ab", {});
    // The object goes between "a" and "b", so that the text given must close up around it.
    MUST(doc::insert_object_in_paragraph(with_object, 1, doc::InlineObject{doc::InlineObject::Image{}}, {}));

    // 80 formatted runs with a plain one between each pair: only the first 50 formatted ones are
    // listed, at their offsets among all the runs.
    std::vector<std::pair<std::uint64_t, bool>> mixed;
    // Each pair takes three bytes, two formatted and one plain, so the formatted run n starts at
    // 3n, counting from 0.
    for (int i = 0; i < 80; ++i) {
        mixed.emplace_back(2, true);
        mixed.emplace_back(1, false);
    }

    doc::BlockList body;
    body.push_back(doc::share_block(doc::Block(std::move(styled))));
    body.push_back(doc::share_block(doc::Block(std::move(unlisted))));
    body.push_back(doc::share_block(doc::Block(std::move(with_object))));
    body.push_back(doc::share_block(doc::Block(paragraph_of_runs(mixed))));
    body.push_back(paragraph_block("unformatted"));
    Session session = session_of(std::move(body));
    const json::Value report = run(session, "document.inspect");
    const json::Value& blocks = blocks_of(report);

    const json::Value& title = *blocks.at(0);
    EXPECT_EQ(title.get("style")->str(), "Heading1");
    EXPECT_EQ(title.get("list")->to_compact(), R"({"level":1,"num":3})");
    EXPECT_EQ(title.get("props")->get("style")->str(), "Heading1");

    const json::Value& plain = *blocks.at(1);
    EXPECT_EQ(plain.get("style")->str(), "Normal");
    EXPECT_EQ(plain.get("list"), nullptr) << "a list id of 0 is no list";
    // The numbering with id 0 is still set on the paragraph, so "props" appears although "list"
    // does not.
    EXPECT_NE(plain.get("props"), nullptr);

    const json::Value& object = *blocks.at(2);
    EXPECT_EQ(object.get("len")->u64(), 5U) << "the object counts as the three bytes of U+FFFC";
    // The length counts the object's bytes, 2 + 3 = 5, but the text leaves its character out, so
    // the two do not match in size.
    EXPECT_EQ(object.get("text")->str(), "ab");
    ASSERT_NE(object.get("objects"), nullptr);
    EXPECT_EQ(object.get("objects")->as_array()->size(), 1U);
    EXPECT_EQ(object.get("runs"), nullptr);

    const json::Value& runs = *blocks.at(3)->get("runs");
    ASSERT_EQ(runs.as_array()->size(), kMaxInspectedRuns);
    EXPECT_EQ(runs.at(0)->to_compact(), R"({"end":2,"props":{"bold":true},"start":0})");
    // The plain run from 2 to 3 is skipped in the list but still moves the offsets on.
    EXPECT_EQ(runs.at(1)->get("start")->u64(), 3U);
    // The last one listed is number 49: 3 x 49 = 147, and two bytes on is 149.
    EXPECT_EQ(runs.at(49)->get("start")->u64(), 147U);
    EXPECT_EQ(runs.at(49)->get("end")->u64(), 149U);

    // A paragraph with nothing set lacks these members altogether instead of having them empty.
    const json::Value& last = *blocks.at(4);
    for (std::string_view key : {"runs", "props", "list", "objects", "sectionBreak"})
        EXPECT_EQ(last.get(key), nullptr) << key;
}

// The column count is the larger of the grid's length and the widest row, where a row's width is
// the sum of its spans, each held between 1 and 63.
TEST(DocumentInspect, TablesCountColumnsFromTheWidestRow)
{
    struct Case {
        std::string_view name;
        std::size_t grid;
        std::vector<std::vector<std::uint32_t>> spans;
        std::uint64_t cols;
    };
    // Worked through: two cells of span 1 stay under a grid of 5; 2 + 1 + 1 = 4 beats a grid of 3;
    // three spans of 0 make 3; 1000 and 1 make 63 + 1 = 64.
    const std::vector<Case> cases = {
        {"the grid when it is widest", 5, {{1, 1}}, 5},
        {"a row spanning more than the grid", 3, {{2, 1, 1}, {1}}, 4},
        {"a span of 0 counts as 1", 1, {{0, 0, 0}}, 3},
        {"a span above 63 counts as 63", 2, {{1000, 1}}, 64},
        {"no rows", 0, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        doc::Table table;
        table.grid.assign(c.grid, 36.0f);
        for (const auto& spans : c.spans) {
            std::vector<doc::Cell> cells;
            for (auto span : spans)
                cells.push_back(cell_of("c", span));
            table.rows.push_back(row_of(std::move(cells)));
        }
        EXPECT_EQ(table_column_count(table), c.cols);
    }

    // Cell texts: the cell's own paragraphs one per line; a nested table adds nothing.
    doc::Cell layered = cell_of("top");
    // The nested table sits between the two paragraphs of the cell, so its text would show up in
    // the middle if it were taken in.
    doc::Table inner;
    inner.rows.push_back(row_of({cell_of("hidden")}));
    layered.blocks.push_back(doc::share_block(doc::Block(std::move(inner))));
    layered.blocks.push_back(paragraph_block("bottom"));
    doc::Table table;
    table.grid.assign(3, 36.0f);
    table.props.style = doc::OptStr("TableGrid");
    // This row is 1 + 1 = 2 wide, as the span of 0 counts as 1. The next is 2 + 1 + 1 = 4, which
    // beats the grid of 3 and gives the 4 columns expected below.
    table.rows.push_back(row_of({std::move(layered), cell_of("wide", 0)}));
    table.rows.push_back(row_of({cell_of("a", 2), cell_of("b"), cell_of("c")}));
    doc::BlockList body;
    body.push_back(doc::share_block(doc::Block(std::move(table))));
    body.push_back(paragraph_block("after"));
    Session session = session_of(std::move(body));

    const json::Value report = run(session, "document.inspect");
    const json::Value& entry = *blocks_of(report).at(0);
    // Compares the whole entry as text, so a member added to or missing from a table entry fails
    // here too.
    EXPECT_EQ(entry.to_compact(),
              R"({"cells":[["top\nbottom","wide"],["a","b","c"]],"cols":4,"index":0,"rows":2,)"
              R"("style":"TableGrid","type":"table"})");
}

TEST(DocumentInspect, ReportsTheRestOfTheDocument)
{
    doc::Document document = doc::new_document();
    document.body.clear();
    document.body.push_back(paragraph_block("one two"));
    document.body.push_back(paragraph_block("three"));
    // The id is kept because the expected parts are written with it; the footnote, added next,
    // gets the following number.
    const auto header = MUST(doc::add_part(document, doc::PartKind::Header, {paragraph_block("Head")}));
    MUST(doc::add_part(document, doc::PartKind::Footnote, {paragraph_block("note"), paragraph_block("more")}));
    document.core.make_mut().title = "Report";
    document.core.make_mut().revision = 7;
    document.settings.make_mut().trackChanges = true;
    doc::normalize_document(document);
    Session session = session_new(std::move(document));
    // From byte 4 of "one two" to byte 2 of "three", which is "two", the paragraph break and "th".
    session.selection.anchor = doc::Pos{doc::StoryRef::body(), {0}, 4};
    session.selection.focus = doc::Pos{doc::StoryRef::body(), {1}, 2};

    const json::Value report = run(session, "document.inspect");
    EXPECT_EQ(report.get("parts")->to_compact(), R"([{"id":)" + std::to_string(header) +
                                                      R"(,"kind":"header","text":"Head"},{"id":)" +
                                                      std::to_string(header + 1) +
                                                      R"(,"kind":"footnote","text":"note\nmore"}])");
    EXPECT_EQ(report.get("selection")->get("text")->str(), "two\nth");
    EXPECT_EQ(report.get("selection")->get("anchor")->get("off")->u64(), 4U);
    // "one", "two" and "three": the words in the header and the footnote are not counted.
    EXPECT_EQ(report.get("words")->u64(), 3U);
    EXPECT_EQ(report.get("pages")->u64(), 1U);
    EXPECT_EQ(report.get("comments")->u64(), 0U);
    EXPECT_TRUE(report.get("trackChanges")->boolean());
    EXPECT_EQ(report.get("properties")->get("title")->str(), "Report");
    EXPECT_EQ(report.get("properties")->get("revision")->u64(), 7U);
    const json::Value& sections = *report.get("sections");
    ASSERT_EQ(sections.as_array()->size(), 1U);
    // The only section ends at the last body block, index 1.
    EXPECT_EQ(sections.at(0)->get("endBlock")->u64(), 1U);
    EXPECT_TRUE(sections.at(0)->get("props")->get("pageW"));
    EXPECT_FALSE(report.get("canUndo")->boolean());
    EXPECT_FALSE(report.get("canRedo")->boolean());

    // An edit followed by its undo moves the document from one stack to the other, so canUndo goes
    // true and then false while canRedo ends up true.
    run(session, "text.insert", R"({"text": "x"})");
    EXPECT_TRUE(run(session, "document.inspect").get("canUndo")->boolean());
    run(session, "edit.undo");
    const json::Value undone = run(session, "document.inspect");
    EXPECT_FALSE(undone.get("canUndo")->boolean());
    EXPECT_TRUE(undone.get("canRedo")->boolean());
}

TEST(DocumentInspect, KeepsTrackedDeletionsThatDocumentTextLeavesOut)
{
    doc::Paragraph paragraph = doc::paragraph_from_text("keep gone rest", {});
    {
        doc::CharProps deleted;
        // The 0 is a value and not a "no": having del set at all marks the run as deleted.
        deleted.del = 0;
        auto edit = paragraph.edit();
        // 5 + 5 + 4 bytes: "keep ", "gone " and "rest", with the middle one deleted.
        edit.runs() = {doc::Run{5, doc::unset_run_props()}, doc::Run{5, doc::share_run_props(deleted)},
                       doc::Run{4, doc::unset_run_props()}};
    }
    doc::BlockList body;
    body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    Session session = session_of(std::move(body));

    EXPECT_EQ(run(session, "document.text").get("text")->str(), "keep rest");
    // Copied into a value, because the report is a temporary that is gone after this statement and
    // blocks_of() gives a reference into it.
    const json::Value entry = *blocks_of(run(session, "document.inspect")).at(0);
    EXPECT_EQ(entry.get("text")->str(), "keep gone rest");
    EXPECT_EQ(entry.get("runs")->at(0)->to_compact(), R"({"end":10,"props":{"del":0},"start":5})");
}

// Tens of thousands of blocks, runs and cells: the answer stays within its limits, and the walk
// over the runs stops at the limit instead of visiting them all.
TEST(DocumentInspect, HostileDocumentsStayWithinTheLimits)
{
    // Neighbouring runs here have equal formatting, one byte each; they are still expected as
    // separate entries, up to the limit.
    std::vector<std::pair<std::uint64_t, bool>> many_runs(50'000, {1, true});
    doc::Table wide;
    for (int r = 0; r < 100; ++r) {
        std::vector<doc::Cell> cells;
        // A span of 100 lies above the 63 that a cell may count for, so the row's width is 100 x
        // 63 = 6300 and not 10,000.
        for (int c = 0; c < 100; ++c)
            cells.push_back(cell_of("x", 100));
        wide.rows.push_back(row_of(std::move(cells)));
    }
    doc::BlockList body;
    body.push_back(doc::share_block(doc::Block(paragraph_of_runs(many_runs))));
    body.push_back(doc::share_block(doc::Block(std::move(wide))));
    // With the long paragraph and the table this makes 20,002 blocks, ten times the limit and
    // more.
    for (int i = 0; i < 20'000; ++i)
        body.push_back(paragraph_block("p"));
    Session session = session_of(std::move(body));

    // Turning the texts off does not remove the table's cells from the answer: all 100 rows are
    // still listed.
    const json::Value report = run(session, "document.inspect", R"({"text": false})");
    const json::Value& blocks = blocks_of(report);
    ASSERT_EQ(blocks.as_array()->size(), kMaxInspectedBlocks);
    EXPECT_EQ(blocks.at(0)->get("runs")->as_array()->size(), kMaxInspectedRuns);
    EXPECT_EQ(blocks.at(1)->get("cols")->u64(), 100U * 63U);
    EXPECT_EQ(blocks.at(1)->get("cells")->as_array()->size(), 100U);
}

}
}
