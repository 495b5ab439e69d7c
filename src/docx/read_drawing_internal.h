#pragma once

// What the drawing reader's units share: read_drawing.cpp reads drawings, groups, canvases, ink and
// embedded objects, and read_drawing_shape.cpp reads a shape with its geometry, text and
// connections. Only units of this folder include it.

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "docx/read_values.h"
#include "docx/xml.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace calvera::docx::read_drawing_detail {

inline constexpr float kEmu = doc::kEmuPerPoint;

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

}
