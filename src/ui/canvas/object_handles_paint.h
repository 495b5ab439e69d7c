#pragma once

// The drawing of the canvas's object, crop and table tools over the pages: selection frames with
// their handles and knob, the bounds a drag proposes, snap guides, crop mode's dimmed parts and
// marks, and the table handles and border guides. It reads the tools' state and changes nothing.

struct ImDrawList;

namespace calvera::ui {

struct AppState;
struct ThemePalette;

void paint_canvas_objects(const AppState& state, ImDrawList* list, const ThemePalette& palette);

}
