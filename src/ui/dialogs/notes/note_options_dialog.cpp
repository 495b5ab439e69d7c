/*
 * Reads the footnote and endnote settings from the engine, lets the user edit them in a dialog and
 * writes them back. The engine's answer is flattened into one form of text values, where the two
 * kinds sit side by side under "foot." and "end." and "kind" says which of them is being worked
 * on. The dialog body runs once per frame over that form; Apply and Insert check the start number,
 * turn the chosen kind's values into command parameters and run them between a checkpoint and its
 * restore. Conversions between kinds bypass the form and run straight from their menu. Errors stay
 * in the dialog's memory, so they remain visible from frame to frame.
 */
#include "ui/dialogs/notes/note_options_dialog.h"

#include "base/utf8.h"
#include "engine/executor.h"
#include "engine/undo.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <utility>

namespace calvera::ui {

namespace {

// Caps a start number read from the document and bounds a typed one. The message in
// parse_note_start spells the number out, so the two have to change together.
constexpr std::uint32_t kMaxStart = 32767;

using Choice = std::pair<std::string_view, std::string_view>;  // value, English label

// In these tables the first string is what the form stores and the command receives; the second is
// translated only when drawn.
constexpr Choice kFootPositions[] = {{"pageBottom", tr_noop("Bottom of Page")}, {"beneathText", tr_noop("Below text")}};
constexpr Choice kEndPositions[] = {{"sectEnd", tr_noop("End of section")}, {"docEnd", tr_noop("End of document")}};
constexpr Choice kFormats[] = {{"decimal", tr_noop("1, 2, 3, …")},
                               {"lowerLetter", tr_noop("a, b, c, …")},
                               {"upperLetter", tr_noop("A, B, C, …")},
                               {"lowerRoman", tr_noop("i, ii, iii, …")},
                               {"upperRoman", tr_noop("I, II, III, …")}};
// The order matters: endnotes are offered only the first two entries, so the page restart has to
// stay last.
constexpr Choice kFootRestarts[] = {{"continuous", tr_noop("Continuous numbering")},
                                    {"eachSect", tr_noop("Restart Each Section")},
                                    {"eachPage", tr_noop("Restart Each Page")}};
constexpr Choice kScopes[] = {{"document", tr_noop("Whole document")}, {"section", tr_noop("This section")}};
constexpr Choice kConversions[] = {{"endnote", tr_noop("Convert all footnotes to endnotes")},
                                   {"footnote", tr_noop("Convert all endnotes to footnotes")},
                                   {"swap", tr_noop("Swap footnotes and endnotes")}};

// A missing key and a value that is not a string both read as empty. Anything the dialog edits
// must therefore be stored as text, the start number included.
std::string text(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// The false turns key repeat off, so holding the key down counts as one press.
bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

// Any kind other than "endnote" counts as footnote, the same rule the parameters and the insert
// command follow.
std::string prefix(const json::Value& form) { return text(form, "kind") == "endnote" ? "end." : "foot."; }

// A combo over `choices` bound to the form's `key`; a value read from the document that is not
// among them is shown as it came.
void choice_combo(AppState& state, std::string_view id, std::span<const Choice> choices, json::Value& form,
                  const std::string& key, bool rtl)
{
    const std::string current = text(form, key);
    // Starts as the raw value, so a setting missing from the table still shows and stays in the
    // form until the user picks another.
    std::string shown = current;
    for (const auto& [value, label] : choices)
        if (value == current)
            shown = std::string(tr(label));
    ImGui::SetNextItemWidth(200);
    if (ImGui::BeginCombo(("##" + std::string(id)).c_str(), widget_label(shown, rtl).c_str())) {
        for (const auto& [value, label] : choices) {
            // The part after ### alone makes the widget's ID, so it stays the same when the
            // translated label changes.
            if (ImGui::Selectable((widget_label(tr(label), rtl) + "###" + std::string(value)).c_str(), value == current))
                form.set(key, value);
            // Entries are recorded only while the list is open, as "id.value", for example
            // "notes.scope.section".
            record_dialog_control(state, std::string(id) + "." + std::string(value));
        }
        ImGui::EndCombo();
    }
    record_dialog_control(state, id);
}

// Turns the engine's number into a start the dialog accepts. Missing, negative, fractional and
// zero values become 1, and larger ones are capped: 2.5 gives 1, 40000 gives 32767.
std::uint32_t start_from(const json::Value* v)
{
    const std::optional<double> d = v ? v->as_f64() : std::nullopt;
    if (!d || *d < 0 || *d != std::floor(*d))
        return 1;
    if (*d == 0)
        return 1;
    return static_cast<std::uint32_t>(std::min(*d, static_cast<double>(kMaxStart)));
}

}

// Fills both kinds whatever the answer holds, so switching kind in the dialog needs no new query.
// With {"footnote": {"position": "beneathText", "start": 5}}, "foot.pos" becomes "beneathText" and
// "foot.numStart" "5", while the number format and all the endnote values take their defaults.
json::Value note_options_form(const json::Value& answer)
{
    json::Value form = json::Value::object({{"kind", "footnote"}, {"mark", ""}, {"scope", "document"}});
    constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kKinds = {
        {{"footnote", "foot."}, {"endnote", "end."}}};
    for (const auto& [name, p] : kKinds) {
        const json::Value* member = answer.get(name);
        const json::Value empty = json::Value::object();
        // Binds to the member or to the empty object without a copy, so `empty` has to outlive
        // `from`.
        const json::Value& from = member && member->is_object() ? *member : empty;
        const std::string pre(p);
        // The engine answers "position", "format", "start" and "restart"; the short names are
        // read first where an answer carries them.
        const auto get = [&](std::string_view key, std::string_view engine_key) {
            const json::Value* v = from.get(key);
            return v ? v : from.get(engine_key);
        };
        const auto string_or = [&](std::string_view key, std::string_view engine_key, std::string_view fallback) {
            // The fallback also replaces a value of the wrong type; the engine's name is tried
            // only when the short one is absent.
            const json::Value* v = get(key, engine_key);
            return v && v->is_string() ? std::string(v->str()) : std::string(fallback);
        };
        const bool foot = name == "footnote";
        form.set(pre + "pos", string_or("pos", "position", foot ? "pageBottom" : "docEnd"));
        form.set(pre + "numFmt", string_or("numFmt", "format", foot ? "decimal" : "lowerRoman"));
        form.set(pre + "numRestart", string_or("numRestart", "restart", "continuous"));
        // Kept as text because the field edits it as typed and parse_note_start reads it back.
        form.set(pre + "numStart", std::to_string(start_from(get("numStart", "start"))));
    }
    return form;
}

Dialog note_options_dialog_open(AppState& state)
{
    // Without option keys the command only answers the settings; a failure means the defaults.
    // The command records an undo step even when it only answers; the checkpoint puts the history
    // (and the modified mark) back, so that opening the dialog changes nothing.
    engine::Checkpoint saved = engine::checkpoint(state.session);
    const auto answer = engine::execute(state.session, "references.noteOptions", json::Value::object());
    engine::restore_checkpoint(state.session, std::move(saved));
    return Dialog{"noteOptions", note_options_form(answer ? *answer : json::Value()), json::Value::object()};
}

// Accepts only digits with blanks around them: " 12 " gives 12, while "", "-1", "0", "3a" and
// "40000" give the error text and the value 0.
NoteStart parse_note_start(std::string_view typed)
{
    const std::string_view digits = base::trim_whitespace(typed);
    std::uint32_t value = 0;
    // Parsing stops at the first character that is not a digit, so "3a" would pass as 3 without
    // the check that `end` reached the end of the text. A number too large for 32 bits is reported
    // through `ec`.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value < 1 || value > kMaxStart)
        return {0, std::string(tr("The start number must be a whole number between 1 and 32767."))};
    return {value, {}};
}

// Sends the chosen kind only; edits made to the other kind stay in the form. The custom mark is
// left out because it belongs to the inserted note, not to the settings. An invalid start becomes
// 1 here, so a caller that wants to refuse it has to check first, as apply_note_options does.
json::Value note_options_params(const json::Value& form)
{
    const std::string pre = prefix(form);
    const NoteStart start = parse_note_start(text(form, pre + "numStart"));
    return json::Value::object({{"kind", text(form, "kind") == "endnote" ? "endnote" : "footnote"},
                                {"pos", text(form, pre + "pos")},
                                {"numFmt", text(form, pre + "numFmt")},
                                {"numStart", static_cast<std::uint64_t>(start.error.empty() ? start.value : 1)},
                                {"numRestart", text(form, pre + "numRestart")},
                                {"scope", text(form, "scope") == "section" ? "section" : "document"}});
}

// Returns an empty string on success, otherwise the reason to show. The start number is checked
// before the checkpoint is taken, so a bad one runs no command.
std::string apply_note_options(AppState& state, const json::Value& form, bool insert)
{
    const NoteStart start = parse_note_start(text(form, prefix(form) + "numStart"));
    if (!start.error.empty())
        return start.error;
    engine::Checkpoint saved = engine::checkpoint(state.session);
    const TabResult set = dispatch_command(state, "references.noteOptions", note_options_params(form));
    if (!set) {
        engine::restore_checkpoint(state.session, std::move(saved));
        return set.error();
    }
    if (!insert)
        return {};
    // The new note joins the settings' undo step: the dialog's OK is one step.
    state.session.join_next = true;
    const std::string mark(base::trim_whitespace(text(form, "mark")));
    const TabResult added = dispatch_command(state, text(form, "kind") == "endnote" ? "references.endnote" : "references.footnote",
                                             json::Value::object({{"mark", mark}}));
    // Cleared before the result is looked at, so a failed insert cannot leave the next command
    // joined to this step.
    state.session.join_next = false;
    if (!added) {
        // Goes back to before the settings as well: when the note is refused, the new numbering is
        // dropped with it.
        engine::restore_checkpoint(state.session, std::move(saved));
        return added.error();
    }
    return {};
}

bool note_options_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool rtl = dialog_rtl();
    // This and the prefix are taken before the radio buttons run, so a click on one changes the
    // Format section from the next frame on.
    const bool endnote = text(form, "kind") == "endnote";
    const std::string pre = prefix(form);

    section_heading(tr_noop("Location"));
    if (begin_form_grid("notes_location")) {
        // The row's label names the kind; the button beside it chooses it.
        const auto kind_radio = [&](std::string_view value) {
            if (ImGui::RadioButton(("###notes.kind." + std::string(value)).c_str(), text(form, "kind") == value))
                form.set("kind", value);
            record_dialog_control(state, "notes.kind." + std::string(value));
        };
        form_row(tr_noop("Footnotes"));
        kind_radio("footnote");
        ImGui::SameLine();
        choice_combo(state, "notes.footPos", kFootPositions, form, "foot.pos", rtl);
        form_row(tr_noop("Endnotes"));
        kind_radio("endnote");
        ImGui::SameLine();
        choice_combo(state, "notes.endPos", kEndPositions, form, "end.pos", rtl);
        end_form_grid();
    }
    const std::string convert = widget_label(tr("Convert…"), rtl);
    start_mirrored_row(ImGui::CalcTextSize(convert.c_str()).x + ImGui::GetStyle().FramePadding.x * 2);
    if (ImGui::Button((convert + "###notes.convert").c_str()))
        ImGui::OpenPopup("notes_convert");
    record_dialog_control(state, "notes.convert");
    // The pick is only noted inside the popup; the command runs once the popup has been ended.
    std::string convert_to;
    if (ImGui::BeginPopup("notes_convert")) {
        for (const auto& [value, label] : kConversions) {
            if (ImGui::Selectable((widget_label(tr(label), rtl) + "###" + std::string(value)).c_str()))
                convert_to = std::string(value);
            record_dialog_control(state, "notes.convert." + std::string(value));
        }
        ImGui::EndPopup();
    }
    if (!convert_to.empty()) {
        // A conversion runs at once, whatever the dialog does next.
        const TabResult ran = dispatch_command(state, "references.convertNotes", json::Value::object({{"to", convert_to}}));
        // Success stores an empty text, which clears an earlier error.
        dialog.memory.set("message", ran ? std::string() : ran.error());
    }

    section_heading(tr_noop("Format"));
    if (begin_form_grid("notes_format")) {
        form_row(tr_noop("Number format:"));
        choice_combo(state, "notes.numFmt", kFormats, form, pre + "numFmt", rtl);
        form_row(tr_noop("Custom mark:"));
        std::string mark = text(form, "mark");
        if (mark.size() > 256)
            mark.resize(256);
        if (form_text_field(state, "notes.mark", mark, 200))
            form.set("mark", mark);
        form_row(tr_noop("Start at:"));
        std::string start = text(form, pre + "numStart");
        // Stored exactly as typed, so a half-finished number is not refused until Apply or Insert.
        if (form_text_field(state, "notes.numStart", start, 200))
            form.set(pre + "numStart", start);
        form_row(tr_noop("Numbering:"));
        // Endnotes get the first two choices, without the restart on each page.
        choice_combo(state, "notes.numRestart", std::span<const Choice>(kFootRestarts).first(endnote ? 2 : 3), form,
                     pre + "numRestart", rtl);
        form_row(tr_noop("Apply changes to:"));
        choice_combo(state, "notes.scope", kScopes, form, "scope", rtl);
        end_form_grid();
    }
    form_message_label(state, text(dialog.memory, "message"));

    ImGui::Dummy(ImVec2(0, 8));
    constexpr std::array<std::string_view, 3> kButtons = {tr_noop("Cancel"), tr_noop("Apply"), tr_noop("Insert Footnote")};
    std::array<bool, 3> clicked{};
    constexpr float kWidth = 120;
    // Three buttons and the two gaps between them: with a spacing of 8 the row is 376 wide.
    start_mirrored_row(kWidth * 3 + ImGui::GetStyle().ItemSpacing.x * 2);
    constexpr std::array<std::string_view, 3> kIds = {"notes.cancel", "notes.apply", "notes.insert"};
    for (std::size_t k = 0; k < kButtons.size(); ++k) {
        // Right to left, the buttons are drawn in reverse, but `clicked` is filled by logical
        // index, so the checks below hold for both directions.
        const std::size_t i = rtl ? kButtons.size() - 1 - k : k;
        if (k > 0)
            ImGui::SameLine();
        const std::string_view english = i == 2 && endnote ? tr_noop("Insert Endnote") : kButtons[i];
        clicked[i] = ImGui::Button((widget_label(tr(english), rtl) + "###" + std::string(kIds[i])).c_str(), ImVec2(kWidth, 28));
        record_dialog_control(state, kIds[i]);
    }
    // Leaves before anything is applied; a conversion already run from the menu is not taken back.
    if (clicked[0] || key_pressed(ImGuiKey_Escape))
        return true;
    if (clicked[1] || clicked[2]) {
        const std::string error = apply_note_options(state, form, clicked[2]);
        // A refused value or command keeps the dialog open with the reason and the user's choices.
        dialog.memory.set("message", error);
        return error.empty();
    }
    return false;
}

}
