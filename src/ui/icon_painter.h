#pragma once

// The interface's named icons, drawn as vector shapes on a 20 × 20 grid centred in the target
// rectangle. Names the catalogue does not know get a framed first letter.

#include "ui/window_fit.h"

#include <cstdint>
#include <string_view>

struct ImDrawList;

namespace calvera::ui {

// Whether the catalogue has a drawing of its own for the name (exact, case-sensitive).
[[nodiscard]] bool icon_is_drawn(std::string_view name);

// Colours are the toolkit's packed RGBA (red in the low byte).
void paint_icon(ImDrawList* list, const Rect& rect, std::string_view name, std::uint32_t main, std::uint32_t accent);

}
