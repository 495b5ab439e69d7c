#pragma once

// What every menu entry that stands for a command shares: its two-line hover text and the menus
// embedded in the menu bar that other parts of the interface also show (tashkeel and i'rab).

#include "ui/frame/app_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

// The hover text of an entry: a line saying what it does (from a template chosen by the command
// id, with the cleaned label and the command's shortcut), then, when it cannot run, a line saying
// why. `extra` (English) replaces that second line.
[[nodiscard]] std::string item_hover_text(const AppState& state, std::string_view label, std::string_view command,
                                          std::optional<std::string_view> extra = std::nullopt);

// The tashkeel menu: adding marks at three strengths, the suggestions, removal, and the options the
// engine keeps with the document. Records its entries as "menu:<command>:<translated label>".
// True when an entry ran, so the host closes its menu.
bool tashkeel_menu(AppState& state);

// The i'rab menu: showing the i'rab colouring and what it shows. Same records as above.
bool irab_menu(AppState& state);

}
