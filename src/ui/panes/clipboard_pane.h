#pragma once

// The clipboard pane: the session's recent copies and cuts, newest first, each a card that pastes
// it on a click and has its own "Delete"; "Paste All" and "Clear All" above them. Records
// "clipboard.pasteAll", "clipboard.clear", "clipboard.item:<n>" and "clipboard.delete:<n>".

#include "ui/frame/app_state.h"

#include <string>
#include <string_view>

namespace calvera::ui {

inline constexpr std::size_t kClipboardPreviewLength = 120;  // characters, spaces included
inline constexpr std::size_t kClipboardCardLines = 3;

// The item's words (split at white space and at U+FFFC) with single spaces between them, cut with
// "…" where the 121st character would stand; empty for an item without words.
[[nodiscard]] std::string clipboard_preview(std::string_view text);

void clipboard_pane(AppState& state);

}
