#pragma once

// The navigation pane: its header and the document's headings in order, indented by level, the
// one the caret stands under shown selected. A click on a heading puts the caret at its start,
// scrolls the view to it and gives the keyboard back to the page. Records "nav.heading:<n>".

#include "ui/frame/app_state.h"

namespace calvera::ui {

inline constexpr float kNavHeadingIndent = 14;  // per outline level

void navigation_pane(AppState& state);

}
