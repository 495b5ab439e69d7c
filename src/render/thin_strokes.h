#pragma once

// Thin strokes drawn straight into the pixels of an image surface. The library's stroker builds a
// polygon of every stroke and rasterises it, which is most of the time of a chart of thousands of
// one-pixel pen lines; a line at most two pixels wide needs no polygon, only the share of each
// pixel it covers. Only the rasteriser's own surfaces take this way: a PDF keeps its strokes.

#include "metafile/metafile.h"

typedef struct _cairo cairo_t;

namespace calvera::render {

// Strokes at most this wide, in device pixels, are drawn here.
inline constexpr double kThinStrokeMaxPixels = 2;

// Strokes the current path of `cr` with butt ends, `width` in user units, in the colour, over what
// is there, and clears the path. False, with the path left in place, when this stroke is not one
// this drawer takes: a target other than an ARGB image, a turned or unevenly scaled matrix, a clip
// that is not one rectangle, another operator, or a width above kThinStrokeMaxPixels.
[[nodiscard]] bool stroke_thin_path(cairo_t* cr, double width, const metafile::Colour& colour);

}
