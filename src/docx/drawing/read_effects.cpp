/*
 * Reads the "w14" text effects of a run into the model's TextEffects. read_w14_effect picks the
 * effect by element name, starts from default values, replaces those that can be read and clamps
 * the numbers into range. Colours go through read_w14_color, which looks up scheme names in the
 * theme and applies the modifiers. Text fill and outline share read_fill_element, so both accept
 * the same fills. Unreadable numbers fall back to defaults, while an unreadable colour makes its
 * solid fill or gradient stop drop out.
 */
#include "docx/drawing/read_effects.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/prop_values.h"
#include "docx/read/read_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace calvera::docx {

namespace {

constexpr float kEmu = doc::kEmuPerPoint;
constexpr std::size_t kMaxGradientStops = 10;

// What a scheme colour falls back to when the document's theme has no such entry.
constexpr std::array<doc::Rgb, 12> kDefaultScheme = {{
    {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x0E, 0x28, 0x41}, {0xE8, 0xE8, 0xE8},
    {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32}, {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5},
    {0xA0, 0x2B, 0x93}, {0x4E, 0xA7, 0x2E}, {0x46, 0x78, 0x86}, {0x96, 0x60, 0x7D},
}};

// The index serves both the theme table and kDefaultScheme, so it must stay below 12. Text and
// background names are aliases: "tx1" gives 0 like "dk1", and "bg2" gives 3 like "lt2". The match
// is exact, including case.
std::optional<std::size_t> scheme_index(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, std::size_t>, 16> kNames = {{
        {"dk1", 0}, {"tx1", 0}, {"lt1", 1}, {"bg1", 1}, {"dk2", 2}, {"tx2", 2}, {"lt2", 3}, {"bg2", 3},
        {"accent1", 4}, {"accent2", 5}, {"accent3", 6}, {"accent4", 7}, {"accent5", 8}, {"accent6", 9},
        {"hlink", 10}, {"folHlink", 11},
    }};
    for (auto [n, i] : kNames)
        if (n == name)
            return i;
    return std::nullopt;
}

// Thousandths of a percent as a fraction, within -10..10; missing or unreadable counts as 0.
double modifier(const XmlNode& el)
{
    auto v = el.attr("w14:val");
    auto n = v ? attr_int(*v) : std::nullopt;
    if (!n)
        return 0;
    return std::clamp(static_cast<double>(*n) / 100000.0, -10.0, 10.0);
}

// An EMU attribute in points, so 12700 gives 1. None is returned for a missing, blank, overlong,
// unreadable or non-finite value, which lets each caller choose its own default. The bounds here
// are wide, and callers narrow them for their effect.
std::optional<float> length(const XmlNode& el, std::string_view name)
{
    auto v = el.attr(name);
    if (!v)
        return std::nullopt;
    auto t = base::trim_whitespace(*v);
    if (t.empty() || t.size() > 40)
        return std::nullopt;
    auto f = attr_f64(t, kEmu);
    if (!f || !std::isfinite(*f))
        return std::nullopt;
    return std::clamp(*f, -14400.0f, 14400.0f);
}

// 60000ths of a degree, brought into one turn.
std::optional<float> angle(const XmlNode& el, std::string_view name)
{
    auto v = el.attr(name);
    if (!v)
        return std::nullopt;
    auto t = base::trim_whitespace(*v);
    if (t.empty() || t.size() > 40)
        return std::nullopt;
    auto n = attr_int(t);
    if (!n)
        return std::nullopt;
    // The remainder keeps the sign of the dividend, so a negative angle needs one turn added:
    // -5400000 becomes 16200000, which is 270 degrees.
    std::int64_t m = *n % 21'600'000;
    if (m < 0)
        m += 21'600'000;
    return static_cast<float>(static_cast<double>(m) / 60000.0);
}

// Thousandths of a percent, within 0..100.
std::optional<float> percent(const XmlNode& el, std::string_view name)
{
    auto v = el.attr(name);
    auto n = v ? attr_int(*v) : std::nullopt;
    if (!n)
        return std::nullopt;
    return static_cast<float>(std::clamp<std::int64_t>(*n, 0, 100'000)) / 1000.0f;
}

// The finite check comes first because std::clamp lets a NaN through. An infinity takes the
// fallback too, not the nearer bound.
float clamp_or(float v, float lo, float hi, float non_finite)
{
    return std::isfinite(v) ? std::clamp(v, lo, hi) : non_finite;
}

// The first fill in document order wins, and children of other names are skipped.
const XmlNode* first_fill_child(const XmlNode& el)
{
    for (const XmlChild& c : el.children)
        if (const XmlNode* child = c.element())
            if (child->name == "w14:noFill" || child->name == "w14:solidFill" || child->name == "w14:gradFill")
                return child;
    return nullptr;
}

// Stops in order of position, solid transparency within range, angle within one turn.
void normalise_text_fill(doc::TextFill& fill)
{
    if (auto* solid = std::get_if<doc::SolidFill>(&fill.value))
        solid->transparency = clamp_or(solid->transparency, 0, 100, 0);
    if (auto* grad = std::get_if<doc::GradientFill>(&fill.value)) {
        // The stable sort keeps stops at the same position in document order. std::fmod keeps the
        // sign, so -90 stays negative and becomes 270 with the turn added below.
        std::stable_sort(grad->stops.begin(), grad->stops.end(),
                         [](const doc::GradStop& a, const doc::GradStop& b) { return a.pos < b.pos; });
        float a = std::isfinite(grad->angle) ? std::fmod(grad->angle, 360.0f) : 0;
        if (a < 0)
            a += 360;
        grad->angle = a;
    }
}

// Callers pass only one of the three fill elements, so whatever is neither "w14:noFill" nor
// "w14:solidFill" is read as a gradient. No fill is a value of its own, distinct from none, which
// means that no colour could be read.
std::optional<doc::TextFill> read_fill_element(const XmlNode& el, std::span<const doc::Rgb> theme)
{
    if (el.name == "w14:noFill")
        return doc::TextFill{doc::NoFill{}};
    if (el.name == "w14:solidFill") {
        auto color = read_w14_color(el.children, theme);
        if (!color)
            return std::nullopt;
        doc::TextFill fill{doc::SolidFill{color->rgb, color->transparency}};
        normalise_text_fill(fill);
        return fill;
    }
    doc::GradientFill grad;
    if (const XmlNode* list = el.child("w14:gsLst")) {
        std::size_t considered = 0;
        for (const XmlChild& c : list->children) {
            const XmlNode* gs = c.element();
            if (!gs || gs->name != "w14:gs")
                continue;
            // Stops whose colour does not read count towards the limit too, so the loop ends at
            // the eleventh "w14:gs" however many were kept.
            if (considered++ == kMaxGradientStops)
                break;
            auto color = read_w14_color(gs->children, theme);
            if (!color)
                continue;
            grad.stops.push_back({percent(*gs, "w14:pos").value_or(0), color->rgb, color->transparency});
        }
    }
    // The two fallbacks differ: a gradient without "w14:lin" runs at 90 degrees, while a "w14:lin"
    // without a readable angle gives 0.
    if (const XmlNode* lin = el.child("w14:lin"))
        grad.angle = angle(*lin, "w14:ang").value_or(0);
    else
        grad.angle = 90;
    // A gradient returned from here holds at least one stop.
    if (grad.stops.empty())
        return std::nullopt;
    doc::TextFill fill{std::move(grad)};
    normalise_text_fill(fill);
    return fill;
}

}

std::optional<W14Color> read_w14_color(std::span<const XmlChild> children, std::span<const doc::Rgb> theme)
{
    const XmlNode* el = nullptr;
    for (const XmlChild& c : children)
        if (const XmlNode* child = c.element(); child && (child->name == "w14:schemeClr" || child->name == "w14:srgbClr")) {
            el = child;
            break;
        }
    if (!el)
        return std::nullopt;
    auto v = el->attr("w14:val");
    if (!v)
        return std::nullopt;
    W14Color out;
    if (el->name == "w14:srgbClr") {
        auto rgb = doc::parse_color(*v);
        if (!rgb)
            return std::nullopt;
        out.rgb = *rgb;
    } else {
        auto index = scheme_index(*v);
        if (!index)
            return std::nullopt;
        // The theme table may be shorter than twelve entries, so the index is checked before use.
        out.rgb = *index < theme.size() ? theme[*index] : kDefaultScheme[*index];
    }
    for (const XmlChild& c : el->children) {
        const XmlNode* m = c.element();
        if (!m)
            continue;
        if (m->name == "w14:alpha") {
            // The value is taken as transparency, not opacity: 60000 gives 60 percent transparent.
            out.transparency = static_cast<float>(std::clamp(modifier(*m), 0.0, 1.0) * 100);
        } else if (m->name == "w14:lumMod") {
            Hsl hsl = to_hsl(out.rgb);
            hsl.l = std::clamp(hsl.l * modifier(*m), 0.0, 1.0);
            out.rgb = from_hsl(hsl);
        } else if (m->name == "w14:lumOff") {
            Hsl hsl = to_hsl(out.rgb);
            hsl.l = std::clamp(hsl.l + modifier(*m), 0.0, 1.0);
            out.rgb = from_hsl(hsl);
        }
    }
    return out;
}

std::optional<doc::TextFill> read_w14_fill(const XmlNode& element, std::span<const doc::Rgb> theme)
{
    const XmlNode* fill = &element;
    if (element.name != "w14:noFill" && element.name != "w14:solidFill" && element.name != "w14:gradFill")
        fill = first_fill_child(element);
    if (!fill)
        return std::nullopt;
    return read_fill_element(*fill, theme);
}

// The result tells whether the name is known, not whether an effect was set. A text fill that does
// not read, or a glow of size 0, clears the earlier value and still returns true.
bool read_w14_effect(const XmlNode& el, std::span<const doc::Rgb> theme, doc::TextEffects& effects)
{
    const std::string_view n = el.name;
    if (n == "w14:textFill") {
        effects.fill = read_w14_fill(el, theme);
        return true;
    }
    if (n == "w14:glow") {
        doc::Glow glow;
        // This default is the accent1 entry of kDefaultScheme. The 60 percent transparency holds
        // only while no colour reads; a colour without alpha brings its own 0 and makes the glow
        // opaque.
        glow.color = {0x15, 0x60, 0x82};
        glow.transparency = 60;
        if (auto c = read_w14_color(el.children, theme)) {
            glow.color = c->rgb;
            glow.transparency = c->transparency;
        }
        glow.size = std::min(std::clamp(length(el, "w14:rad").value_or(0), 0.0f, 2000.0f), 150.0f);
        glow.transparency = clamp_or(glow.transparency, 0, 100, 60);
        if (glow.size > 0)
            effects.glow = glow;
        else
            effects.glow.reset();
        return true;
    }
    if (n == "w14:shadow") {
        doc::Shadow shadow;
        shadow.color = {0, 0, 0};
        shadow.transparency = 60;
        if (auto c = read_w14_color(el.children, theme)) {
            shadow.color = c->rgb;
            shadow.transparency = c->transparency;
        }
        shadow.blur = std::clamp(length(el, "w14:blurRad").value_or(0), 0.0f, 100.0f);
        shadow.distance = std::clamp(length(el, "w14:dist").value_or(0), 0.0f, 200.0f);
        float a = angle(el, "w14:dir").value_or(0);
        a = std::isfinite(a) ? std::fmod(a, 360.0f) : 0;
        if (!(a >= 0 && a < 360))
            a = 0;
        shadow.angle = a;
        shadow.transparency = clamp_or(shadow.transparency, 0, 100, 60);
        shadow.rotWithShape = false;
        // A shadow is stored even when blur and distance are both 0, unlike a glow without size.
        effects.shadow = shadow;
        return true;
    }
    if (n == "w14:reflection") {
        doc::Reflection r;
        // The attribute holds opacity and the model transparency, so 52000 becomes 100 - 52 = 48.
        // A missing value gives 50.
        r.transparency = 100 - percent(el, "w14:stA").value_or(50);
        r.size = percent(el, "w14:endPos").value_or(50);
        r.distance = std::clamp(length(el, "w14:dist").value_or(0), 0.0f, 2000.0f);
        r.blur = std::clamp(length(el, "w14:blurRad").value_or(0), 0.0f, 2000.0f);
        effects.reflection = r;
        return true;
    }
    if (n == "w14:textOutline") {
        doc::TextOutline outline;
        outline.color = doc::Rgb{0, 0, 0};
        outline.transparency = 0;
        // Without a fill child the outline stays opaque black. With one, the colour is cleared
        // first, so "w14:noFill" or an unreadable fill leaves an outline without colour.
        if (const XmlNode* fill_el = first_fill_child(el)) {
            auto fill = read_fill_element(*fill_el, theme);
            outline.color.reset();
            if (fill) {
                if (auto* solid = std::get_if<doc::SolidFill>(&fill->value)) {
                    outline.color = solid->color;
                    outline.transparency = solid->transparency;
                } else if (auto* grad = std::get_if<doc::GradientFill>(&fill->value); grad && !grad->stops.empty()) {
                    // An outline holds a single colour, so a gradient is reduced to its middle
                    // stop by position: index 1 of three stops, and also index 1 of two. The
                    // stop's transparency is not carried over.
                    outline.color = grad->stops[grad->stops.size() / 2].color;
                }
            }
        }
        outline.width = std::clamp(length(el, "w14:w").value_or(outline.width), 0.0f, 2000.0f);
        effects.outline = outline;
        return true;
    }
    return false;
}

}
