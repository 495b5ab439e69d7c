#pragma once

// VML ("w:pict", the fallback of newer drawings, and the shapes of older files) into the same
// model objects as DrawingML: pictures, preset shapes, lines, free paths and text boxes, and the
// text watermark of a header. The helpers read the CSS-like style text and VML's own value forms.

#include "doc/document.h"
#include "doc/inline_object.h"
#include "docx/read/read_blocks.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace calvera::docx {

// The trimmed value of the first declaration whose trimmed name equals `name` in any ASCII case.
[[nodiscard]] std::optional<std::string_view> vml_style_value(std::string_view style, std::string_view name);
// A length of a style in points (a bare number is points); none when it does not read.
[[nodiscard]] std::optional<float> vml_style_length(std::string_view style, std::string_view name);
[[nodiscard]] std::optional<doc::Rgb> vml_color(std::string_view text);
// "50%", "32768f" or a plain number, cut to 0..1.
[[nodiscard]] std::optional<float> vml_fraction(std::string_view text);
[[nodiscard]] std::optional<std::uint32_t> vml_shape_type(const XmlNode& shape, const XmlNode* shape_type,
                                                          std::string_view type_ref);
[[nodiscard]] std::optional<doc::ShapeKind> vml_spt_shape_kind(std::uint32_t spt);

struct VmlRotation {
    float rot = 0;
    bool flipH = false;
    bool flipV = false;
};
[[nodiscard]] VmlRotation vml_rotation_flip(std::string_view style);
[[nodiscard]] doc::Float read_vml_placement(const XmlNode& shape, std::string_view style);
[[nodiscard]] const XmlNode* find_vml_textbox(const XmlNode& element, std::size_t depth);
[[nodiscard]] std::optional<doc::Watermark> read_vml_watermark(const XmlNode& shape);

// Whether the first VML element of the container is a text watermark.
[[nodiscard]] bool is_vml_watermark(const XmlNode& container);
// The object the first VML element of a "w:pict" or "w:object" stands for. In a header or footer
// a text watermark is taken into the reader's watermark slot instead and gives no object.
[[nodiscard]] std::optional<doc::InlineObject> read_vml(ReaderContext& ctx, std::uint32_t text_box_depth,
                                                        bool header_or_footer, const XmlNode& container, Rels rels);

}
