#pragma once

// The visible text of citations and bibliographies as the manager sends it (plain text, RTF or
// HTML) turned into paragraphs for the document. Only a small, fixed set of character formatting
// comes over from the rich forms; everything else is that of the place the text goes.

#include "doc/paragraph.h"
#include "doc/props/props.h"

#include <string_view>
#include <vector>

namespace calvera::zotero {

inline constexpr std::string_view kRichLog = "scribova_zotero::rich";
// The most lines, or top-level blocks of a rich text, turned into paragraphs.
inline constexpr std::size_t kMaxRichBlocks = 100000;

// Never empty and never fails: RTF that cannot be read comes in as plain text.
[[nodiscard]] std::vector<doc::Paragraph> rich_text_to_runs(std::string_view text, bool rich,
                                                            const doc::CharProps& base);

}
