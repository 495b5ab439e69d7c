#pragma once

#include "engines/dalilex-core/api/database.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::analysis {

// The text without its last `count` characters (not bytes); empty when it has no more.
[[nodiscard]] std::string without_last_chars(std::string_view text, std::size_t count);
// A four-letter root ending in alef, alef maqsura or yeh (the row's "root").
[[nodiscard]] bool is_weak_final_quadriliteral(const std::vector<Row>& rows, std::size_t position);
// The placeholders "1" to "5" of the root letters in templates.
[[nodiscard]] bool is_root_slot_digit(char32_t c);
[[nodiscard]] bool ends_with_waw_or_ya(std::string_view text);

}
