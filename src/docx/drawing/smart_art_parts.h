#pragma once

// SmartArt graphics made in this program, as the parts of a DOCX diagram: the data part, which is
// read back into an editable SmartArtSpec only when writing that spec again gives the same element
// tree, and the fixed layout, colour and quick-style definitions saved beside it.

#include "doc/inline_object.h"
#include "docx/xml.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::docx {

inline constexpr std::string_view kDiagramGraphicUri = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
inline constexpr std::string_view kRelDiagramData =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData";
inline constexpr std::string_view kRelDiagramLayout =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramLayout";
inline constexpr std::string_view kRelDiagramQuickStyle =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramQuickStyle";
inline constexpr std::string_view kRelDiagramColors =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramColors";
inline constexpr std::string_view kRelDiagramDrawing = "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing";

// The reader looks at no more before it spends the regeneration on a part.
inline constexpr std::size_t kMaxSmartArtPoints = 100;

struct SmartArtModelIds {
    std::string node;
    std::string connection;
    std::string parent_transition;
    std::string sibling_transition;
};

// "{5743A57A-0000-4000-8000-" + twelve upper-case hex digits + "}".
[[nodiscard]] std::string smart_art_model_id(std::uint64_t number);
[[nodiscard]] SmartArtModelIds smart_art_model_ids(std::size_t item);

struct SmartArtColorIds {
    std::string_view typeId;
    std::string_view catId;
};
// Index 6 is the colourful choice; any other index i the accent i + 1.
[[nodiscard]] SmartArtColorIds smart_art_color_ids(std::uint8_t index);

// The parent of each item from the outline levels: a level may go at most one deeper than the item
// before it, and an item hangs from the most recent item one level up.
[[nodiscard]] std::vector<std::optional<std::size_t>> smart_art_parents(std::span<const doc::SmartArtItem> items);

[[nodiscard]] std::string write_smart_art_data_model(const doc::SmartArtSpec& spec, std::string_view drawing_rel_id);
// Nothing when the part is not exactly what write_smart_art_data_model writes for the spec it
// describes (the drawing relationship id aside).
[[nodiscard]] std::optional<doc::SmartArtSpec> read_smart_art_data_model(const XmlNode& data_model);

// The fill or outline paint of one diagram shape; tint and alpha in thousandths of a percent.
struct DiagramFill {
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };
    struct Accent {
        std::uint32_t index = 1;
        std::optional<std::uint32_t> tint;
        friend bool operator==(const Accent&, const Accent&) = default;
    };
    struct Light {
        friend bool operator==(const Light&, const Light&) = default;
    };
    std::variant<None, Accent, Light> value;

    friend bool operator==(const DiagramFill&, const DiagramFill&) = default;
};

void write_smart_art_fill(std::string& out, const DiagramFill& fill, std::optional<std::uint32_t> alpha);

struct NodeLine {
    std::string text;
    bool is_bullet = false;

    friend bool operator==(const NodeLine&, const NodeLine&) = default;
};
// The item's own line, then with `with_descendants` one bullet line ("• " and the text) per deeper
// item that follows it without a break.
[[nodiscard]] std::vector<NodeLine> smart_art_node_lines(std::span<const doc::SmartArtItem> items, std::size_t index,
                                                         bool with_descendants);

[[nodiscard]] std::string write_layout_def(doc::SmartArtLayout layout);
[[nodiscard]] std::string write_colors_def(doc::SmartArtColors colors);
[[nodiscard]] std::string write_style_def();

}
