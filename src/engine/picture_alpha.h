#pragma once

// What layout asks of the picture codecs: the alpha channel that tight and through wrapping take a
// picture's outline from.

#include "layout/floats/picture_contour.h"

namespace calvera::engine {

// Decodes within the outline limits (8192 pixels a side, 512 MiB); none for a picture that does
// not decode or has no transparent pixel.
[[nodiscard]] layout::PictureAlphaFn picture_alpha_decoder();

}
