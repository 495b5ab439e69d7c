#pragma once

// The small drawing of a SmartArt layout that its pickers show for each choice: the layout's shapes
// in the document's theme colours, square and centred in the tile. Pure painting, no state.

#include "doc/inline_object.h"
#include "doc/props/prop_types.h"
#include "ui/theme/paint_ops.h"

#include <cstdint>
#include <span>
#include <vector>

struct ImDrawList;

namespace calvera::ui {

// Shapes whose theme colour the list does not hold take this one (the default theme's accent 1).
inline constexpr doc::Rgb kSmartArtFallbackColour{0x15, 0x60, 0x82};

// The colour of the k-th coloured shape (k from 1, in drawing order): every shape takes the scheme's
// accent, or with Colorful the k-th shape takes accent k. `theme` is the document's list (dark 1,
// light 1, dark 2, light 2, accent 1 to 6, …).
[[nodiscard]] doc::Rgb smart_art_shape_colour(doc::SmartArtColors scheme, std::span<const doc::Rgb> theme, int k);

// The layout's shapes in `tile`, in painting order. `line` is the colour of the connectors and rings
// that are no filled shapes.
[[nodiscard]] std::vector<PaintOp> smart_art_thumbnail_ops(const Rect& tile, doc::SmartArtLayout layout,
                                                           doc::SmartArtColors scheme, std::span<const doc::Rgb> theme,
                                                           std::uint32_t line);

void paint_smart_art_thumbnail(ImDrawList* list, const Rect& tile, doc::SmartArtLayout layout,
                               doc::SmartArtColors scheme, std::span<const doc::Rgb> theme, std::uint32_t line);

}
