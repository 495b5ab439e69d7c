#pragma once

// Citation sources kept in the custom XML parts of a package ("b:Sources" roots) into the
// document's list of sources and its bibliography style.

#include "docx/package/package.h"
#include "docx/read/read_context.h"

#include <span>
#include <string>
#include <string_view>

namespace calvera::docx {

// Looks at the custom XML parts the package and the main part relate to, then at the usual item
// names; appends their sources, dropping empty ones and repeats of a tag or of a title and author.
void read_bibliography(ReaderContext& ctx, std::span<const Relationship> main_rels);

// The model's source kind for a "b:SourceType" text ("JournalArticle" gives "article").
[[nodiscard]] std::string source_kind_from_type(std::string_view type);

}
