#pragma once

// VML on the way out: the text watermark of the headers, and the adjustments kept drawings and
// objects need when they are written back (relationship ids numbered afresh, a size, position,
// rotation or flip the user changed).

#include "doc/document.h"
#include "docx/xml.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

// The run that shows the watermark centred in an area of the given size; none without text.
// `number` tells the watermarks of one document apart.
[[nodiscard]] std::optional<std::string> write_text_watermark(const doc::Watermark& mark, std::uint32_t number,
                                                              float area_width, float area_height);

using RelIdMap = std::map<std::string, std::string, std::less<>>;

// Relationship ids ("r:" attributes and "o:relid") of the subtree in document order, each once.
void collect_rel_ids(const XmlNode& node, std::vector<std::string>& out, std::size_t depth);
void remap_rel_ids(XmlNode& node, const RelIdMap& map, std::size_t depth);
// The same for the "relId" attributes of XML kept as text.
[[nodiscard]] std::string remap_rel_id_text(std::string_view xml, const RelIdMap& map);
// Sets the node's own "cx" and "cy" (only those it has) to the size in EMU.
void set_extent_emu(XmlNode& node, float width, float height);

struct VmlPlacement {
    float x = 0;
    float y = 0;
    float rot = 0;
    bool flipH = false;
    bool flipV = false;
};
[[nodiscard]] std::string rewrite_vml_style(std::string_view style, const VmlPlacement& placement, float width,
                                            float height);
// Two decimals at most, trailing zeros dropped, clamped to -14400..14400.
[[nodiscard]] std::string vml_number(double value);
// Replaces the attribute's value, or appends it when absent and the value is not empty.
void set_attr(XmlNode& node, std::string_view name, std::string_view value);

}
