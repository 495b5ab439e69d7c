/*
 * Builds a complete colour set by picking one of four base rows and one of six accent rows from
 * constant tables, then repacking the chosen values. The base row depends on theme and mode, the
 * accent row on accent and mode. A few roles are then computed or overridden, and several are
 * plain copies of roles set just before them, so the order of assignments in theme_palette
 * matters. The lookups between enum values and their text names rest on the same idea: a value's
 * number is its position in the table.
 */
#include "ui/theme/theme_palette.h"

namespace calvera::ui {

namespace {

// 0xRRGGBB as an opaque packed colour.
constexpr std::uint32_t rgb(std::uint32_t hex)
{
    // Swaps the red and blue bytes, leaves green in place and sets alpha to 255: 0xF59E0B becomes
    // 0xFF0B9EF5.
    return ((hex >> 16) & 0xFF) | (hex & 0xFF00) | ((hex & 0xFF) << 16) | 0xFF000000u;
}

// Already premultiplied bytes with their alpha, as the tables write #RRGGBB/AA.
constexpr std::uint32_t rgba(std::uint32_t hex, std::uint32_t alpha) { return (rgb(hex) & 0x00FFFFFFu) | (alpha << 24); }

// The colours that do not depend on the accent, per theme and mode.
struct BaseSet {
    // The rows of kBase fill these fields by position and all have the same type, so a reordered
    // or inserted field compiles while silently shifting colours. Change the fields and all four
    // rows together.
    std::uint32_t bg, panel_fill, bg_sunken, border, border_strong, text, text_muted, text_faint, control_text,
        hover_fill, input_fill, raised_fill, raised_fill_alt, text_soft, window_chrome_bg, chrome_bg_deep,
        chrome_text, chrome_text_muted, chrome_text_faint, chrome_active, chrome_hover;
};

// Spectrum light, Spectrum dark, Paper light, Paper dark.
constexpr BaseSet kBase[4] = {
    {0xF3EBD6, 0xFFF8E8, 0xE9E1CB, 0xE4D9C0, 0x857F6A, 0x1B2226, 0x475258, 0x5F645F, 0x2F3A40, 0xF0E5C6, 0xFFFEFA,
     0xFFFEFA, 0xE4D9C0, 0x475258, 0x2A3439, 0x14191C, 0xFFF8E8, 0xA9B0AC, 0x949FA2, 0x36424A, 0x313C42},
    {0x14191C, 0x1B2226, 0x0E1215, 0x2F393E, 0x6B7679, 0xFFF8E8, 0xB9BDB2, 0x8A9392, 0xE8E2D2, 0x2A3439, 0x11171A,
     0x2F393E, 0x1B2226, 0xB9BDB2, 0x2A3439, 0x14191C, 0xFFF8E8, 0xA9B0AC, 0x949FA2, 0x36424A, 0x313C42},
    {0xF4EEDD, 0xFFF8E8, 0xE7DEC8, 0xD3C7A9, 0x8A7F62, 0x1B2226, 0x58513F, 0x67604E, 0x2B2B26, 0xE9DFC4, 0xFFFDF7,
     0xFFFDF7, 0xE7DEC8, 0x58513F, 0xEBE1C8, 0xEBE1C8, 0x1B2226, 0x58513F, 0x625B49, 0xF9E3B4, 0xE2D7BA},
    {0x262320, 0x2E2A26, 0x181614, 0x3E3933, 0x857C68, 0xEDE6D6, 0xB3AA96, 0xA39A86, 0xE2DACA, 0x38332E, 0x24211E,
     0x3E3933, 0x2E2A26, 0xC2B9A5, 0x1F1D1A, 0x1F1D1A, 0xEDE6D6, 0xB3AA96, 0x9A917D, 0x4A3A1C, 0x2A2724},
};

// Per accent and mode; `accent_strong` and the tints as Spectrum has them.
struct AccentSet {
    // The two tints are alternatives: theme_palette reads paper_tint for Paper and spectrum_tint
    // otherwise. The other columns serve both themes.
    std::uint32_t spectrum_tint, paper_tint, accent, strong, shade, on_accent;
};
// Rows follow the numeric order of Accent, Amber first and Cyan last, and kDark must keep the same
// order.
constexpr AccentSet kLight[6] = {
    {0xFCE3A9, 0xF9E3B4, 0xF59E0B, 0x9A4A00, 0xE08A00, 0x14191C},
    {0xC4C9E4, 0xC4C9E4, 0x3B5BDB, 0x2B47B5, 0x2B47B5, 0xFFFFFF},
    {0xFED0CA, 0xFED0CA, 0xFB7185, 0xB4233F, 0xF45A70, 0x14191C},
    {0xF3F5C5, 0xF3F5C5, 0xD8EE73, 0x556500, 0xC6E04F, 0x14191C},
    {0xCEF0D4, 0xCEF0D4, 0x5CDCA6, 0x0C7049, 0x3FCB90, 0x14191C},
    {0xB4E4E2, 0xB4E4E2, 0x06B6D4, 0x006A7C, 0x0AA3BE, 0x14191C},
};
constexpr AccentSet kDark[6] = {
    {0x4A3612, 0x4A3A1C, 0xF59E0B, 0xF59E0B, 0xFBBF24, 0x14191C},
    {0x2C364A, 0x3C3D4A, 0x7A93F0, 0x9CB0F5, 0x9CB0F5, 0x11162E},
    {0x433037, 0x533737, 0xFB7185, 0xFDA4AF, 0xFDA4AF, 0x14191C},
    {0x3D4734, 0x45452E, 0xD8EE73, 0xD8EE73, 0xE6F59C, 0x14191C},
    {0x27433D, 0x364A3D, 0x5CDCA6, 0x5CDCA6, 0x8BE8C1, 0x14191C},
    {0x173D45, 0x274345, 0x06B6D4, 0x67DAEE, 0x3CCDE6, 0x14191C},
};

// Scans for an exact match and turns its index into the enum value, so "coral" at index 2 gives
// Accent::Coral. The name arrays must therefore stay in enum order.
template <class Enum, std::size_t N>
std::optional<Enum> from_names(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name)
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

}

std::optional<ColorTheme> color_theme_from_name(std::string_view name)
{
    return from_names<ColorTheme>(kColorThemeNames, name);
}

std::optional<Accent> accent_from_name(std::string_view name) { return from_names<Accent>(kAccentNames, name); }

// Masking with 1 keeps the index inside the two-entry array for any stored value: 3 gives "paper".
// A third theme would need a different bound.
std::string_view color_theme_name(ColorTheme theme) { return kColorThemeNames[static_cast<std::size_t>(theme) & 1]; }

std::string_view accent_name(Accent accent)
{
    const auto i = static_cast<std::size_t>(accent);
    return i < kAccentNames.size() ? kAccentNames[i] : kAccentNames[0];
}

ThemePalette theme_palette(bool paper, Accent accent, bool dark)
{
    // Paper adds 2 and dark adds 1, matching the row order of kBase: Paper dark is row 3.
    const BaseSet& b = kBase[(paper ? 2 : 0) + (dark ? 1 : 0)];
    auto index = static_cast<std::size_t>(accent);
    // An accent number outside the table, such as 9, reads row 0 rather than past the end.
    if (index >= 6)
        index = 0;
    const AccentSet& a = (dark ? kDark : kLight)[index];
    const bool amber = accent == Accent::Amber;

    ThemePalette p;
    p.bg = rgb(b.bg);
    p.panel_fill = rgb(b.panel_fill);
    // Copies like this one read the palette being filled, so the source role must already be set;
    // otherwise the copy would hold 0.
    p.bg_alt = p.bg;
    p.bg_sunken = rgb(b.bg_sunken);
    p.faint_bg = p.panel_fill;
    p.border = rgb(b.border);
    p.border_strong = rgb(b.border_strong);
    p.text = rgb(b.text);
    p.text_muted = rgb(b.text_muted);
    p.text_faint = rgb(b.text_faint);
    p.control_text = rgb(b.control_text);
    p.hover_fill = rgb(b.hover_fill);

    p.accent = rgb(a.accent);
    p.accent_shade = rgb(a.shade);
    p.on_accent = rgb(a.on_accent);
    // Amber under Paper replaces the table's strong tone: light mode uses 0x7A4A00 instead of
    // 0x9A4A00, dark mode 0xFBBF24 instead of 0xF59E0B.
    std::uint32_t strong = a.strong;
    if (paper && amber)
        strong = dark ? 0xFBBF24 : 0x7A4A00;
    p.accent_strong = rgb(strong);
    p.accent_tint = rgb(paper ? a.paper_tint : a.spectrum_tint);
    p.accent_tint_alt = p.accent_tint;
    // Spectrum pairs its accents with a fixed cyan tone per mode, except Blue, which takes its own
    // strong tone. Paper gives Amber its own pair; its other accents use the plain accent in dark
    // mode and the strong tone in light mode, so light Coral gets 0xB4233F.
    std::uint32_t secondary = 0;
    if (!paper)
        secondary = accent == Accent::Blue ? strong : (dark ? 0x06B6D4 : 0x0E7490);
    else if (amber)
        secondary = dark ? 0xF59E0B : 0xB45309;
    else
        secondary = dark ? a.accent : strong;
    p.accent_secondary = rgb(secondary);
    // The accent is scaled here because the palette stores premultiplied colours. For light Amber,
    // red 245 at alpha 72 becomes 69.
    const std::uint32_t alpha = dark ? 64 : 72;
    p.selection_fill = premultiply_channel(p.accent & 0xFF, alpha) | premultiply_channel((p.accent >> 8) & 0xFF, alpha) << 8 |
                       premultiply_channel((p.accent >> 16) & 0xFF, alpha) << 16 | alpha << 24;

    p.input_fill = rgb(b.input_fill);
    p.input_border = p.border_strong;
    p.text_muted_alt = p.text_muted;
    p.raised_fill = rgb(b.raised_fill);
    p.raised_fill_alt = rgb(b.raised_fill_alt);
    p.text_soft = rgb(b.text_soft);
    p.status_bg = p.bg;

    // rgba does not multiply, so these literals must already be scaled, with no channel above its
    // alpha: here 0x90 is the largest channel at alpha 0x90.
    p.highlight_fill = dark ? rgba(0x584A00, 0x70) : rgba(0x907E22, 0x90);
    p.shadow_soft = dark ? rgba(0, 0x60) : rgba(0, 0x22);
    p.bright_fill = rgb(dark ? 0xF2F2F2 : 0xFFFFFF);
    p.shadow = dark ? rgba(0, 0x5A) : rgba(0, 0x28);
    p.magenta = rgb(dark ? 0xE04CB0 : 0xC0288C);
    p.black = rgb(0);
    p.overlay_dark = rgba(0x2A2A2A, 0xE0);
    p.window_fill = p.panel_fill;
    // Both Spectrum rows hold identical chrome values, so its chrome stays dark with light text
    // even in light mode, while Paper's chrome changes with the mode.
    p.chrome_bg = rgb(b.window_chrome_bg);
    p.chrome_bg_deep = rgb(b.chrome_bg_deep);
    p.chrome_text = rgb(b.chrome_text);
    p.chrome_text_muted = rgb(b.chrome_text_muted);
    p.chrome_text_faint = rgb(b.chrome_text_faint);
    p.chrome_active = rgb(b.chrome_active);
    p.chrome_hover = rgb(b.chrome_hover);
    p.status_blue = rgb(dark ? 0x6C9BEA : 0x2F6FD0);
    p.status_red = rgb(dark ? 0xEE6A6A : 0xD13B3B);
    p.status_green = rgb(dark ? 0x5BC08A : 0x2E8B57);
    p.status_orange = rgb(dark ? 0xF0A050 : 0xE07B1F);
    p.dark = dark;
    return p;
}

}
