#pragma once

// What the ODT reader learns before the body: the styles of both XML parts (only the properties
// the body reader uses, inheritance recorded but not resolved) and the page layouts that master
// pages name, as sections.

#include "base/string_hash.h"
#include "doc/props/bounds.h"
#include "doc/props/prop_types.h"
#include "doc/props/props.h"
#include "doc/section.h"
#include "formats/odt/odt_xml.h"

#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace calvera::formats::odt {

inline constexpr std::size_t kMaxStyles = 100000;
inline constexpr std::size_t kMaxPageLayouts = 10000;
inline constexpr std::size_t kMaxMasterPages = 10000;
inline constexpr float kMaxPageExtent = doc::kMaxLength;
inline constexpr std::uint32_t kPageNumberCap = 32767;

// A page number of a style: a number, or "auto".
struct OdtPageNumber {
    std::optional<std::uint32_t> number;  // none: automatic

    friend bool operator==(const OdtPageNumber&, const OdtPageNumber&) = default;
};

struct OdtStyle {
    std::string name;
    std::optional<std::string> parent;
    std::optional<std::string> display_name;
    std::optional<std::uint8_t> outline_level;
    std::optional<std::string> master_page;
    bool automatic = false;
    std::optional<std::string> font_family;
    std::optional<float> font_size;
    std::optional<doc::Rgb> color;
    std::optional<doc::Rgb> background;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strike;
    std::optional<bool> superscript;
    std::optional<bool> subscript;
    std::optional<bool> monospace;
    std::optional<doc::ParaAlign> align;
    bool page_break_before = false;
    bool border_bottom = false;
    std::optional<bool> rtl;
    std::optional<OdtPageNumber> page_number;
    std::optional<doc::Rgb> cell_shading;
    std::optional<doc::Columns> columns;
    // The paragraph's spacing, indents and line height, in points; a font size given as a
    // percentage of the parent style's.
    std::optional<float> margin_top;
    std::optional<float> margin_bottom;
    std::optional<float> margin_left;
    std::optional<float> margin_right;
    std::optional<float> text_indent;
    std::optional<doc::LineSpacing> line_spacing;
    std::optional<float> font_scale;
};

// The name under which the document's default paragraph style ("style:default-style") is kept: no
// style of the file can have it, a space being no part of a style name.
inline constexpr std::string_view kDefaultParagraphStyle = " default paragraph";

struct OdtListStyle {
    std::string name;
    std::array<bool, 10> numbered{};  // levels 1 to 10
};

struct OdtStyles {
    std::unordered_map<std::string, OdtStyle, base::StringHash, std::equal_to<>> styles;
    std::unordered_map<std::string, OdtListStyle, base::StringHash, std::equal_to<>> list_styles;
};

using MasterPages = std::unordered_map<std::string, doc::SectionProps>;

// US Letter, one-inch margins, one column: where every page section of the reader starts.
[[nodiscard]] doc::SectionProps default_page_section();

[[nodiscard]] std::optional<float> parse_odf_length(std::string_view text);
[[nodiscard]] std::optional<bool> writing_mode_rtl(std::optional<std::string_view> value);
[[nodiscard]] doc::Columns parse_odf_columns(std::span<const OdtAttr> attrs);
[[nodiscard]] bool column_separator_shown(std::span<const OdtAttr> attrs);

// An unsigned decimal with an optional "+": no other characters, no overflow past `max`.
[[nodiscard]] std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max);

// The look a chain of styles gives, the nearest style first: each property from the nearest style
// that sets it, a percentage font size taken of the size above it.
struct OdtLook {
    std::optional<std::string> font_family;
    std::optional<float> font_size;
    std::optional<doc::Rgb> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<float> space_before;
    std::optional<float> space_after;
    std::optional<float> indent_left;
    std::optional<float> indent_right;
    std::optional<float> indent_first;
    std::optional<doc::LineSpacing> line_spacing;

    friend bool operator==(const OdtLook&, const OdtLook&) = default;
};

[[nodiscard]] OdtLook chain_look(std::span<const OdtStyle* const> chain);

// A style and its parents, nearest first: at most 16 styles, a loop cut where it closes.
[[nodiscard]] std::vector<const OdtStyle*> odt_parent_chain(const OdtStyles& styles, std::string_view name);

// The same chain ending with the default paragraph style when the file has one.
[[nodiscard]] std::vector<const OdtStyle*> odt_style_chain(const OdtStyles& styles, std::string_view name);

// The style pass over one part; `automatic` is on for content.xml.
void read_odt_styles(OdtStyles& styles, std::span<const std::uint8_t> xml, bool automatic);

struct PageLayouts {
    MasterPages master_pages;
    std::optional<doc::SectionProps> initial;  // the first master page's whose layout is known
};
// Both passes over styles.xml in one parse: what `read_odt_styles` (not automatic) gives, and the
// page layouts with the master pages made into sections.
[[nodiscard]] PageLayouts read_odt_styles_and_layouts(OdtStyles& styles, std::span<const std::uint8_t> xml);

// The style pass over content.xml (automatic) in the same parse as `body`, which sees each event
// after the styles have. False when a style was stored after the first "office:text" start: the
// body then ran before every style was known, and only a fresh body pass gives what two passes give.
[[nodiscard]] bool read_content_styles_beside(OdtStyles& styles, std::span<const std::uint8_t> xml,
                                              OdtEventHandler& body);

}
