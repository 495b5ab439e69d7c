/*
 * Draws the AutoCorrect dialog anew each frame and keeps its state between frames in the dialog's
 * JSON form. Opening copies the session's switches into that form; the body then draws the tab
 * row, one of three tabs, the message line and the OK and Cancel buttons. Each tab reads its
 * fields from the form, lets the widgets change local copies and writes them back. List edits are
 * dispatched as soon as their button is clicked, while the switches stay in the form until OK
 * sends them. The lists are read from the session rather than the form, so they show what the
 * command has stored.
 */
#include "ui/dialogs/autocorrect/autocorrect_dialog.h"

#include "base/utf8.h"
#include "doc/math_control_words.h"
#include "engine/cmd/tools/autocorrect.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <functional>

namespace calvera::ui {

namespace {

// List edits and OK's switches both go through this one command; the parameter keys ("add",
// "delete", "addException", "deleteException" or the switch names) tell them apart.
constexpr std::string_view kAutoCorrect = "tools.autocorrect";

// A missing key or a value of another type reads as empty. The result is a copy, so it stays valid
// when the form is written to afterwards.
std::string text(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// A missing or non-boolean value reads as false, so a misspelt key shows up as a switch that is
// off, not as an error.
bool flag(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_bool() && v->boolean();
}

// Anything but an unsigned number selects the first tab, and larger numbers are held to the last
// one: a stored 7 gives 2.
std::uint64_t tab_of(const json::Value& form)
{
    const json::Value* v = form.get("tab");
    return v && v->is_u64() ? std::min<std::uint64_t>(v->u64(), 2) : 0;
}

// The false turns off key repeat, so holding the key down counts as one press.
bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

// Takes the rectangle of the item ImGui drew last, so it has to be called straight after the
// widget it describes, before anything else is drawn.
void record(AppState& state, std::string_view id, bool enabled = true, bool checked = false)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    state.widgets.push_back({"dialog:" + std::string(id), Rect{{min.x, min.y}, {max.x, max.y}}, enabled, checked});
}

bool button(AppState& state, std::string_view english, std::string_view id, bool enabled = true, float width = 0)
{
    if (!enabled)
        ImGui::BeginDisabled();
    // ImGui builds the widget's identity from the part starting at "###", so the visible text can
    // change with the language, or from "Add" to "Replace", and the button stays the same widget.
    const std::string label = widget_label(tr(english), dialog_rtl()) + "###" + std::string(id);
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(width, 0));
    if (!enabled)
        ImGui::EndDisabled();
    record(state, id, enabled);
    return clicked && enabled;
}

std::string lower(std::string_view s) { return engine::utf8_lower(s); }

// A switch of the form's copy of the options.
void switch_box(AppState& state, json::Value& options, std::string_view key, std::string_view english)
{
    // Only the caller's local copy changes here; the tab has to store that copy back into the
    // form, or the click is lost on the next frame.
    bool value = flag(options, key);
    if (form_checkbox(state, "ac." + std::string(key), english, value))
        options.set(std::string(key), value);
}

// Runs one list edit; the message says why when it is refused.
bool apply(AppState& state, Dialog& dialog, json::Value params)
{
    // Success clears the message of an earlier refusal. The result lets callers empty their text
    // boxes only when the edit went through.
    TabResult ran = dispatch_command(state, kAutoCorrect, params);
    dialog.form.set("message", ran ? std::string() : ran.error());
    return ran.has_value();
}

void autocorrect_tab(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    // Works on a copy because the form is written to several times before the switches are stored
    // back further down.
    json::Value options = *form.get("options");
    switch_box(state, options, "twoInitialCaps", tr_noop("Correct TWo INitial CApitals"));
    switch_box(state, options, "capSentences", tr_noop("Capitalize first letter of sentences"));
    bool flip = false;
    // The button is drawn inside a callback, so its click is carried out through a local. The form
    // is updated before the flag is read again, which opens or closes the group in the same frame.
    mirrored_row("ac.exceptionsRow", {[] { ImGui::Dummy(ImVec2(18, 0)); },
                                      [&] { flip = button(state, tr_noop("Exceptions…"), "ac.exceptions"); }});
    if (flip)
        form.set("showExceptions", !flag(form, "showExceptions"));
    if (flag(form, "showExceptions")) {
        ImGui::BeginChild("ac_exceptions_group", ImVec2(0, 150), true);
        form_label(tr_noop("Don't capitalize after:"));
        // A snapshot from the session, taken before the buttons run: an abbreviation added in this
        // frame appears in the list on the next one.
        const std::vector<std::string> exceptions = engine::effective_autocorrect_exceptions(state.session.options.autocorrect);
        std::string exception = text(form, "exception");
        ImGui::BeginChild("ac_exceptions", ImVec2(0, 70), false);
        for (const std::string& item : exceptions) {
            if (ImGui::Selectable((item + "###ac.exception." + item).c_str(), item == exception))
                exception = item;
            // Rows scrolled out of view are not recorded, since their rectangles lie outside the
            // visible part of the list.
            if (ImGui::IsItemVisible())
                record(state, "ac_exceptions:" + item, true, item == exception);
        }
        ImGui::EndChild();
        // The trimmed, lower-cased text decides which button is enabled: " Approx. " is looked up
        // as "approx.". Add needs a non-empty text that is not listed, Delete one that is, so the
        // two are never enabled together.
        const std::string wanted = lower(base::trim_whitespace(exception));
        const bool listed = std::find(exceptions.begin(), exceptions.end(), wanted) != exceptions.end();
        bool add = false, remove = false;
        mirrored_row("ac.exceptionRow",
                     {[&] { (void)form_text_field(state, "ac.exception", exception, 110); },
                      [&] { add = button(state, tr_noop("Add"), "ac.exceptionAdd", !wanted.empty() && !listed); },
                      [&] { remove = button(state, tr_noop("Delete"), "ac.exceptionDelete", listed); }},
                     0);
        // Stored before the edit is tried, so a refused edit leaves the typed text in place; only
        // a successful one empties the box.
        form.set("exception", exception);
        if ((add && apply(state, dialog, json::Value::object({{"addException", exception}}))) ||
            (remove && apply(state, dialog, json::Value::object({{"deleteException", exception}}))))
            form.set("exception", "");
        ImGui::EndChild();
    }
    switch_box(state, options, "capCells", tr_noop("Capitalize first letter of table cells"));
    switch_box(state, options, "capDays", tr_noop("Capitalize names of days"));
    switch_box(state, options, "capsLock", tr_noop("Correct accidental usage of cAPS LOCK key"));
    switch_box(state, options, "replaceText", tr_noop("Replace text as you type"));
    form.set("options", std::move(options));

    std::string from = text(form, "from");
    std::string to = text(form, "to");
    mirrored_row("ac.boxes", {[&] {
                                  column_label(tr_noop("Replace:"), 110);
                                  (void)form_text_field(state, "ac.from", from, 110);
                              },
                              [&] {
                                  column_label(tr_noop("With:"), 260);
                                  (void)form_text_field(state, "ac.to", to, 260);
                              }},
                 0);
    // Computed after the boxes are drawn, so the list follows the typing at once. Clicking a row
    // below changes the text but not these rows, which narrow to the new text on the next frame.
    const std::vector<std::pair<std::string, std::string>> rows = autocorrect_rows(state, from);
    ImGui::BeginChild("ac_list", ImVec2(0, 170), true);
    if (ImGui::BeginTable("ac_list_grid", 2, ImGuiTableFlags_RowBg)) {
        for (const auto& [row_from, row_to] : rows) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            if (ImGui::Selectable((row_from + "###ac.row." + row_from).c_str(), row_from == from,
                                  ImGuiSelectableFlags_SpanAllColumns)) {
                from = row_from;
                to = row_to;
            }
            if (ImGui::IsItemVisible())
                record(state, "ac_list:" + row_from, true, row_from == from);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(row_to.c_str());
        }
        // EndTable may be called only when BeginTable returned true, whereas EndChild below is due
        // whatever BeginChild returned.
        ImGui::EndTable();
    }
    ImGui::EndChild();
    // The buttons check the whole list, not the shown rows, which are filtered and capped. The
    // comparison is exact: with "teh" to "the" stored, typing that same pair disables the button,
    // while "teh" to "then" offers "Replace".
    const std::vector<std::pair<std::string, std::string>> all =
        engine::effective_autocorrect_entries(state.session.options.autocorrect);
    const bool exists = std::any_of(all.begin(), all.end(), [&](const auto& e) { return e.first == from; });
    const bool same = std::any_of(all.begin(), all.end(), [&](const auto& e) { return e.first == from && e.second == to; });
    const bool can_add = !base::trim_whitespace(from).empty() && !same;
    bool add = false, remove = false;
    mirrored_row("ac.listButtons",
                 {[&] { add = button(state, exists ? tr_noop("Replace") : tr_noop("Add"), "ac.add", can_add, 84); },
                  [&] { remove = button(state, tr_noop("Delete"), "ac.delete", exists, 84); }});
    // As with the exceptions, the boxes are stored first and emptied only after the command
    // succeeds, so a refused entry can be corrected and tried again.
    form.set("from", from);
    form.set("to", to);
    if ((add && apply(state, dialog, json::Value::object({{"add", json::Value::object({{"from", from}, {"to", to}})}}))) ||
        (remove && apply(state, dialog, json::Value::object({{"delete", from}})))) {
        form.set("from", "");
        form.set("to", "");
    }
}

// Edits the same "options" object as the first tab, so switches changed on either tab are kept
// while moving between them and are sent together by OK.
void autoformat_tab(AppState& state, json::Value& form)
{
    json::Value options = *form.get("options");
    section_heading(tr_noop("Replace as you type"));
    switch_box(state, options, "smartQuotes", tr_noop("Smart quotes instead of straight quotes"));
    switch_box(state, options, "fractions", tr_noop("Fractions (1/2) as fraction characters (½)"));
    switch_box(state, options, "ordinals", tr_noop("Ordinals (1st) as superscript"));
    switch_box(state, options, "dashes", tr_noop("Hyphens (--) as dashes (—)"));
    switch_box(state, options, "links", tr_noop("Internet addresses as links"));
    section_heading(tr_noop("Apply as you type"));
    switch_box(state, options, "bullets", tr_noop("Automatic bulleted lists"));
    switch_box(state, options, "numbering", tr_noop("Automatic numbered lists"));
    switch_box(state, options, "borderLines", tr_noop("Border lines"));
    form.set("options", std::move(options));
}

// A read-only list: the filter is kept in the form, and the rows can be neither selected nor
// edited. The backslash shown before each name is added here, as the names are stored without it.
void math_tab(AppState& state, json::Value& form)
{
    form_label(tr_noop("In equations, typing a name after a backslash replaces it with its symbol."));
    std::string filter = text(form, "mathFilter");
    mirrored_row("ac.mathRow", {[&] {
                                    ImGui::AlignTextToFramePadding();
                                    column_label(tr_noop("Replace:"));
                                },
                                [&] { (void)form_text_field(state, "ac.mathFilter", filter, 140); }});
    form.set("mathFilter", filter);
    ImGui::BeginChild("ac_math", ImVec2(0, 240), true);
    if (ImGui::BeginTable("ac_math_grid", 2)) {
        for (const auto& [name, symbol] : math_name_rows(filter)) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(("\\" + name).c_str());
            if (ImGui::IsItemVisible())
                record(state, "ac_math:" + name);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(symbol.c_str());
        }
        ImGui::EndTable();
    }
    ImGui::EndChild();
}

}

Dialog autocorrect_dialog_open(AppState& state)
{
    const engine::AutoCorrectPrefs& prefs = state.session.options.autocorrect;
    json::Value options = json::Value::object({{"enabled", prefs.enabled}});
    // The keys must match kAutoCorrectSwitches: OK reads each of those from the form, and one
    // missing here would be read as false and sent as off. The array size has to grow with a new
    // switch too.
    const std::array<std::pair<std::string_view, bool>, 14> switches = {{
        {"replaceText", prefs.replaceText}, {"twoInitialCaps", prefs.twoInitialCaps}, {"capSentences", prefs.capSentences},
        {"capCells", prefs.capCells},       {"capDays", prefs.capDays},               {"capsLock", prefs.capsLock},
        {"smartQuotes", prefs.smartQuotes}, {"fractions", prefs.fractions},           {"ordinals", prefs.ordinals},
        {"dashes", prefs.dashes},           {"links", prefs.links},                   {"bullets", prefs.bullets},
        {"numbering", prefs.numbering},     {"borderLines", prefs.borderLines},
    }};
    for (const auto& [key, value] : switches)
        options.set(std::string(key), value);
    return Dialog{"autoCorrect",
                  json::Value::object({{"options", std::move(options)},
                                       {"from", ""},
                                       {"to", ""},
                                       {"exception", ""},
                                       {"mathFilter", ""},
                                       {"message", ""},
                                       {"showExceptions", false},
                                       {"tab", 0}}),
                  json::Value::object()};
}

std::vector<std::pair<std::string, std::string>> autocorrect_rows(const AppState& state, std::string_view filter)
{
    const std::string wanted = lower(base::trim_whitespace(filter));
    std::vector<std::pair<std::string, std::string>> entries =
        engine::effective_autocorrect_entries(state.session.options.autocorrect);
    // Sorting comes before the cap, so a long list keeps its alphabetically first matches. The
    // sort is stable, so entries differing only in letter case keep their stored order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return lower(a.first) < lower(b.first); });
    std::vector<std::pair<std::string, std::string>> rows;
    for (auto& entry : entries) {
        if (rows.size() == kMaxAutoCorrectRows)
            break;
        // An empty filter matches every entry, and "TE" finds "teh" because both sides are
        // lower-cased.
        if (lower(entry.first).starts_with(wanted))
            rows.push_back(std::move(entry));
    }
    return rows;
}

std::vector<std::pair<std::string, std::string>> math_name_rows(std::string_view filter)
{
    std::string_view wanted = base::trim_whitespace(filter);
    // Lets the user type the name as in an equation: "\al" filters by "al", and a lone backslash
    // lists every name.
    while (!wanted.empty() && wanted.front() == '\\')
        wanted.remove_prefix(1);
    std::vector<std::pair<std::string, std::string>> rows;
    for (const doc::MathControlWord& word : doc::math_control_words()) {
        if (word.name.starts_with(wanted))
            rows.emplace_back(std::string(word.name), base::utf8::encode(word.c));
    }
    return rows;
}

// Returns true when the dialog is finished, either cancelled or with its switches accepted, and
// false while it should stay open.
bool autocorrect_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    // Read once before the tab row is drawn, so a click on another tab changes the form now and
    // the page on the next frame.
    const std::uint64_t tab = tab_of(form);
    constexpr std::array<std::string_view, 3> kTabs = {tr_noop("AutoCorrect"), tr_noop("AutoFormat As You Type"),
                                                       tr_noop("Math AutoCorrect")};
    std::vector<std::function<void()>> tabs;
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        // The index is captured by value because the callbacks run after the loop has ended; the
        // other captures are locals that outlive the call to mirrored_row.
        tabs.push_back([&, i] {
            const std::string label = widget_label(tr(kTabs[i]), dialog_rtl()) + "###ac.tab" + std::to_string(i);
            // The true makes ImGui leave the "###" identifier out of the measurement, so the width
            // fits the visible text plus 16 pixels.
            const ImVec2 size(ImGui::CalcTextSize(label.c_str(), nullptr, true).x + 16, 0);
            if (ImGui::Selectable(label.c_str(), tab == i, 0, size))
                form.set("tab", static_cast<std::uint64_t>(i));
            record(state, "ac.tab" + std::to_string(i), true, tab == i);
        });
    }
    mirrored_row("ac.tabs", tabs);
    ImGui::Separator();
    if (tab == 0)
        autocorrect_tab(state, dialog);
    else if (tab == 1)
        autoformat_tab(state, form);
    else
        math_tab(state, form);
    // Drawn after the tab, so a refused list edit shows its message in the same frame; a refusal
    // of OK comes later and shows on the next.
    form_message_label(state, text(form, "message"));
    ImGui::Dummy(ImVec2(0, 8));
    bool ok = false, cancel = false;
    mirrored_row("ac.buttons", {[&] { ok = button(state, tr_noop("OK"), "ac.ok", true, 88); },
                                [&] { cancel = button(state, tr_noop("Cancel"), "ac.cancel", true, 88); }});
    // Checked before OK, so cancelling sends nothing. Escape counts only while no widget is
    // active.
    if (cancel || (!ImGui::IsAnyItemActive() && key_pressed(ImGuiKey_Escape)))
        return true;
    if (!ok)
        return false;
    // The switches, all at once: "enabled" is the Options page's, not this dialog's.
    json::Value params = json::Value::object();
    const json::Value& options = *form.get("options");
    // Every switch is sent, changed or not, from the form the tabs have already written back to.
    for (std::string_view key : kAutoCorrectSwitches)
        params.set(std::string(key), flag(options, key));
    TabResult ran = dispatch_command(state, kAutoCorrect, params);
    // A refusal keeps the dialog open with the user's switches intact, so OK can be pressed again.
    if (!ran) {
        form.set("message", ran.error());
        return false;
    }
    return true;
}

}
