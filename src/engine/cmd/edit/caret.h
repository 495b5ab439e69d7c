#pragma once

// The "caret." commands: the arrow, Home, End and Page keys and pointer clicks, each of which can
// instead extend the selection, and the steps they share with the selection commands. Every move
// stays in the story that holds the caret. Moves that depend on line breaks or pages ask the view's
// layout through the session's CaretGeometry, or, with no view, the session's own layout, laid out
// when first asked; the others work on the document alone.

#include "doc/document.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace calvera::engine {

struct Session;

enum class Extend : bool { No, Yes };

// Only the JSON value true extends; anything else, or no "extend" at all, collapses.
[[nodiscard]] Extend extend_param(const json::Value& params);

// Collapses the selection at the position, or with Extend::Yes moves only its focus there. The
// pending typing properties go either way: they belonged to the old caret place.
void move_focus(Session& session, const doc::Pos& pos, Extend extend);

// The previous caret stop, crossing to the end of the previous paragraph of the story (into and out
// of table cells) at offset 0; the position itself at the story's start or when no paragraph is
// there.
[[nodiscard]] doc::Pos prev_position(const doc::Document& document, const doc::Pos& pos);
// The mirror of prev_position: the next caret stop, or the start of the next paragraph.
[[nodiscard]] doc::Pos next_position(const doc::Document& document, const doc::Pos& pos);

// Word steps inside one paragraph's text, on caret stops. Forward passes the word (or the one other
// character) at the offset and the spaces and no-break spaces after it; an apostrophe that starts a
// word is passed alone. Backward passes what is not a word and then the word before the offset,
// stopping at its start.
[[nodiscard]] std::size_t next_word_stop(std::string_view text, std::size_t offset);
[[nodiscard]] std::size_t prev_word_stop(std::string_view text, std::size_t offset);

// Whether the paragraph's resolved direction is right to left.
[[nodiscard]] bool paragraph_is_rtl(const doc::Document& document, const doc::Paragraph& paragraph);
// Whether the text holds a character of a right-to-left script (Hebrew, Arabic, Syriac, Thaana,
// N'Ko and their presentation forms and supplements).
[[nodiscard]] bool has_rtl_char(std::string_view text);

// The caret moves with Set Caret, and Select Text, which the table places among the selection commands.
[[nodiscard]] std::span<const CommandSpec> caret_commands();
[[nodiscard]] std::span<const CommandSpec> select_text_commands();

}
