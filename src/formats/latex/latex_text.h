#pragma once

// The text routines both LaTeX directions share: escaping for the writer, ligatures and lengths for
// the reader, and the small pieces the writer builds tables and typewriter text from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::latex {

// How a line feed is written. Inside a table cell "\\" would end the table row (and breaks the
// alignment when it stands inside a group), so cells take "\newline".
enum class LineBreakForm : std::uint8_t { Backslashes, Newline };

// Text-mode escaping: every character LaTeX treats specially becomes a command or an escaped form.
[[nodiscard]] std::string escape_latex_text(std::string_view text, LineBreakForm breaks = LineBreakForm::Backslashes);
// Link targets and anchor names inside \href, \hyperlink and \hypertarget.
[[nodiscard]] std::string escape_latex_link(std::string_view text);

// The input ligatures of LaTeX ("---", "--", "``", "''", "`", "<<", ">>") as the characters they set.
[[nodiscard]] std::string apply_text_ligatures(std::string_view text);
// Every occurrence of `from` replaced by `to`, left to right, never rescanning what was put in.
[[nodiscard]] std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// A length with its unit in points; none when it has no known unit or is not in (0, 10000).
[[nodiscard]] std::optional<float> parse_tex_length(std::string_view text);

// The longest run of ASCII letters from `position` (just after a backslash).
[[nodiscard]] std::string_view latex_command_name(std::string_view source, std::size_t position);

// Each text with its spaces as no-break spaces, escaped and wrapped in \texttt.
[[nodiscard]] std::vector<std::string> latex_texttt_texts(std::span<const std::string> texts,
                                                        LineBreakForm breaks = LineBreakForm::Backslashes);

// One "p{...pt}|" per column width: the width less the cell padding, at least 12 points.
[[nodiscard]] std::vector<std::string> latex_column_specs(std::span<const float> widths);

// max(w - 12, 12) rounded to hundredths, halves away from zero, in single precision.
[[nodiscard]] float latex_cell_width(float width);
// Whole numbers without decimals, others in the shortest form that reads back to the same float.
[[nodiscard]] std::string format_latex_number(float value);

}
