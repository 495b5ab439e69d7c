// "Vowelize Selection" in the menus: the engine's quick pass that marks only the words a reader
// could take two ways, beside the full review, and its way back (every vowel mark taken out).

#include "base/utf8.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/diacritics_review.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

namespace calvera::ui {

namespace {

// Draws the submenu for vowelizing the selection and runs the mode picked in it.
// vowelize_selection_entry shows itself only when the selection holds an Arabic letter, asks for
// the state of the language data, draws the two choices and remembers the one clicked. After the
// menu is closed again, run_vowelize sends that mode as the review.vowelize command.
constexpr std::string_view kEntry = tr_noop("Vowelize Selection");
constexpr std::string_view kMinimal = tr_noop("Minimal: only ambiguous words");
constexpr std::string_view kMinimalHover =
    tr_noop("Adds the one vowel mark of the most likely reading to each ambiguous word. Check the result.");
constexpr std::string_view kRemove = tr_noop("Remove all vowel marks");

// The Arabic letters proper and alef wasla: marks, digits and punctuation alone are nothing to vowelize.
bool arabic_letter(char32_t c) { return (c >= 0x0621 && c <= 0x064A) || c == 0x0671; }

// Reads the last item laid out, so it has to be called before the next one is added.
Rect item_rect()
{
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    return Rect{{lo.x, lo.y}, {hi.x, hi.y}};
}

bool choice(AppState& state, std::string_view english, bool enabled, std::string_view hover, bool rtl)
{
    const std::string_view shown = tr(english);
    note_drawn_text(shown);
    // The part after ## is not shown: it gives the item its identity, which thus stays the same in
    // every interface language.
    const bool chosen = ImGui::MenuItem((widget_label(shown, rtl) + "##" + std::string(english)).c_str(), nullptr, false, enabled);
    state.widgets.push_back({"menu:review.vowelize:" + std::string(english), item_rect(), enabled, false});
    // The hover text also appears on a disabled choice, where its status line is needed most.
    if (!hover.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        ImGui::BeginTooltip();
        interface_text(hover);
        ImGui::EndTooltip();
    }
    return chosen && enabled;
}

}

bool vowelize_entry_shown(const engine::Session& session)
{
    // Equal ends mean a bare caret, so there is no text to search.
    if (session.selection.anchor == session.selection.focus)
        return false;
    const std::string text = engine::selected_text(session);
    for (std::size_t at = 0; at < text.size();) {
        const auto d = base::utf8::decode(text, at);
        if (arabic_letter(d.scalar))
            return true;
        // A decode of length zero still moves on by one byte, so the loop always ends.
        at += d.length == 0 ? 1 : d.length;
    }
    return false;
}

void run_vowelize(AppState& state, std::string_view mode)
{
    // A failure is shown as a notice, and the page gets the focus back either way.
    if (const TabResult answer = dispatch_command(state, "review.vowelize", json::Value::object({{"mode", mode}})); !answer)
        show_notice(state, answer.error());
    state.canvas_focus_request = true;
}

bool vowelize_selection_entry(AppState& state, bool rtl)
{
    if (!vowelize_entry_shown(state.session))
        return false;
    // Asking for the state starts the language data's load, so it is likely there once chosen.
    const engine::LexiconPackState pack = engine::current_lexicon_pack_state();
    // Loading counts as present, so the choice is not greyed out while the data is on its way.
    const bool present = pack == engine::LexiconPackState::Loading || pack == engine::LexiconPackState::Ready ||
                         pack == engine::LexiconPackState::ReadyDevelopment;
    const std::string_view shown = tr(kEntry);
    note_drawn_text(shown);
    const bool open = ImGui::BeginMenu((widget_label(shown, rtl) + "##" + std::string(kEntry)).c_str());
    state.widgets.push_back({"menu:" + std::string(kEntry), item_rect(), true, false});
    // EndMenu may only be called when BeginMenu returned true, hence the early return.
    if (!open)
        return false;
    const std::string_view pack_text = tr(engine::lexicon_pack_status_key(pack));
    std::optional<std::string_view> mode;
    if (choice(state, kMinimal, present, std::string(tr(kMinimalHover)) + "\n" + std::string(pack_text), rtl))
        mode = "minimal";
    // Taking marks out is enabled whatever the state of the language data.
    if (choice(state, kRemove, true, {}, rtl))
        mode = "remove";
    ImGui::Separator();
    ImGui::BeginDisabled();
    bidi_label(pack_text, rtl);
    ImGui::EndDisabled();
    state.widgets.push_back({"menu:vowelize.pack:" + std::string(engine::lexicon_pack_status_key(pack)), item_rect(), false, false});
    ImGui::EndMenu();
    // True is returned only when a mode was run, not when the menu is merely open.
    if (!mode)
        return false;
    run_vowelize(state, *mode);
    return true;
}

}
