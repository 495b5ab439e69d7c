/*
 * Turns a record of text effects into the "w14:" elements that carry glow, shadow, reflection,
 * outline and fill, appending them to a caller's string. The record is first copied and brought
 * into range, and the markup is then built from that copy, so the caller's values stay as they
 * were. Small helpers convert points, percentages and degrees into integer text and clamp or wrap
 * once more, which also bounds the fill, since normalizing leaves it untouched. An effect that is
 * absent writes nothing.
 */
#include "docx/drawing/write_effects.h"

#include "doc/props/bounds.h"
#include "docx/write/write_props.h"
#include "docx/xml.h"

#include "base/overloaded.h"

#include <algorithm>
#include <cmath>

namespace calvera::docx {

namespace {

float number_or(float value, float fallback) { return std::isnan(value) ? fallback : value; }

// The NaN test has to come first: both comparisons in std::clamp are false for NaN, so it would
// pass straight through. Infinities need no fallback and land on the nearer bound.
float clamped(float value, float lo, float hi, float fallback) { return std::clamp(number_or(value, fallback), lo, hi); }

// Wraps an angle into 0 up to but not including 360, so -90 becomes 270 and 450 becomes 90.
// Infinities and NaN give 0.
float degrees_in_circle(float angle)
{
    if (!std::isfinite(angle))
        return 0;
    // fmod keeps the sign of its first argument, so a negative angle leaves a negative rest that
    // needs one more turn.
    float rest = std::fmod(angle, 360.0f);
    if (rest < 0)
        rest += 360.0f;
    // A tiny negative rest such as -1e-9 rounds to exactly 360 in float once the turn is added,
    // and is folded back to 0 here.
    return rest >= 360.0f ? 0.0f : rest;
}

std::string emu(float points)
{
    // Widening to double before multiplying keeps the product from being rounded to float
    // precision; 0.75 points gives 9525.
    return std::to_string(round_half_away(static_cast<double>(clamped(points, 0, 2000, 0)) * doc::kEmuPerPointF64));
}

std::string thousandths(float percent)
{
    return std::to_string(round_half_away(static_cast<double>(clamped(percent, 0, 100, 0)) * 1000.0));
}

// Angles are counted in 60000ths of a degree, so 45 degrees gives 2700000.
std::string angle_units(float degrees)
{
    const std::int64_t units = round_half_away(static_cast<double>(degrees_in_circle(degrees)) * 60000.0);
    return std::to_string(std::clamp<std::int64_t>(units, 0, 21600000));
}

}  // namespace

// Each fallback applies only to NaN; other values move to the nearest bound, so a glow
// transparency of 130 becomes 100 while NaN becomes 60.
doc::TextEffects normalize_text_effects(const doc::TextEffects& effects)
{
    doc::TextEffects out = effects;
    if (out.glow) {
        out.glow->size = clamped(out.glow->size, 0, 150, 0);
        out.glow->transparency = clamped(out.glow->transparency, 0, 100, 60);
        // A glow without a positive size is dropped whole. The other effects stay even at zero, so
        // a shadow with no blur and no distance is still written.
        if (!(out.glow->size > 0))
            out.glow.reset();
    }
    if (out.shadow) {
        out.shadow->transparency = clamped(out.shadow->transparency, 0, 100, 60);
        out.shadow->blur = clamped(out.shadow->blur, 0, 100, 0);
        out.shadow->distance = clamped(out.shadow->distance, 0, 200, 0);
        out.shadow->angle = degrees_in_circle(out.shadow->angle);
    }
    if (out.reflection) {
        out.reflection->transparency = clamped(out.reflection->transparency, 0, 100, 50);
        out.reflection->size = clamped(out.reflection->size, 0, 100, 50);
        out.reflection->distance = clamped(out.reflection->distance, 0, 100, 0);
        out.reflection->blur = clamped(out.reflection->blur, 0, 100, 0);
    }
    if (out.outline) {
        out.outline->width = clamped(out.outline->width, 0, 20, 0.75f);
        out.outline->transparency = clamped(out.outline->transparency, 0, 100, 0);
    }
    return out;
}

// The alpha value is the transparency itself, not the opacity: 60 writes 60000. At zero or NaN the
// child is left out and the color is written as a single empty element.
void write_w14_color(std::string& out, doc::Rgb color, float transparency)
{
    const std::string value = hex_color(color);
    if (transparency > 0) {
        xml_start_tag(out, "w14:srgbClr", {{"w14:val", value}});
        xml_empty_tag(out, "w14:alpha", {{"w14:val", thousandths(transparency)}});
        xml_end_tag(out, "w14:srgbClr");
    } else {
        xml_empty_tag(out, "w14:srgbClr", {{"w14:val", value}});
    }
}

// The effects go out in a fixed sequence of glow, shadow, reflection, outline and fill, which the
// schema for these run properties expects; keep it when adding another.
void write_text_effects(std::string& out, const doc::TextEffects& record)
{
    const doc::TextEffects effects = normalize_text_effects(record);
    if (const auto& glow = effects.glow) {
        xml_start_tag(out, "w14:glow", {{"w14:rad", emu(glow->size)}});
        write_w14_color(out, glow->color, glow->transparency);
        xml_end_tag(out, "w14:glow");
    }
    if (const auto& shadow = effects.shadow) {
        xml_start_tag(out, "w14:shadow",
                      {{"w14:blurRad", emu(shadow->blur)},
                       {"w14:dist", emu(shadow->distance)},
                       {"w14:dir", angle_units(shadow->angle)},
                       {"w14:sx", "100000"},
                       {"w14:sy", "100000"},
                       {"w14:kx", "0"},
                       {"w14:ky", "0"},
                       {"w14:algn", "ctr"}});
        write_w14_color(out, shadow->color, shadow->transparency);
        xml_end_tag(out, "w14:shadow");
    }
    if (const auto& reflection = effects.reflection) {
        // Unlike the color alpha, the start value here is opacity, hence the subtraction: a
        // transparency of 30 writes 70000. It fades to 0 at the position given by the size, and
        // the negative vertical scale mirrors the text downwards.
        xml_empty_tag(out, "w14:reflection",
                      {{"w14:blurRad", emu(reflection->blur)},
                       {"w14:stA", thousandths(100 - reflection->transparency)},
                       {"w14:stPos", "0"},
                       {"w14:endA", "0"},
                       {"w14:endPos", thousandths(reflection->size)},
                       {"w14:dist", emu(reflection->distance)},
                       {"w14:dir", "5400000"},
                       {"w14:fadeDir", "5400000"},
                       {"w14:sx", "100000"},
                       {"w14:sy", "-100000"},
                       {"w14:kx", "0"},
                       {"w14:ky", "0"},
                       {"w14:algn", "bl"}});
    }
    if (const auto& outline = effects.outline) {
        xml_start_tag(out, "w14:textOutline",
                      {{"w14:w", emu(outline->width)}, {"w14:cap", "flat"}, {"w14:cmpd", "sng"}, {"w14:algn", "ctr"}});
        // An outline without a color still writes its width, dash and join, but with no fill, and
        // its transparency is then ignored.
        if (outline->color) {
            xml_start_tag(out, "w14:solidFill");
            write_w14_color(out, *outline->color, outline->transparency);
            xml_end_tag(out, "w14:solidFill");
        } else {
            xml_empty_tag(out, "w14:noFill");
        }
        xml_empty_tag(out, "w14:prstDash", {{"w14:val", "solid"}});
        xml_empty_tag(out, "w14:round");
        xml_end_tag(out, "w14:textOutline");
    }
    if (const auto& fill = effects.fill) {
        xml_start_tag(out, "w14:textFill");
        // The visitor has one lambda per kind of fill, so a new alternative in the variant fails
        // to compile until it is handled here.
        std::visit(base::overloaded{
                       [&](const doc::NoFill&) { xml_empty_tag(out, "w14:noFill"); },
                       [&](const doc::SolidFill& solid) {
                           xml_start_tag(out, "w14:solidFill");
                           write_w14_color(out, solid.color, solid.transparency);
                           xml_end_tag(out, "w14:solidFill");
                       },
                       [&](const doc::GradientFill& gradient) {
                           xml_start_tag(out, "w14:gradFill");
                           xml_start_tag(out, "w14:gsLst");
                           // Stops keep their stored order. Positions are percentages clamped to
                           // 0..100, so 50 writes 50000, and each stop carries its own
                           // transparency.
                           for (const doc::GradStop& stop : gradient.stops) {
                               xml_start_tag(out, "w14:gs", {{"w14:pos", thousandths(stop.pos)}});
                               write_w14_color(out, stop.color, stop.transparency);
                               xml_end_tag(out, "w14:gs");
                           }
                           xml_end_tag(out, "w14:gsLst");
                           xml_empty_tag(out, "w14:lin", {{"w14:ang", angle_units(gradient.angle)}, {"w14:scaled", "0"}});
                           xml_end_tag(out, "w14:gradFill");
                       },
                   },
                   fill->value);
        xml_end_tag(out, "w14:textFill");
    }
}

}
