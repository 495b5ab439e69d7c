#pragma once

// Table formulas such as =SUM(ABOVE), =B2*C2 or =AVERAGE(B2:D2) \# #,##0.00: parsed by our own
// bounded parser (512 characters, nesting 32, 100,000 cell lookups) and evaluated against the
// numbers in the cells of one table. Nothing here changes the document.

#include "doc/styles/style_sheet.h"
#include "doc/table.h"
#include "engine/command_error.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::engine {

inline constexpr std::size_t kMaxFormulaLength = 512;
inline constexpr std::size_t kMaxFormulaNesting = 32;
inline constexpr std::size_t kMaxFormulaSteps = 100000;

// The display text of the formula in cell `cell` of row `row`, or a Failed error whose text is the
// message alone ("syntax error: …", "division by zero", …).
[[nodiscard]] Result<std::string> table_formula_eval(const doc::Table& table, const doc::StyleSheet& styles,
                                                     std::optional<std::string_view> language, std::size_t row,
                                                     std::size_t cell, std::string_view formula);

// The picture of a "\#" switch applied to the value.
[[nodiscard]] std::string format_number_picture(std::string_view picture, double value);

// A number as a user writes it in the language: its decimal separator and grouping, a leading sign
// (hyphen-minus or U+2212) and a trailing percent sign. Infinities and NaN are no numbers.
[[nodiscard]] std::optional<double> parse_cell_number(std::string_view text, std::optional<std::string_view> language);
// The number a cell's text holds for formulas: the language's reading, then the accounting
// form "(12)" and currency and percent signs dropped.
[[nodiscard]] std::optional<double> cell_text_number(std::string_view text, std::optional<std::string_view> language);

// The language of the cell's first non-blank paragraph's first run, resolved through the styles.
[[nodiscard]] std::optional<std::string> cell_language(const doc::Cell& cell, const doc::StyleSheet& styles);

}
