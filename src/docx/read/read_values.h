#pragma once

// Typed values from OOXML attribute texts. None of them fails: each gives a value or none, and the
// caller keeps its default.

#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::docx {

[[nodiscard]] std::optional<std::int64_t> attr_int(std::string_view text);
// A length in points: a bare number divided by `divisor`, or a number with a unit.
[[nodiscard]] std::optional<float> attr_f64(std::string_view text, float divisor);
// The attribute in twips.
[[nodiscard]] std::optional<float> attr_length(const XmlNode& element, std::string_view name);
// An on/off property element: on unless "w:val" is one of the off words.
[[nodiscard]] bool attr_on_off(const XmlNode& element);
[[nodiscard]] std::optional<bool> child_on_off(const XmlNode& element, std::string_view child);
// An unsigned 32-bit hexadecimal number: an optional "+", then hexadecimal digits, white space around.
[[nodiscard]] std::optional<std::uint32_t> attr_hex_u32(std::string_view text);
[[nodiscard]] std::optional<float> attr_hex_fraction(const XmlNode& element, std::string_view name);
// Present and not "0", "off" or "false".
[[nodiscard]] bool attr_flag(const XmlNode& element, std::string_view name);
// A colour as hue, saturation and lightness, each from 0 to 1: the form the colour transforms
// (tints, shades, luminance changes) work in.
struct Hsl {
    double h = 0, s = 0, l = 0;
};
[[nodiscard]] Hsl to_hsl(doc::Rgb rgb);
[[nodiscard]] doc::Rgb from_hsl(Hsl hsl);
[[nodiscard]] std::optional<doc::Rgb> resolve_theme_color(const ReaderContext& ctx, const XmlNode& element,
                                                          std::string_view color, std::string_view tint,
                                                          std::string_view shade);
// The theme's font for a reference ("+mn-lt"), or the value itself.
[[nodiscard]] std::string_view theme_font_reference(const ReaderContext& ctx, std::string_view value);
[[nodiscard]] std::optional<std::string> resolve_theme_font(const ReaderContext& ctx, std::string_view value);
[[nodiscard]] ThemeFont theme_font_slot(std::string_view value);
[[nodiscard]] std::string lookup_style_id(const ReaderContext& ctx, std::string_view id);

// Optional helpers for the readers: the attribute through attr_int / attr_f64.
[[nodiscard]] std::optional<std::int64_t> int_attr(const XmlNode& element, std::string_view name);
[[nodiscard]] std::optional<float> len_attr(const XmlNode& element, std::string_view name, float divisor);
// The first `max_chars` characters of the attribute, empty when absent.
[[nodiscard]] std::string attr_text(const XmlNode& element, std::string_view name, std::size_t max_chars = SIZE_MAX);

}
