#pragma once

// The words of the OOXML enumerations the model keeps as its own values. Each enumeration has one
// table: the word written for each value, and the further spellings a reading accepts (the heavy
// and long variants of a line the model draws alike, and the strict value set beside the
// transitional one). The reader and the writer of DOCX both use it, and so do the engine's
// commands that take these words as parameters. Words compare exactly, case included; a word no
// table knows gives the enumeration's fallback, and the caller decides whether that is an error.

#include "doc/props/props.h"

#include <string_view>

namespace calvera::docx {

// Unknown words give a single underline.
[[nodiscard]] doc::UnderlineKind parse_underline_name(std::string_view word);
[[nodiscard]] std::string_view underline_word(doc::UnderlineKind value);

// Unknown words give no highlight.
[[nodiscard]] doc::HighlightColor parse_highlight_name(std::string_view word);
[[nodiscard]] std::string_view highlight_word(doc::HighlightColor value);

// Unknown words give a single line.
[[nodiscard]] doc::BorderStyle parse_border_style(std::string_view word);
[[nodiscard]] std::string_view border_style_word(doc::BorderStyle value);

// Unknown words give horizontal text.
[[nodiscard]] doc::TextDirection parse_text_direction(std::string_view word);
[[nodiscard]] std::string_view text_direction_word(doc::TextDirection value);

// Unknown words give a left tab ("start", the strict value set's word, among them).
[[nodiscard]] doc::TabAlign parse_tab_align(std::string_view word);
[[nodiscard]] std::string_view tab_align_word(doc::TabAlign value);

// Unknown words give no leader.
[[nodiscard]] doc::TabLeader parse_tab_leader(std::string_view word);
[[nodiscard]] std::string_view tab_leader_word(doc::TabLeader value);

}
