#pragma once

// The keyboard-level editing commands beyond typing and Enter: the breaks and fixed characters,
// Tab and Shift+Tab, deletion by character and by word, and the character-code toggle; and the
// one-step indent that Tab over several paragraphs shares with the paragraph commands.

#include "doc/document.h"
#include "doc/paragraph.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"

#include <optional>
#include <span>
#include <cstdint>
#include <string_view>

namespace calvera::engine {

struct Session;

enum class IndentStep : bool { Out, In };

// A numbered paragraph moves one list level (0 to 8); any other paragraph's left indent moves to
// the next (previous) multiple of the document's default tab stop, never below 0, and its indent
// in characters becomes 0.
void indent_paragraph_step(const doc::Document& document, doc::Paragraph& paragraph, IndentStep step);
// Every paragraph the selection touches, one step.
[[nodiscard]] Result<void> indent_selected_paragraphs(Session& session, IndentStep step);

// 1 to 6 hexadecimal digits naming a character that may be typed: from 32, outside 127 to 159,
// no surrogate, at most U+10FFFF, not the object mark U+FFFC.
[[nodiscard]] std::optional<char32_t> parse_hex_code(std::string_view text);

// Alt and keypad digits: a code with a leading zero is a byte of the ANSI page, one without a byte of
// the OEM page, and from 256 on the code is the code point. None for codes that name no character
// that may be typed.
[[nodiscard]] std::optional<char32_t> char_from_keypad_code(std::string_view code, std::uint32_t ansi,
                                                            std::uint32_t oem);
// 850 for the Western European languages and English outside the United States, else 437.
[[nodiscard]] std::uint32_t default_oem_code_page(std::optional<std::string_view> locale_name);

// Every text-entry command, in table order.
[[nodiscard]] std::span<const CommandSpec> text_commands();

}
