// The Footnote and Endnote form apart from the window: what it reads from the document's answer,
// the parameters it sends, the typed start number, and Apply and Insert as one undo step.

#include "ui/dialogs/notes/note_options_dialog.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

// The tests build a form with note_options_form, edit its dotted members as typing in the dialog
// would, and then look at one of two results: the object note_options_params makes, or what
// apply_note_options does to a live session. Form members are compared as text through member, and
// the document's notes are read back through the engine with notes. The last test is one chain:
// its undo counts and start numbers depend on the command run before the dialog opens and on the
// edits left in the form by earlier steps.
std::string member(const json::Value& form, std::string_view key)
{
    // Strings come back bare and other values as compact JSON. A missing member gives "(none)", so
    // a comparison fails with a readable text instead of following a null pointer.
    const json::Value* v = form.get(key);
    return v && v->is_string() ? std::string(v->str()) : v ? v->to_compact() : std::string("(none)");
}

json::Value notes(AppState& state)
{
    // A refused command gives a default value, not the empty array that stands for a document
    // without notes.
    auto listed = engine::execute(state.session, "references.notes", json::Value::object());
    return listed ? *listed : json::Value();
}

TEST(NoteOptionsForm, ReadsTheAnswerAndFallsBackMemberByMember)
{
    // A case lists just the members it is about; the rest of the form is not compared.
    struct Case {
        const char* what;
        json::Value answer;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // Numbers from the document are pulled into the range 1 to 32767 instead of being refused: 0
    // and -4 become 1, and 40000 becomes 32767. A typed number outside the range is an error, as
    // the next test shows.
    const Case cases[] = {
        {"no answer", json::Value(),
         {{"foot.pos", "pageBottom"}, {"end.pos", "docEnd"}, {"foot.numFmt", "decimal"}, {"end.numFmt", "lowerRoman"},
          {"foot.numRestart", "continuous"}, {"end.numRestart", "continuous"}, {"foot.numStart", "1"},
          {"end.numStart", "1"}, {"kind", "footnote"}, {"scope", "document"}, {"mark", ""}}},
        {"a start of 0 and one past the range",
         json::Value::object({{"footnote", json::Value::object({{"numStart", 0}})},
                              {"endnote", json::Value::object({{"numStart", 40000}})}}),
         {{"foot.numStart", "1"}, {"end.numStart", "32767"}}},
        {"wrong types give the defaults, unknown names stay as they came",
         json::Value::object({{"footnote", json::Value::object({{"pos", 3}, {"numFmt", "chicago"}, {"numStart", -4}})},
                              {"endnote", "docEnd"}}),
         {{"foot.pos", "pageBottom"}, {"foot.numFmt", "chicago"}, {"foot.numStart", "1"}, {"end.pos", "docEnd"}}},
        {"a full answer",
         json::Value::object({{"footnote", json::Value::object({{"pos", "beneathText"}, {"numFmt", "upperLetter"},
                                                                {"numStart", 7}, {"numRestart", "eachPage"}})}}),
         {{"foot.pos", "beneathText"}, {"foot.numFmt", "upperLetter"}, {"foot.numStart", "7"},
          {"foot.numRestart", "eachPage"}}},
        {"the engine's own member names",
         json::Value::object({{"endnote", json::Value::object({{"position", "sectEnd"}, {"format", "decimal"},
                                                               {"start", 9}, {"restart", "eachSect"}})}}),
         {{"end.pos", "sectEnd"}, {"end.numFmt", "decimal"}, {"end.numStart", "9"}, {"end.numRestart", "eachSect"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const json::Value form = note_options_form(c.answer);
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(member(form, key), value) << key;
    }
}

TEST(NoteOptionsForm, StartNumbersTypedOutsideTheRangeAreRefused)
{
    // A 0 in the second place means refused, which is free for that use because 1 is the smallest
    // start number. Spaces around the digits are dropped, but an exponent or a decimal point
    // refuses the whole text.
    const std::pair<std::string_view, std::uint32_t> cases[] = {
        {"1", 1}, {" 12 ", 12}, {"32767", 32767}, {"0", 0}, {"-5", 0}, {"1e9", 0}, {"abc", 0}, {"32768", 0},
        {"99999999999999999999", 0}, {"", 0}, {"3.5", 0}};
    for (const auto& [typed, value] : cases) {
        SCOPED_TRACE(typed);
        const NoteStart start = parse_note_start(typed);
        EXPECT_EQ(start.value, value);
        // Value and error go together: a value of 0 has a message, and a usable value has none.
        EXPECT_EQ(start.error.empty(), value != 0);
        if (value == 0) {
            EXPECT_EQ(start.error, "The start number must be a whole number between 1 and 32767.");
        }
    }
}

TEST(NoteOptionsForm, ParametersCarryOnlyTheEditedKind)
{
    json::Value form = note_options_form(json::Value());
    form.set("kind", "endnote");
    form.set("end.numFmt", "upperRoman");
    // The form holds the typed text "4"; the parameters carry the number 4.
    form.set("end.numStart", "4");
    form.set("foot.numFmt", "lowerLetter");
    form.set("scope", "section");
    // The position and the restart rule were not edited, so they come from the endnote defaults.
    // The footnote's lowerLetter must not appear.
    EXPECT_EQ(note_options_params(form),
              json::Value::object({{"kind", "endnote"}, {"pos", "docEnd"}, {"numFmt", "upperRoman"}, {"numStart", 4},
                                   {"numRestart", "continuous"}, {"scope", "section"}}));
}

TEST(NoteOptionsForm, OpensFromTheDocumentAndInsertIsOneUndoStep)
{
    AppState state{engine::session_new(doc::document_from_plain_text("text"))};
    ASSERT_TRUE(engine::execute(state.session, "references.noteOptions",
                                json::Value::object({{"kind", "footnote"}, {"numFmt", "upperRoman"}, {"numStart", 3}})));
    // Counted after the set-up command, so one undo later must return to its start number of 3 and
    // not to the default of 1.
    const std::size_t before = state.session.undo_stack.size();
    std::optional<Dialog> dialog = dialog_for_name(state, "noteOptions");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->kind, "noteOptions");
    EXPECT_EQ(member(dialog->form, "foot.numFmt"), "upperRoman");
    EXPECT_EQ(member(dialog->form, "foot.numStart"), "3");
    EXPECT_EQ(state.session.undo_stack.size(), before) << "reading the settings is no step";

    // A refused start number sends nothing.
    dialog->form.set("foot.numStart", "-5");
    EXPECT_EQ(apply_note_options(state, dialog->form, true),
              "The start number must be a whole number between 1 and 32767.");
    EXPECT_EQ(state.session.undo_stack.size(), before);
    EXPECT_EQ(notes(state), json::Value::array());

    // The same form is corrected and sent again, as a user would do after the refusal.
    dialog->form.set("foot.numStart", "5");
    dialog->form.set("foot.numRestart", "eachPage");
    dialog->form.set("mark", "   ");
    EXPECT_EQ(apply_note_options(state, dialog->form, true), "");
    EXPECT_EQ(state.session.undo_stack.size(), before + 1) << "settings and the new note are one step";
    const json::Value listed = notes(state);
    // Exactly one note: there is a first entry and no second.
    ASSERT_TRUE(listed.as_array() && listed.at(0) && !listed.at(1));
    EXPECT_EQ(member(*listed.at(0), "kind"), "footnote");
    EXPECT_EQ(member(note_options_dialog_open(state).form, "foot.numStart"), "5");

    // A single undo must take back both the note and the settings. With two steps, the note would
    // go and the start number would stay at 5.
    ASSERT_TRUE(engine::execute(state.session, "edit.undo", json::Value::object()));
    EXPECT_EQ(notes(state), json::Value::array());
    // The form is opened anew because the one in dialog still holds the typed 5; it does not
    // follow the undo.
    EXPECT_EQ(member(note_options_dialog_open(state).form, "foot.numStart"), "3");
    EXPECT_EQ(member(note_options_dialog_open(state).form, "foot.numRestart"), "continuous");

    // A position that does not suit the kind is the command's refusal; nothing is left behind.
    dialog->form.set("kind", "endnote");
    // pageBottom is a footnote position, so the form can hold it for an endnote and the refusal
    // comes when it is applied.
    dialog->form.set("end.pos", "pageBottom");
    EXPECT_NE(apply_note_options(state, dialog->form, true).find("doesn't apply here"), std::string::npos);
    EXPECT_EQ(notes(state), json::Value::array());
}

}
}
