#pragma once

// Inline objects of a paragraph as single clusters, and text that must stay one unit on the line
// (field results, note numbers): shaped whole into one cluster that neither the caret nor the line
// breaker can split, while its glyphs keep their visual order and their link to their characters.

#include "doc/inline_object.h"
#include "layout/para/para_build.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace calvera::layout {

struct ParaLayoutEnv;

// Appends one cluster covering [start, end) of the paragraph and one TextUnit for `text`.
void shape_atomic_piece(ParaBuild& build, std::string_view text, std::size_t start, std::size_t end,
                        const RunStyleRef& style);

// "{ " + instruction + " }".
[[nodiscard]] std::string field_code_display(std::string_view instruction);

// The note's number as the environment's note map records it; a note not in the map shows 1 in
// the document's format for its kind.
[[nodiscard]] std::string note_number_text(const ParaLayoutEnv& env, const doc::InlineObject::NoteRef& note);

// Appends the cluster of the object that stands at [start, start + 3) of the paragraph text. The
// paragraph's object boxes must already hold an entry for `object_index`.
void layout_inline_object(ParaBuild& build, const ParaLayoutEnv& env, const doc::InlineObject& object,
                          std::size_t object_index, std::size_t start, const RunStyleRef& style);

}
