/*
 * Compiles the JSON reading and writing of blocks, their holders and lists, and tables, then
 * offers it as plain functions. One block or a whole list comes in from text or a value tree, and
 * goes out as indented text, compact text through a sink, or a tree.
 */
#include "jsonform/story_json.h"

#include "doc/block.h"
#include "doc/paragraph_fields.h"
#include "doc/table_fields.h"
#include "jsonform/story_instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Block)
CALVERA_JSONFORM_INSTANTIATE(base::Cow<doc::Block>)
CALVERA_JSONFORM_INSTANTIATE(std::vector<base::Cow<doc::Block>>)
CALVERA_JSONFORM_INSTANTIATE(doc::Table)

namespace calvera::jsonform {

json::Result<doc::Block> read_block_json(std::string_view text) { return json::read_json<doc::Block>(text); }

json::Result<doc::Block> read_block_value(const json::Value& value) { return json::read_tree<doc::Block>(value); }

std::string write_block_pretty(const doc::Block& block) { return json::to_pretty(block); }

json::Result<void> write_block_compact(const doc::Block& block, json::Sink& sink)
{
    // The sink's first failure ends the write and is returned unchanged; pieces it took before
    // that are not withdrawn.
    return json::to_compact(block, sink);
}

// A tree keeps object keys sorted, so their order can differ from the text forms.
json::Value block_to_json(const doc::Block& block) { return json::to_tree(block); }

json::Result<doc::BlockList> read_blocks_json(std::string_view text) { return json::read_json<doc::BlockList>(text); }

json::Result<doc::BlockList> read_blocks_value(const json::Value& value)
{
    return json::read_tree<doc::BlockList>(value);
}

std::string write_blocks_pretty(const doc::BlockList& blocks) { return json::to_pretty(blocks); }

json::Result<void> write_blocks_compact(const doc::BlockList& blocks, json::Sink& sink)
{
    return json::to_compact(blocks, sink);
}

json::Value blocks_to_json(const doc::BlockList& blocks) { return json::to_tree(blocks); }

}
