/*
 * Resolves the colour elements of a drawing to plain RGB values. drawing_color finds the base
 * colour an element names, looking scheme names up in the caller's theme or the built-in one, and
 * then applies the element's child modifiers. The holder and fill functions choose which element
 * to resolve and end up in drawing_color, reducing gradients and patterns to a single colour. An
 * empty result means that nothing is to be painted or that no colour could be read.
 */
#include "docx/drawing/drawing_color.h"

#include "base/utf8.h"
#include "docx/read/read_values.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::docx {

namespace {

// The built-in theme: dk1, lt1, dk2, lt2, accent1-6, hlink, folHlink.
constexpr std::array<doc::Rgb, 12> kBuiltinTheme = {{{0x00, 0x00, 0x00},
                                                     {0xFF, 0xFF, 0xFF},
                                                     {0x0E, 0x28, 0x41},
                                                     {0xE8, 0xE8, 0xE8},
                                                     {0x15, 0x60, 0x82},
                                                     {0xE9, 0x71, 0x32},
                                                     {0x19, 0x6B, 0x24},
                                                     {0x0F, 0x9E, 0xD5},
                                                     {0xA0, 0x2B, 0x93},
                                                     {0x4E, 0xA7, 0x2E},
                                                     {0x46, 0x78, 0x86},
                                                     {0x96, 0x60, 0x7D}}};

struct NamedColor {
    std::string_view name;
    doc::Rgb rgb;
};

// Matched by exact, case-sensitive name. A preset colour that has no row here resolves to nothing,
// not to black.
constexpr std::array<NamedColor, 16> kPresetColors = {{{"black", {0, 0, 0}},
                                                       {"white", {255, 255, 255}},
                                                       {"red", {255, 0, 0}},
                                                       {"green", {0, 128, 0}},
                                                       {"blue", {0, 0, 255}},
                                                       {"yellow", {255, 255, 0}},
                                                       {"cyan", {0, 255, 255}},
                                                       {"magenta", {255, 0, 255}},
                                                       {"gray", {128, 128, 128}},
                                                       {"grey", {128, 128, 128}},
                                                       {"orange", {255, 165, 0}},
                                                       {"purple", {128, 0, 128}},
                                                       {"navy", {0, 0, 128}},
                                                       {"silver", {192, 192, 192}},
                                                       {"lime", {0, 255, 0}},
                                                       {"maroon", {128, 0, 0}}}};

// Takes exactly six hex digits with no leading sign, so "FF8000" gives 255, 128, 0. A wrong length
// or a single bad digit rejects the whole text.
std::optional<doc::Rgb> parse_hex(std::string_view text)
{
    if (text.size() != 6)
        return std::nullopt;
    std::array<int, 6> d{};
    for (std::size_t i = 0; i < 6; ++i) {
        d[i] = base::ascii_hex_value(text[i]);
        if (d[i] < 0)
            return std::nullopt;
    }
    return doc::Rgb{static_cast<std::uint8_t>(d[0] * 16 + d[1]), static_cast<std::uint8_t>(d[2] * 16 + d[3]),
                    static_cast<std::uint8_t>(d[4] * 16 + d[5])};
}

// Reads val in 1/100000, so 75000 is 0.75. A missing or unreadable val gives 1, the neutral factor
// for tint, shade and lumMod.
double fraction(const XmlNode& el)
{
    const auto v = el.attr("val");
    const auto n = v ? attr_int(*v) : std::nullopt;
    return n ? static_cast<double>(*n) / 100000.0 : 1.0;
}

// The clamp has to come before the cast, since converting a double outside the range of the
// integer type is undefined.
std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

// Modifiers apply in document order, each to the result of the one before, so their order matters.
// At a lightness of 0.4, lumMod 75000 followed by lumOff 25000 gives 0.3 and then 0.55, while the
// reverse gives 0.65 and then 0.4875. Child elements with other names, such as a:alpha, are
// ignored.
doc::Rgb apply_modifiers(doc::Rgb rgb, const XmlNode& color)
{
    for (const XmlChild& c : color.children) {
        const XmlNode* m = c.element();
        if (!m)
            continue;
        const double f = std::clamp(fraction(*m), -10.0, 10.0);
        if (m->name == "a:tint") {
            // Moves each channel towards white, the more so the smaller the factor: at 0.4 a
            // channel of 0 becomes 255 - 255 * 0.4 = 153. A shade scales towards black instead, so
            // 200 at 0.5 becomes 100.
            const auto tint = [&](std::uint8_t v) { return channel(255.0 - (255.0 - v) * f); };
            rgb = {tint(rgb.r), tint(rgb.g), tint(rgb.b)};
        } else if (m->name == "a:shade") {
            rgb = {channel(rgb.r * f), channel(rgb.g * f), channel(rgb.b * f)};
        } else if (m->name == "a:lumMod" || m->name == "a:lumOff") {
            // Works on lightness alone, so hue and saturation carry over. The colour goes back to
            // whole RGB channels after each modifier.
            Hsl hsl = to_hsl(rgb);
            hsl.l = std::clamp(m->name == "a:lumMod" ? hsl.l * f : hsl.l + f, 0.0, 1.0);
            rgb = from_hsl(hsl);
        }
    }
    return rgb;
}

}  // namespace

// The result indexes the theme table directly, so the order of kSlots must match that of
// kBuiltinTheme and of the theme the caller passes. The text and background names are fixed
// aliases: tx1 and bg1 share slots 0 and 1 with dk1 and lt1, tx2 and bg2 share slots 2 and 3 with
// dk2 and lt2.
std::optional<std::size_t> scheme_color_slot(std::string_view name)
{
    static constexpr std::array<std::string_view, 12> kSlots = {"dk1",     "lt1",     "dk2",     "lt2",
                                                                "accent1", "accent2", "accent3", "accent4",
                                                                "accent5", "accent6", "hlink",   "folHlink"};
    if (name == "tx1")
        return 0;
    if (name == "bg1")
        return 1;
    if (name == "tx2")
        return 2;
    if (name == "bg2")
        return 3;
    for (std::size_t i = 0; i < kSlots.size(); ++i)
        if (name == kSlots[i])
            return i;
    return std::nullopt;
}

// A theme shorter than the slot falls back to the built-in colour, so an empty theme still
// resolves scheme names. The modulo keeps a slot past the end of the table in range.
doc::Rgb theme_slot_color(std::span<const doc::Rgb> theme, std::size_t slot)
{
    if (slot < theme.size())
        return theme[slot];
    return kBuiltinTheme[slot % kBuiltinTheme.size()];
}

// Gives nothing for an element name it does not know and for an unreadable hex value, scheme name
// or preset name. Modifiers are applied only once a base colour is found.
std::optional<doc::Rgb> drawing_color(const XmlNode& color, std::span<const doc::Rgb> theme)
{
    std::optional<doc::Rgb> rgb;
    const std::string_view val = color.attr("val").value_or("");
    if (color.name == "a:srgbClr") {
        rgb = parse_hex(val);
    } else if (color.name == "a:schemeClr") {
        if (const auto slot = scheme_color_slot(val))
            rgb = theme_slot_color(theme, *slot);
    } else if (color.name == "a:sysClr") {
        // The stored lastClr wins. Without a readable one, "window" becomes white and other system
        // colours black, so this kind of element always yields a colour.
        rgb = parse_hex(color.attr("lastClr").value_or(""));
        if (!rgb)
            rgb = val == "window" ? doc::Rgb{255, 255, 255} : doc::Rgb{0, 0, 0};
    } else if (color.name == "a:prstClr") {
        for (const NamedColor& named : kPresetColors)
            if (named.name == val)
                rgb = named.rgb;
    } else if (color.name == "a:scrgbClr") {
        // Channels count in 1/100000 of full strength, so 50000 gives 127.5 and rounds to 128. A
        // missing channel counts as 0.
        const auto part = [&](std::string_view name) {
            const auto text = color.attr(name);
            const auto n = text ? attr_int(*text) : std::nullopt;
            return channel(std::clamp(n ? static_cast<double>(*n) / 100000.0 : 0.0, 0.0, 1.0) * 255.0);
        };
        rgb = doc::Rgb{part("r"), part("g"), part("b")};
    } else if (color.name == "a:hslClr") {
        const auto part = [&](std::string_view name, double scale) {
            const auto text = color.attr(name);
            const auto n = text ? attr_int(*text) : std::nullopt;
            return n ? static_cast<double>(*n) / scale : 0.0;
        };
        // Hue is stored in 1/60000 of a degree and handed on as a fraction of a turn: 7200000 is
        // 120 degrees, or one third. Saturation and lightness count in 1/100000, and a missing
        // part is 0.
        Hsl hsl{std::fmod(part("hue", 60000.0), 360.0) / 360.0, std::clamp(part("sat", 100000.0), 0.0, 1.0),
                std::clamp(part("lum", 100000.0), 0.0, 1.0)};
        rgb = from_hsl(hsl);
    }
    if (!rgb)
        return std::nullopt;
    return apply_modifiers(*rgb, color);
}

// The first colour element decides. If it cannot be resolved the result is empty, and later
// siblings are not tried.
std::optional<doc::Rgb> first_drawing_color(const XmlNode& holder, std::span<const doc::Rgb> theme)
{
    for (const XmlChild& c : holder.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        const std::string_view n = el->name;
        if (n == "a:srgbClr" || n == "a:schemeClr" || n == "a:sysClr" || n == "a:prstClr" || n == "a:scrgbClr" ||
            n == "a:hslClr")
            return drawing_color(*el, theme);
    }
    return std::nullopt;
}

// Expects the fill element itself, not its parent. An a:noFill or a kind of fill not handled here
// gives nothing.
std::optional<doc::Rgb> drawing_fill_color(const XmlNode& fill, std::span<const doc::Rgb> theme)
{
    if (fill.name == "a:solidFill")
        return first_drawing_color(fill, theme);
    // One a:gs stop stands for the whole gradient, and its position is not looked at.
    if (fill.name == "a:gradFill") {
        if (const XmlNode* list = fill.child("a:gsLst"))
            if (const XmlNode* stop = list->child("a:gs"))
                return first_drawing_color(*stop, theme);
        return std::nullopt;
    }
    // The foreground colour stands for the whole pattern.
    if (fill.name == "a:pattFill") {
        if (const XmlNode* fg = fill.child("a:fgClr"))
            return first_drawing_color(*fg, theme);
        return std::nullopt;
    }
    return std::nullopt;
}

// Stops at the first fill element, so an a:noFill hides any fill after it. The caller cannot tell
// that case from a holder without a fill, as both come back empty.
std::optional<doc::Rgb> first_fill_of(const XmlNode& holder, std::span<const doc::Rgb> theme)
{
    for (const XmlChild& c : holder.children) {
        const XmlNode* el = c.element();
        if (el && (el->name == "a:noFill" || el->name == "a:solidFill" || el->name == "a:gradFill" ||
                   el->name == "a:pattFill"))
            return drawing_fill_color(*el, theme);
    }
    return std::nullopt;
}

}
