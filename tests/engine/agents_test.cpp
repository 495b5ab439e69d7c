#include "engine/cmd/agents.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/table.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "json/value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

json::Value params(std::string_view text)
{
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : json::Value();
}

json::Value run(Session& session, std::string_view id, std::string_view text = "{}")
{
    auto result = execute(session, id, params(text));
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? std::string() : result.error().message());
    return result ? *result : json::Value();
}

std::string error_of(Session& session, std::string_view id, std::string_view text)
{
    const auto result = execute(session, id, params(text));
    return result ? "<ok> " + result->to_compact() : result.error().message();
}

doc::SharedBlock paragraph_block(std::string_view text, const doc::CharProps& props = {})
{
    return doc::share_block(doc::Block(doc::paragraph_from_text(text, props)));
}

doc::CharProps bold()
{
    doc::CharProps props;
    props.bold = true;
    return props;
}

// Runs of the given lengths over a text of as many bytes, each formatted or plain as marked.
doc::Paragraph paragraph_of_runs(const std::vector<std::pair<std::uint64_t, bool>>& runs)
{
    std::uint64_t total = 0;
    for (const auto& [len, formatted] : runs)
        total += len;
    doc::Paragraph paragraph = doc::paragraph_from_text(std::string(total, 'x'), {});
    {
        auto edit = paragraph.edit();
        edit.runs().clear();
        for (const auto& [len, formatted] : runs)
            edit.runs().push_back(doc::Run{len, formatted ? doc::share_run_props(bold()) : doc::unset_run_props()});
    }
    return paragraph;
}

doc::Cell cell_of(std::string_view text, std::uint32_t span = 1)
{
    doc::Cell cell;
    cell.blocks.push_back(paragraph_block(text));
    cell.props.span = span;
    return cell;
}

doc::Row row_of(std::vector<doc::Cell> cells)
{
    doc::Row row;
    row.cells = std::move(cells);
    return row;
}

Session session_of(doc::BlockList body)
{
    doc::Document document = doc::new_document();
    document.body = std::move(body);
    doc::normalize_document(document);
    return session_new(std::move(document));
}

const json::Value& blocks_of(const json::Value& report) { return *report.get("blocks"); }

TEST(DocumentInspect, KeepsTheFirst2000BlocksAndHonoursTheTextSwitch)
{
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
        edit.props().numbering = doc::NumRef{3, 1};
    }
    doc::Paragraph unlisted = doc::paragraph_from_text("plain", {});
    unlisted.edit().props().numbering = doc::NumRef{0, 0};
    doc::Paragraph with_object = doc::paragraph_from_text("ab", {});
    MUST(doc::insert_object_in_paragraph(with_object, 1, doc::InlineObject{doc::InlineObject::Image{}}, {}));

    // 80 formatted runs with a plain one between each pair: only the first 50 formatted ones are
    // listed, at their offsets among all the runs.
    std::vector<std::pair<std::uint64_t, bool>> mixed;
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
    EXPECT_NE(plain.get("props"), nullptr);

    const json::Value& object = *blocks.at(2);
    EXPECT_EQ(object.get("len")->u64(), 5U) << "the object counts as the three bytes of U+FFFC";
    EXPECT_EQ(object.get("text")->str(), "ab");
    ASSERT_NE(object.get("objects"), nullptr);
    EXPECT_EQ(object.get("objects")->as_array()->size(), 1U);
    EXPECT_EQ(object.get("runs"), nullptr);

    const json::Value& runs = *blocks.at(3)->get("runs");
    ASSERT_EQ(runs.as_array()->size(), kMaxInspectedRuns);
    EXPECT_EQ(runs.at(0)->to_compact(), R"({"end":2,"props":{"bold":true},"start":0})");
    EXPECT_EQ(runs.at(1)->get("start")->u64(), 3U);
    EXPECT_EQ(runs.at(49)->get("start")->u64(), 147U);
    EXPECT_EQ(runs.at(49)->get("end")->u64(), 149U);

    const json::Value& last = *blocks.at(4);
    for (std::string_view key : {"runs", "props", "list", "objects", "sectionBreak"})
        EXPECT_EQ(last.get(key), nullptr) << key;
}

TEST(DocumentInspect, TablesCountColumnsFromTheWidestRow)
{
    struct Case {
        std::string_view name;
        std::size_t grid;
        std::vector<std::vector<std::uint32_t>> spans;
        std::uint64_t cols;
    };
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
    doc::Table inner;
    inner.rows.push_back(row_of({cell_of("hidden")}));
    layered.blocks.push_back(doc::share_block(doc::Block(std::move(inner))));
    layered.blocks.push_back(paragraph_block("bottom"));
    doc::Table table;
    table.grid.assign(3, 36.0f);
    table.props.style = doc::OptStr("TableGrid");
    table.rows.push_back(row_of({std::move(layered), cell_of("wide", 0)}));
    table.rows.push_back(row_of({cell_of("a", 2), cell_of("b"), cell_of("c")}));
    doc::BlockList body;
    body.push_back(doc::share_block(doc::Block(std::move(table))));
    body.push_back(paragraph_block("after"));
    Session session = session_of(std::move(body));

    const json::Value report = run(session, "document.inspect");
    const json::Value& entry = *blocks_of(report).at(0);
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
    const auto header = MUST(doc::add_part(document, doc::PartKind::Header, {paragraph_block("Head")}));
    MUST(doc::add_part(document, doc::PartKind::Footnote, {paragraph_block("note"), paragraph_block("more")}));
    document.core.make_mut().title = "Report";
    document.core.make_mut().revision = 7;
    document.settings.make_mut().trackChanges = true;
    doc::normalize_document(document);
    Session session = session_new(std::move(document));
    session.selection.anchor = doc::Pos{doc::StoryRef::body(), {0}, 4};
    session.selection.focus = doc::Pos{doc::StoryRef::body(), {1}, 2};

    const json::Value report = run(session, "document.inspect");
    EXPECT_EQ(report.get("parts")->to_compact(), R"([{"id":)" + std::to_string(header) +
                                                      R"(,"kind":"header","text":"Head"},{"id":)" +
                                                      std::to_string(header + 1) +
                                                      R"(,"kind":"footnote","text":"note\nmore"}])");
    EXPECT_EQ(report.get("selection")->get("text")->str(), "two\nth");
    EXPECT_EQ(report.get("selection")->get("anchor")->get("off")->u64(), 4U);
    EXPECT_EQ(report.get("words")->u64(), 3U);
    EXPECT_EQ(report.get("pages")->u64(), 1U);
    EXPECT_EQ(report.get("comments")->u64(), 0U);
    EXPECT_TRUE(report.get("trackChanges")->boolean());
    EXPECT_EQ(report.get("properties")->get("title")->str(), "Report");
    EXPECT_EQ(report.get("properties")->get("revision")->u64(), 7U);
    const json::Value& sections = *report.get("sections");
    ASSERT_EQ(sections.as_array()->size(), 1U);
    EXPECT_EQ(sections.at(0)->get("endBlock")->u64(), 1U);
    EXPECT_TRUE(sections.at(0)->get("props")->get("pageW"));
    EXPECT_FALSE(report.get("canUndo")->boolean());
    EXPECT_FALSE(report.get("canRedo")->boolean());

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
        deleted.del = 0;
        auto edit = paragraph.edit();
        edit.runs() = {doc::Run{5, doc::unset_run_props()}, doc::Run{5, doc::share_run_props(deleted)},
                       doc::Run{4, doc::unset_run_props()}};
    }
    doc::BlockList body;
    body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    Session session = session_of(std::move(body));

    EXPECT_EQ(run(session, "document.text").get("text")->str(), "keep rest");
    const json::Value entry = *blocks_of(run(session, "document.inspect")).at(0);
    EXPECT_EQ(entry.get("text")->str(), "keep gone rest");
    EXPECT_EQ(entry.get("runs")->at(0)->to_compact(), R"({"end":10,"props":{"del":0},"start":5})");
}

// Tens of thousands of blocks, runs and cells: the answer stays within its limits, and the walk
// over the runs stops at the limit instead of visiting them all.
TEST(DocumentInspect, HostileDocumentsStayWithinTheLimits)
{
    std::vector<std::pair<std::uint64_t, bool>> many_runs(50'000, {1, true});
    doc::Table wide;
    for (int r = 0; r < 100; ++r) {
        std::vector<doc::Cell> cells;
        for (int c = 0; c < 100; ++c)
            cells.push_back(cell_of("x", 100));
        wide.rows.push_back(row_of(std::move(cells)));
    }
    doc::BlockList body;
    body.push_back(doc::share_block(doc::Block(paragraph_of_runs(many_runs))));
    body.push_back(doc::share_block(doc::Block(std::move(wide))));
    for (int i = 0; i < 20'000; ++i)
        body.push_back(paragraph_block("p"));
    Session session = session_of(std::move(body));

    const json::Value report = run(session, "document.inspect", R"({"text": false})");
    const json::Value& blocks = blocks_of(report);
    ASSERT_EQ(blocks.as_array()->size(), kMaxInspectedBlocks);
    EXPECT_EQ(blocks.at(0)->get("runs")->as_array()->size(), kMaxInspectedRuns);
    EXPECT_EQ(blocks.at(1)->get("cols")->u64(), 100U * 63U);
    EXPECT_EQ(blocks.at(1)->get("cells")->as_array()->size(), 100U);
}

TEST(DocumentParagraph, AnswersTheParagraphAndItsEffectiveFormat)
{
    doc::Table table;
    table.grid.assign(1, 72.0f);
    table.rows.push_back(row_of({cell_of("in cell")}));
    doc::Paragraph centred = doc::paragraph_from_text("middle", bold());
    centred.edit().props().align = doc::ParaAlign::Center;
    doc::BlockList body;
    body.push_back(paragraph_block("first"));
    body.push_back(doc::share_block(doc::Block(std::move(centred))));
    body.push_back(doc::share_block(doc::Block(std::move(table))));
    body.push_back(paragraph_block("last"));
    Session session = session_of(std::move(body));

    const json::Value first = run(session, "document.paragraph");
    EXPECT_EQ(first.get("paragraph")->get("text")->str(), "first");
    const json::Value& resolved = *first.get("resolved");
    EXPECT_EQ(resolved.get("style")->str(), "Normal");
    EXPECT_EQ(resolved.get("align")->str(), "left");
    EXPECT_EQ(resolved.get("lineSpacing")->get("rule")->str(), "multiple");
    EXPECT_TRUE(resolved.get("numbering")->is_null());
    EXPECT_TRUE(resolved.get("borders")->is_null());
    EXPECT_EQ(resolved.get("tabs")->to_compact(), "[]");
    EXPECT_EQ(resolved.get("frame"), nullptr);
    EXPECT_TRUE(resolved.get("autoSpaceDe"));
    EXPECT_TRUE(resolved.get("beforeAuto"));

    const json::Value middle = run(session, "document.paragraph", R"({"path": [1]})");
    EXPECT_EQ(middle.get("resolved")->get("align")->str(), "center");
    EXPECT_EQ(middle.get("paragraph")->get("runs")->at(0)->get("props")->get("bold")->boolean(), true);
    EXPECT_EQ(run(session, "document.paragraph", R"({"path": [2, 0, 0, 0]})").get("paragraph")->get("text")->str(),
              "in cell");

    for (std::string_view given : {R"({"path": [2]})", R"({"path": [9]})",
                                   R"({"path": [0, 0]})", R"({"path": [1], "story": {"part": 99}})"}) {
        SCOPED_TRACE(std::string(given));
        EXPECT_EQ(error_of(session, "document.paragraph", given), "bad parameters: no paragraph there");
    }
    for (std::string_view given : {R"({"path": [-1]})", R"({"path": "0"})", R"({"path": [4294967296]})",
                                   R"({"path": [1.5]})"}) {
        SCOPED_TRACE(std::string(given));
        const std::string error = error_of(session, "document.paragraph", given);
        EXPECT_TRUE(error.starts_with("bad parameters: ")) << error;
        EXPECT_NE(error, "bad parameters: no paragraph there");
    }
    EXPECT_EQ(error_of(session, "document.paragraph", R"({"path": "0"})"),
              "bad parameters: invalid type: string \"0\", expected a sequence");

    doc::BlockList starts_with_table;
    doc::Table lead;
    lead.rows.push_back(row_of({cell_of("x")}));
    starts_with_table.push_back(doc::share_block(doc::Block(std::move(lead))));
    starts_with_table.push_back(paragraph_block("after"));
    Session tabled = session_of(std::move(starts_with_table));
    EXPECT_EQ(error_of(tabled, "document.paragraph", "{}"), "bad parameters: no paragraph there");
}

TEST(DocumentSelection, ReportsTheFormattingTheSelectedRunsShare)
{
    doc::CharProps large = bold();
    large.size = 12;
    large.highlight = doc::HighlightColor::Yellow;
    doc::CharProps small = bold();
    small.size = 11;
    small.highlight = doc::HighlightColor::Yellow;
    doc::Paragraph paragraph = doc::paragraph_from_text("abcdef", {});
    {
        auto edit = paragraph.edit();
        edit.props().style = doc::OptStr("NoSuchStyle");
        edit.runs() = {doc::Run{2, doc::share_run_props(large)}, doc::Run{2, doc::share_run_props(small)},
                       doc::Run{2, doc::unset_run_props()}};
    }
    doc::BlockList body;
    body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    Session session = session_of(std::move(body));

    struct Case {
        std::uint64_t from;
        std::uint64_t to;
        std::string_view expected;  // the members that tell the cases apart
    };
    const Case cases[] = {
        {0, 2, R"({"bold":true,"highlight":"FFFF00","size":12.0})"},
        {0, 4, R"({"bold":true,"highlight":"FFFF00","size":null})"},
        {2, 6, R"({"bold":false,"highlight":null,"size":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        session.selection.anchor = doc::Pos{doc::StoryRef::body(), {0}, c.from};
        session.selection.focus = doc::Pos{doc::StoryRef::body(), {0}, c.to};
        const json::Value report = run(session, "document.selection");
        const json::Value& format = *report.get("format");
        const json::Value picked = json::Value::object(
            {{"bold", *format.get("bold")}, {"highlight", *format.get("highlight")}, {"size", *format.get("size")}});
        EXPECT_EQ(picked.to_compact(), c.expected);
        EXPECT_EQ(format.as_object()->size(), 20U);
        EXPECT_EQ(*format.get("color"), json::Value("auto"));
        EXPECT_EQ(*format.get("style"), json::Value("NoSuchStyle"));
        EXPECT_EQ(*format.get("styleName"), json::Value("NoSuchStyle")) << "a style the sheet lacks keeps its id";
        EXPECT_EQ(report.get("text")->str(), std::string("abcdef").substr(c.from, c.to - c.from));
    }
}

TEST(DocumentSetText, KeepsPartsAndStylesAndUndoesInOneStep)
{
    doc::Document document = doc::new_document();
    document.body.clear();
    document.body.push_back(paragraph_block("old body"));
    MUST(doc::add_part(document, doc::PartKind::Header, {paragraph_block("Head")}));
    doc::normalize_document(document);
    Session session = session_new(std::move(document));
    const auto parts = session.document.parts;
    const auto styles = session.document.styles;
    const auto last_section = session.document.lastSection;

    run(session, "document.setText", R"({"text": "one\ntwo\n"})");
    EXPECT_EQ(run(session, "document.text").get("text")->str(), "one\ntwo\n");
    EXPECT_EQ(session.document.body.size(), 3U);
    EXPECT_EQ(session.selection.anchor, (doc::Pos{doc::StoryRef::body(), {0}, 0}));
    EXPECT_EQ(session.selection.focus, session.selection.anchor);
    EXPECT_EQ(session.document.parts, parts);
    EXPECT_EQ(session.document.styles, styles);
    EXPECT_EQ(session.document.lastSection, last_section);

    run(session, "edit.undo");
    EXPECT_EQ(run(session, "document.text").get("text")->str(), "old body");
    EXPECT_EQ(session.undo_stack.size(), 0U);
}

TEST(SelectText, SelectsTheNthMatchAcrossParagraphsAndCells)
{
    doc::Table table;
    table.rows.push_back(row_of({cell_of("xab"), cell_of("ab")}));
    doc::BlockList body;
    body.push_back(paragraph_block("abab"));
    body.push_back(paragraph_block("ab"));
    body.push_back(doc::share_block(doc::Block(std::move(table))));
    body.push_back(paragraph_block("aaa"));
    Session session = session_of(std::move(body));

    struct Case {
        std::string_view given;
        doc::BlockPath path;
        std::uint64_t start;
    };
    const std::vector<Case> cases = {
        {R"({"text": "ab", "occurrence": 2})", {0}, 2},
        {R"({"text": "ab", "occurrence": 0})", {0}, 0},
        {R"({"text": "ab"})", {0}, 0},
        {R"({"text": "ab", "occurrence": -3})", {0}, 0},
        {R"({"text": "ab", "occurrence": "3"})", {0}, 0},
        {R"({"text": "ab", "occurrence": 3.9})", {1}, 0},
        {R"({"text": "ab", "occurrence": 4})", {2, 0, 0, 0}, 1},
        {R"({"text": "ab", "occurrence": 5})", {2, 0, 1, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.given));
        const auto result = execute(session, "select.text", params(c.given));
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(session.selection.anchor, (doc::Pos{doc::StoryRef::body(), c.path, c.start}));
        EXPECT_EQ(session.selection.focus, (doc::Pos{doc::StoryRef::body(), c.path, c.start + 2}));
        EXPECT_EQ(result->get("anchor")->get("off")->u64(), c.start);
    }

    const Selection before = session.selection;
    EXPECT_EQ(error_of(session, "select.text", R"({"text": "ab", "occurrence": 6})"), "`ab` not found");
    // Matches do not overlap: "aaa" holds one "aa".
    EXPECT_EQ(error_of(session, "select.text", R"({"text": "aa", "occurrence": 2})"), "`aa` not found");
    EXPECT_EQ(error_of(session, "select.text", R"({"text": ""})"), "bad parameters: `text` is empty");
    EXPECT_EQ(error_of(session, "select.text", R"({"text": 5})"), "bad parameters: `text` (string) is required");
    EXPECT_EQ(error_of(session, "select.text", "{}"), "bad parameters: `text` (string) is required");
    EXPECT_EQ(session.selection, before);
}

}
}
