/*
 * Builds the hover text of command entries and draws the rows of the tashkeel and i'rab menus into
 * whatever ImGui menu the caller has open. A command row goes through entry, which asks whether
 * the command can run with its parameters, draws the row, records it in state.widgets and runs the
 * command when the row is chosen. Check marks come from the state read while the menu is drawn, so
 * a toggle row sends the opposite of what it has just shown. Labels are kept in English and
 * translated at drawing time. The menus gather the rows' results into one flag for their host.
 */
#include "ui/ribbon/menu_entries.h"

#include "base/utf8.h"
#include "engine/command_table.h"
#include "engine/session.h"
#include "ui/chrome/command_search.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/diacritics_review.h"
#include "ui/panes/properties_pane.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui {

namespace {

// The template of the first line, by command id.
std::string_view hover_template(std::string_view id)
{
    if (id.empty())
        return tr_noop("Open {action}.");
    // These exact ids have to be tested before the "ui." prefix below, which would give them "Open
    // {action}." instead.
    if (id == "ui.theme" || id == "ui.accent" || id == "ui.layout" || id == "ui.colorTheme")
        return tr_noop("Change {action}.");
    // The area prefixes win over the "Dialog" and "Pane" endings tested later: an id that starts
    // with "format." and ends with "Dialog" reads "Change", not "Open".
    for (std::string_view prefix : {"para.", "format.", "layout.", "design."}) {
        if (id.starts_with(prefix))
            return tr_noop("Change {action}.");
    }
    if (id.starts_with("insert."))
        return tr_noop("Insert {action}.");
    if (id.starts_with("view."))
        return tr_noop("Set {action} for this document.");
    if (id == "tools.dictate")
        return tr_noop("Write text using your voice.");
    if (id == "review.translate")
        return tr_noop("Translate the selected text.");
    // "ui.propertiesPane" ends up here, so its row "Properties panel" reads "Open Properties
    // panel."
    if (id.starts_with("ui.") || id.ends_with("Dialog") || id.ends_with("Pane"))
        return tr_noop("Open {action}.");
    return tr_noop("Use {action}.");
}

// Surrounding space trimmed; full stops, ellipses and colons stripped from the end in any mix;
// line feeds read as spaces.
std::string clean_label(std::string_view label)
{
    std::string out(base::trim_whitespace(label));
    constexpr std::string_view kEllipsis = "\xe2\x80\xa6";
    // The templates bring their own full stop, so the label must not end in punctuation: "Suggest
    // marks…" becomes "Use Suggest marks." The ellipsis is three bytes in UTF-8 and is cut as a
    // whole, since removing a single byte would leave broken text. A label made only of such marks
    // ends up empty.
    while (!out.empty()) {
        if (out.back() == '.' || out.back() == ':')
            out.pop_back();
        else if (out.ends_with(kEllipsis))
            out.resize(out.size() - kEllipsis.size());
        else
            break;
    }
    std::ranges::replace(out, '\n', ' ');
    return out;
}

// The fixed reason the menu model gives an entry of this command and label, if any.
std::optional<std::string_view> model_reason(std::string_view label, std::string_view command)
{
    const std::vector<MenuModelMenu>* model = menu_bar_model();
    if (!model)
        return std::nullopt;
    for (const MenuModelMenu& menu : *model) {
        // The label may arrive in English or already translated, as entry passes it, so both forms
        // are compared. The first item that matches and has a reason decides; one without a reason
        // is passed over and the search goes on.
        for (const MenuModelItem& item : menu.items) {
            if (item.command_id == command && item.unavailable_reason &&
                (item.label_en == label || tr(item.label_en) == label))
                return *item.unavailable_reason;
        }
    }
    return std::nullopt;
}

// Translates the template before filling it in, so that a translation can put the label wherever
// its grammar needs it. A translation without "{action}" comes back unchanged.
std::string with_action(std::string_view templ, std::string_view action)
{
    std::string out(tr(templ));
    // The 8 is the length of "{action}"; the two must change together.
    if (const std::size_t at = out.find("{action}"); at != std::string::npos)
        out.replace(at, 8, action);
    return out;
}

// ImGui reports the rectangle of the item submitted last, so this must be called before anything
// else is drawn after the row.
Rect last_rect()
{
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    return Rect{{lo.x, lo.y}, {hi.x, hi.y}};
}

// One row: runs its command when chosen, greyed with the reason when it cannot. True when chosen.
bool entry(AppState& state, std::string_view english, std::string_view command, json::Value params, bool checked,
           std::string_view hover = {})
{
    // An empty reason means that the command can run with these very parameters.
    const bool enabled = unavailable_reason(state, command, params).empty();
    const std::string label(tr(english));
    bool chosen = ImGui::MenuItem(widget_label(label, interface_is_rtl(state)).c_str(), nullptr, checked, enabled);
    const std::string widget = "menu:" + std::string(command) + ":" + label;
    // The call stands to the left of || so that it is made even when the mouse has already chosen
    // the row; the other way round, a click would skip it for that frame.
    chosen = access_menu_row(state.widget_access, widget, last_rect(), english, enabled, true) || chosen;
    state.widgets.push_back({widget, last_rect(), enabled, checked});
    // ImGui reports no hover on a disabled item unless asked to, and a greyed row is where the
    // reason matters.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        // The row's own hover sentence goes above the general text, and only while the row is
        // enabled; a greyed row shows just the general text with its reason.
        std::string text = item_hover_text(state, label, command);
        if (!hover.empty() && enabled)
            text = std::string(tr(hover)) + "\n" + text;
        ImGui::BeginTooltip();
        interface_text(text);
        ImGui::EndTooltip();
    }
    // The choice can also come from access_menu_row, so enabled is tested again rather than
    // relying on ImGui to ignore clicks on a greyed row.
    if (chosen && enabled)
        run_ribbon_command(state, command, params);
    return chosen && enabled;
}

// A row that switches an interface setting rather than running a command. True when chosen.
bool toggle_entry(AppState& state, std::string_view english, bool checked, std::string_view hover)
{
    const std::string label(tr(english));
    bool chosen = ImGui::MenuItem(widget_label(label, interface_is_rtl(state)).c_str(), nullptr, checked, true);
    // The record uses the English label, unlike entry's, so it stays the same in every interface
    // language. The caller makes the change itself when this returns true.
    const std::string widget = "menu:setting:" + std::string(english);
    chosen = access_menu_row(state.widget_access, widget, last_rect(), english, true, true) || chosen;
    state.widgets.push_back({widget, last_rect(), true, checked});
    if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        interface_text(tr(hover));
        ImGui::EndTooltip();
    }
    return chosen;
}

// A greyed line of explanation; it is not an entry and adds no record to state.widgets here.
void note(AppState& state, std::string_view english)
{
    ImGui::BeginDisabled();
    bidi_label(tr(english), interface_is_rtl(state));
    ImGui::EndDisabled();
}

bool flag_of(const json::Value& object, std::string_view key)
{
    // A missing member and one that is not a boolean both read as false.
    const json::Value* v = object.get(key);
    return v && v->is_bool() && v->boolean();
}

// One strength row: label and hover are English texts translated when drawn, while mode is sent to
// the command untranslated and also serves as the row's ImGui id scope.
struct Strength {
    std::string_view label;
    std::string_view hover;
    std::string_view mode;
};
constexpr Strength kStrengths[] = {
    {tr_noop("Add tashkeel: minimal"), tr_noop("Adds only the marks needed to avoid a misreading."), "minimal"},
    {tr_noop("Add tashkeel: partial"), tr_noop("Adds marks on words that are often misread."), "partial"},
    {tr_noop("Add tashkeel: full"), tr_noop("Adds marks on every word. Beta: review the result."), "full"},
};

// One row of the i'rab menu; value is what "view.irab" receives as "layer", so it must stay
// untranslated.
struct Layer {
    std::string_view label;
    std::string_view value;
};
constexpr Layer kLayers[] = {
    {tr_noop("Word parts"), "parts"},
    {tr_noop("Grammar roles"), "roles"},
    {tr_noop("Both (parts + role underline)"), "both"},
};

}

std::string item_hover_text(const AppState& state, std::string_view label, std::string_view command,
                            std::optional<std::string_view> extra)
{
    std::string out = with_action(hover_template(command), clean_label(label));
    if (const engine::CommandSpec* spec =
            command.empty() ? nullptr : engine::command_spec_by_id(*state.session.commands, command)) {
        // The shortcut follows the template's full stop, in brackets. An unknown command, or one
        // with no shortcut text, adds nothing.
        if (const std::string keys = command_shortcut_text(spec->shortcut); !keys.empty())
            out += " (" + keys + ")";
    }
    std::string_view reason;
    // The first source that applies wins: extra, then the menu model's fixed reason, then the live
    // state. An extra that is present but empty therefore removes the second line altogether, and
    // a fixed reason shows even when the command is enabled.
    if (extra)
        reason = *extra;
    else if (auto fixed = command.empty() ? std::nullopt : model_reason(label, command))
        reason = *fixed;
    else if (!command.empty() && !is_command_enabled(state, command)) {
        reason = unavailable_reason(state, command);
        // The command is disabled but gives no reason, so a general one stands in and the greyed
        // entry still explains itself.
        if (reason.empty())
            reason = tr_noop("Not available right now");
    }
    if (!reason.empty())
        out += "\n" + std::string(tr(reason));
    return out;
}

bool tashkeel_menu(AppState& state)
{
    bool chosen = false;
    note(state, tr_noop("Applies to the selection, or to the whole document when nothing is selected."));
    for (const Strength& strength : kStrengths) {
        // The rows share one command, so the mode keeps their ImGui ids apart even if two
        // translated labels were alike. The id is given as a begin and end pointer because a
        // string_view need not end in a null character.
        ImGui::PushID(strength.mode.data(), strength.mode.data() + strength.mode.size());
        // |= evaluates its right side whatever chosen holds, so the remaining rows are still drawn
        // after one has run; || would drop them for that frame.
        chosen |= entry(state, strength.label, "review.tashkeelAuto",
                        json::Value::object({{"mode", strength.mode}}), false, strength.hover);
        ImGui::PopID();
    }
    // The network's proposals, word by word in the review pane; nothing is added until chosen.
    chosen |= entry(state, tr_noop("Suggest marks…"), "review.tashkeelOpen", json::Value::object(), false);
    chosen |= entry(state, tr_noop("Remove all tashkeel"), "review.tashkeelRemove", json::Value::object(), false);
    // The engine's quick pass over the selection: one mark for each word that reads two ways.
    chosen |= vowelize_selection_entry(state, interface_is_rtl(state));
    ImGui::Separator();
    note(state, tr_noop("Options"));
    // What the engine keeps with the document; an answer it cannot give reads as off.
    TabResult policy = dispatch_command(state, "review.tashkeelState", json::Value::object());
    // A failed query becomes an empty object, which flag_of reads as both options off.
    const json::Value answer = policy ? std::move(*policy) : json::Value::object();
    const bool shadda = flag_of(answer, "keepShadda"), endings = flag_of(answer, "caseEndings");
    // Only the member being switched is sent, with its value inverted: a ticked row sends
    // {"keepShadda": false} and does not mention the case endings.
    chosen |= entry(state, tr_noop("Keep shadda"), "review.tashkeelPolicy",
                    json::Value::object({{"keepShadda", !shadda}}), shadda);
    chosen |= entry(state, tr_noop("Include case endings"), "review.tashkeelPolicy",
                    json::Value::object({{"caseEndings", !endings}}), endings);
    const bool compact = tashkeel_compact(state);
    if (toggle_entry(state, tr_noop("Compact panel"), compact,
                     tr_noop("Shows the review in the side panel instead of the large window."))) {
        set_tashkeel_compact(state, !compact);
        chosen = true;
    }
    // Counted before the row can run, so that a notice added while the command runs can be told
    // apart from those already there.
    const std::size_t notices = state.notices.size();
    if (entry(state, tr_noop("Reset what Calvera learned"), "review.tashkeelForget", json::Value::object(), false,
              tr_noop("Deletes the choices Calvera kept on this computer. Nothing was ever sent."))) {
        chosen = true;
        // The confirmation appears only if running the command added no notice, so it does not
        // follow another message about the same action.
        if (state.notices.size() == notices)
            show_notice(state, std::string(tr("Calvera forgot what it learned.")));
    }
    return chosen;
}

bool irab_menu(AppState& state)
{
    bool chosen = false;
    // Read once before the rows, so the tick and the value sent agree even though the command may
    // change the option.
    const bool shown = state.session.options.irab.on;
    // "on" is the opposite of the current state, while "panel" is sent as true in both directions.
    chosen |= entry(state, tr_noop("Show I'rab"), "view.irab", json::Value::object({{"on", !shown}, {"panel", true}}), shown);
    ImGui::Separator();
    for (const Layer& layer : kLayers) {
        ImGui::PushID(layer.value.data(), layer.value.data() + layer.value.size());
        // A layer row sends only "layer" and leaves "on" out. It is drawn without a tick whichever
        // layer is in use.
        chosen |= entry(state, layer.label, "view.irab", json::Value::object({{"layer", layer.value}}), false);
        ImGui::PopID();
    }
    ImGui::Separator();
    // The properties pane beside the page, where the i'rab of the selected words is shown.
    const bool open = properties_pane_open(state);
    chosen |= entry(state, tr_noop("Properties panel"), "ui.propertiesPane", json::Value::object({{"value", !open}}), open);
    return chosen;
}

}
