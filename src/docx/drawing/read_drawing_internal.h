#pragma once

// What the drawing reader's units share: read_drawing.cpp reads drawings, groups, canvases and
// embedded objects, read_drawing_shape.cpp a shape with its geometry, text and connections, and
// read_drawing_ink.cpp ink, and read_drawing_alternate.cpp the alternate content that holds ink or
// charts. Only units of this folder include it.

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "docx/drawing/read_drawing.h"
#include "docx/read/read_values.h"
#include "docx/xml.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace calvera::docx::read_drawing_detail {

inline constexpr float kEmu = doc::kEmuPerPoint;
inline constexpr std::size_t kMaxAltChars = 10000;

inline float emu_or_zero(const XmlNode& el, std::string_view name) { return len_attr(el, name, kEmu).value_or(0); }

inline std::optional<std::uint32_t> strict_u32(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    std::string_view t = base::trim_whitespace(*text);
    if (t.starts_with('+'))
        t.remove_prefix(1);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t value = 0;
    if (std::from_chars(t.data(), t.data() + t.size(), value).ec != std::errc())
        return std::nullopt;
    return value;
}

// The effect extents a file stores include what the rotation adds to the box; the model keeps only
// what effects add beyond the rotated box.
void remove_rotation_growth(doc::InlineObject& object);

// Files name the graphic by the whole namespace URI; the path is what tells the kind.
bool is_ink_uri(std::string_view uri);

// An ink drawing: its strokes live in an InkML part the model does not read, so the graphic keeps
// the markup for the writer and shows an empty picture of its box.
std::optional<doc::InlineObject> read_ink_drawing(ReaderContext& ctx, const XmlNode& frame, const XmlNode& data,
                                                  Rels rels, std::string_view description, float w, float h,
                                                  doc::Float placement);

}
