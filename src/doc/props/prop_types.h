#pragma once

// The small values shared by every property record: colours, borders, the tracked-change record and
// the enumerations that more than one record uses.

#include "base/box.h"
#include "json/error.h"
#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <variant>

namespace calvera::json {
class Reader;
class Writer;
}

namespace calvera::doc {

using base::Box;

// Three bytes without an automatic value; written to JSON as [r, g, b].
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The automatic colour: whatever contrasts with the background, decided when drawing.
struct AutoColor {
    friend bool operator==(const AutoColor&, const AutoColor&) = default;
};

// A text colour: automatic or an explicit RGB value.
struct Color {
    std::variant<AutoColor, Rgb> value;

    static Color automatic() { return Color{AutoColor{}}; }
    static Color rgb(Rgb rgb) { return Color{rgb}; }
    bool is_auto() const { return value.index() == 0; }
    // The explicit colour, or none for the automatic one.
    std::optional<Rgb> explicit_rgb() const
    {
        if (const auto* rgb = std::get_if<Rgb>(&value))
            return *rgb;
        return std::nullopt;
    }

    friend bool operator==(const Color&, const Color&) = default;
};

enum class BorderStyle : std::uint8_t { None, Single, Double, Dotted, Dashed, Thick, Triple, DotDash, Wave };

// Paragraph alignment; tables use it for their placement too.
enum class ParaAlign : std::uint8_t { Left, Center, Right, Justify, Distribute };

// The direction of text in a cell or a section.
enum class TextDirection : std::uint8_t {
    Horizontal,
    Down,  // turned 90°: lines run top to bottom and stack right to left
    Up,    // turned 270°: lines run bottom to top
};

struct Border {
    BorderStyle style = BorderStyle::None;
    float width = 0;           // points (OOXML eighths of a point divided by 8)
    std::optional<Rgb> color;  // unset: the automatic colour
    float space = 0;           // points between the border and the text

    friend bool operator==(const Border&, const Border&) = default;
};

// `between` is the border between paragraphs, or the inner horizontal border of a table;
// `inside_v` the inner vertical border of a table. The field keeps the file form's spelling.
struct Borders {
    std::optional<Border> top;
    std::optional<Border> left;
    std::optional<Border> bottom;
    std::optional<Border> right;
    std::optional<Border> between;
    std::optional<Border> inside_v;

    friend bool operator==(const Borders&, const Borders&) = default;
};

// A tracked formatting change: the complete record as it was before revision `rev` changed it.
// `old` may carry a change of its own; the chain is as deep as the data.
template <typename Props>
struct PropChange {
    std::uint32_t rev = 0;
    Props old;

    friend bool operator==(const PropChange&, const PropChange&) = default;
};

}

// Made, copied and compared in props.cpp, once (see base::Box).
namespace calvera::base {

extern template class Box<doc::Border>;
extern template class Box<doc::Borders>;

}

namespace calvera::doc {

struct LineSpacing;

// Codecs of the values whose JSON spelling the generic rules cannot give (defined with the JSON
// instantiations of the records). For an optional member they see the inner value.
struct RgbTripleCodec {
    // Writes [r, g, b]; reads that or a text of six hexadecimal digits after white space and "#"s.
    [[nodiscard]] static json::Result<void> read(json::Reader& r, Rgb& out);
    [[nodiscard]] static json::Result<void> write(json::Writer& w, const Rgb& v);
};

struct ColorCodec {
    // Writes "Auto" or {"Rgb": [r, g, b]}; reads those, "auto" and "automatic" in any case, and
    // the six-digit texts.
    [[nodiscard]] static json::Result<void> read(json::Reader& r, Color& out);
    [[nodiscard]] static json::Result<void> write(json::Writer& w, const Color& v);
};

struct LineSpacingCodec {
    // The adjacently tagged form {"rule": name, "value": number}; reads [name, number] too.
    [[nodiscard]] static json::Result<void> read(json::Reader& r, LineSpacing& out);
    [[nodiscard]] static json::Result<void> write(json::Writer& w, const LineSpacing& v);
};

}

namespace calvera::json {

template <>
struct Enum<doc::BorderStyle> {
    static constexpr std::array<std::string_view, 9> names = {"none",   "single", "double",  "dotted", "dashed",
                                                              "thick",  "triple", "dotDash", "wave"};
};

template <>
struct Enum<doc::ParaAlign> {
    static constexpr std::array<std::string_view, 5> names = {"left", "center", "right", "justify", "distribute"};
};

template <>
struct Enum<doc::TextDirection> {
    static constexpr std::array<std::string_view, 3> names = {"horizontal", "down", "up"};
};

}
