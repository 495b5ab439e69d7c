#pragma once

// Where each command id stands in the built-in command table. The command modules list their
// commands by area; the table is put in this one order whatever order the modules join in, so a
// new module never has to find its place among the others.

#include <cstddef>
#include <string_view>

namespace calvera::engine {

// The id's place in the table; ids the table does not know come after every known one.
[[nodiscard]] std::size_t command_order_rank(std::string_view id);

}
