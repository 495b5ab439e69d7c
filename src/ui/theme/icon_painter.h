#pragma once

// The interface's named icons, drawn as vector shapes on a 20 × 20 grid centred in the target
// rectangle: from the icon set when it has the name, else from the painter's own catalogue. Names
// neither knows get a framed first letter.

#include "ui/shell/window_fit.h"

#include <cstdint>
#include <optional>
#include <string_view>

struct ImDrawList;
struct ImFont;

namespace calvera::ui {

// The faces of the atlas the letter icons are drawn in: Bold's letter in a heavy face (the bold
// one: at a button's size a semibold letter reads as regular), Italic's in the italic one. The
// frame host sets them once its atlas is built, and clears them before the atlas goes.
struct IconFaces {
    ImFont* heavy = nullptr;
    ImFont* italic = nullptr;
    // The interface face rasterised at the ribbon's caption size: small text drawn from the
    // larger default face comes out thin and pale.
    ImFont* caption = nullptr;
    // The semibold cut rasterised at the tab strip's size: the selected tab's label and the
    // headings of the ribbon's galleries.
    ImFont* semibold = nullptr;
};
void set_icon_faces(IconFaces faces);
[[nodiscard]] const IconFaces& icon_faces();

// Whether the icon set or the painter's own catalogue has a drawing for the name (exact,
// case-sensitive).
[[nodiscard]] bool icon_is_drawn(std::string_view name);

// Whether the icon takes its right-to-left drawing: in the Arabic interface, and for an icon that
// follows the paragraph also when the paragraph at the caret runs right to left.
[[nodiscard]] bool icon_is_mirrored(std::string_view name, std::string_view interface_language,
                                    std::optional<bool> caret_paragraph);

// Colours are the toolkit's packed RGBA (red in the low byte).
void paint_icon(ImDrawList* list, const Rect& rect, std::string_view name, std::uint32_t main, std::uint32_t accent);

}
