#pragma once

// Manual hyphenation: the next word carried whole to the start of a line although part of it
// would have fitted, with a hyphen, on the line before. The dialog steps from word to word with
// it and inserts an optional hyphen where the user accepts one.

#include "engine/command_spec.h"

#include <cstddef>
#include <span>

namespace calvera::layout {
struct ParaLayout;
}

namespace calvera::engine {

// Whether the word, from its start to its `point`-th character (its end when the point lies
// beyond it), fits with a hyphen into the room the previous line left. `line` is the line that
// starts with the word, `word_start` its byte offset in the paragraph.
[[nodiscard]] bool hyphen_point_fits(const layout::ParaLayout& para, std::size_t line, std::size_t word_start,
                                     std::string_view word, std::size_t point, float room, float hyphen_width);

[[nodiscard]] std::span<const CommandSpec> manual_hyphenation_commands();

}
