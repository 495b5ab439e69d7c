#pragma once

// The navigation pane: its header, the search field with "Loose Arabic matching", and three tabs:
// the document's headings in order, indented by level, the one the caret stands under shown
// selected (a click puts the caret at its start, scrolls the view to it and gives the keyboard back
// to the page); the pages (a click goes to that page); the search's matches in their context (a
// click selects the match). Records "nav.search", "nav.loose", "nav.tab.<key>", "nav.heading:<n>",
// "nav.page:<n>" and "nav.result:<n>".

#include "ui/frame/app_state.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

inline constexpr float kNavHeadingIndent = 14;  // per outline level
inline constexpr std::size_t kNavMaxResults = 500;  // snippets drawn; the count still says them all
inline constexpr std::size_t kNavSnippetBefore = 30;  // bytes of context before a match
inline constexpr std::size_t kNavSnippetAfter = 40;
inline constexpr std::size_t kNavQueryFromSelection = 256;  // characters: a selection this long stays out

struct NavSnippet {
    std::string before;
    std::string match;
    std::string after;

    friend bool operator==(const NavSnippet&, const NavSnippet&) = default;
};

// The match from byte `start` to `end` of `text` with up to 30 bytes before it and 40 after, each
// bound moved back to a character's start; a piece whose bounds run backwards is empty.
[[nodiscard]] NavSnippet nav_snippet(std::string_view text, std::size_t start, std::size_t end);

// The selection the search field takes when it is asked for: one line of fewer than 256
// characters, else none.
[[nodiscard]] std::optional<std::string> nav_query_from_selection(std::string_view selected);

void navigation_pane(AppState& state);

// Shows the tab under `key` ("headings", "pages" or "results") the next time the pane is drawn.
void show_navigation_tab(AppState& state, std::string_view key);

// The window's part of a command before it runs: the Outline view brings the pane back to its
// headings. Never answers the command itself.
void navigation_before_command(AppState& state, std::string_view id);

// The Pages tab drew a page without its picture, to be made in the frames that follow.
[[nodiscard]] bool navigation_pane_wants_frame(AppState& state);

}
