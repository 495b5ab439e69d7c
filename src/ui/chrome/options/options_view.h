#pragma once

// File › Options: a title, the list of the ten pages and the chosen page. There is no OK or
// Cancel: each control applies its change when made, in one of three ways: it writes an interface
// setting (kept in "ui.json"), it runs "file.options" with one key (the session's preferences, kept
// in "ui.json" too and replayed at start-up), or it runs the command named after the setting.

#include "ui/frame/document_tabs.h"

#include <optional>
#include <span>
#include <string_view>

namespace calvera::ui {

struct AppState;

struct OptionsPane {
    std::string_view key;
    std::string_view title;  // English; shown through the catalogue
    float indent = 12;       // of the title in the list, points
};

// The ten pages in the list's order.
[[nodiscard]] std::span<const OptionsPane> options_panes();
// The title of a key by exact comparison; "General" for any other.
[[nodiscard]] std::string_view options_pane_title(std::string_view key);
// The page shown for the stored key: the key itself when it is one of the ten, else "general".
[[nodiscard]] std::string_view options_pane_shown(std::string_view stored);

// "ui.options": {"open"?: bool, "pane"?: key} opens (or closes) the frame, on `pane` when given
// (an unknown key is refused); answers {"open", "pane"}. Also answers "ui.interfaceSize" (see
// options_sections.h). None for any other id.
[[nodiscard]] std::optional<TabResult> options_command(AppState& state, std::string_view id, const json::Value& params);

// Opens the frame when "file.options" asked for it (the request it leaves for the interface).
void take_options_requests(AppState& state);

// Draws the whole Options page into the current window: for a host that gives it its area (the
// File tab's page area).
void options_view(AppState& state);

// The frame in a window of its own over the workspace below the tab row, when open.
void draw_options_frame(AppState& state, float width, float height);

}
