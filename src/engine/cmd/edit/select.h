#pragma once

// The "select." commands that set the selection by unit (word, sentence, line, paragraph, the whole
// story), by explicit ends and while the pointer drags after a double or triple click, and the one
// that ends a selection. They change no content.

#include "doc/document.h"
#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

struct Session;

enum class SelectUnit : std::uint8_t { Word, Sentence, Line, Paragraph, Document };

struct UnitRange {
    doc::Pos start;
    doc::Pos end;
};

// The unit around the position, in its story; the position itself, collapsed, when no paragraph is
// there (or, for lines, when the position is not laid out).
[[nodiscard]] UnitRange unit_range_at(Session& session, const doc::Pos& pos, SelectUnit unit);

[[nodiscard]] std::span<const CommandSpec> select_commands();

}
