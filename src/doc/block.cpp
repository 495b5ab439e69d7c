#include "doc/block.h"

#include <type_traits>

namespace calvera::doc {

// Moves stay noexcept, as the variant's own are, so that vectors of blocks keep moving them.
static_assert(std::is_nothrow_move_constructible_v<Block::Value>);
static_assert(std::is_nothrow_move_assignable_v<Block::Value>);

Block::Block(Paragraph paragraph) : value(std::move(paragraph)) {}
Block::Block(Table table) : value(base::Box<Table>(std::move(table))) {}

Block::Block(const Block& other) = default;
Block::Block(Block&& other) noexcept = default;
Block& Block::operator=(const Block& other) = default;
Block& Block::operator=(Block&& other) noexcept = default;
Block::~Block() = default;

bool operator==(const Block& a, const Block& b) { return a.value == b.value; }

}

namespace calvera::base {

template class Cow<doc::Block>;

}
