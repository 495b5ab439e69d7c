#pragma once

// Spreadsheet-style number format codes as charts carry them: sections by sign, literals, digit
// placeholders with grouping, percent, scientific notation, and dates and times with English month
// and day names. Every input gives a text; what the subset does not know is shown literally or
// dropped.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx {

// `step` is the spacing of the values being labelled (1 for values labelled one by one): it sets the
// decimals of the General form and the tolerance below which a value is zero.
[[nodiscard]] std::string format_number(std::string_view code, double value, double step);
[[nodiscard]] std::string format_number_section(std::string_view section, double value, double step);
// Dates and times when the first section holds a date letter, else format_number.
[[nodiscard]] std::string format_with_code(std::string_view code, double value, bool date1904, double step);
[[nodiscard]] std::vector<std::string> split_format_sections(std::string_view code);

// A text that reads, trimmed, as a finite number goes through the code (when there is one); other
// texts stay; each label is cut to 200 characters.
[[nodiscard]] std::vector<std::string> format_category_labels(std::span<const std::string> texts,
                                                              const std::optional<std::string>& code, bool date1904);
[[nodiscard]] std::vector<std::pair<double, std::string>> format_axis_values(std::span<const double> values,
                                                                             std::string_view code, double step);
[[nodiscard]] std::vector<std::pair<double, std::string>> format_date_axis_values(std::span<const double> values,
                                                                                  std::string_view code,
                                                                                  bool date1904, double step);

}
