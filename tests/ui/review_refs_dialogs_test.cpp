// The review and references forms apart from the window: what the track changes options read from
// the engine's answer and send back, when Compare can run and what it sends, the sample caption,
// the parameters each references state confirms with, the source editor's rows, and the short
// names automation sees.

#include "ui/dialogs/references/refs_dialog.h"
#include "ui/dialogs/review/compare_dialog.h"
#include "ui/dialogs/review/track_options_dialog.h"

#include "doc/construct.h"
#include "engine/session.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/frame/app_state.h"
#include "ui/state/interface_settings.h"
#include "ui/state/ui_state.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

// Makes each kind of member comparable as text: a string as it is, anything else as compact JSON,
// and "(none)" when the key is missing. A missing member thus stays distinct from an empty string
// and from a JSON null.
std::string member(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_string() ? std::string(v->str()) : v ? v->to_compact() : std::string("(none)");
}

TEST(TrackOptionsForm, ReadsTheAnswerAndSendsEmptyColoursAsTheirDefaults)
{
    // An answer that is not an object still gives a complete form, so the dialog has a value for
    // each control: the switches on and the texts empty.
    const json::Value defaults = track_options_form(json::Value("not an object"));
    for (std::string_view key : {"comments", "ink", "insertionsDeletions", "formatting", "trackFormatting"})
        EXPECT_EQ(member(defaults, key), "true") << key;
    for (std::string_view key : {"balloons", "insertMark", "insertColor", "changedLinesColor"})
        EXPECT_EQ(member(defaults, key), "") << key;

    // Mixes usable values with unusable ones. The colour loses its "#" and is put in capitals,
    // while the number 7 and the text "yes" are of the wrong type for their members and are passed
    // over.
    const json::Value form = track_options_form(json::Value::object({{"insertColor", "#1a2b3c"},
                                                                     {"deleteColor", "auto"},
                                                                     {"changedLinesColor", 7},
                                                                     {"ink", false},
                                                                     {"comments", "yes"},
                                                                     {"balloons", "inline"}}));
    EXPECT_EQ(member(form, "insertColor"), "1A2B3C");
    EXPECT_EQ(member(form, "deleteColor"), "") << "\"auto\" is no colour";
    EXPECT_EQ(member(form, "ink"), "false");
    EXPECT_EQ(member(form, "comments"), "true") << "a member of the wrong type keeps its default";
    EXPECT_EQ(member(form, "balloons"), "inline");

    // An empty colour cannot be sent as it is, and its replacement depends on the member:
    // deleteColor becomes "byAuthor", while changedLinesColor, left empty because 7 was refused,
    // becomes "auto".
    const json::Value params = track_options_params(form);
    EXPECT_EQ(member(params, "insertColor"), "1A2B3C");
    EXPECT_EQ(member(params, "deleteColor"), "byAuthor");
    EXPECT_EQ(member(params, "changedLinesColor"), "auto");
    // Members that were never touched are sent too, so the command gets the full set of options
    // and not only the differences.
    EXPECT_EQ(params.as_object()->size(), 13u) << "all thirteen members go";
    // An unknown balloons value goes out unchanged, for the command to judge.
    json::Value odd = form;
    odd.set("balloons", "sideways");
    EXPECT_EQ(member(track_options_params(odd), "balloons"), "sideways");
}

TEST(CompareForm, RunsOnlyWithItsFilesAndSendsTrimmedValuesAndEveryFlag)
{
    AppState state{engine::session_new(doc::document_from_plain_text("text"))};
    // Set before the dialog is opened, because the form takes its author from the session at that
    // moment.
    state.session.author = "Rana";
    // The second argument chooses between comparing and combining.
    Dialog dialog = compare_dialog_open(state, false);
    EXPECT_EQ(dialog_name(dialog), "compare");
    EXPECT_EQ(dialog_name(compare_dialog_open(state, true)), "combine");
    // A reference, so each set below edits the dialog's own form, and compare_params is asked
    // again after each step as the fields fill up.
    json::Value& form = dialog.form;
    EXPECT_EQ(member(form, "author"), "Rana");
    EXPECT_FALSE(compare_params(form)) << "no revised file";
    form.set("revised", "   ");
    EXPECT_FALSE(compare_params(form)) << "a blank revised file";
    form.set("revised", "  /tmp/b.docx ");
    // Filled in while originalCurrent is still true. The typed path must then be left out of the
    // parameters, which is checked below.
    form.set("original", "/tmp/typed.docx");
    form.set("author", "  Rana  ");
    // Returns nullopt until the files it needs are given. Path and author are trimmed here, when
    // the values are sent, and the form keeps what was typed.
    std::optional<json::Value> params = compare_params(form);
    ASSERT_TRUE(params);
    EXPECT_EQ(member(*params, "path"), "/tmp/b.docx");
    EXPECT_EQ(member(*params, "author"), "Rana");
    EXPECT_EQ(member(*params, "original"), "(none)") << "this document is the original";
    EXPECT_EQ(member(*params, "level"), "word");
    EXPECT_EQ(member(*params, "showIn"), "new");
    // Each comparison setting starts switched on and is sent explicitly.
    for (std::string_view key : kCompareSettingKeys)
        EXPECT_EQ(member(*params, key), "true") << key;
    // From here on another file is the original, so its path is required as much as the revised
    // one, and a blank path blocks the command.
    form.set("originalCurrent", false);
    form.set("original", " ");
    EXPECT_FALSE(compare_params(form)) << "another original, but blank";
    form.set("original", " /tmp/a.docx");
    // The form holds a switch, but the command takes a name: off sends level "word", on sends
    // "character".
    form.set("characterLevel", true);
    params = compare_params(form);
    ASSERT_TRUE(params);
    EXPECT_EQ(member(*params, "original"), "/tmp/a.docx");
    EXPECT_EQ(member(*params, "level"), "character");

    EXPECT_EQ(compare_notice(json::Value::object({{"changes", 4}})), "Compared: 4 changes");
    // Only a whole number that is not negative counts as a number of changes. A fraction is not
    // rounded to 2 but shown as 0, as is a missing count.
    EXPECT_EQ(compare_notice(json::Value::object({{"changes", 2.5}})), "Compared: 0 changes");
    EXPECT_EQ(compare_notice(json::Value::object({{"changes", -1}})), "Compared: 0 changes");
    EXPECT_EQ(compare_notice(json::Value()), "Compared: 0 changes");
}

TEST(CompareForm, AChosenFileFillsItsFieldOfTheOpenForm)
{
    AppState state{engine::session_new(doc::document_from_plain_text("text"))};
    state.dialog = compare_dialog_open(state, false);
    // The flag says which field the path is for: false fills the revised file, true the original.
    compare_file_chosen(state, false, "/tmp/revised.docx");
    compare_file_chosen(state, true, "/tmp/original.docx");
    EXPECT_EQ(member(state.dialog->form, "revised"), "/tmp/revised.docx");
    EXPECT_EQ(member(state.dialog->form, "original"), "/tmp/original.docx");
    // Choosing an original also clears originalCurrent. Otherwise compare_params would leave the
    // chosen path out and compare against the open document.
    EXPECT_EQ(member(state.dialog->form, "originalCurrent"), "false") << "an original chosen is another file";
    // Stands for a file choice that arrives after the dialog has been replaced. The path must not
    // be written into a form that belongs to something else.
    state.dialog = Dialog{"zoom", json::Value::object(), json::Value::object()};
    compare_file_chosen(state, false, "/tmp/late.docx");
    EXPECT_EQ(member(state.dialog->form, "revised"), "(none)") << "another dialog is left alone";
}

TEST(CaptionForm, SampleFollowsLabelChapterAndFormat)
{
    struct Case {
        const char* label;
        bool exclude;
        bool chapter;
        const char* separator;
        const char* format;
        const char* sample;
    };
    // The sample shows the first caption of the first chapter, so both numbers are 1. The format
    // applies to the caption's number only, giving "1-i" and not "i-i", and an unknown format
    // falls back to plain digits. Without the label its following space goes as well.
    const Case cases[] = {
        {"Figure", false, true, "-", "roman", "Figure 1-i"},
        {"Table", false, false, "-", "ALPHABETIC", "Table A"},
        {"Figure", true, false, "-", "ARABIC", "1"},
        {"Figure", true, true, "-", "ARABIC", "1-1"},
        {"Equation", false, true, "—", "ROMAN", "Equation 1—I"},
        {"Figure", false, false, ".", "chicago", "Figure 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        const json::Value form = json::Value::object({{"label", c.label}, {"excludeLabel", c.exclude}, {"chapter", c.chapter},
                                                      {"separator", c.separator}, {"format", c.format}});
        EXPECT_EQ(caption_sample(form), c.sample);
    }
}

TEST(CaptionLabels, UserLabelsAreKeptWithTheSettingsAndOfferedAfterTheBuiltIns)
{
    using Labels = std::vector<std::string>;
    UiState ui;
    // " Map " is the same label once trimmed, "Figure" is built in, and the empty and blank ones
    // hold nothing. "figure" stays because its case differs from the built-in one.
    for (std::string_view label : {"Map", " Map ", "Figure", "", "   ", "Chart", "figure"})
        add_caption_label(ui, label);
    EXPECT_EQ(caption_labels(ui), (Labels{"Map", "Chart", "figure"}))
        << "trimmed, once each, never a built-in label (compared exactly)";
    // The labels are stored as a plain list in the order they were added, under a key of the kept
    // settings.
    EXPECT_EQ(ui.kept.get(kCaptionLabelsKey)->to_compact(), R"(["Map","Chart","figure"])");

    // They survive a restart: the settings file carries them.
    const std::optional<UiState> reread = load_ui_state(ui_state_text(ui));
    // The state is written to text and read back without touching a file, so the test covers the
    // stored form and needs no settings folder.
    ASSERT_TRUE(reread);
    EXPECT_EQ(caption_labels(*reread), caption_labels(ui));

    AppState state{engine::session_new(doc::document_from_plain_text("text"))};
    state.ui = ui;
    const std::optional<Dialog> caption = refs_dialog_open(state, "caption");
    ASSERT_TRUE(caption);
    // The dialog lists the three built-in labels first and then the user's own, which are copied
    // into the form when it opens.
    EXPECT_EQ(caption->form.get("labels")->to_compact(), R"(["Figure","Table","Equation","Map","Chart","figure"])");

    // Removing one label keeps the order of the rest. Taking out the last one removes the key
    // itself.
    remove_caption_label(state.ui, "Map");
    EXPECT_EQ(caption_labels(state.ui), (Labels{"Chart", "figure"}));
    remove_caption_label(state.ui, "Chart");
    remove_caption_label(state.ui, "figure");
    EXPECT_EQ(state.ui.kept.get(kCaptionLabelsKey), nullptr) << "no empty list is left in the file";

    // A hand-edited file: what is not a usable label is passed over.
    state.ui.kept.set(std::string(kCaptionLabelsKey),
                      json::Value::array({"Plan", 3, "", "Plan", "Table", nullptr, " Chart"}));
    // Of the seven values, 3 and null are not texts, the empty one holds nothing, the second
    // "Plan" is a repeat and "Table" is built in. " Chart" is trimmed on reading, so a stored list
    // goes through the same rules as a label being added.
    EXPECT_EQ(caption_labels(state.ui), (Labels{"Plan", "Chart"}));
    state.ui.kept.set(std::string(kCaptionLabelsKey), json::Value("Plan"));
    EXPECT_TRUE(caption_labels(state.ui).empty()) << "a text where a list belongs holds no labels";
}

// Each part opens a state by its name, edits the form as the controls would, and reads the
// resulting command. refs_command works from the form alone, so limits and trimming have to be
// applied there and cannot depend on the controls.
TEST(RefsForms, EachStateConfirmsWithItsCommand)
{
    AppState state{engine::session_new(doc::document_from_plain_text("text"))};
    std::optional<Dialog> caption = refs_dialog_open(state, "caption");
    ASSERT_TRUE(caption);
    EXPECT_EQ(dialog_name(*caption), "caption");
    caption->form.set("text", "   ");
    std::optional<RefsCommand> command = refs_command(caption->form);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->id, "references.caption");
    EXPECT_EQ(command->params.to_compact(),
              R"({"excludeLabel":false,"format":"ARABIC","label":"Figure","position":"below","text":""})")
        << "spaces only are an empty text, and no chapter keys while chapters are off";
    caption->form.set("chapter", true);
    // Chapter levels go up to 9, so 12 is lowered to it. The "chapter" parameter carries this
    // level and not the switch of the same name in the form.
    caption->form.set("chapterLevel", 12);
    caption->form.set("separator", ":");
    command = refs_command(caption->form);
    EXPECT_EQ(member(command->params, "chapter"), "9") << "held to the heading levels";
    EXPECT_EQ(member(command->params, "separator"), ":");

    std::optional<Dialog> xref = refs_dialog_open(state, "crossReference");
    ASSERT_TRUE(xref);
    EXPECT_EQ(dialog_name(*xref), "crossReference");
    EXPECT_EQ(member(xref->form, "selected"), "null") << "an empty document offers nothing";
    EXPECT_FALSE(refs_command(xref->form)) << "nothing selected, nothing runs";
    // An empty document has no headings to offer, so the targets are put into the form directly.
    // The selection is an index into this list.
    xref->form.set("targets", json::Value::array({"Intro", "Methods", "Results", "End"}));
    xref->form.set("selected", 7);
    // Four targets have the indexes 0 to 3. An index of 7 gives no command, just like a null
    // selection, so the list is not read out of range.
    EXPECT_FALSE(refs_command(xref->form)) << "an index past the end is no selection";
    xref->form.set("selected", 3);
    // The command gets the text of the target, "End", and not its index in the list.
    EXPECT_EQ(refs_command(xref->form)->params.to_compact(), R"({"show":"text","target":"End","to":"heading"})");

    std::optional<Dialog> index = refs_dialog_open(state, "index");
    index->form.set("rightAlign", false);
    index->form.set("leader", "hyphen");
    // The index is held to four columns, so 9 is sent as 4.
    index->form.set("columns", 9);
    command = refs_command(index->form);
    EXPECT_EQ(command->id, "references.index");
    // Turning right alignment off does not clear the leader.
    EXPECT_EQ(member(command->params, "tabLeader"), "hyphen") << "the greyed leader keeps its value";
    EXPECT_EQ(member(command->params, "columns"), "4");

    std::optional<Dialog> mark = refs_dialog_open(state, "markEntry");
    mark->form.set("entry", " Tigris ");
    // The option decides which of the form's texts is used: with "see", the text of that field is
    // sent as crossReference. The entry itself is trimmed.
    mark->form.set("option", "see");
    mark->form.set("see", "rivers");
    command = refs_command(mark->form);
    EXPECT_EQ(command->id, "references.markEntry");
    EXPECT_EQ(member(command->params, "entry"), "Tigris");
    EXPECT_EQ(member(command->params, "crossReference"), "rivers");
    EXPECT_EQ(member(mark->form, "bookmarks"), "[]") << "a document without bookmarks offers none";

    std::optional<Dialog> manager = refs_dialog_open(state, "sourceManager");
    EXPECT_EQ(dialog_name(*manager), "sourceManager");
    // The references states share the dialog "refs" and differ by the form's "refs" member, here
    // "sources". dialog_name turns that pair into the short name, so the two checks differ on
    // purpose.
    EXPECT_EQ(dialog_to_json(*manager).to_compact(), R"({"dialog":"refs","refs":"sources","selected":null})");
    std::optional<Dialog> create = refs_dialog_open(state, "createSource");
    EXPECT_EQ(dialog_name(*create), "createSource");
    command = refs_command(create->form);
    // The cite flag is on when the form is opened this way, so confirming runs the citation
    // command. With it off, as below, the same form only updates the list of sources.
    EXPECT_EQ(command->id, "references.citation") << "Create Source from the ribbon cites it too";
    create->form.set("cite", false);
    create->form.set("edit", true);
    // The name is worked out from the form's current members, so setting the edit flag renames the
    // dialog without opening it again.
    EXPECT_EQ(dialog_name(*create), "editSource");
    EXPECT_EQ(refs_command(create->form)->id, "references.sources");
    // A name the opener does not handle gives no dialog at all, so callers have to check the
    // result.
    EXPECT_FALSE(refs_dialog_open(state, "tableOfFigures"));

    std::optional<Dialog> toc = refs_dialog_open(state, "toc");
    ASSERT_TRUE(toc);
    EXPECT_EQ(dialog_name(*toc), "toc");
    // The form keeps the styles as pairs of name and level, while the command takes an object
    // keyed by style name. "Title" at level 0 is left out of it, and levels, set to 12 below, is
    // held to 9.
    toc->form.set("styleLevels", json::Value::array({json::Value::array({"Quote", 2}), json::Value::array({"Title", 0})}));
    toc->form.set("levels", 12);
    command = refs_command(toc->form);
    EXPECT_EQ(command->id, "references.toc");
    EXPECT_EQ(member(command->params, "levels"), "9");
    EXPECT_EQ(member(command->params, "styleLevels"), R"({"Quote":2})") << "a style at level 0 has none";
}

TEST(SourceForm, RowsFollowTheKindAndShowEveryFieldOnceWithTheTagLast)
{
    // Joins the rows with single spaces, so one comparison checks the fields, their order and that
    // none is repeated.
    const auto joined = [](const std::vector<std::string_view>& rows) {
        std::string out;
        for (std::string_view r : rows)
            out += (out.empty() ? "" : " ") + std::string(r);
        return out;
    };
    // Without the flag only the fields that suit the kind are listed, with the tag closing the
    // list.
    EXPECT_EQ(joined(source_field_rows("website", false)), "author title journal year month day url tag");
    // With the flag the kind's own fields keep their places and the remaining ones follow. Those
    // already listed, such as url, are not added again, and the tag moves behind them all.
    EXPECT_EQ(joined(source_field_rows("website", true)),
              "author title journal year month day url editor city publisher edition volume issue pages doi accessed tag");
    EXPECT_EQ(joined(source_field_rows("patent", false)), "author title year city publisher tag") << "an unknown kind is Other";
}

}
}
