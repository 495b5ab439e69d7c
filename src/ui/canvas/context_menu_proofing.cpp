/*
 * Turns one spelling or grammar finding into menu rows, draws them and runs the one that is
 * picked. note_menu_proofing_issue stores the finding in the proofing UI state;
 * draw_proofing_section then rebuilds the rows from it on each call and returns the clicked one,
 * if there is one. The caller hands that row to run_proofing_entry, which dispatches its command
 * and drops the finding. Building the rows needs only the JSON value, so the choice of rows does
 * not depend on ImGui or on the session.
 */
#include "ui/canvas/context_menu_proofing.h"

#include "base/arabic_letters.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/review_pane.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui {
namespace {

using Kind = ProofingMenuEntry::Kind;

// A member that is absent and one that is not a string both read as empty, so callers test only
// for emptiness.
std::string text_member(const json::Value& issue, std::string_view key)
{
    const json::Value* v = issue.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}


ProofingMenuEntry label(std::string text) { return {Kind::Label, std::move(text), {}, json::Value::object(), false, {}}; }

ProofingMenuEntry command(std::string_view text, std::string_view id, json::Value params)
{
    return {Kind::Command, std::string(text), std::string(id), std::move(params), false, {}};
}

// The word goes into the params as well as the label, so the command receives exactly the text
// shown. Direction comes from the word and not from the interface: an Arabic suggestion runs right
// to left in an English menu too.
ProofingMenuEntry suggestion(const std::string& text)
{
    return {Kind::Suggestion, text, "review.applySuggestion", json::Value::object({{"text", text}}),
            base::has_arabic_letter(text), {}};
}

// Draws one level and calls itself for an open submenu. The chosen row is returned as a copy,
// because draw_proofing_section passes a temporary vector that is gone once the call ends.
std::optional<ProofingMenuEntry> draw_level(AppState& state, const std::vector<ProofingMenuEntry>& entries, bool rtl)
{
    std::optional<ProofingMenuEntry> chosen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ProofingMenuEntry& entry = entries[i];
        // The index scopes the ImGui ids, so two rows with equal text, such as a suggestion listed
        // twice, stay distinct. Each case must reach the PopID below, so leave the switch with
        // break, not return.
        ImGui::PushID(static_cast<int>(i));
        // Suggestions are the words themselves and stay untranslated; the other texts are ours.
        const std::string shown = entry.kind == Kind::Suggestion ? entry.text : std::string(tr(entry.text));
        note_drawn_text(shown);
        const bool item_rtl = entry.kind == Kind::Suggestion ? entry.right_to_left : rtl;
        switch (entry.kind) {
        case Kind::Separator:
            ImGui::Separator();
            break;
        case Kind::Label: {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
            ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(rtl ? 1.0f : 0.0f, 0.5f));
            ImGui::Selectable(widget_label(shown, item_rtl).c_str(), false, ImGuiSelectableFlags_Disabled);
            ImGui::PopStyleVar();
            ImGui::PopStyleColor();
            break;
        }
        case Kind::Submenu: {
            const bool open = ImGui::BeginMenu(widget_label(shown, rtl).c_str());
            // The rectangle is read before the inner rows are drawn, since each of those becomes
            // the last item in its turn.
            state.widgets.push_back({"menu:" + entry.text, last_item_rect(), true, false});
            if (open) {
                if (auto inner = draw_level(state, entry.submenu, rtl))
                    chosen = std::move(inner);
                ImGui::EndMenu();
            }
            break;
        }
        case Kind::Suggestion:
        case Kind::Command: {
            // The row's text stands at the interface's start edge, whatever its own direction.
            ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(rtl ? 1.0f : 0.0f, 0.5f));
            if (ImGui::Selectable(widget_label(shown, item_rtl).c_str()))
                chosen = entry;
            ImGui::PopStyleVar();
            // The recorded name holds the untranslated text, so it is the same in every interface
            // language.
            state.widgets.push_back({"menu:" + entry.command + ":" + entry.text, last_item_rect(), true, false});
            break;
        }
        }
        ImGui::PopID();
    }
    return chosen;
}

}

// Any object gives rows, even an empty one; only a non-object gives none. For kind "spelling",
// text "teh" and the suggestion "the", the rows are: the, Ignore All, Add to Dictionary, Spelling
// & Grammar, separator.
std::vector<ProofingMenuEntry> proofing_menu_entries(const json::Value& issue)
{
    std::vector<ProofingMenuEntry> out;
    if (!issue.is_object())
        return out;
    const std::string text = text_member(issue, "text");
    const std::string kind = text_member(issue, "kind");
    const json::Value* ambiguous = issue.get("ambiguous");
    const bool is_ambiguous = ambiguous && ambiguous->is_bool() && ambiguous->boolean();
    std::vector<std::string> suggestions;
    if (const json::Value* list = issue.get("suggestions"); list && list->is_array()) {
        for (const json::Value& s : *list->as_array()) {
            if (s.is_string())
                suggestions.emplace_back(s.str());
        }
    }
    if (const std::string message = text_member(issue, "message"); !message.empty())
        out.push_back(label(message));
    if (suggestions.empty()) {
        // tr_noop leaves the text in English; draw_level does the lookup when it draws.
        out.push_back(label(std::string(tr_noop("(no suggestions)"))));
    } else if (is_ambiguous) {
        ProofingMenuEntry readings{Kind::Submenu, std::string(tr_noop("Tashkeel")), {}, json::Value::object(), false, {}};
        readings.submenu.push_back(label(text));
        // The search keeps the order of first appearance: readings a, b, a become a, b.
        std::vector<std::string> seen;
        for (const std::string& s : suggestions) {
            if (std::find(seen.begin(), seen.end(), s) != seen.end())
                continue;
            seen.push_back(s);
            readings.submenu.push_back(suggestion(s));
        }
        out.push_back(std::move(readings));
    } else {
        for (const std::string& s : suggestions)
            out.push_back(suggestion(s));
    }
    if (kind == "spelling") {
        out.push_back(command(tr_noop("Ignore All"), "review.ignoreAll", json::Value::object({{"word", text}})));
        out.push_back(
            command(tr_noop("Add to Dictionary"), "review.addToDictionary", json::Value::object({{"word", text}})));
    }
    // A finding with the rule "x" sends {"grammarRules": {"x": false}}, naming that one rule and
    // no other.
    if (const std::string rule = text_member(issue, "rule"); !rule.empty())
        out.push_back(command(tr_noop("Turn off this rule"), "file.options",
                              json::Value::object({{"grammarRules", json::Value::object({{rule, false}})}})));
    out.push_back(command(tr_noop("Spelling & Grammar"), "review.spelling", json::Value::object()));
    out.push_back({Kind::Separator, {}, {}, json::Value::object(), false, {}});
    return out;
}

void note_menu_proofing_issue(AppState& state)
{
    ProofingUiState& ui = proofing_ui(state);
    // Cleared before the lookup, so a failed command or a null answer cannot leave the finding of
    // an earlier opening in place.
    ui.menu_issue.reset();
    // Only a finding counts; no finding at the caret answers null.
    auto found = engine::execute(state.session, "review.suggestions", json::Value::object());
    if (found && found->is_object())
        ui.menu_issue = std::move(*found);
}

void forget_menu_proofing_issue(AppState& state)
{
    if (state.proofing_ui)
        state.proofing_ui->menu_issue.reset();
}

std::optional<ProofingMenuEntry> draw_proofing_section(AppState& state, bool rtl)
{
    if (!state.proofing_ui || !state.proofing_ui->menu_issue)
        return std::nullopt;
    return draw_level(state, proofing_menu_entries(*state.proofing_ui->menu_issue), rtl);
}

void run_proofing_entry(AppState& state, const ProofingMenuEntry& entry)
{
    // Labels, separators and the submenu row carry no command, so they leave the finding and the
    // focus as they were.
    if (entry.command.empty())
        return;
    if (auto result = dispatch_command(state, entry.command, entry.params); !result)
        show_notice(state, result.error());
    // Dropped even when the command failed: a command that succeeded may have changed the word the
    // finding describes.
    forget_menu_proofing_issue(state);
    state.canvas_focus_request = true;
}

}
