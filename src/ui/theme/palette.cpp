/*
 * Derives the hand-painted pieces' colours from a theme palette and measures the contrast between
 * two colours.
 */
#include "ui/theme/palette.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

// Undoes the sRGB curve for the low byte only, so callers may pass a shifted colour unmasked.
double linear(std::uint32_t channel)
{
    const double v = static_cast<double>(channel & 0xFF) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Alpha is ignored. The weights add up to 1, so white gives 1 and black 0.
double luminance(std::uint32_t c)
{
    return 0.2126 * linear(c) + 0.7152 * linear(c >> 8) + 0.0722 * linear(c >> 16);
}

}

UiPalette ui_palette(const ThemePalette& t)
{
    // A role not assigned here keeps its default of 0, which is fully transparent.
    UiPalette p;
    p.dark = t.dark;
    p.base = t.bg;
    p.panel = t.panel_fill;
    p.sunken = t.bg_sunken;
    p.border = t.border;
    p.border_strong = t.border_strong;
    p.text = t.text;
    p.text_secondary = t.text_muted;
    p.group_label = t.text_muted_alt;
    p.hover = t.hover_fill;
    p.shadow_soft = t.shadow_soft;
    return p;
}

UiPalette ui_palette(bool dark) { return ui_palette(theme_palette(false, Accent::Amber, dark)); }

double contrast_ratio(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}
