#pragma once

// The drawing of the canvas's object, crop and table tools over the pages: selection frames with
// their handles and knob, the bounds a drag proposes, snap guides, crop mode's dimmed parts and
// marks, and the table handles and border guides. It reads the tools' state and changes nothing.

#include "ui/canvas/object_handles.h"

#include <cstdint>
#include <optional>

struct ImDrawList;

namespace calvera::ui {

struct AppState;
struct ThemePalette;

// A picture of the dragged object, made by the window's renderer: its texture and where it showed
// at the start of the drag (screen points).
struct ObjectPreviewImage {
    std::uintptr_t texture = 0;
    FrameRect screen;
};

void paint_canvas_objects(const AppState& state, ImDrawList* list, const ThemePalette& palette,
                          const std::optional<ObjectPreviewImage>& preview = std::nullopt);

}
