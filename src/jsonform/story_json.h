#pragma once

// The JSON form of story content: a block (a paragraph or a table, tagged by `kind`), and a
// story's list of blocks, which is what the body, a part, a cell and a note separator hold.
// Blocks are read through the buffered route: each block is captured whole and read from its
// capture, nested blocks of cells included.

#include "doc/block.h"
#include "json/error.h"

#include <string>
#include <string_view>

namespace calvera::json {
class Sink;
class Value;
}

namespace calvera::jsonform {

[[nodiscard]] json::Result<doc::Block> read_block_json(std::string_view text);
[[nodiscard]] json::Result<doc::Block> read_block_value(const json::Value& value);
[[nodiscard]] std::string write_block_pretty(const doc::Block& block);
[[nodiscard]] json::Result<void> write_block_compact(const doc::Block& block, json::Sink& sink);
[[nodiscard]] json::Value block_to_json(const doc::Block& block);

[[nodiscard]] json::Result<doc::BlockList> read_blocks_json(std::string_view text);
[[nodiscard]] json::Result<doc::BlockList> read_blocks_value(const json::Value& value);
[[nodiscard]] std::string write_blocks_pretty(const doc::BlockList& blocks);
[[nodiscard]] json::Result<void> write_blocks_compact(const doc::BlockList& blocks, json::Sink& sink);
[[nodiscard]] json::Value blocks_to_json(const doc::BlockList& blocks);

}
