#pragma once

// The SmartArt Design tab's two galleries. Change Layout shows the eight layouts as tiles, each
// drawn in the document's theme colours with the graphic's own colour variant, the current one
// marked; Change Colors lists the colour variants, each with the graphic's layout drawn in it and
// the variant's accent swatches. Both run the tab's commands on the selected graphic, each choice
// one undo step.

namespace calvera::ui {

struct AppState;

// The popups' bodies, drawn once a frame while open; true when a choice ran and the popup is to close.
bool smart_art_layout_menu(AppState& state, bool rtl);
bool smart_art_colours_menu(AppState& state, bool rtl);

}
