#include "ui/theme/palette.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

constexpr std::uint32_t rgb(std::uint32_t hex)
{
    return ((hex >> 16) & 0xFF) | (hex & 0xFF00) | ((hex & 0xFF) << 16) | 0xFF000000u;
}

// Black at the given opacity: premultiplied, the colour channels stay 0.
constexpr std::uint32_t black_at(std::uint32_t alpha) { return alpha << 24; }

double linear(std::uint32_t channel)
{
    const double v = static_cast<double>(channel & 0xFF) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t c)
{
    return 0.2126 * linear(c) + 0.7152 * linear(c >> 8) + 0.0722 * linear(c >> 16);
}

}

UiPalette ui_palette(bool dark)
{
    UiPalette p;
    p.dark = dark;
    if (dark) {
        p.base = rgb(0x14191C);
        p.panel = rgb(0x1B2226);
        p.sunken = rgb(0x0E1215);
        p.border = rgb(0x2F393E);
        p.border_strong = rgb(0x6B7679);
        p.text = rgb(0xFFF8E8);
        p.text_secondary = rgb(0xB9BDB2);
        p.hover = rgb(0x2A3439);
        p.shadow_soft = black_at(96);
    } else {
        p.base = rgb(0xF3EBD6);
        p.panel = rgb(0xFFF8E8);
        p.sunken = rgb(0xE9E1CB);
        p.border = rgb(0xE4D9C0);
        p.border_strong = rgb(0x857F6A);
        p.text = rgb(0x1B2226);
        p.text_secondary = rgb(0x475258);
        p.hover = rgb(0xF0E5C6);
        p.shadow_soft = black_at(34);
    }
    p.group_label = p.text_secondary;
    return p;
}

double contrast_ratio(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}
