#pragma once

// Where each command id stands in the built-in command table, whose one order the file that
// assembles it gives.

#include <cstddef>
#include <string_view>

namespace calvera::engine {

// The id's place in the table; ids the table does not know come after every known one.
[[nodiscard]] std::size_t command_order_rank(std::string_view id);

}
