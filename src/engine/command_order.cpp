/*
 * Ranks a command id by its spec's offset in a table built on the first call and kept afterwards.
 */
#include "engine/command_order.h"

#include "engine/command_table.h"

namespace calvera::engine {

std::size_t command_order_rank(std::string_view id)
{
    static const CommandTable table = command_table_new();
    const CommandSpec* spec = command_spec_by_id(table, id);
    return spec ? static_cast<std::size_t>(spec - table.specs.data()) : table.specs.size();
}

}
