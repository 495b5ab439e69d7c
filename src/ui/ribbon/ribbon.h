#pragma once

// The ribbon at the top of the window: the row of tab names and, below it, the groups of the
// selected tab. Every click becomes a command through the interface's command entry; the checked
// looks come from the format state and the caret's paragraph, computed once per frame.

#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"
#include "ui/shell/input.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

// Whether a ribbon item of the command can run now: "ui." ids that the interface answers, others
// when the session's table has the command and its availability test gives no reason.
[[nodiscard]] bool is_command_enabled(const AppState& state, std::string_view id);
// The same for an item or menu entry that runs the command with these parameters: an interface
// command can have nothing behind some of them ("ui.dialog" with a name no dialog answers).
[[nodiscard]] bool is_entry_enabled(const AppState& state, std::string_view id, const json::Value& params);
[[nodiscard]] bool is_entry_enabled(const AppState& state, std::string_view id, std::string_view params_json);
// Why it cannot (an English text for the translation lookup); empty when it can.
[[nodiscard]] std::string_view unavailable_reason(const AppState& state, std::string_view id);
// The same for the command run with `params`: an interface command can have nothing behind some of
// them (a dialog name that no dialog answers).
[[nodiscard]] std::string_view unavailable_reason(const AppState& state, std::string_view id, const json::Value& params);

// A state an item or a menu entry shows as checked, named by a key: "view.<flag>" (the view's
// flags), "mode.<print|web|draft|outline|plain>" (the view, outside reading mode), "fit.<mode>",
// "numeral.<mode>", "outline.level<1-9|All>", "outline.showFormatting", "outline.firstLineOnly",
// "document.trackRevisions", "para.rtl", "para.ltr", "theme.<name>", "lang.<tag>" (the selection's
// language), "format.<key>" (a flag of the format state), "orientation.<portrait|landscape>",
// "margins.<preset>", "columns.<one|two|three|left|right>" and "textDirection.<horizontal|down|up>"
// (the page setup at the caret); "!" before a key negates it.
[[nodiscard]] bool state_flag(const AppState& state, std::string_view key);
// The state key that checks a page-setup choice: "margins." and the preset, "orientation." and
// the value, "columns." and "one", "two", "three", "left" or "right", "textDirection." and the
// value; none for another command or parameters that name no such choice.
[[nodiscard]] std::optional<std::string> layout_choice_key(std::string_view command, const json::Value& params);

// The caret's paragraph as the Paragraph group shows it.
[[nodiscard]] ParagraphState caret_paragraph_state(const engine::Session& session);

// What the groups read in this frame.
[[nodiscard]] RibbonInputs ribbon_inputs(const AppState& state);

// The interface lays out right to left for the interface language "ar".
[[nodiscard]] bool interface_is_rtl(const AppState& state);

[[nodiscard]] bool ribbon_collapsed(const AppState& state);

// "ui.tab" and "ui.collapseRibbon"; none for any other id.
[[nodiscard]] std::optional<TabResult> ribbon_command(AppState& state, std::string_view id, const json::Value& params);

// Runs a command chosen in the ribbon or one of its menus: a command that wants its dialog opens
// it, a refusal becomes a notice, and a document command hands the keyboard back to the page.
void run_ribbon_command(AppState& state, std::string_view id, const json::Value& params);

// Escape while one of the ribbon's dropdowns (or a popup inside it) is open closes them all and hands
// the keyboard back to the page; the key is taken out of `events`, so the page does not act on it too.
void ribbon_escape_input(AppState& state, std::vector<InputEvent>& events);

// Draws the tab row and, unless the ribbon is collapsed, the ribbon across `window_width` from
// `top` down, recording each widget in `state.widgets`. Returns the height taken. At the window's
// very top the tab row ends before the quick access buttons, which share it; under the title
// strip, which carries them, the row is the tabs' alone.
float draw_ribbon(AppState& state, float window_width, float top = 0);

// The fill of the ribbon's body and the colour of its group captions (packed RGBA, red in the low
// byte), in the light or the dark interface.
[[nodiscard]] std::uint32_t ribbon_fill(bool dark);
// The tab row's fill and the line under the ribbon, for the chrome that continues them.
[[nodiscard]] std::uint32_t ribbon_tab_row_fill(bool dark);
[[nodiscard]] std::uint32_t ribbon_border_colour(bool dark);
[[nodiscard]] std::uint32_t ribbon_caption_colour(bool dark);

}
