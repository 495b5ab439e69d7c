/*
 * Builds, draws and confirms the form that compares or combines the document with another file.
 * The form's JSON is the only state kept between frames: controls write into it,
 * compare_file_chosen puts a picked path into it, and compare_params turns it into command
 * parameters, whose absence greys OK. A browse click is only noted while drawing and acted on
 * afterwards, because opening the chooser moves the dialog into state.dialog for the length of the
 * call. OK dispatches the command; a failure is written to the form's message and keeps the dialog
 * open, a success shows a notice.
 */
#include "ui/dialogs/review/compare_dialog.h"

#include "base/utf8.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>
#include <utility>

namespace calvera::ui {

namespace {

// Only these three settings are offered; the others keep the values the form holds.
constexpr std::size_t kShownSettings[] = {2, 3, 4};
// Runs parallel to kShownSettings, whose entries index kCompareSettingKeys: 2 is "formatting", 3
// "caseChanges" and 4 "whiteSpace". Change the three together.
constexpr std::string_view kShownLabels[] = {tr_noop("Formatting"), tr_noop("Case changes"), tr_noop("White space")};

std::string trimmed(const json::Value& form, std::string_view key)
{
    return std::string(base::trim_whitespace(json_string_or_empty(form, key)));
}

// A setting counts as on unless the array holds an explicit false for it, so a missing, short or
// mistyped array reads as true.
bool setting(const json::Value& form, std::size_t index)
{
    const json::Value* settings = form.get("settings");
    if (!settings || !settings->is_array() || index >= settings->as_array()->size())
        return true;
    const json::Value& v = (*settings->as_array())[index];
    return !v.is_bool() || v.boolean();
}

// Rebuilds the whole array instead of changing one entry, so a missing or short one comes out
// complete. With no array yet, setting index 3 to false stores false there and true in every other
// place. The old array stays in the form until the loop has read it.
void set_setting(json::Value& form, std::size_t index, bool value)
{
    json::Value settings = json::Value::array();
    for (std::size_t i = 0; i < std::size(kCompareSettingKeys); ++i)
        settings.push(i == index ? value : setting(form, i));
    form.set("settings", std::move(settings));
}

// Either hook is enough to offer file choosing. The hooks pointer is dereferenced unchecked, so it
// must be set before the dialog is drawn.
bool file_picking(const AppState& state)
{
    const FileDialogHooks& hooks = *state.file_dialog_hooks;
    return hooks.launcher || hooks.open_answer;
}

}

// The revised path starts blank, so compare_params gives nothing and OK stays greyed until a path
// is entered.
Dialog compare_dialog_open(AppState& state, bool combine)
{
    json::Value settings = json::Value::array();
    for (std::size_t i = 0; i < std::size(kCompareSettingKeys); ++i)
        settings.push(true);
    return Dialog{"review",
                  json::Value::object({{"form", "compare"},
                                       {"combine", combine},
                                       {"originalCurrent", true},
                                       {"original", ""},
                                       {"revised", ""},
                                       {"author", state.session.author},
                                       {"more", false},
                                       {"settings", std::move(settings)},
                                       {"characterLevel", false},
                                       {"showIn", "new"},
                                       {"message", ""}}),
                  json::Value::object()};
}

std::optional<json::Value> compare_params(const json::Value& form)
{
    const std::string revised = trimmed(form, "revised");
    const bool current = form_flag(form, "originalCurrent", true);
    const std::string original = trimmed(form, "original");
    // Both paths were trimmed first, so one made of spaces counts as blank. The original matters
    // only while "originalCurrent" is off.
    if (revised.empty() || (!current && original.empty()))
        return std::nullopt;
    json::Value params = json::Value::object({{"path", revised},
                                              {"author", trimmed(form, "author")},
                                              {"level", form_flag(form, "characterLevel", false) ? "character" : "word"},
                                              {"showIn", json_string_or_empty(form, "showIn")}});
    // A path left in the original field while "This document" is selected stays in the form but is
    // not sent.
    if (!current)
        params.set("original", original);
    // Every key is sent, including those the dialog shows no check box for; these carry the form's
    // value, which is true from compare_dialog_open.
    for (std::size_t i = 0; i < std::size(kCompareSettingKeys); ++i)
        params.set(std::string(kCompareSettingKeys[i]), setting(form, i));
    return params;
}

std::string compare_notice(const json::Value& answer)
{
    const json::Value* changes = answer.get("changes");
    const std::optional<double> n = changes ? changes->as_f64() : std::nullopt;
    // Only a whole count from 0 up to but not including 1e15 is shown, which also keeps the cast
    // below in range. 12.0 gives "12", while 2.5, -1, NaN or an absent number gives "0".
    const bool whole = n && *n >= 0 && *n == std::floor(*n) && *n < 1e15;
    const std::string count = whole ? std::to_string(static_cast<std::uint64_t>(*n)) : "0";
    const FillArgument arguments[] = {{"changes", count}};
    return tr_fill(tr("Compared: {changes} changes"), arguments);
}

void compare_file_chosen(AppState& state, bool original, const std::string& path)
{
    // The answer can come in a later frame, when the dialog may have been closed or replaced by
    // another; the path is then dropped.
    if (!state.dialog || state.dialog->kind != "review" || json_string_or_empty(state.dialog->form, "form") != "compare")
        return;
    json::Value& form = state.dialog->form;
    if (original) {
        form.set("original", path);
        form.set("originalCurrent", false);
    } else {
        form.set("revised", path);
    }
}

std::string_view compare_dialog_title(const Dialog& dialog)
{
    return form_flag(dialog.form, "combine", false) ? tr_noop("Combine Documents") : tr_noop("Compare Documents");
}

bool compare_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool picking = file_picking(state);
    const bool rtl = dialog_rtl();
    // Set by a browse button and acted on after all controls are drawn, since the chooser call
    // moves the dialog that the drawing code is still reading.
    std::optional<bool> browse;  // true: the original's field
    if (!picking)
        form_label(tr_noop("Comparing with another file needs the desktop app."));

    const auto path_field = [&](std::string_view id, std::string_view key, std::string_view hint, float width) {
        std::string value = json_string_or_empty(form, key);
        ImGui::BeginDisabled(!picking);
        ImGui::SetNextItemWidth(width);
        const std::string shown_hint = form_hint(hint);
        if (ImGui::InputTextWithHint(("##" + std::string(id)).c_str(), shown_hint.c_str(), &value))
            form.set(std::string(key), value);
        record_form_control(state, id, picking);
        ImGui::EndDisabled();
    };
    const auto browse_button = [&](std::string_view id, bool original) {
        ImGui::BeginDisabled(!picking);
        if (ImGui::Button((widget_label(tr("Browse…"), rtl) + "###" + std::string(id)).c_str()))
            browse = original;
        record_form_control(state, id, picking);
        ImGui::EndDisabled();
    };

    mirrored_row("compare_files", {[&] {
                     ImGui::BeginGroup();
                     section_caption(tr_noop("Original document"));
                     // Both radio buttons draw from this one reading, so exactly one is lit, and a
                     // click moves the mark in the next frame.
                     bool current = form_flag(form, "originalCurrent", true);
                     if (mirrored_radio(state, "compare.current", tr_noop("This document"), current, false))
                         form.set("originalCurrent", true);
                     mirrored_row("compare_other", {[&] {
                                                        if (mirrored_radio(state, "compare.other", "", !current, false))
                                                            form.set("originalCurrent", false);
                                                    },
                                                    [&] { path_field("compare.original", "original", tr_noop("Another file"), 170); },
                                                    [&] { browse_button("compare.browseOriginal", true); }},
                                  0);
                     ImGui::EndGroup();
                 },
                 [&] {
                     ImGui::BeginGroup();
                     section_caption(tr_noop("Revised document"));
                     mirrored_row("compare_revised", {[&] { path_field("compare.revised", "revised", "", 170); },
                                                      [&] { browse_button("compare.browseRevised", false); }},
                                  0);
                     mirrored_row("compare_author", {[&] {
                                                         ImGui::AlignTextToFramePadding();
                                                         column_label(tr_noop("Label changes with:"));
                                                     },
                                                     [&] {
                                                         std::string author = json_string_or_empty(form, "author");
                                                         if (form_text_field(state, "compare.author", author, 120))
                                                             form.set("author", author);
                                                     }},
                                  0);
                     ImGui::EndGroup();
                 }});

    ImGui::Dummy(ImVec2(0, 4));
    const bool more = form_flag(form, "more", false);
    // The row needs the button's width before it is drawn: the text plus the frame padding on both
    // sides.
    start_mirrored_row(ImGui::CalcTextSize(tr(more ? "<< Less" : "More >>").data()).x + ImGui::GetStyle().FramePadding.x * 2);
    if (ImGui::Button((widget_label(tr(more ? tr_noop("<< Less") : tr_noop("More >>")), rtl) + "###compare.more").c_str()))
        form.set("more", !more);
    record_form_control(state, "compare.more", true, more);
    if (more) {
        section_heading(tr_noop("Comparison settings"));
        std::vector<std::function<void()>> boxes;
        for (std::size_t k = 0; k < std::size(kShownSettings); ++k) {
            // The cells run inside two_column_cells, after this loop has ended, so k is captured
            // by copy; the rest outlives the call and can go by reference.
            boxes.push_back([&, k] {
                bool value = setting(form, kShownSettings[k]);
                if (form_checkbox(state, "compare." + std::string(kCompareSettingKeys[kShownSettings[k]]), kShownLabels[k], value))
                    set_setting(form, kShownSettings[k], value);
            });
        }
        two_column_cells("compare_settings", boxes);
        form_label(tr_noop("Formatting, case changes, white space and tables are compared; the other settings are kept for later."));
        // One flag feeds three controls, the check box and the two radio buttons. All draw from
        // this single reading, so they agree within a frame and a change to any of them shows on
        // the others in the next.
        const bool character = form_flag(form, "characterLevel", false);
        two_column_cells("compare_show",
                         {[&] {
                              section_caption(tr_noop("Show changes at:"), ImGui::GetContentRegionAvail().x);
                              bool level = character;
                              if (form_checkbox(state, "compare.characterLevel", tr_noop("Show changes at character level"), level))
                                  form.set("characterLevel", level);
                              if (mirrored_radio(state, "compare.word", tr_noop("Word level"), !character))
                                  form.set("characterLevel", false);
                              if (mirrored_radio(state, "compare.character", tr_noop("Character level"), character))
                                  form.set("characterLevel", true);
                          },
                          [&] {
                              section_caption(tr_noop("Show changes in:"), ImGui::GetContentRegionAvail().x);
                              (void)form_radio(state, "compare.showIn.original", tr_noop("Original document"), form, "showIn", "original");
                              (void)form_radio(state, "compare.showIn.revised", tr_noop("Revised document"), form, "showIn", "revised");
                              (void)form_radio(state, "compare.showIn.new", tr_noop("New document"), form, "showIn", "new");
                          }});
    }

    // The flag handed to the chooser is the opposite of browse: true for the revised file, false
    // for the original.
    if (browse) {
        // The answer goes to the dialog in the slot: a chooser that answers at once finds this one
        // there for the call, one on its own thread finds it in a later frame.
        std::optional<Dialog> held = std::exchange(state.dialog, std::move(dialog));
        (void)open_file_dialog(state, OpenFileRequest{"document"}, CompareFilePurpose{!*browse});
        // Takes the dialog back with whatever compare_file_chosen wrote into it during the call,
        // then restores what the slot held before. "form" still refers to dialog.form, which the
        // move fills again, so the code below reads the new path. The slot must still hold a
        // dialog when the call returns.
        dialog = std::move(*state.dialog);
        state.dialog = std::move(held);
    }
    form_message_label(state, json_string_or_empty(form, "message"));
    ImGui::Dummy(ImVec2(0, 8));
    // Worked out after the browse step, so a path that arrived during that call enables OK in this
    // same frame.
    const std::optional<json::Value> params = compare_params(form);
    const DialogButtons buttons = form_ok_cancel(state, "compare", params.has_value());
    if (buttons.cancel)
        return true;
    // Confirm already implies parameters, as OK and Enter both depend on them; the second test
    // guards the dereference.
    if (buttons.confirm && params) {
        const bool combine = form_flag(form, "combine", false);
        const TabResult ran = dispatch_command(state, combine ? "review.combine" : "review.compare", *params);
        if (!ran) {
            // The message label was drawn above, so the text appears from the next frame on.
            // Returning false leaves the entries in place for another try.
            form.set("message", ran.error());
            return false;
        }
        show_notice(state, compare_notice(*ran));
        return true;
    }
    return false;
}

}
