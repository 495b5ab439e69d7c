#pragma once

// DrawingML colours of charts and diagrams resolved to plain RGB against the document's theme
// colour table (dk1, lt1, dk2, lt2, accent1-6, hlink, folHlink); alpha is dropped.

#include "doc/props/prop_types.h"
#include "docx/xml.h"

#include <optional>
#include <span>

namespace calvera::docx {

// The theme slot a scheme colour name stands for ("tx1" and "bg1" are dk1 and lt1).
[[nodiscard]] std::optional<std::size_t> scheme_color_slot(std::string_view name);
// The theme colour of a slot, falling back to the built-in theme where the table is short.
[[nodiscard]] doc::Rgb theme_slot_color(std::span<const doc::Rgb> theme, std::size_t slot);
// One colour element ("a:srgbClr", "a:schemeClr", "a:sysClr", "a:prstClr", "a:scrgbClr",
// "a:hslClr") with its tint, shade and luminance modifiers applied.
[[nodiscard]] std::optional<doc::Rgb> drawing_color(const XmlNode& color, std::span<const doc::Rgb> theme);
// The first colour element among the children.
[[nodiscard]] std::optional<doc::Rgb> first_drawing_color(const XmlNode& holder, std::span<const doc::Rgb> theme);
// A fill element: "a:solidFill" its colour, "a:gradFill" its first stop, "a:pattFill" its
// foreground, "a:noFill" and anything else nothing.
[[nodiscard]] std::optional<doc::Rgb> drawing_fill_color(const XmlNode& fill, std::span<const doc::Rgb> theme);
// The first fill element among the children, resolved.
[[nodiscard]] std::optional<doc::Rgb> first_fill_of(const XmlNode& holder, std::span<const doc::Rgb> theme);

}
