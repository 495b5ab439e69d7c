#pragma once

// The Word 2010 text effects of run properties ("w14:textFill", "w14:textOutline", "w14:shadow",
// "w14:glow", "w14:reflection") into the model's TextEffects, in points, degrees and percent.

#include "doc/props/props.h"
#include "docx/xml.h"

#include <optional>
#include <span>
#include <vector>

namespace calvera::docx {

struct W14Color {
    doc::Rgb rgb;
    float transparency = 0;  // percent

    friend bool operator==(const W14Color&, const W14Color&) = default;
};

// The first "w14:schemeClr" or "w14:srgbClr" among the children, with its alpha and luminance
// modifiers applied; none when there is none or its value does not read.
[[nodiscard]] std::optional<W14Color> read_w14_color(std::span<const XmlChild> children,
                                                     std::span<const doc::Rgb> theme);
// The fill an element is, or holds as its first fill child.
[[nodiscard]] std::optional<doc::TextFill> read_w14_fill(const XmlNode& element, std::span<const doc::Rgb> theme);
// Stores the effect an element stands for; false for anything that is not one of the five.
bool read_w14_effect(const XmlNode& element, std::span<const doc::Rgb> theme, doc::TextEffects& effects);

}
