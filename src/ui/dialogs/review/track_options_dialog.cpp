/*
 * Edits the options for showing and tracking changes on a copy, which reaches the session only on
 * OK. Opening runs the command without parameters and turns its answer into a form record through
 * track_options_form; the body edits that record frame by frame; OK turns it back with
 * track_options_params and dispatches the same command. The three key lists drive both
 * conversions, so a key added to a list travels both ways. An empty colour in the record stands
 * for no fixed colour and becomes a word again on the way out.
 */
#include "ui/dialogs/review/track_options_dialog.h"

#include "engine/executor.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/dialog_buttons.h"

#include <imgui.h>

#include <array>
#include <cstdio>

namespace calvera::ui {

namespace {

// Flags in this list read as true when absent or not boolean, both when the form is filled and
// when it is sent.
constexpr std::array<std::string_view, 5> kFlags = {"comments", "ink", "insertionsDeletions", "formatting",
                                                    "trackFormatting"};
constexpr std::array<std::string_view, 5> kTexts = {"balloons", "commentDisplay", "insertMark", "deleteMark",
                                                    "changedLines"};
constexpr std::array<std::string_view, 3> kColours = {"insertColor", "deleteColor", "changedLinesColor"};

// The first text of each pair is stored in the form and sent with the command, the second is what
// the list shows. A stored value missing from its table shows as a blank box and is sent back
// unchanged unless the user picks another.
constexpr FormChoice kInsertMarks[] = {{"underline", tr_noop("Underline")},     {"doubleUnderline", tr_noop("Double Underline")},
                                       {"bold", tr_noop("Bold")},               {"italic", tr_noop("Italic")},
                                       {"strikethrough", tr_noop("Strikethrough")}, {"colorOnly", tr_noop("Color only")},
                                       {"none", tr_noop("None")}};
constexpr FormChoice kDeleteMarks[] = {{"strikethrough", tr_noop("Strikethrough")},
                                       {"doubleStrikethrough", tr_noop("Double Strikethrough")},
                                       {"hidden", tr_noop("Hidden")},
                                       {"caret", "^"},
                                       {"hash", "#"},
                                       {"underline", tr_noop("Underline")},
                                       {"colorOnly", tr_noop("Color only")}};
constexpr FormChoice kChangedLines[] = {{"outside", tr_noop("Outside border")},
                                        {"left", tr_noop("Left border")},
                                        {"right", tr_noop("Right border")},
                                        {"none", tr_noop("None")}};

// Six upper-case hexadecimal digits, or empty for anything that is no colour.
std::string normalize_color_text(std::string_view text)
{
    // Parsing and printing again gives one spelling for every accepted form of a colour: red 255,
    // green 128 and blue 0 become "FF8000". Six digits and the terminator fit in the eight bytes.
    const std::optional<FormRgb> rgb = parse_form_color(text);
    if (!rgb)
        return {};
    char out[8];
    std::snprintf(out, sizeof out, "%02X%02X%02X", rgb->r, rgb->g, rgb->b);
    return out;
}

// Gives the inner record the controls edit. When it is missing or not an object, one with default
// values is put in its place first, so the body can draw in any case. The reference points into
// the dialog, so "form" must not be replaced while it is in use.
json::Value& record_of(Dialog& dialog)
{
    if (json::Value* form = dialog.form.get("form"); form && form->is_object())
        return *form;
    dialog.form.set("form", track_options_form(json::Value()));
    return *dialog.form.get("form");
}

}

json::Value track_options_form(const json::Value& answer)
{
    const json::Value empty = json::Value::object();
    // An answer that is not an object, such as the null passed after a failed command, reads as an
    // empty one: flags come out true, texts and colours empty.
    const json::Value& from = answer.is_object() ? answer : empty;
    json::Value form = json::Value::object();
    for (std::string_view key : kFlags)
        form.set(std::string(key), form_flag(from, key, true));
    for (std::string_view key : kTexts)
        form.set(std::string(key), json_string_or_empty(from, key));
    // Text that does not parse as a colour becomes empty, the record's sign for no fixed colour.
    for (std::string_view key : kColours)
        form.set(std::string(key), normalize_color_text(json_string_or_empty(from, key)));
    return form;
}

json::Value track_options_params(const json::Value& form)
{
    json::Value params = json::Value::object();
    for (std::string_view key : kFlags)
        params.set(std::string(key), form_flag(form, key, true));
    for (std::string_view key : kTexts)
        params.set(std::string(key), json_string_or_empty(form, key));
    for (std::string_view key : kColours) {
        const std::string colour = json_string_or_empty(form, key);
        // An empty colour is sent as a word: "auto" for the changed lines, "byAuthor" for
        // insertions and deletions. A filled one goes out as it stands, so "FF8000" stays
        // "FF8000".
        params.set(std::string(key), !colour.empty() ? colour : key == "changedLinesColor" ? "auto" : "byAuthor");
    }
    return params;
}

Dialog track_options_dialog_open(AppState& state)
{
    // Without parameters the command only answers the options in effect.
    const auto answer = engine::execute(state.session, "review.trackingOptions", json::Value::object());
    // If the command fails the dialog still opens, filled with the defaults track_options_form
    // gives for null.
    return Dialog{"trackOptions", json::Value::object({{"form", track_options_form(answer ? *answer : json::Value())}}),
                  json::Value::object()};
}

bool track_options_dialog_body(AppState& state, Dialog& dialog)
{
    // Fetched anew in each frame, and every control below writes through this reference, so edits
    // last from frame to frame without touching the session.
    json::Value& form = record_of(dialog);
    const auto flag = [&](std::string_view key, std::string_view english) {
        bool value = form_flag(form, key, true);
        if (form_checkbox(state, "tco." + std::string(key), english, value))
            form.set(std::string(key), value);
    };

    section_heading(tr_noop("Show"));
    two_column_cells("tco_show", {[&] { flag("comments", tr_noop("Comments")); },
                                  [&] { flag("ink", tr_noop("Ink")); },
                                  [&] { flag("insertionsDeletions", tr_noop("Insertions and Deletions")); },
                                  [&] { flag("formatting", tr_noop("Formatting")); }});
    section_heading(tr_noop("Balloons"));
    (void)form_radio(state, "tco.balloons.revisions", tr_noop("Show revisions in balloons"), form, "balloons", "revisions");
    (void)form_radio(state, "tco.balloons.inline", tr_noop("Show all revisions inline"), form, "balloons", "inline");
    (void)form_radio(state, "tco.balloons.commentsAndFormatting", tr_noop("Show only comments and formatting in balloons"),
                     form, "balloons", "commentsAndFormatting");
    section_heading(tr_noop("Comments"));
    (void)form_radio(state, "tco.commentDisplay.margin", tr_noop("In the margin"), form, "commentDisplay", "margin");
    (void)form_radio(state, "tco.commentDisplay.selected", tr_noop("Only for the selected text"), form, "commentDisplay",
                     "selected");

    section_heading(tr_noop("Advanced"));
    // Draws one grid row: a combo for the kind of mark and, beside it, the colour that goes with
    // it. The id also names the colour field, "tco_ins" giving "tco_ins.color", so it must differ
    // from row to row.
    const auto mark_row = [&](std::string_view english, std::string_view id, std::span<const FormChoice> marks,
                              std::string_view mark_key, std::string_view colour_key, std::string_view no_colour) {
        form_row(english);
        (void)choice_combo(state, id, marks, form, mark_key);
        ImGui::SameLine();
        std::string colour = json_string_or_empty(form, colour_key);
        // The colour is normalized only when the field reports a change. Text that is no colour is
        // stored as empty, which track_options_params later sends as "byAuthor" or "auto".
        if (color_field(state, std::string(id) + ".color", colour, no_colour))
            form.set(std::string(colour_key), normalize_color_text(colour));
    };
    // Rows are drawn, and the grid ended, only when it was begun.
    if (begin_form_grid("tco_advanced")) {
        mark_row(tr_noop("Insertions:"), "tco_ins", kInsertMarks, "insertMark", "insertColor", tr_noop("By author"));
        mark_row(tr_noop("Deletions:"), "tco_del", kDeleteMarks, "deleteMark", "deleteColor", tr_noop("By author"));
        mark_row(tr_noop("Changed lines:"), "tco_bar", kChangedLines, "changedLines", "changedLinesColor",
                 tr_noop("Automatic"));
        end_form_grid();
    }
    ImGui::Dummy(ImVec2(0, 4));
    bool track_formatting = form_flag(form, "trackFormatting", true);
    if (form_checkbox(state, "tco.trackFormatting", tr_noop("Track formatting"), track_formatting))
        form.set("trackFormatting", track_formatting);

    ImGui::Dummy(ImVec2(0, 8));
    const DialogButtons buttons = form_ok_cancel(state, "tco", true);
    // Cancel skips this block, so the edited record is dropped with no command run.
    if (buttons.confirm) {
        // A refusal is told in the status line; the dialog closes either way.
        if (const TabResult ran = dispatch_command(state, "review.trackingOptions", track_options_params(form)); !ran)
            state.notices.push_back(ran.error());
    }
    return buttons.confirm || buttons.cancel;
}

}
