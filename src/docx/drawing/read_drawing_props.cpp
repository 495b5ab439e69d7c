/*
 * Converts DrawingML property elements into model values: colours, fills, lines, effects,
 * transforms, text warps, anchor placement and alt text. Colours flow from resolve_color, which
 * finds the colour element, through base_color to the transforms nested in it; fill_color and
 * read_shape_paint build on that result. Effects take a separate, narrower route through
 * effect_color and are then limited by clamp_shape_effects. The functions share constant tables
 * but no mutable state, so they may be called in any order. Unreadable input becomes a default or
 * nullopt, not an error.
 */
#include "docx/drawing/read_drawing_props.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/prop_values.h"
#include "docx/collect.h"
#include "docx/read/read_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

namespace calvera::docx {

namespace {

constexpr float kEmu = doc::kEmuPerPoint;

// Each element's first child element of that name; the readers here never look further.
const XmlNode* first(const XmlNode* node, std::string_view name) { return node ? node->child(name) : nullptr; }

// A missing or unreadable attribute counts as 0. The double result lets callers divide into
// fractions without integer truncation.
double int_or_zero(const XmlNode& node, std::string_view name)
{
    return static_cast<double>(int_attr(node, name).value_or(0));
}

// Rounds and limits to a byte: 127.5 gives 128, -3 gives 0 and 300 gives 255. NaN is caught first
// because clamp would let it through and converting it to an integer is undefined.
std::uint8_t channel(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
}

std::optional<doc::Rgb> system_color(std::string_view name)
{
    static constexpr std::pair<std::string_view, doc::Rgb> table[] = {
        {"window", {0xFF, 0xFF, 0xFF}},      {"menu", {0xFF, 0xFF, 0xFF}},       {"highlightText", {0xFF, 0xFF, 0xFF}},
        {"windowText", {0, 0, 0}},           {"menuText", {0, 0, 0}},            {"infoText", {0, 0, 0}},
        {"captionText", {0, 0, 0}},          {"btnText", {0, 0, 0}},             {"btnFace", {0xF0, 0xF0, 0xF0}},
        {"3dLight", {0xF0, 0xF0, 0xF0}},     {"grayText", {0xA0, 0xA0, 0xA0}},   {"btnShadow", {0xA0, 0xA0, 0xA0}},
        {"highlight", {0x00, 0x78, 0xD7}},
    };
    for (const auto& [key, rgb] : table)
        if (key == name)
            return rgb;
    return std::nullopt;
}

// Gives the colour before its nested transforms are applied; resolve_color applies those. nullopt
// means the element's value could not be turned into a colour.
std::optional<doc::Rgb> base_color(const XmlNode& el, ThemeColors theme)
{
    const std::string_view n = el.name;
    if (n == "a:srgbClr")
        return doc::parse_color(el.attr("val").value_or(""));
    if (n == "a:prstClr")
        return preset_color(el.attr("val").value_or(""));
    if (n == "a:sysClr") {
        // The colour recorded in the file wins over the named one. If lastClr is present but does
        // not parse, control falls through to val.
        if (auto last = el.attr("lastClr"))
            if (auto rgb = doc::parse_color(*last))
                return rgb;
        if (auto val = el.attr("val"))
            return system_color(*val);
        return std::nullopt;
    }
    if (n == "a:hslClr") {
        // Hue is stored in 60000ths of a degree and wrapped to one turn: -5400000 becomes -90,
        // then 270.
        double hue = std::fmod(int_or_zero(el, "hue") / 60000.0, 360.0);
        if (hue < 0)
            hue += 360;
        // The hue is passed as a fraction of a turn, so 120 degrees becomes 1/3. Saturation and
        // luminance are in 1000ths of a percent, so 50000 becomes 0.5.
        return hsl_to_rgb(hue / 360, std::clamp(int_or_zero(el, "sat") / 100000.0, 0.0, 1.0),
                          std::clamp(int_or_zero(el, "lum") / 100000.0, 0.0, 1.0));
    }
    if (n == "a:scrgbClr") {
        auto linear = [&](std::string_view name) {
            // These channels are linear light, so the sRGB transfer curve is applied before
            // scaling to a byte: 50000 gives c = 0.5, v of about 0.735 and channel 188, not 128.
            const double c = std::clamp(int_or_zero(el, name) / 100000.0, 0.0, 1.0);
            const double v = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
            return channel(v * 255);
        };
        return doc::Rgb{linear("r"), linear("g"), linear("b")};
    }
    if (n == "a:schemeClr") {
        // The bounds check guards against a theme with fewer slots than the name table refers to.
        auto slot = scheme_color_index(el.attr("val").value_or(""));
        if (!slot || *slot >= theme.size())
            return std::nullopt;
        return theme[*slot];
    }
    return std::nullopt;
}

// Document order decides when there are several colours; elements that are not colours are
// skipped.
const XmlNode* first_color_child(const XmlNode& node)
{
    for (const XmlChild& c : node.children)
        if (const XmlNode* el = c.element(); el && is_color_element(el->name))
            return el;
    return nullptr;
}

// The exact flag rule: false only for "false", "off" and "0".
bool exact_flag(const XmlNode& el, std::string_view name, bool absent)
{
    // A missing attribute takes the caller's default, so each call states its own: rotWithShape
    // defaults to true, flipH to false. An empty value counts as true.
    auto v = el.attr(name);
    if (!v)
        return absent;
    return *v != "false" && *v != "off" && *v != "0";
}

// Missing or unreadable lengths become 0. No range is applied here, so callers that need a
// non-negative size clamp it themselves.
float emu_length(const XmlNode& el, std::string_view name) { return len_attr(el, name, kEmu).value_or(0); }

// The colour and transparency of an effect from its colour child; effects consult no theme.
struct EffectColor {
    // Empty when the colour was not recognised; read_shape_effects then puts in the effect's
    // default colour.
    std::optional<doc::Rgb> rgb;
    float transparency = 0;  // percent
};

// The first colour child decides and later ones are ignored. Theme, HSL and scRGB colours leave
// rgb empty, yet their alpha is still read, so a default colour can carry the file's transparency.
// With no colour child the result is empty and opaque.
EffectColor effect_color(const XmlNode& effect)
{
    for (const XmlChild& c : effect.children) {
        const XmlNode* el = c.element();
        if (!el || !is_color_element(el->name))
            continue;
        EffectColor out;
        // Unlike base_color, this does not fall back to the system colour's val name.
        if (el->name == "a:sysClr") {
            out.rgb = doc::parse_color(el->attr("lastClr").value_or(""));
        } else if (el->name == "a:srgbClr") {
            out.rgb = doc::parse_color(el->attr("val").value_or(""));
        } else if (el->name == "a:prstClr") {
            const std::string_view v = el->attr("val").value_or("");
            if (v == "gray" || v == "grey")
                out.rgb = doc::Rgb{0x80, 0x80, 0x80};
            else if (v == "black")
                out.rgb = doc::Rgb{0, 0, 0};
            else if (v == "white")
                out.rgb = doc::Rgb{0xFF, 0xFF, 0xFF};
        }
        // A missing alpha means opaque. The value is in 1000ths of a percent and is turned round
        // into transparency: 40000 gives alpha 40 and transparency 60.
        double alpha = 100;
        if (const XmlNode* a = el->child("a:alpha"))
            if (auto v = int_attr(*a, "val"))
                alpha = static_cast<double>(std::clamp<std::int64_t>(*v, 0, 100000)) / 1000.0;
        out.transparency = static_cast<float>(100 - alpha);
        return out;
    }
    return {};
}

std::optional<std::int64_t> guide_value(const XmlNode& gd)
{
    std::string_view fmla = base::trim_whitespace(gd.attr("fmla").value_or(""));
    if (!fmla.starts_with("val"))
        return std::nullopt;
    fmla = base::trim_whitespace(fmla.substr(3));
    // The check for digits runs on a copy without the sign, while fmla keeps the sign for the
    // conversion. Non-empty digits also prove that fmla[0] exists below.
    std::string_view digits = fmla;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    // from_chars accepts a leading minus but not a plus, so just the plus is stepped over.
    const char* begin = fmla.data() + (fmla[0] == '+' ? 1 : 0);
    if (std::from_chars(begin, fmla.data() + fmla.size(), value).ec != std::errc())
        return std::nullopt;
    return value;
}

}  // namespace

// The gate for resolve_color, first_color_child and effect_color. A name added here also needs a
// branch in base_color, or it will be picked as the colour and then resolve to nothing.
bool is_color_element(std::string_view name)
{
    return name == "a:srgbClr" || name == "a:prstClr" || name == "a:sysClr" || name == "a:hslClr" ||
           name == "a:scrgbClr" || name == "a:schemeClr";
}

// The slot numbers index ThemeColors directly, so the theme must be stored in this order. The tx
// and bg names are fixed aliases of dk and lt: "tx2" and "dk2" both give 2.
std::optional<std::size_t> scheme_color_index(std::string_view name)
{
    static constexpr std::pair<std::string_view, std::size_t> table[] = {
        {"dk1", 0},     {"tx1", 0},     {"lt1", 1},     {"bg1", 1},     {"dk2", 2},     {"tx2", 2},
        {"lt2", 3},     {"bg2", 3},     {"accent1", 4}, {"accent2", 5}, {"accent3", 6}, {"accent4", 7},
        {"accent5", 8}, {"accent6", 9}, {"hlink", 10},  {"folHlink", 11},
    };
    for (const auto& [key, slot] : table)
        if (key == name)
            return slot;
    return std::nullopt;
}

// Names match exactly, including case. A name outside the table gives nullopt, which leaves the
// whole colour unresolved.
std::optional<doc::Rgb> preset_color(std::string_view name)
{
    static constexpr std::pair<std::string_view, doc::Rgb> table[] = {
        {"red", {0xFF, 0, 0}},          {"lime", {0, 0xFF, 0}},         {"blue", {0, 0, 0xFF}},
        {"cyan", {0, 0xFF, 0xFF}},      {"aqua", {0, 0xFF, 0xFF}},      {"magenta", {0xFF, 0, 0xFF}},
        {"fuchsia", {0xFF, 0, 0xFF}},   {"yellow", {0xFF, 0xFF, 0}},    {"black", {0, 0, 0}},
        {"white", {0xFF, 0xFF, 0xFF}},  {"gray", {0x80, 0x80, 0x80}},   {"grey", {0x80, 0x80, 0x80}},
        {"silver", {0xC0, 0xC0, 0xC0}}, {"ltGray", {0xD3, 0xD3, 0xD3}}, {"ltGrey", {0xD3, 0xD3, 0xD3}},
        {"dkGray", {0xA9, 0xA9, 0xA9}}, {"dkGrey", {0xA9, 0xA9, 0xA9}}, {"green", {0, 0x80, 0}},
        {"olive", {0x80, 0x80, 0}},     {"navy", {0, 0, 0x80}},         {"teal", {0, 0x80, 0x80}},
        {"maroon", {0x80, 0, 0}},       {"purple", {0x80, 0, 0x80}},    {"orange", {0xFF, 0xA5, 0}},
        {"brown", {0xA5, 0x2A, 0x2A}},  {"pink", {0xFF, 0xC0, 0xCB}},
    };
    for (const auto& [key, rgb] : table)
        if (key == name)
            return rgb;
    return std::nullopt;
}

// Expects hue, saturation and luminance as fractions from 0 to 1, not degrees or percent.
doc::Rgb hsl_to_rgb(double h, double s, double l) { return from_hsl({h, s, l}); }

// Scales luminance and keeps hue and saturation: luminance 0.4 with factor 0.75 becomes 0.3. The
// clamp holds factors above 1, or negative ones, within range.
doc::Rgb rgb_lum_mod(doc::Rgb rgb, double factor)
{
    const Hsl hsl = to_hsl(rgb);
    return hsl_to_rgb(hsl.h, hsl.s, std::clamp(hsl.l * factor, 0.0, 1.0));
}

// Shifts luminance by a fixed amount: 0.3 with offset 0.25 becomes 0.55, and results past black or
// white stop there.
doc::Rgb rgb_lum_off(doc::Rgb rgb, double offset)
{
    const Hsl hsl = to_hsl(rgb);
    return hsl_to_rgb(hsl.h, hsl.s, std::clamp(hsl.l + offset, 0.0, 1.0));
}

// Accepts either a colour element or a container holding one, such as a fill, a gradient stop or a
// style reference.
std::optional<doc::Rgb> resolve_color(const XmlNode& node, ThemeColors theme)
{
    const XmlNode* el = is_color_element(node.name) ? &node : first_color_child(node);
    if (!el)
        return std::nullopt;
    std::optional<doc::Rgb> color = base_color(*el, theme);
    if (!color)
        return std::nullopt;
    // Transforms run in document order, each on the rounded result of the one before. Order
    // matters: luminance 0.4 with lumMod 75% then lumOff 25% gives 0.55, but the reverse gives
    // about 0.49. Other child elements, such as a:alpha, leave the colour unchanged.
    for (const XmlChild& c : el->children) {
        const XmlNode* t = c.element();
        if (!t)
            continue;
        // Percentages become factors, 75000 giving 0.75, and extreme values are limited before the
        // arithmetic.
        const double v = std::clamp(int_or_zero(*t, "val") / 100000.0, -10.0, 10.0);
        doc::Rgb& rgb = *color;
        // Tint mixes towards white, with v as the share of the original colour: channel 100 at 0.4
        // gives 40 + 153 = 193.
        if (t->name == "a:tint") {
            rgb = {channel(rgb.r * v + 255 * (1 - v)), channel(rgb.g * v + 255 * (1 - v)),
                   channel(rgb.b * v + 255 * (1 - v))};
        } else if (t->name == "a:shade") {
            // Shade scales towards black: channel 100 at 0.4 gives 40.
            rgb = {channel(rgb.r * v), channel(rgb.g * v), channel(rgb.b * v)};
        } else if (t->name == "a:lumMod") {
            rgb = rgb_lum_mod(rgb, v);
        } else if (t->name == "a:lumOff") {
            rgb = rgb_lum_off(rgb, v);
        }
    }
    return color;
}

// Reduces a fill to one flat colour. A gradient is represented by the first stop listed, whatever
// its position, and a pattern by its foreground. nullopt covers both an absent fill and an
// unresolved colour.
std::optional<doc::Rgb> fill_color(const XmlNode& fill, ThemeColors theme)
{
    if (fill.name == "a:noFill" || fill.name == "a:blipFill")
        return std::nullopt;
    if (fill.name == "a:gradFill") {
        const XmlNode* stop = first(fill.child("a:gsLst"), "a:gs");
        return stop ? resolve_color(*stop, theme) : std::nullopt;
    }
    if (fill.name == "a:pattFill") {
        const XmlNode* fg = fill.child("a:fgClr");
        return fg ? resolve_color(*fg, theme) : std::nullopt;
    }
    return resolve_color(fill, theme);
}

// Works on shape properties and on a:ln, since both hold fills as direct children. It skips
// a:noFill, so the caller has to test for that first. The first matching fill is final, even if
// its colour does not resolve.
std::optional<doc::Rgb> first_fill_color(const XmlNode& sp_pr, ThemeColors theme)
{
    for (const XmlChild& c : sp_pr.children)
        if (const XmlNode* el = c.element();
            el && (el->name == "a:gradFill" || el->name == "a:pattFill" || el->name == "a:solidFill"))
            return fill_color(*el, theme);
    return std::nullopt;
}

// Folds many presets into the few kinds the model has, so the exact preset cannot be recovered
// from the result.
doc::ShapeKind preset_shape_kind(std::string_view preset)
{
    using K = doc::ShapeKind;
    static constexpr std::pair<std::string_view, K> table[] = {
        {"roundRect", K::RoundedRectangle},
        {"round1Rect", K::RoundedRectangle},
        {"round2SameRect", K::RoundedRectangle},
        {"round2DiagRect", K::RoundedRectangle},
        {"snipRoundRect", K::RoundedRectangle},
        {"plaque", K::RoundedRectangle},
        {"wedgeRoundRectCallout", K::RoundedRectangle},
        {"flowChartTerminator", K::RoundedRectangle},
        {"flowChartAlternateProcess", K::RoundedRectangle},
        {"ellipse", K::Ellipse},
        // Drawn by its outline: the face's eyes and mouth are not part of the shape kinds.
        {"smileyFace", K::Ellipse},
        {"cloud", K::Ellipse},
        {"donut", K::Ellipse},
        {"cloudCallout", K::Ellipse},
        {"wedgeEllipseCallout", K::Ellipse},
        {"flowChartConnector", K::Ellipse},
        {"flowChartOnlineStorage", K::Ellipse},
        {"flowChartOr", K::FlowchartOr},
        {"triangle", K::Triangle},
        {"flowChartMerge", K::Triangle},
        {"flowChartExtract", K::Triangle},
        {"rtTriangle", K::RightTriangle},
        {"diamond", K::Diamond},
        {"flowChartDecision", K::Diamond},
        {"line", K::Line},
        {"lineInv", K::Line},
        {"rightArrow", K::Arrow},
        {"leftArrow", K::Arrow},
        {"upArrow", K::Arrow},
        {"downArrow", K::Arrow},
        {"leftRightArrow", K::Arrow},
        {"upDownArrow", K::Arrow},
        {"notchedRightArrow", K::Arrow},
        {"stripedRightArrow", K::Arrow},
        {"star4", K::Star},
        {"star5", K::Star},
        {"star6", K::Star},
        {"star7", K::Star},
        {"star8", K::Star},
        {"star10", K::Star},
        {"star12", K::Star},
        {"star16", K::Star},
        {"star24", K::Star},
        {"star32", K::Star},
        {"heart", K::Heart},
        {"straightConnector1", K::StraightConnector},
        {"bentConnector2", K::ElbowConnector},
        {"bentConnector3", K::ElbowConnector},
        {"bentConnector4", K::ElbowConnector},
        {"bentConnector5", K::ElbowConnector},
        {"curvedConnector2", K::CurvedConnector},
        {"curvedConnector3", K::CurvedConnector},
        {"curvedConnector4", K::CurvedConnector},
        {"curvedConnector5", K::CurvedConnector},
    };
    for (const auto& [name, kind] : table)
        if (name == preset)
            return kind;
    // Plain rectangles arrive here too, because "rect" is not in the table, as do unknown and
    // empty names.
    return K::Rectangle;
}

// Settings on the shape win over the style's references. Either pointer may be null: first() then
// finds nothing and the defaults apply.
ShapePaint read_shape_paint(const XmlNode* sp_pr, const XmlNode* style, ThemeColors theme)
{
    ShapePaint paint;
    const auto has = [&](std::string_view name) { return first(sp_pr, name) != nullptr; };
    // The empty branch matters: an explicit no-fill or picture fill leaves paint.fill empty and
    // keeps the style's fillRef from being used.
    if (has("a:noFill") || has("a:blipFill")) {
    } else if (has("a:gradFill") || has("a:pattFill") || has("a:solidFill")) {
        paint.fill = first_fill_color(*sp_pr, theme);
    } else if (const XmlNode* ref = first(style, "a:fillRef")) {
        // Index 0, or a missing index, means the style gives no fill, even when the reference
        // holds a colour.
        if (int_attr(*ref, "idx").value_or(0) >= 1)
            paint.fill = resolve_color(*ref, theme);
    }

    const XmlNode* ln = first(sp_pr, "a:ln");
    const XmlNode* ln_ref = first(style, "a:lnRef");
    const std::int64_t ref_idx = ln_ref ? int_attr(*ln_ref, "idx").value_or(0) : 0;
    // Stays empty until a source sets it, so a width of 0 from the file differs from no width at
    // all.
    std::optional<float> width;
    const auto ref_width = [&] {
        // The theme's own line styles are not consulted. Index 1 gives 0.5, index 2 gives 1 and
        // higher ones give 1.5.
        if (ref_idx >= 1)
            width = ref_idx == 1 ? 0.5f : ref_idx == 2 ? 1.0f : 1.5f;
    };
    // True once a:ln has settled the colour, including settling on no line. Without it, a:noFill
    // would be undone by the style's lnRef below. An a:ln that sets just a width leaves it false.
    bool decided = false;
    if (ln) {
        if (ln->child("a:noFill")) {
            decided = true;
        } else {
            for (const XmlChild& c : ln->children)
                if (const XmlNode* el = c.element();
                    el && (el->name == "a:gradFill" || el->name == "a:pattFill" || el->name == "a:solidFill")) {
                    paint.line = first_fill_color(*ln, theme);
                    decided = true;
                    break;
                }
        }
        // A colour set on the shape does not cancel the style's width, so that is still taken
        // here.
        if (decided)
            ref_width();
    }
    // ref_idx is at least 1 only when ln_ref was found, so the dereference below cannot meet null.
    if (!decided && ref_idx >= 1) {
        paint.line = resolve_color(*ln_ref, theme);
        ref_width();
    }
    // Read after the style's width so that an explicit w replaces it.
    if (ln)
        if (auto w = len_attr(*ln, "w", kEmu))
            width = *w;
    // With no width from either source, a coloured line gets 0.75 and an absent one 0. A width
    // above 0 does not prove there is a line: a:noFill with lnRef index 2 keeps width 1 and no
    // colour.
    if (!width)
        width = paint.line ? 0.75f : 0.0f;
    paint.width = std::clamp(*width, 0.0f, 100.0f);
    return paint;
}

// Brings effects into the model's ranges and drops those that would show nothing. A shadow is kept
// even with zero blur and distance.
doc::ShapeEffects clamp_shape_effects(doc::ShapeEffects effects)
{
    // Has to run before clamp, which returns NaN unchanged. Infinity also takes the fallback, not
    // the nearest limit.
    const auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    if (effects.shadow) {
        doc::Shadow& s = *effects.shadow;
        s.transparency = std::clamp(finite(s.transparency, 60), 0.0f, 100.0f);
        s.blur = std::clamp(finite(s.blur, 0), 0.0f, 100.0f);
        s.distance = std::clamp(finite(s.distance, 0), 0.0f, 200.0f);
        s.angle = normalize_degrees(std::clamp(finite(s.angle, 45), -1e6f, 1e6f));
    }
    if (effects.glow) {
        doc::Glow& g = *effects.glow;
        g.size = std::clamp(finite(g.size, 0), 0.0f, 150.0f);
        g.transparency = std::clamp(finite(g.transparency, 60), 0.0f, 100.0f);
        // A glow without size is removed, so code that finds one can rely on a size above 0 and up
        // to 150.
        if (!(g.size > 0))
            effects.glow.reset();
    }
    if (effects.softEdge) {
        effects.softEdge = std::clamp(finite(*effects.softEdge, 0), 0.0f, 100.0f);
        // The same rule as for glow: a soft edge of 0 becomes no soft edge.
        if (!(*effects.softEdge > 0))
            effects.softEdge.reset();
    }
    return effects;
}

// Reads the raw values first and leaves limits to the final clamp, so a glow with no rad is
// created here and dropped there.
doc::ShapeEffects read_shape_effects(const XmlNode& effect_list)
{
    doc::ShapeEffects effects;
    if (const XmlNode* sh = effect_list.child("a:outerShdw")) {
        doc::Shadow s;
        const EffectColor color = effect_color(*sh);
        // Just the colour falls back to black; the transparency read with it is kept.
        s.color = color.rgb.value_or(doc::Rgb{0, 0, 0});
        s.transparency = color.transparency;
        s.angle = drawing_angle(sh->attr("dir"));
        s.rotWithShape = exact_flag(*sh, "rotWithShape", true);
        s.blur = emu_length(*sh, "blurRad");
        s.distance = emu_length(*sh, "dist");
        effects.shadow = s;
    }
    if (const XmlNode* gl = effect_list.child("a:glow")) {
        doc::Glow g;
        const EffectColor color = effect_color(*gl);
        g.color = color.rgb.value_or(doc::Rgb{0x15, 0x60, 0x82});
        g.transparency = color.transparency;
        g.size = emu_length(*gl, "rad");
        effects.glow = g;
    }
    if (const XmlNode* soft = effect_list.child("a:softEdge"))
        effects.softEdge = emu_length(*soft, "rad");
    return clamp_shape_effects(std::move(effects));
}

// Without an a:xfrm the result keeps its default values. Offsets may be negative, but extents are
// raised to at least 0.
GroupXfrm read_group_xfrm(const XmlNode* sp_pr)
{
    GroupXfrm out;
    const XmlNode* xfrm = first(sp_pr, "a:xfrm");
    if (!xfrm)
        return out;
    if (const XmlNode* off = xfrm->child("a:off")) {
        out.x = emu_length(*off, "x");
        out.y = emu_length(*off, "y");
    }
    if (const XmlNode* ext = xfrm->child("a:ext")) {
        out.w = std::max(0.0f, emu_length(*ext, "cx"));
        out.h = std::max(0.0f, emu_length(*ext, "cy"));
    }
    // The child offset and extent are set only when their elements exist, so a missing child space
    // can be told from one at zero.
    if (const XmlNode* off = xfrm->child("a:chOff"))
        out.childOffset = std::array{emu_length(*off, "x"), emu_length(*off, "y")};
    if (const XmlNode* ext = xfrm->child("a:chExt"))
        out.childExtent = std::array{std::max(0.0f, emu_length(*ext, "cx")), std::max(0.0f, emu_length(*ext, "cy"))};
    return out;
}

// Maps an angle into 0 up to but not including 360: -90 gives 270 and 725 gives 5. NaN and
// infinity give 0.
float normalize_degrees(float degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    float r = std::fmod(degrees, 360.0f);
    if (r < 0)
        r += 360;
    // A tiny negative remainder plus 360 can round to exactly 360 in a float; that case becomes 0
    // to keep the upper bound exclusive.
    return r >= 0 && r < 360 ? r : 0;
}

// Gives how far the upright box around a rotated shape extends past the original on each side,
// horizontally then vertically. For 100 by 50 at 90 degrees the new box is 50 by 100: width
// shrinks, so the first value is 0, and the second is (100 - 50) / 2 = 25.
std::array<double, 2> rotation_growth(float w, float h, float rot)
{
    // Sizes that are not finite count as 0, and others are limited to 4000 before the
    // trigonometry.
    const auto box = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 4000.0f) : 0.0f; };
    const double bw = box(w), bh = box(h);
    const double angle = static_cast<double>(normalize_degrees(rot)) * std::numbers::pi / 180.0;
    const double s = std::fabs(std::sin(angle)), c = std::fabs(std::cos(angle));
    return {std::max((bw * c + bh * s - bw) / 2, 0.0), std::max((bw * s + bh * c - bh) / 2, 0.0)};
}

// Converts 60000ths of a degree to degrees. Missing or unreadable text gives 0.
float drawing_angle(std::optional<std::string_view> text)
{
    if (!text)
        return 0;
    auto v = attr_int(*text);
    if (!v)
        return 0;
    // The turn is removed in whole numbers, 21600000 being 360 * 60000, so large angles lose no
    // precision in the float: -5400000 becomes 16200000, then 270.
    std::int64_t r = *v % 21600000;
    if (r < 0)
        r += 21600000;
    return static_cast<float>(static_cast<double>(r) / 60000.0);
}

// Takes the transform itself or a parent with an a:xfrm child. A w14:xfrm is not looked for under
// a parent, so the ink reader passes that element directly. Null gives no rotation and no flips.
XfrmRotation read_xfrm_rotation(const XmlNode* element)
{
    if (!element)
        return {};
    const XmlNode* xfrm =
        element->name == "a:xfrm" || element->name == "w14:xfrm" ? element : element->child("a:xfrm");
    if (!xfrm)
        return {};
    XfrmRotation out;
    out.rot = normalize_degrees(drawing_angle(xfrm->attr("rot")));
    out.flipH = exact_flag(*xfrm, "flipH", false);
    out.flipV = exact_flag(*xfrm, "flipV", false);
    return out;
}

// The first guide with the name decides: if its formula is not a constant the result is nullopt,
// and a later guide of the same name is not tried.
std::optional<std::int64_t> preset_adjust_value(const XmlNode& geometry, std::string_view guide)
{
    const XmlNode* av = geometry.child("a:avLst");
    if (!av)
        return std::nullopt;
    for (const XmlChild& c : av->children)
        if (const XmlNode* gd = c.element(); gd && gd->name == "a:gd" && gd->attr("name") == guide)
            return guide_value(*gd);
    return std::nullopt;
}

// Accepts a warp only if its preset is in the list, because the name is stored as text and not
// mapped to an enum.
std::optional<doc::TextWarp> read_text_warp(const XmlNode& warp)
{
    static constexpr std::string_view presets[] = {
        "textNoShape",         "textPlain",          "textStop",           "textTriangle",
        "textTriangleInverted", "textChevron",       "textChevronInverted", "textRingInside",
        "textRingOutside",     "textArchUp",         "textArchDown",       "textCircle",
        "textButton",          "textArchUpPour",     "textArchDownPour",   "textCirclePour",
        "textButtonPour",      "textCurveUp",        "textCurveDown",      "textCanUp",
        "textCanDown",         "textWave1",          "textWave2",          "textDoubleWave1",
        "textWave4",           "textInflate",        "textDeflate",        "textInflateBottom",
        "textDeflateBottom",   "textInflateTop",     "textDeflateTop",     "textDeflateInflate",
        "textDeflateInflateDeflate", "textFadeRight", "textFadeLeft",      "textFadeUp",
        "textFadeDown",        "textSlantUp",        "textSlantDown",      "textCascadeUp",
        "textCascadeDown",
    };
    const std::string_view prst = warp.attr("prst").value_or("");
    if (std::find(std::begin(presets), std::end(presets), prst) == std::end(presets))
        return std::nullopt;
    doc::TextWarp out;
    out.preset = std::string(prst);
    if (const XmlNode* av = warp.child("a:avLst"))
        for (const XmlChild& c : av->children) {
            const XmlNode* gd = c.element();
            if (!gd || gd->name != "a:gd" || !gd->attr("name") || !gd->attr("fmla"))
                continue;
            // Guides without a constant formula are left out. The rest keep file order, and
            // repeated names stay as separate entries.
            if (auto v = guide_value(*gd))
                out.adj.emplace_back(std::string(*gd->attr("name")), *v);
        }
    return out;
}

// Serves both axes, so left and top share Start, and right and bottom share End. Matching is
// exact; the caller trims whitespace first.
std::optional<doc::ObjAlign> align_keyword(std::string_view text)
{
    using A = doc::ObjAlign;
    if (text == "left" || text == "top")
        return A::Start;
    if (text == "center")
        return A::Center;
    if (text == "right" || text == "bottom")
        return A::End;
    if (text == "inside")
        return A::Inside;
    if (text == "outside")
        return A::Outside;
    return std::nullopt;
}

namespace {

doc::WrapSide wrap_side(const XmlNode& el)
{
    const std::string_view v = el.attr("wrapText").value_or("");
    if (v == "left")
        return doc::WrapSide::Left;
    if (v == "right")
        return doc::WrapSide::Right;
    if (v == "largest")
        return doc::WrapSide::Largest;
    // A missing or unknown side lets text run on both sides.
    return doc::WrapSide::BothSides;
}

// Fills the fields of one axis and leaves the other alone, so the two position elements may come
// in either order.
void read_position(const XmlNode& el, bool horizontal, doc::Float& f)
{
    using R = doc::RelFrom;
    const std::string_view from = el.attr("relativeFrom").value_or("");
    R rel = horizontal ? R::Column : R::Paragraph;
    // The columns are the file's name, the horizontal reference and the vertical one. A name that
    // does not fit an axis takes that axis's default: "line" gives Column horizontally, and
    // "leftMargin" gives Paragraph vertically.
    static constexpr std::tuple<std::string_view, R, R> table[] = {
        {"page", R::Page, R::Page},
        {"margin", R::Margin, R::Margin},
        {"insideMargin", R::InsideMargin, R::InsideMargin},
        {"outsideMargin", R::OutsideMargin, R::OutsideMargin},
        {"column", R::Column, R::Paragraph},
        {"character", R::Character, R::Paragraph},
        {"leftMargin", R::LeftMargin, R::Paragraph},
        {"rightMargin", R::RightMargin, R::Paragraph},
        {"paragraph", R::Column, R::Paragraph},
        {"line", R::Column, R::Line},
        {"topMargin", R::Column, R::TopMargin},
        {"bottomMargin", R::Column, R::BottomMargin},
    };
    for (const auto& [name, h, v] : table)
        if (name == from)
            rel = horizontal ? h : v;
    // Alignment and offset are read independently. An unknown keyword leaves the alignment empty,
    // and a missing offset is 0.
    std::optional<doc::ObjAlign> align;
    if (const XmlNode* a = el.child("wp:align"))
        align = align_keyword(base::trim_whitespace(a->all_text()));
    float offset = 0;
    if (const XmlNode* o = el.child("wp:posOffset"))
        offset = attr_f64(o->all_text(), kEmu).value_or(0);
    if (horizontal) {
        f.hRel = rel;
        f.hAlign = align;
        f.x = offset;
    } else {
        f.vRel = rel;
        f.vAlign = align;
        f.y = offset;
    }
}

// Stores an outline only when it says more than the plain box; otherwise f.wrapPolygon is left as
// it was.
void read_wrap_polygon(const XmlNode& wrap, doc::Float& f)
{
    const XmlNode* poly = wrap.child("wp:wrapPolygon");
    if (!poly)
        return;
    // The collector looks at no more than this many vertex elements.
    auto points = collect_wrap_polygon_points(poly->children, 1025);
    // Drops a closing point that repeats the first, so a triangle written with four points is kept
    // as three. The 1025 read above leaves room for that extra point beyond the 1024 used below.
    if (points.size() > 3 && points.back() == points.front())
        points.pop_back();
    const bool edited = exact_flag(*poly, "edited", false);
    // An unedited outline with just the four corners of the 21600 square is the object's own box,
    // so it is not stored. Sorting a copy makes the starting corner and direction irrelevant while
    // points keeps its order. An edited one is kept even if it has this shape.
    if (points.size() == 4 && !edited) {
        auto sorted = points;
        std::sort(sorted.begin(), sorted.end());
        const std::vector<std::array<std::int64_t, 2>> box = {{0, 0}, {0, 21600}, {21600, 0}, {21600, 21600}};
        if (sorted == box)
            return;
    }
    auto clamped = clamp_wrap_polygon_points(std::move(points), 1024);
    // Fewer than three points enclose no area.
    if (clamped.size() < 3)
        return;
    f.wrapPolygon = doc::WrapPolygon{edited, std::move(clamped)};
}

}  // namespace

// Starts from square wrapping and lets the anchor's children replace the defaults in document
// order, so a later wrap element overrides an earlier one.
doc::Float read_anchor_placement(const XmlNode& anchor)
{
    doc::Float f;
    f.wrap = doc::WrapKind::Square;
    f.hRel = doc::RelFrom::Column;
    f.vRel = doc::RelFrom::Column;
    // Read before the children because wrapNone needs it to choose between behind and in front of
    // the text; the other wrap kinds do not use it.
    const bool behind = exact_flag(anchor, "behindDoc", false);
    const auto visit = [&](const XmlNode& el) {
        const std::string_view n = el.name;
        if (n == "wp:wrapNone") {
            f.wrap = behind ? doc::WrapKind::BehindText : doc::WrapKind::InFrontOfText;
        } else if (n == "wp:wrapSquare") {
            f.wrap = doc::WrapKind::Square;
            f.wrapText = wrap_side(el);
        } else if (n == "wp:wrapTight" || n == "wp:wrapThrough") {
            f.wrap = n == "wp:wrapTight" ? doc::WrapKind::Tight : doc::WrapKind::Through;
            f.wrapText = wrap_side(el);
            read_wrap_polygon(el, f);
        } else if (n == "wp:wrapTopAndBottom") {
            f.wrap = doc::WrapKind::TopAndBottom;
        } else if (n == "wp:positionH" || n == "wp:positionV") {
            read_position(el, n == "wp:positionH", f);
        }
    };
    for (const XmlChild& c : anchor.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        // The fallback's children are visited as if they stood directly in the anchor; mc:Choice
        // is not read.
        if (el->name == "mc:AlternateContent") {
            if (const XmlNode* fallback = el->child("mc:Fallback"))
                for (const XmlChild& fc : fallback->children)
                    if (const XmlNode* inner = fc.element())
                        visit(*inner);
            continue;
        }
        visit(*el);
    }
    const auto dist = [&](std::string_view name) { return std::clamp(emu_length(anchor, name), 0.0f, doc::kMaxLength); };
    // The model has one distance for both sides, so the larger is kept: 9 on the left and 4 on the
    // right gives 9.
    f.dist = std::max(dist("distL"), dist("distR"));
    f.distTop = dist("distT");
    f.distBottom = dist("distB");
    // A missing attribute means true for this flag and the next, unlike behindDoc above.
    f.layoutInCell = exact_flag(anchor, "layoutInCell", true);
    f.allowOverlap = exact_flag(anchor, "allowOverlap", true);
    return f;
}

// Null gives an empty result. Title and description are each read with a limit of 10000.
doc::AltText read_doc_pr(const XmlNode* doc_pr)
{
    doc::AltText alt;
    if (!doc_pr)
        return alt;
    alt.title = attr_text(*doc_pr, "title", 10000);
    alt.text = attr_text(*doc_pr, "descr", 10000);
    // The title stands in for a missing description, so text is empty only when both are.
    if (alt.text.empty())
        alt.text = alt.title;
    if (const XmlNode* ext_list = doc_pr->child("a:extLst"))
        for (const XmlChild& c : ext_list->children) {
            const XmlNode* ext = c.element();
            // The extension's URI is compared without regard to case, since GUID letters may be
            // written either way.
            if (!ext || ext->name != "a:ext" ||
                !base::equals_ignore_ascii_case(ext->attr("uri").value_or(""), "{c183d7f6-b498-43b3-948b-1728b52aa6e4}"))
                continue;
            for (const XmlChild& d : ext->children) {
                const XmlNode* el = d.element();
                // Matches on the local name, so the prefix the file binds to the namespace does
                // not matter.
                if (!el || el->local_name() != "decorative")
                    continue;
                auto v = el->attr("val");
                // A missing val does not mark the object decorative. Once set, the flag stays set,
                // whatever later elements say.
                if (v && *v != "0" && *v != "off" && *v != "false")
                    alt.decorative = true;
            }
        }
    return alt;
}

}
