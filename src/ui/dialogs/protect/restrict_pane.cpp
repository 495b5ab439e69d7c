/*
 * Draws the Restrict Editing pane for the active document tab and turns its choices into
 * "review.restrict" commands. restrict_pane_show looks up the tab's RestrictPaneState and draws
 * protected_view or unprotected_view, depending on whether the document's settings carry a
 * protection. Both views share that record, including its message, password and prompt_open.
 * Starting takes two steps: one button opens the password prompt, then OK sends what
 * restrict_start_params builds. Stopping goes through stop_protection, at once when the document
 * holds no password hash and after a prompt when it does.
 */
#include "ui/dialogs/protect/restrict_pane.h"

#include "base/case_map.h"
#include "doc/control.h"
#include "doc/document.h"
#include "doc/styles/style_sheet.h"
#include "docx/package/protection_hash.h"
#include "engine/cmd/review/review.h"
#include "engine/protection.h"
#include "engine/selection.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstring>

namespace calvera::ui {

namespace {

constexpr float kPasswordWidth = 140;

// Notes the control drawn last in state.widgets under "dialog:" and its id. ImGui's item rectangle
// belongs to the most recent item, so the call has to follow its control directly; with another
// widget in between, that widget's rectangle would be stored.
void record(AppState& state, std::string_view id, bool enabled = true, bool checked = false)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    state.widgets.push_back({"dialog:" + std::string(id), Rect{{min.x, min.y}, {max.x, max.y}}, enabled, checked});
}

// ImGui takes a widget's identity from the part after "###", so the button stays the same one when
// the language changes its text. The result is true in the frame of the click.
bool button(AppState& state, std::string_view english, std::string_view id, bool enabled = true)
{
    if (!enabled)
        ImGui::BeginDisabled();
    const std::string label = widget_label(tr(english), dialog_rtl()) + "###" + std::string(id);
    const bool clicked = ImGui::Button(label.c_str());
    if (!enabled)
        ImGui::EndDisabled();
    record(state, id, enabled);
    return clicked && enabled;
}

// A button at the leading edge of its own row: the right one in Arabic.
bool row_button(AppState& state, std::string_view english, std::string_view id, bool enabled = true)
{
    bool clicked = false;
    mirrored_row(std::string(id) + ".row", {[&] { clicked = button(state, english, id, enabled); }});
    return clicked;
}

// A line that wraps at the pane's edge.
void wrapped_label(std::string_view english)
{
    ImGui::PushTextWrapPos(0);
    form_label(english);
    ImGui::PopTextWrapPos();
}

// Returns whether the box was clicked while enabled; the new state itself arrives in `value`.
bool checkbox(AppState& state, std::string_view id, std::string_view english, bool& value, bool enabled = true)
{
    if (!enabled)
        ImGui::BeginDisabled();
    const bool clicked = form_checkbox(state, id, english, value);
    if (!enabled)
        ImGui::EndDisabled();
    return clicked && enabled;
}

// The typed text overwritten before it is let go, spare capacity included.
void wipe(std::string& secret)
{
    // Growing to the present capacity needs no new allocation, so the same buffer becomes writable
    // to its end. With 8 characters typed in a buffer of 31, all 31 bytes are zeroed, not just the
    // 8.
    secret.resize(secret.capacity());
    std::memset(secret.data(), 0, secret.size());
    secret.clear();
}

void password_field(AppState& state, std::string_view id, std::string& value)
{
    ImGui::SetNextItemWidth(kPasswordWidth);
    (void)ImGui::InputText(("##" + std::string(id)).c_str(), &value, ImGuiInputTextFlags_Password);
    record(state, id);
}

// Starting a protection asks for the password twice, stopping it once, hence the optional second
// row.
void password_rows(AppState& state, RestrictPaneState& pane, bool confirm)
{
    mirrored_row("restrict.pw", {[&] {
                     ImGui::AlignTextToFramePadding();
                     column_label(tr_noop("Password:"), 120);
                 },
                 [&] { password_field(state, "restrict.password", pane.password); }});
    if (confirm)
        mirrored_row("restrict.confirmRow", {[&] {
                         ImGui::AlignTextToFramePadding();
                         column_label(tr_noop("Confirm password:"), 120);
                     },
                     [&] { password_field(state, "restrict.confirm", pane.confirm); }});
}

std::string_view mode_of(const RestrictPaneState& pane)
{
    // An index past the table counts as row 0, "readOnly". The combo in unprotected_view applies
    // the same fallback, so the mode shown and the mode sent agree.
    return kRestrictModes[pane.mode_index < std::size(kRestrictModes) ? pane.mode_index : 0].first;
}

// Whether a region everyone may edit holds the whole selection.
bool selection_open_to_everyone(const AppState& state)
{
    const auto [start, end] = engine::selection_range(state.session.selection);
    for (const engine::PermissionRange& range : engine::permission_ranges(state.session.document)) {
        // The group name is compared without regard to case. A region in another story is dropped
        // before any positions are compared.
        if (base::unicode_lower(range.group) != "everyone" || !(range.start.story == start.story))
            continue;
        // Both ends are inclusive: a region from 5 to 20 holds a selection from 5 to 20, but not
        // one from 4 to 10. One region must hold it all; two adjoining regions that cover it
        // together do not count.
        if (!engine::pos_before(start, range.start) && !engine::pos_before(range.end, end))
            return true;
    }
    return false;
}

// True when a permission region admits the session's author or the document has an editable
// control. protected_view offers the search for the next region on this condition.
bool user_can_edit_something(const AppState& state)
{
    for (const engine::PermissionRange& range : engine::permission_ranges(state.session.document)) {
        if (engine::user_may_edit(range, state.session.author))
            return true;
    }
    return doc::editable_control_count(state.session.document) > 0;
}

void stop_protection(AppState& state, RestrictPaneState& pane)
{
    // A hash of a kind the program cannot check refuses every password; say so before asking the
    // command, whose refusal would only tell it apart by its wording.
    const auto& settings = *state.session.document.settings;
    if (settings.protection && docx::verify_protection_password(settings.protectHash, pane.password) ==
                                   docx::ProtectionCheck::Unsupported) {
        wipe(pane.password);
        pane.message = std::string(tr("This password type isn't supported."));
        return;
    }
    const TabResult ran =
        dispatch_command(state, "review.restrict", json::Value::object({{"stop", true}, {"password", pane.password}}));
    // Wiped after the command has read it, whether it succeeded or not, so a wrong password has to
    // be typed again while the prompt stays open.
    wipe(pane.password);
    if (ran) {
        // prompt_open serves both views. Left set here, the unprotected view drawn next would
        // start with its own password prompt already open.
        pane.prompt_open = false;
        pane.message.clear();
    } else {
        pane.message = ran.error();
    }
}

void unprotected_view(AppState& state, RestrictPaneState& pane)
{
    section_heading(tr_noop("1. Formatting restrictions"));
    (void)checkbox(state, "restrict.limitFormatting", tr_noop("Limit formatting to a selection of styles"),
                   pane.limit_formatting);
    if (pane.limit_formatting && row_button(state, tr_noop("Settings…"), "restrict.settings"))
        pane.styles_expanded = !pane.styles_expanded;
    const std::vector<std::pair<std::string, std::string>> styles = restrict_style_list(state);
    // An unset list means "not filled yet" and takes the styles that are not locked now; an empty
    // one means the user allowed none. It is filled even while formatting is unrestricted, so the
    // code below can dereference it.
    if (!pane.allowed_styles) {
        pane.allowed_styles.emplace();
        for (const auto& [id, label] : styles) {
            const auto& all = state.session.document.styles->styles;
            const auto found = std::find_if(all.begin(), all.end(), [&](const doc::Style& s) { return s.id == id; });
            if (found != all.end() && !found->locked)
                pane.allowed_styles->push_back(id);
        }
    }
    if (pane.limit_formatting && pane.styles_expanded) {
        form_label(tr_noop("Checked styles are allowed:"));
        bool all = false, none = false;
        mirrored_row("restrict.allNone", {[&] { all = button(state, tr_noop("All"), "restrict.all"); },
                                          [&] { none = button(state, tr_noop("None"), "restrict.none"); }});
        if (all) {
            pane.allowed_styles->clear();
            for (const auto& style : styles)
                pane.allowed_styles->push_back(style.first);
        }
        if (none)
            pane.allowed_styles->clear();
        ImGui::BeginChild("restrict_styles", ImVec2(0, 160), true);
        for (const auto& [id, label] : styles) {
            std::vector<std::string>& allowed = *pane.allowed_styles;
            bool ticked = std::find(allowed.begin(), allowed.end(), id) != allowed.end();
            const std::string shown(tr(label));
            // The style id after "###" keeps two styles with the same label apart.
            if (ImGui::Checkbox((widget_label(shown, dialog_rtl()) + "###restrict.style." + id).c_str(), &ticked)) {
                if (ticked)
                    allowed.push_back(id);
                else
                    std::erase(allowed, id);
            }
            // Rows scrolled out of the frame are not noted, so state.widgets gets no rectangle for
            // a row the user cannot see.
            if (ImGui::IsItemVisible())
                record(state, "restrict.style:" + id, true, ticked);
        }
        ImGui::EndChild();
    }

    section_heading(tr_noop("2. Editing restrictions"));
    (void)checkbox(state, "restrict.limitEditing", tr_noop("Only allow this kind of editing:"), pane.limit_editing);
    if (!pane.limit_editing)
        ImGui::BeginDisabled();
    ImGui::SetNextItemWidth(220);
    const std::size_t current = pane.mode_index < std::size(kRestrictModes) ? pane.mode_index : 0;
    if (ImGui::BeginCombo("###restrict_mode", widget_label(tr(kRestrictModes[current].second), dialog_rtl()).c_str())) {
        for (std::size_t i = 0; i < std::size(kRestrictModes); ++i) {
            if (ImGui::Selectable((widget_label(tr(kRestrictModes[i].second), dialog_rtl()) + "###restrict.mode" +
                                   std::to_string(i))
                                      .c_str(),
                                  i == current))
                pane.mode_index = i;
            // The entries exist while the list is dropped down, so they are noted in those frames
            // alone.
            record(state, "restrict_mode:" + std::string(kRestrictModes[i].first));
        }
        ImGui::EndCombo();
    }
    if (!pane.limit_editing)
        ImGui::EndDisabled();
    record(state, "restrict_mode", pane.limit_editing);

    const std::string_view mode = mode_of(pane);
    // Exceptions are offered for the two modes that protected_view describes as having editable
    // regions.
    if (pane.limit_editing && (mode == "readOnly" || mode == "comments")) {
        section_heading(tr_noop("Exceptions (optional)"));
        wrapped_label(tr_noop("Select text, then tick who can still edit it."));
        const bool everyone = selection_open_to_everyone(state);
        // The tick is worked out from the document in each frame and not kept in the pane. It
        // follows the selection, and a refused command leaves it as it was.
        bool ticked = everyone;
        const auto [start, end] = engine::selection_range(state.session.selection);
        const bool selection = !(start == end);
        // With nothing selected the box still works inside a region open to everyone, so that the
        // region can be removed. The exception goes to the document at once, before the protection
        // is started.
        if (checkbox(state, "restrict.everyone", tr_noop("Everyone"), ticked, selection || everyone) && ticked != everyone) {
            const TabResult ran =
                dispatch_command(state, "review.restrict", json::Value::object({{"exception", ticked ? "add" : "remove"}}));
            if (!ran)
                pane.message = ran.error();
        }
    }

    section_heading(tr_noop("3. Start enforcement"));
    // The first button just opens the prompt. It needs at least one of the two restrictions
    // ticked, since without either there is nothing to enforce.
    if (!pane.prompt_open) {
        if (row_button(state, tr_noop("Start Enforcing Protection"), "restrict.start",
                   pane.limit_formatting || pane.limit_editing)) {
            pane.prompt_open = true;
            pane.message.clear();
        }
        return;
    }
    wrapped_label(tr_noop("The password is optional; without it anyone can stop the protection."));
    password_rows(state, pane, true);
    bool ok = false, cancel = false;
    mirrored_row("restrict.startButtons", {[&] { ok = button(state, tr_noop("OK"), "restrict.ok"); },
                                           [&] { cancel = button(state, tr_noop("Cancel"), "restrict.cancel"); }});
    if (cancel) {
        pane.prompt_open = false;
        wipe(pane.password);
        wipe(pane.confirm);
        return;
    }
    if (!ok)
        return;
    // On a mismatch the first password stays and the confirmation is emptied, so one field has to
    // be retyped. Two empty fields match and start a protection without a password.
    if (pane.password != pane.confirm) {
        pane.message = std::string(tr("The passwords don't match."));
        wipe(pane.confirm);
        return;
    }
    // The parameters copy the password out of the pane, so they have to be built before the two
    // wipes below.
    const TabResult ran = dispatch_command(state, "review.restrict", restrict_start_params(state, pane));
    if (ran) {
        pane.prompt_open = false;
        pane.message.clear();
    } else {
        pane.message = ran.error();
    }
    wipe(pane.password);
    wipe(pane.confirm);
}

// `mode` views text held in the document's settings, which stop_protection can change. It is read
// at the top, before either path that stops the protection.
void protected_view(AppState& state, RestrictPaneState& pane, std::string_view mode)
{
    wrapped_label(tr_noop("Editing in this document is restricted."));
    ImGui::Dummy(ImVec2(0, 4));
    // A mode outside the four named here gets the last sentence, which speaks of styles.
    const std::string_view said = mode == "forms"            ? tr_noop("Only form fields can be filled in.")
                                  : mode == "readOnly"       ? tr_noop("The document is read only, except for regions marked editable.")
                                  : mode == "comments"       ? tr_noop("Only comments can be added, except in regions marked editable.")
                                  : mode == "trackedChanges" ? tr_noop("Every change is recorded as a tracked change.")
                                                             : tr_noop("Only the allowed styles can be applied.");
    ImGui::PushTextWrapPos(0);
    form_label(said);
    ImGui::PopTextWrapPos();
    record(state, "restrict.mode");
    if (user_can_edit_something(state)) {
        ImGui::Dummy(ImVec2(0, 6));
        if (row_button(state, tr_noop("Find Next Editable Region"), "restrict.next")) {
            const auto [start, end] = engine::selection_range(state.session.selection);
            (void)end;
            // The search begins at the start of the selection. If it finds no region, selection
            // and focus stay as they are.
            if (auto region = engine::next_editable_region(state.session, start)) {
                state.session.selection.anchor = region->first;
                state.session.selection.focus = region->second;
                state.canvas_focus_request = true;
            }
        }
    }
    ImGui::Dummy(ImVec2(0, 10));
    const bool has_password = !state.session.document.settings->protectHash.empty();
    if (!pane.prompt_open) {
        if (row_button(state, tr_noop("Stop Protection"), "restrict.stop")) {
            pane.message.clear();
            // A document without a hash needs no prompt, so the command goes out at once with
            // whatever the pane's password holds, normally nothing.
            if (has_password)
                pane.prompt_open = true;
            else
                stop_protection(state, pane);
        }
        return;
    }
    wrapped_label(tr_noop("Type the password to stop the protection."));
    password_rows(state, pane, false);
    bool ok = false, cancel = false;
    mirrored_row("restrict.stopButtons", {[&] { ok = button(state, tr_noop("OK"), "restrict.ok"); },
                                          [&] { cancel = button(state, tr_noop("Cancel"), "restrict.cancel"); }});
    if (cancel) {
        pane.prompt_open = false;
        wipe(pane.password);
    } else if (ok) {
        stop_protection(state, pane);
    }
}

}

// The record is made on first use. It sits in a std::map, so the reference survives records being
// added for other tabs, but not forget_restrict_pane for its own tab.
RestrictPaneState& restrict_pane_state(AppState& state)
{
    if (!state.restrict_panes)
        state.restrict_panes = std::make_shared<RestrictPanes>();
    return state.restrict_panes->by_tab[state.workspace.active_tab];
}

bool restrict_pane_open(const AppState& state)
{
    if (!state.restrict_panes)
        return false;
    // Looks the tab up with find, not operator[], so that asking creates no record.
    const auto found = state.restrict_panes->by_tab.find(state.workspace.active_tab);
    return found != state.restrict_panes->by_tab.end() && found->second.open;
}

void open_restrict_pane(AppState& state) { restrict_pane_state(state).open = true; }

void forget_restrict_pane(AppState& state, std::uint64_t tab)
{
    if (state.restrict_panes)
        state.restrict_panes->by_tab.erase(tab);
}

std::vector<std::pair<std::string, std::string>> restrict_style_list(const AppState& state)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const doc::Style& style : state.session.document.styles->styles) {
        // The same filter decides which styles the pane lists and which ones restrict_start_params
        // may lock: a hidden style or one of another kind is neither shown nor sent.
        if (style.hidden || (style.kind != doc::StyleKind::Paragraph && style.kind != doc::StyleKind::Character))
            continue;
        out.emplace_back(style.id, style.name.empty() ? style.id : style.name);
    }
    // Being stable, the sort keeps styles whose labels differ only in case in style sheet order,
    // so the rows do not change places between frames.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return base::unicode_lower(a.second) < base::unicode_lower(b.second);
    });
    return out;
}

// The pane keeps the allowed styles, but the command takes the locked ones, so the list is
// inverted here. With three styles listed and two ticked, "lockedStyles" holds the id of the
// third. Without an editing restriction the mode sent is "none".
json::Value restrict_start_params(const AppState& state, const RestrictPaneState& pane)
{
    json::Value params = json::Value::object({{"mode", pane.limit_editing ? mode_of(pane) : std::string_view("none")},
                                              {"formatting", pane.limit_formatting},
                                              {"password", pane.password}});
    if (pane.limit_formatting) {
        json::Value locked = json::Value::array();
        // A list that was never filled counts as empty, which locks every listed style.
        const std::vector<std::string> allowed = pane.allowed_styles.value_or(std::vector<std::string>{});
        for (const auto& [id, label] : restrict_style_list(state)) {
            if (std::find(allowed.begin(), allowed.end(), id) == allowed.end())
                locked.push(json::Value(id));
        }
        params.set("lockedStyles", std::move(locked));
    }
    return params;
}

void restrict_pane_show(AppState& state)
{
    RestrictPaneState& pane = restrict_pane_state(state);
    // A true result means the pane was closed from its header. The typed passwords go at once,
    // while the other choices stay in the record for the next opening.
    if (side_pane_header(state, "restrict_pane", "Restrict Editing")) {
        pane.open = false;
        wipe(pane.password);
        wipe(pane.confirm);
        return;
    }
    ImGui::BeginChild("restrict_pane");
    // Read afresh in each frame, so the pane changes view by itself once a command has set or
    // lifted the protection.
    const auto& protection = state.session.document.settings->protection;
    if (protection)
        protected_view(state, pane, protection.view());
    else
        unprotected_view(state, pane);
    form_message_label(state, pane.message);
    ImGui::EndChild();
}

}
