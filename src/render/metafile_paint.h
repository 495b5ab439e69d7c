#pragma once

// Metafile pictures on a 2D library context. Internal to the drawing output.

#include "base/bytes.h"
#include "layout/geometry.h"
#include "layout/paint/draw_path.h"
#include "metafile/metafile.h"

#include <array>
#include <memory>
#include <span>

typedef struct _cairo cairo_t;

namespace calvera::render {

// The played drawing of the bytes, kept while the bytes live; null when they do not play.
[[nodiscard]] std::shared_ptr<const metafile::MetafileDrawing> cached_metafile_drawing(const base::Bytes& bytes);

// Under the context's current matrix.
void paint_metafile_ops(cairo_t* cr, const metafile::MetafileDrawing& drawing,
                        std::span<const metafile::PictureOp> ops);

// The picture over the frame, with the crop, clipped to the frame; false when the bytes do not play.
bool paint_metafile_picture(cairo_t* cr, const base::Bytes& bytes, const layout::Rect& frame,
                            const std::array<float, 4>& crop, const layout::paint::PathMatrix& page);

}
