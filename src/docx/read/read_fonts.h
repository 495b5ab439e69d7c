#pragma once

// The early steps of a read that the style, numbering and run readers depend on: the font table,
// the theme (colours and fonts) and the colour-scheme mapping of the settings part. None of them
// fails: a missing or unreadable part leaves the defaults of a new document.

#include "docx/package/package.h"
#include "docx/read/read_context.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::docx {

// The target of the first relationship whose type ends in `word` (an officeDocument relationship
// type such as "theme"); none when there is none or it points outside the package.
[[nodiscard]] std::optional<std::string> related_part_name(std::span<const Relationship> rels, std::string_view word);

// The names of the fonts of the roman family into the settings' `romanFonts`.
void read_font_table(ReaderContext& ctx, std::string_view part_name);
// The theme's name, colour scheme and fonts into the settings and the context's theme slots.
void read_theme(ReaderContext& ctx, std::string_view part_name);
// The settings part's "w:clrSchemeMapping" into the context.
void read_color_mapping(ReaderContext& ctx, std::string_view settings_part_name);

}
