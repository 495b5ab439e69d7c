#pragma once

// Imported documents come from formats that size pictures by their pixels, not by the page: an
// inline picture wider than the text would stick out of every page it is on.

#include "doc/document.h"

namespace calvera::engine {

// Shrinks every inline picture of the body (table cells included, 64 tables deep) that is wider
// than the narrowest section's text width to that width, keeping its aspect ratio.
void fit_pictures_to_text_width(doc::Document& document);

}
