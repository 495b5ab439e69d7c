#pragma once

// The frame's side of the popup surface: once a frame, before anything is drawn, it gathers what
// each transient panel of this window shows (the large diacritics review, the three report
// windows of the dialog slot, a content control's list or calendar), lets the surface decide
// which one owns the screen, and closes the others, the owner too when a click fell outside it or
// the tab, the document or the blocked state of the workspace changed.
//
// In this window the Arabic notices are labels drawn in place and keep nothing between frames,
// and the thesaurus is a side pane rather than a floating panel: neither is ever an owner, and the
// surface never closes them.

#include "ui/shell/input.h"

#include <span>

namespace calvera::ui {

struct AppState;

// True when the frame should be drawn again at once: the owner changed after the frame's record
// was written, so what this frame paints may still show the panel that lost.
bool settle_popup_surface(AppState& state, std::span<const InputEvent> events);

}
