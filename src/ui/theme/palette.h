#pragma once

// The interface's colours by role, in the light and the dark variant of the default theme. Hand-
// painted pieces (the canvas behind the pages, the page frame, the scroll bars, the ribbon's group
// captions) take their colours from here instead of keeping their own. Colours are the toolkit's
// packed RGBA (red in the low byte), premultiplied; every one here but the shadows is opaque.

#include "ui/theme/theme_palette.h"

#include <cstdint>

namespace calvera::ui {

struct UiPalette {
    std::uint32_t base = 0;           // main background
    std::uint32_t panel = 0;          // panel background
    std::uint32_t sunken = 0;         // the document area behind the pages
    std::uint32_t border = 0;         // hairlines and separators
    std::uint32_t border_strong = 0;  // outline of hovered widgets, of windows and of the page
    std::uint32_t text = 0;
    std::uint32_t text_secondary = 0;
    std::uint32_t group_label = 0;    // the ribbon's group captions
    std::uint32_t hover = 0;
    std::uint32_t shadow_soft = 0;    // the page's shadow
    bool dark = false;
};

// The hand-painted pieces' view of a theme palette.
[[nodiscard]] UiPalette ui_palette(const ThemePalette& palette);
// Spectrum with Amber in the given mode.
[[nodiscard]] UiPalette ui_palette(bool dark);

// The contrast ratio of two opaque colours, (lighter + 0.05) / (darker + 0.05) of their relative
// luminances: 1 for equal colours, 21 for black on white.
[[nodiscard]] double contrast_ratio(std::uint32_t a, std::uint32_t b);

// Captions of the ribbon's groups are drawn this size (pixels).
inline constexpr float kGroupCaptionSize = 11;
// The size the interface's semibold face is rasterised at: the tab strip's labels.
inline constexpr float kSemiboldFaceSize = 12.5f;

}
