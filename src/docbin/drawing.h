#pragma once

// Floating shapes and pictures drawn over the text: the drawing group of the table stream and the
// shape anchors of the main and header stories.

#include "docbin/fib.h"
#include "docbin/media.h"
#include "docbin/story.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace calvera::docbin {

// Shape id of a text box to the id of its textBox part.
using TextBoxMap = std::map<std::uint32_t, std::uint32_t>;

struct DrawnObject {
    std::uint32_t shape_id = 0;
    doc::InlineObject object;
};

struct DrawingGroup {
    // The pictures of the blip store, by their 1-based index; none where a picture is unusable.
    std::vector<std::optional<std::vector<std::uint8_t>>> blips;
    ByteSpan records;  // the drawing containers after the group's own container
};

[[nodiscard]] DrawingGroup read_drawing_group(ByteSpan dgg_info);
[[nodiscard]] std::vector<ShapeAnchor> read_shape_anchors(ByteSpan table_stream, std::optional<FcLcb> at,
                                                          std::uint32_t cp_base, const DrawingGroup& drawings,
                                                          const TextBoxMap& text_boxes, ByteSpan data_stream,
                                                          MediaState& media);

}
