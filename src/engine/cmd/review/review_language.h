#pragma once

// "review.language", the proofing language of the selected text (and whether it is proofed at
// all), and "review.editor", the Editor button that runs the spelling and grammar review.

#include "engine/command_spec.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::engine {

// A BCP 47 tag in its canonical case, subtags joined by "-" (an "_" between them is read as "-");
// none for a text with a blank inside, longer than 35 characters, or with a subtag of more than 8.
[[nodiscard]] std::optional<std::string> canonical_language_tag(std::string_view text);

[[nodiscard]] std::span<const CommandSpec> review_language_commands();
[[nodiscard]] std::span<const CommandSpec> editor_commands();

}
