#pragma once

// Command search: the box the title strip opens (and Alt+Q), which finds a command by the words of
// its label as the interface shows it (or in English, or by its place or id) and runs it, or hands
// the typed text to the document search when no command is meant.

#include "engine/command_spec.h"
#include "ui/frame/document_tabs.h"
#include "ui/shell/input.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

// The commands the interface never presents (window management a single-window program has no
// use for, macro recording, features it leaves out), by exact id; they stay reachable by id.
[[nodiscard]] bool command_is_hidden(std::string_view id);
// The English labels such commands carry, by exact text.
[[nodiscard]] bool label_is_hidden(std::string_view label);
// Texts that the toolkit's search box would otherwise take as a command of its own; the box shows
// a zero-width space after them.
[[nodiscard]] bool is_reserved_search_text(std::string_view text);

// The shortcut as a row shows it: the first of its alternatives, with the command modifier named as
// this system's keyboards name it ("Mod+B" is "Ctrl+B"); empty for none.
[[nodiscard]] std::string command_shortcut_text(std::string_view shortcut);

// Whether the search may offer a command at all.
[[nodiscard]] bool command_offered_in_search(const engine::CommandSpec& spec);

// The search text of a command: its English label, place and id and its label in `language`, in
// lower case (Turkish dotted and dotless i in "tr"), joined by single spaces.
[[nodiscard]] std::string command_search_text(const engine::CommandSpec& spec, std::string_view language);

// The commands matching every blank-separated word of `query`, in table order and each once; for
// a blank query the suggested commands (Spelling, Word Count, Print) the table holds. The texts
// are worked out once per table and language, so a keystroke costs the comparisons only.
[[nodiscard]] std::vector<const engine::CommandSpec*> command_search_results(
    std::span<const engine::CommandSpec> specs, std::string_view query, std::string_view language);

// The most rows the box shows.
inline constexpr std::size_t kCommandSearchRows = 14;

// Opens the box (empty, with the keyboard) when a command asked for it ("tools.search" without a
// query), taking that request off the session's list.
void take_command_search_requests(AppState& state);

// "ui.commandSearch": {"open"?: bool, "query"?: string} opens (or closes) the box and sets what it
// holds, and answers {"open", "query", "results": [the ids shown]}; none for any other id.
[[nodiscard]] std::optional<TabResult> command_search_command(AppState& state, std::string_view id,
                                                              const json::Value& params);

// Once a frame, over the workspace.
void draw_command_search(AppState& state);

// In the workspace layout, Ctrl+K (the command key alone) opens the command search and is taken
// out of the frame's events, so the page does not insert a link as well; while a dialog is open
// the key is left to it. The other layouts keep Ctrl+K for the link.
void command_search_shortcut(AppState& state, std::vector<InputEvent>& events);

// The document search for `text`: the navigation pane shows its results.
void find_text_in_document(AppState& state, std::string_view text);

}
