#include "docbin/drawing.h"

namespace calvera::docbin {

DrawingGroup read_drawing_group(ByteSpan)
{
    return {};
}

std::vector<ShapeAnchor> read_shape_anchors(ByteSpan, std::optional<FcLcb>, std::uint32_t, const DrawingGroup&,
                                            const TextBoxMap&, ByteSpan, MediaState&)
{
    return {};
}

}
