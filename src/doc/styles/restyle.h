#pragma once

// Moving a document off a style that goes away.

#include "doc/document.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace calvera::doc {

// In every story, every paragraph, paragraph-mark and run reference to style `id` becomes
// `replacement`, or is removed without one; table styles are not touched. Returns how many
// paragraphs changed; each of them gets merged runs and a new stamp.
std::size_t restyle_document(Document& document, std::string_view id, std::optional<std::string_view> replacement);

}
