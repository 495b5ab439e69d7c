// Editing headlessly by command ids through the built-in table.

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "doc/edit/table_edit.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

// Paragraphs are joined by newlines, so an empty last paragraph shows as a trailing "\n".
std::string body_text(const Session& session)
{
    return doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

// Labels in stack order, oldest step first, so the last entry is the step the next undo takes
// back.
std::vector<std::string> undo_labels(const Session& session)
{
    std::vector<std::string> out;
    for (const auto& step : session.undo_stack)
        out.push_back(step->label);
    return out;
}

// For commands that are expected to succeed. A failure is recorded with the id and the message,
// yet the test continues with a default value in place of the answer.
json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

// Text of the run at the offset, with its bold and italic state.
struct RunState {
    bool bold = false;
    bool italic = false;
    friend bool operator==(const RunState&, const RunState&) = default;
};

// The block is a top-level index and must name a paragraph, since the pointer is dereferenced
// unchecked. An unset property reads as false.
RunState run_state(const Session& session, std::uint32_t block, std::uint64_t off)
{
    const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {block});
    const auto& props = doc::char_props_at(*paragraph, off);
    return {props.bold.value_or(false), props.italic.value_or(false)};
}

// Walks one session through typing, a paragraph break, formatting, undo and redo, checking text,
// selection and undo labels on the way. The stages build on each other, so a step added in the
// middle changes the labels and counts expected later.
TEST(Scenario, TypeEnterFormatUndoRedoByIds)
{
    auto session = session_new(doc::new_document());
    const std::string arabic = "مرحبا";    // 10 bytes
    const std::string latin = " world ";   // 7 bytes
    const std::string tail = "سلام";       // 8 bytes
    // Offsets are in bytes, so the three pieces end at 10, 17 and 25, and the caret is expected at
    // 25 although the text has 16 characters.
    for (const auto& piece : {arabic, latin, tail})
        run(session, "text.insert", json::Value::object({{"text", piece}}));
    const std::string typed = arabic + latin + tail;
    EXPECT_EQ(body_text(session), typed);
    EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, typed.size())));
    // The three inserts follow one another at the caret and have to merge into a single undo step.
    EXPECT_EQ(undo_labels(session), std::vector<std::string>{"Typing"});

    // Splits at the end of the text, so the new paragraph 1 is empty and the caret lands at its
    // start. The break is a step of its own and does not join the typing.
    run(session, "text.newParagraph");
    EXPECT_EQ(body_text(session), typed + "\n");
    EXPECT_EQ(session.selection, selection_caret(doc::body_pos(1, 0)));
    EXPECT_EQ(undo_labels(session), (std::vector<std::string>{"Typing", "New Paragraph"}));

    // Select " world" and the Arabic word after it, then make it bold and italic.
    session.selection = Selection{doc::body_pos(0, arabic.size()), doc::body_pos(0, typed.size())};
    // Kept so the checks below can show that formatting, and later undo and redo, leave this
    // selection in place.
    const auto selection = session.selection;
    run(session, "format.bold");
    run(session, "format.italic");
    EXPECT_EQ(session.selection, selection);
    // Offset 0 lies before the selection, which covers bytes 10 to 25. Offset 11 is the "w" and 24
    // the last byte of the last letter, so both ends of the formatted range are probed.
    EXPECT_EQ(run_state(session, 0, 0), (RunState{false, false}));
    EXPECT_EQ(run_state(session, 0, arabic.size() + 1), (RunState{true, true}));
    EXPECT_EQ(run_state(session, 0, typed.size() - 1), (RunState{true, true}));
    EXPECT_EQ(undo_labels(session), (std::vector<std::string>{"Typing", "New Paragraph", "Bold", "Italic"}));

    // Takes back the italic alone; the bold was a separate step and must stay.
    run(session, "edit.undo");
    EXPECT_EQ(run_state(session, 0, arabic.size() + 1), (RunState{true, false}));
    EXPECT_EQ(session.selection, selection);
    EXPECT_EQ(undo_labels(session), (std::vector<std::string>{"Typing", "New Paragraph", "Bold"}));
    // These two undo the bold and the paragraph break. The caret returns to offset 25, where it
    // stood before the break, rather than to the selection made for the formatting.
    run(session, "edit.undo");
    run(session, "edit.undo");
    EXPECT_EQ(body_text(session), typed);
    EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, typed.size())));
    EXPECT_EQ(undo_labels(session), std::vector<std::string>{"Typing"});
    // The history names the step that the next redo would bring back, which is the one undone
    // last.
    const auto history = run(session, "edit.undoHistory");
    EXPECT_EQ(*history.get("redo"), json::Value("New Paragraph"));

    // Replays the break, the bold and the italic. The selection is again the one that was set for
    // the formatting, and nothing is left to redo.
    run(session, "edit.redo");
    run(session, "edit.redo");
    run(session, "edit.redo");
    EXPECT_EQ(body_text(session), typed + "\n");
    EXPECT_EQ(run_state(session, 0, arabic.size() + 1), (RunState{true, true}));
    EXPECT_EQ(session.selection, selection);
    EXPECT_EQ(undo_labels(session), (std::vector<std::string>{"Typing", "New Paragraph", "Bold", "Italic"}));
    EXPECT_TRUE(session.redo_stack.empty());

    // With four steps on the stack, a count of 10 runs to the beginning instead of failing. The
    // document is then back at the state it was opened in and counts as unmodified.
    run(session, "edit.undoTo", json::Value::object({{"count", 10}}));
    EXPECT_EQ(body_text(session), "");
    EXPECT_FALSE(is_modified(session));
}

// Pairs the commands that change the document with the malformed parameters. Success is accepted,
// because a command may not read the key that is wrong; what is tested is that a refusal comes
// before any change.
TEST(Scenario, MalformedParametersChangeNothing)
{
    // Every document-changing command, given parameters of the wrong kind: whatever it answers, a
    // failure leaves document, selection and history exactly as they were.
    const json::Value malformed[] = {
        json::Value("text"),
        json::Value(42),
        json::Value::array({json::Value(1)}),
        json::Value::object({{"text", 5}, {"value", "yes"}, {"size", "12"}, {"name", 3}, {"eastAsia", "  "},
                             {"style", json::Value::array()}, {"count", -1}}),
        json::Value::object({{"size", 0.5}, {"name", ""}}),
        json::Value::object({{"applyTo", "page"}, {"char", ""}, {"value", "RTL"}, {"heading", 7}, {"lines", -1},
                             {"font", std::string(300, 'f')}}),
        json::Value::object({{"sides", 5}, {"name", "no such theme"}, {"char", std::string(65, 'c')}}),
    };
    // The commands come from the built-in table, so one added there is tested here without being
    // named.
    const auto table = command_table_new();
    std::size_t failures = 0;
    for (const auto& spec : table.specs) {
        if (!spec.changes_document)
            continue;
        // The first three values are not objects at all, so looking up a key in them must be
        // handled. The objects carry wrong values for many commands at once, and a command meets
        // just the keys it reads.
        for (const auto& params : malformed) {
            SCOPED_TRACE(std::string(spec.id) + " " + params.to_compact());
            // A fresh session for each pair, since a command that succeeds may change it. The
            // insert gives the undo stack an entry, so a failed command that dropped or merged a
            // step would be noticed.
            auto session = session_new(doc::document_from_plain_text("hello world\nسلام عليكم"));
            run(session, "text.insert", json::Value::object({{"text", "ab"}}));
            session.selection = Selection{doc::body_pos(0, 1), doc::body_pos(1, 4)};
            // Copies taken after the setup and before the command, to compare with once it has
            // failed. They include typing_props and revision, which could change without a trace
            // in the text.
            const auto document = session.document;
            const auto selection = session.selection;
            const auto undo_stack = session.undo_stack;
            const auto redo_stack = session.redo_stack;
            const auto typing_props = session.typing_props;
            const auto revision = session.revision;
            auto result = execute(session, spec.id, params);
            if (result)
                continue;
            ++failures;
            // A command may refuse the selection itself; it then refuses it with any parameters.
            if (result.error().kind() != CommandErrorKind::BadParams) {
                // Tried on a copy, so that this second run cannot disturb the session compared
                // below.
                auto again = session;
                EXPECT_FALSE(execute(again, spec.id, json::Value::object()).has_value());
            }
            EXPECT_EQ(session.document, document);
            EXPECT_EQ(session.selection, selection);
            EXPECT_EQ(session.undo_stack, undo_stack);
            EXPECT_EQ(session.redo_stack, redo_stack);
            EXPECT_EQ(session.typing_props, typing_props);
            EXPECT_EQ(session.revision, revision);
        }
    }
    // Without this the test would also pass if no command had refused anything and the comparisons
    // had never run.
    EXPECT_GT(failures, 0U);
}

// Three nested loops: a control of each kind, the developer commands that change the document, and
// the malformed parameters. As above, success is skipped and a refusal must leave the session as
// it was.
TEST(Scenario, MalformedParametersInAContentControlChangeNothing)
{
    // The content-control commands refuse outside a control before they read anything, so they
    // get the parameters again with the caret inside a control of each kind.
    const json::Value malformed[] = {
        json::Value("text"),
        json::Value(42),
        json::Value::array({json::Value(1)}),
        json::Value::object({{"control", 5}, {"at", "here"}, {"index", "1"}, {"value", 3}, {"date", 20240506},
                             {"items", "a"}, {"title", 7}, {"checkedSymbol", "ab"}, {"lockEdit", "yes"}}),
        json::Value::object({{"index", -1}, {"date", "2024-02-30"}, {"text", json::Value::array()}}),
        json::Value::object({{"control", "no such control"}}),
    };
    // These are command ids. Running one inserts the control that the malformed commands are then
    // tried on.
    const std::string_view kinds[] = {"developer.richText", "developer.plainText",   "developer.picture",
                                      "developer.checkBox", "developer.comboBox",    "developer.dropDown",
                                      "developer.datePicker", "developer.buildingBlock"};
    const auto table = command_table_new();
    std::size_t failures = 0;
    for (const auto kind : kinds) {
        for (const auto& spec : table.specs) {
            // Commands outside this group are left to the test above, which keeps the number of
            // combinations down.
            if (!spec.changes_document || !spec.id.starts_with("developer."))
                continue;
            // Some values have the right type but still cannot be used: "2024-02-30" has the form
            // of a date but names no day, an index of -1 lies before the first item, and "no such
            // control" matches nothing.
            for (const auto& params : malformed) {
                SCOPED_TRACE(std::string(kind) + " " + std::string(spec.id) + " " + params.to_compact());
                auto session = session_new(doc::document_from_plain_text("one two\nthree"));
                // A caret between the two words of the first paragraph, so the control is inserted
                // in the middle of existing text.
                session.selection = selection_caret(doc::body_pos(0, 4));
                // Goes through run so that a failed insertion is reported. Otherwise the caret
                // would stay outside a control and the refusals below would prove little.
                run(session, kind, json::Value::object({{"items", json::Value::array({json::Value("a")})}}));
                // Taken after the insertion, so the control and its undo step belong to the state
                // that must survive.
                const auto document = session.document;
                const auto selection = session.selection;
                const auto undo_stack = session.undo_stack;
                const auto revision = session.revision;
                auto result = execute(session, spec.id, params);
                if (result)
                    continue;
                ++failures;
                EXPECT_EQ(session.document, document);
                EXPECT_EQ(session.selection, selection);
                EXPECT_EQ(session.undo_stack, undo_stack);
                EXPECT_EQ(session.revision, revision);
            }
        }
    }
    EXPECT_GT(failures, 0U);
}

// The same check with the caret in a table cell. Commands that accept the parameters are skipped,
// and a refusal must leave document, selection and undo stack alone.
TEST(Scenario, MalformedParametersInATableChangeNothing)
{
    // The table commands refuse outside a table before they read anything, so they get the same
    // parameters again with the caret in a cell of a table with a style.
    const json::Value malformed[] = {
        json::Value("text"),
        json::Value::array({json::Value(1)}),
        json::Value::object({{"style", 3}, {"value", "sideways"}, {"width", "wide"}, {"height", "x"},
                             {"rule", "Exact"}, {"align", "middle"}, {"valign", "up"}, {"rowHeightRule", "?"},
                             {"title", 5}, {"formula", "=1/0"}, {"left", -1}, {"name", "  "}, {"part", 4}}),
        json::Value::object({{"style", "no such"}, {"value", "centerCenter"}, {"formula", "=SUM("},
                             {"top", "x"}, {"bold", true}}),
    };
    const auto table = command_table_new();
    std::size_t failures = 0;
    for (const auto& spec : table.specs) {
        // insert.table lacks the prefix of the other table commands and has to be named.
        if (!spec.changes_document || !(spec.id.starts_with("table.") || spec.id == "insert.table"))
            continue;
        // The objects mix wrong types, such as a number for `style`, with strings that are of the
        // right type but unusable, such as the unfinished formula "=SUM(".
        for (const auto& params : malformed) {
            SCOPED_TRACE(std::string(spec.id) + " " + params.to_compact());
            auto document = doc::document_from_plain_text("before\nafter");
            // Inserted at index 1, so the body becomes the paragraph "before", the table, and the
            // paragraph "after".
            doc::Table grid_table = doc::new_table(2, 2, 200);
            MUST(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(std::move(grid_table))));
            auto session = session_new(std::move(document));
            // The path goes from body block 1, the table, through index 1 twice to the last cell
            // of the 2 by 2 grid, and then to that cell's first block.
            session.selection = selection_caret(doc::Pos{doc::StoryRef::body(), {1, 1, 1, 0}, 0});
            // Read back from the session, because the local document was moved into it.
            const auto before = session.document;
            const auto selection = session.selection;
            const auto undo_stack = session.undo_stack;
            auto result = execute(session, spec.id, params);
            if (result)
                continue;
            ++failures;
            EXPECT_EQ(session.document, before);
            EXPECT_EQ(session.selection, selection);
            EXPECT_EQ(session.undo_stack, undo_stack);
        }
    }
    EXPECT_GT(failures, 0U);
}

// Pins the complete error message for one bad call per row. The texts are compared exactly, so
// rewording a message in a command means changing its row here.
TEST(Scenario, BadParameterTextsNameTheKey)
{
    struct Case {
        std::string_view id;
        json::Value params;
        std::string message;
    };
    // Some rows also fix the order of checks. edit.undoTo with the text "2" answers that there is
    // nothing to undo, because a new session has no steps and that is reported before the count.
    // format.font with a good `name` and a bad `eastAsia` blames the second key. Others fix limits
    // and spelling: 0.5 is below the smallest size of 1, 2000 lies outside ±1584, a name of spaces
    // counts as empty, and "Rtl" is refused because the value is case-sensitive.
    const Case cases[] = {
        {"text.insert", json::Value::object(), "bad parameters: `text` (string) is required"},
        {"text.insert", json::Value::object({{"text", 3}}), "bad parameters: `text` (string) is required"},
        {"format.size", json::Value::object({{"size", "12"}}), "bad parameters: `size` (number) is required"},
        {"format.size", json::Value::object({{"size", 0.5}}), "bad parameters: size must be between 1 and 1638"},
        {"format.font", json::Value::object({{"name", "   "}}), "bad parameters: bad font name `name`"},
        {"format.font", json::Value::object({{"name", "Arial"}, {"eastAsia", 1}}),
         "bad parameters: bad font name `eastAsia`"},
        {"format.font", json::Value("Arial"), "bad parameters: `name` or `eastAsia` (string) is required"},
        {"edit.undoTo", json::Value::object({{"count", "2"}}),
         "not available: edit.undoTo: there is nothing to undo"},
        {"review.reply", json::Value::object({{"text", "t"}}), "bad parameters: `id` required"},
        {"review.editComment", json::Value::object({{"id", 0}, {"text", 1}}),
         "bad parameters: `text` (string) is required"},
        {"review.deleteComment", json::Value::object({{"id", "0"}}), "bad parameters: no comment here"},
        {"para.tabs", json::Value::object({{"set", json::Value::array({json::Value::object({{"pos", 2000}})})}}),
         "bad parameters: tab positions are points within ±1584"},
        {"para.borders", json::Value::object({{"sides", 5}}), "bad parameters: `sides` is an object"},
        {"para.set", json::Value::object({{"props", json::Value::object()}, {"onPage", json::Value::object({{"align", "start"}})}}),
         "bad parameters: unknown alignment `start`"},
        {"para.style", json::Value::object({{"style", 3}}), "bad parameters: `style` (string) is required"},
        {"list.define", json::Value::object({{"levels", 3}}), "bad parameters: `levels` (array) is required"},
        {"styles.create", json::Value::object({{"name", "  "}}), "bad parameters: name is empty"},
        {"design.theme", json::Value::object({{"name", "Nord"}}), "bad parameters: unknown theme `Nord`"},
        {"design.pageBorders", json::Value::object({{"applyTo", "all"}}), "bad parameters: unknown `applyTo` `all`"},
        {"layout.pageDirection", json::Value::object({{"value", "Rtl"}}),
         "bad parameters: `value` is rtl or ltr, not `Rtl`"},
        {"insert.symbol", json::Value::object({{"char", 5}}), "bad parameters: `char` (string) is required"},
        {"outline.level", json::Value::object({{"level", "top"}}),
         "bad parameters: `level` must be 1–9 or \"body\": {\"level\": 1-9 | \"body\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id));
        // A new document for each row: the undo and comment rows rely on there being no steps and
        // no comments yet.
        auto session = session_new(doc::new_document());
        auto result = execute(session, c.id, c.params);
        // Must stop the test on success, since the next line reads the error.
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
    }
}

}
}
