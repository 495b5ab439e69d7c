/*
 * Tests the commands that let a caller read and change a document by path or by text: one
 * paragraph with its effective format, the format shared by a selection, replacing the whole text,
 * and selecting the nth match. Each test builds a body with the shared fixtures, opens a session
 * on it, executes commands with JSON parameters and checks the answer, the session or both. Paths
 * are lists of indexes, and a paragraph in a table is reached through table, row, cell and block.
 */
#include "engine/cmd/file/agents.h"

#include "agents_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace agents_fixtures;

// Gives the error text of a command that should fail. If it succeeds, the answer comes back behind
// "<ok> ", so the failed comparison shows what was returned.
std::string error_of(Session& session, std::string_view id, std::string_view text)
{
    const auto result = execute(session, id, params(text));
    return result ? "<ok> " + result->to_compact() : result.error().message();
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
    // The body is now "first" at 0, the centred bold "middle" at 1, the table at 2 and "last" at
    // 3; the paths below count on this order.
    Session session = session_of(std::move(body));

    // Without a path, a new session answers the first body block.
    const json::Value first = run(session, "document.paragraph");
    EXPECT_EQ(first.get("paragraph")->get("text")->str(), "first");
    const json::Value& resolved = *first.get("resolved");
    EXPECT_EQ(resolved.get("style")->str(), "Normal");
    EXPECT_EQ(resolved.get("align")->str(), "left");
    EXPECT_EQ(resolved.get("lineSpacing")->get("rule")->str(), "multiple");
    // Numbering and borders are there with a JSON null, while frame further down is left out
    // altogether, for which get() gives a null pointer.
    EXPECT_TRUE(resolved.get("numbering")->is_null());
    EXPECT_TRUE(resolved.get("borders")->is_null());
    EXPECT_EQ(resolved.get("tabs")->to_compact(), "[]");
    EXPECT_EQ(resolved.get("frame"), nullptr);
    // These two check that the members are present, not that they are true: get() gives a pointer,
    // and its value is not looked at.
    EXPECT_TRUE(resolved.get("autoSpaceDe"));
    EXPECT_TRUE(resolved.get("beforeAuto"));

    const json::Value middle = run(session, "document.paragraph", R"({"path": [1]})");
    EXPECT_EQ(middle.get("resolved")->get("align")->str(), "center");
    EXPECT_EQ(middle.get("paragraph")->get("runs")->at(0)->get("props")->get("bold")->boolean(), true);
    // The path reads block 2, row 0, cell 0, block 0 in that cell.
    EXPECT_EQ(run(session, "document.paragraph", R"({"path": [2, 0, 0, 0]})").get("paragraph")->get("text")->str(),
              "in cell");

    // Well-formed paths that end at no paragraph: the table itself, an index past the end, a step
    // further down from a paragraph, and a part that does not exist. All share one message.
    for (std::string_view given : {R"({"path": [2]})", R"({"path": [9]})",
                                   R"({"path": [0, 0]})", R"({"path": [1], "story": {"part": 99}})"}) {
        SCOPED_TRACE(std::string(given));
        EXPECT_EQ(error_of(session, "document.paragraph", given), "bad parameters: no paragraph there");
    }
    // Paths that are not lists of valid indexes fail earlier, with another message. 4294967296 is
    // 2^32, one more than 32 unsigned bits hold.
    for (std::string_view given : {R"({"path": [-1]})", R"({"path": "0"})", R"({"path": [4294967296]})",
                                   R"({"path": [1.5]})"}) {
        SCOPED_TRACE(std::string(given));
        const std::string error = error_of(session, "document.paragraph", given);
        EXPECT_TRUE(error.starts_with("bad parameters: ")) << error;
        EXPECT_NE(error, "bad parameters: no paragraph there");
    }
    EXPECT_EQ(error_of(session, "document.paragraph", R"({"path": "0"})"),
              "bad parameters: invalid type: string \"0\", expected a sequence");

    // With a table in front, the call without a path fails; it does not search on to the paragraph
    // "after".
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
    // Three runs of two bytes: "ab" bold at 12 and "cd" bold at 11, both highlighted, then "ef"
    // with nothing set. The sizes differ so that one property can disagree while the others agree.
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
        // The run lengths add up to the six bytes of the text. The block ends the edit before the
        // paragraph is moved into the body.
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
    // 0-2 lies in one run and reports all its values. 0-4 covers sizes 12 and 11, so size turns
    // null while bold and highlight stay. 2-6 adds the plain run: bold becomes false, not null,
    // and highlight has no shared value.
    const Case cases[] = {
        {0, 2, R"({"bold":true,"highlight":"FFFF00","size":12.0})"},
        {0, 4, R"({"bold":true,"highlight":"FFFF00","size":null})"},
        {2, 6, R"({"bold":false,"highlight":null,"size":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        // The selection is set straight in the session, since just the report is under test.
        session.selection.anchor = doc::Pos{doc::StoryRef::body(), {0}, c.from};
        session.selection.focus = doc::Pos{doc::StoryRef::body(), {0}, c.to};
        const json::Value report = run(session, "document.selection");
        const json::Value& format = *report.get("format");
        const json::Value picked = json::Value::object(
            {{"bold", *format.get("bold")}, {"highlight", *format.get("highlight")}, {"size", *format.get("size")}});
        EXPECT_EQ(picked.to_compact(), c.expected);
        // Fixes the number of members, so adding or dropping one in the report has to be matched
        // here.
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
    // The header gives the document a part besides the body, which setText has to leave alone.
    MUST(doc::add_part(document, doc::PartKind::Header, {paragraph_block("Head")}));
    doc::normalize_document(document);
    Session session = session_new(std::move(document));
    // Kept from before the command, to compare with the session's document afterwards.
    const auto parts = session.document.parts;
    const auto styles = session.document.styles;
    const auto last_section = session.document.lastSection;

    run(session, "document.setText", R"({"text": "one\ntwo\n"})");
    EXPECT_EQ(run(session, "document.text").get("text")->str(), "one\ntwo\n");
    // The newline at the end opens a third, empty paragraph, and reading the text back gives the
    // same string.
    EXPECT_EQ(session.document.body.size(), 3U);
    // The old selection could point into text that is gone, so the caret goes to the start of the
    // new body.
    EXPECT_EQ(session.selection.anchor, (doc::Pos{doc::StoryRef::body(), {0}, 0}));
    EXPECT_EQ(session.selection.focus, session.selection.anchor);
    EXPECT_EQ(session.document.parts, parts);
    EXPECT_EQ(session.document.styles, styles);
    EXPECT_EQ(session.document.lastSection, last_section);

    run(session, "edit.undo");
    EXPECT_EQ(run(session, "document.text").get("text")->str(), "old body");
    // One undo brings back the old text and empties the stack, so the replacement was recorded as
    // a single step.
    EXPECT_EQ(session.undo_stack.size(), 0U);
}

TEST(SelectText, SelectsTheNthMatchAcrossParagraphsAndCells)
{
    // "ab" occurs five times in document order: "abab" at 0 and 2, "ab" at 0, the cell "xab" at 1
    // and the cell "ab" at 0. The last paragraph, "aaa", has none.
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
    // Occurrences count from 1. A missing number, 0, a negative one and the string "3" all select
    // the first match, while 3.9 is cut to 3 and selects the "ab" in block 1.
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
        // The focus lies two bytes on, the length of "ab".
        EXPECT_EQ(session.selection.focus, (doc::Pos{doc::StoryRef::body(), c.path, c.start + 2}));
        EXPECT_EQ(result->get("anchor")->get("off")->u64(), c.start);
    }

    // The calls below all fail, and the comparison at the end shows that none of them moved the
    // selection.
    const Selection before = session.selection;
    EXPECT_EQ(error_of(session, "select.text", R"({"text": "ab", "occurrence": 6})"), "`ab` not found");
    // Matches do not overlap: "aaa" holds one "aa".
    EXPECT_EQ(error_of(session, "select.text", R"({"text": "aa", "occurrence": 2})"), "`aa` not found");
    // An empty string has an error of its own; a value of another type and a missing one share
    // theirs.
    EXPECT_EQ(error_of(session, "select.text", R"({"text": ""})"), "bad parameters: `text` is empty");
    EXPECT_EQ(error_of(session, "select.text", R"({"text": 5})"), "bad parameters: `text` (string) is required");
    EXPECT_EQ(error_of(session, "select.text", "{}"), "bad parameters: `text` (string) is required");
    EXPECT_EQ(session.selection, before);
}

}
}
