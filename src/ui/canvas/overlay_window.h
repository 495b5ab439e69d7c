#pragma once

// The borderless toolkit windows laid over the canvas (the mini toolbar, balloons, Read Mode's
// bar): no decoration, no padding, never moved, saved or given the keyboard by navigation.

#include "ui/shell/window_fit.h"

#include <cstdint>

namespace calvera::ui {

enum class OverlayInput : std::uint8_t {
    Takes,         // the pointer's presses over it are its own; 2 points below are kept for a shadow
    PassesThrough  // drawn only: presses go to whatever lies under it
};

// Begins the window over `rect` (screen points); true when its content is to be drawn. Always
// paired with end_canvas_overlay.
bool begin_canvas_overlay(const char* id, const Rect& rect, OverlayInput input);
void end_canvas_overlay();

}
