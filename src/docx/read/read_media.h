#pragma once

// Pictures in the model name an entry of the document's media rather than a package part. Every
// reader that meets a picture reference turns it into a media name here, so that one part is
// stored once however many drawings, stories or relationships point at it.

#include "docx/package/package.h"
#include "docx/read/read_context.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::docx {

// The media name of the internal part the relationship `id` leads to, storing its bytes on first
// use. None for an unknown id, an external target or a missing part.
[[nodiscard]] std::optional<std::string> media_name_for_relationship(ReaderContext& ctx,
                                                                     std::span<const Relationship> rels,
                                                                     std::string_view id);

}
