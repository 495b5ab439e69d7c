#pragma once

// The words of the OOXML enumerations the model keeps as its own values. Each enumeration has one
// table: the word written for each value, and the further spellings a reading accepts (the heavy
// and long variants of a line the model draws alike, and the strict value set beside the
// transitional one). The reader and the writer of DOCX both use it, and so do the engine's
// commands that take these words as parameters. Words compare exactly, case included; a word no
// table knows gives the enumeration's fallback, and the caller decides whether that is an error.

#include "doc/props/props.h"
#include "doc/props/table_props.h"
#include "doc/section.h"

#include <optional>

#include <string_view>

namespace calvera::docx {

// Unknown words give a single underline.
[[nodiscard]] doc::UnderlineKind parse_underline_name(std::string_view word);
// The same reading without the fallback: none for a word that names no underline.
[[nodiscard]] std::optional<doc::UnderlineKind> find_underline_name(std::string_view word);
[[nodiscard]] std::string_view underline_word(doc::UnderlineKind value);

// Unknown words give no highlight.
[[nodiscard]] doc::HighlightColor parse_highlight_name(std::string_view word);
[[nodiscard]] std::string_view highlight_word(doc::HighlightColor value);

// Unknown words give a single line.
[[nodiscard]] doc::BorderStyle parse_border_style(std::string_view word);
// The same reading without the fallback: none for a word that names no border style.
[[nodiscard]] std::optional<doc::BorderStyle> find_border_style(std::string_view word);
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

// Unknown words give the baseline.
[[nodiscard]] doc::VertAlign parse_vert_align(std::string_view word);
[[nodiscard]] std::string_view vert_align_word(doc::VertAlign value);

// Words of any case are read; unknown words give "at least".
[[nodiscard]] doc::HeightRule parse_height_rule(std::string_view word);
[[nodiscard]] std::string_view height_rule_word(doc::HeightRule value);

// A cell's or a table style region's content alignment; unknown words (the section's "both" among
// them) give the top.
[[nodiscard]] doc::ContentVAlign parse_cell_valign(std::string_view word);
[[nodiscard]] std::string_view cell_valign_word(doc::ContentVAlign value);

// A section's page alignment; unknown words give the top.
[[nodiscard]] doc::PageVAlign parse_page_valign(std::string_view word);
[[nodiscard]] std::string_view page_valign_word(doc::PageVAlign value);

// Unknown words give a new page.
[[nodiscard]] doc::SectionStart parse_section_start(std::string_view word);
[[nodiscard]] std::string_view section_start_word(doc::SectionStart value);

// Unknown words restart the numbers on each page.
[[nodiscard]] doc::LineNumberRestart parse_line_number_restart(std::string_view word);
[[nodiscard]] std::string_view line_number_restart_word(doc::LineNumberRestart value);

// Notes keep their inherited position and restart when the word is unknown, so these find rather
// than fall back.
[[nodiscard]] std::optional<doc::NotePos> find_note_pos(std::string_view word);
[[nodiscard]] std::string_view note_pos_word(doc::NotePos value);
[[nodiscard]] std::optional<doc::NoteRestart> find_note_restart(std::string_view word);
[[nodiscard]] std::string_view note_restart_word(doc::NoteRestart value);

// A floating table's horizontal and vertical position words. Unknown words leave the table at its
// offset, so these find rather than fall back.
[[nodiscard]] std::optional<doc::AnchorAlign> find_float_x_align(std::string_view word);
[[nodiscard]] std::string_view float_x_align_word(doc::AnchorAlign value);
[[nodiscard]] std::optional<doc::AnchorAlign> find_float_y_align(std::string_view word);
[[nodiscard]] std::string_view float_y_align_word(doc::AnchorAlign value);

// Unknown words give the default grid.
[[nodiscard]] doc::DocGridType parse_doc_grid_type_word(std::string_view word);
[[nodiscard]] std::string_view doc_grid_type_word(doc::DocGridType value);

}
