#pragma once

// A block of a story: a paragraph or a table. Stories never hold blocks by value; every block list
// holds shared handles (SharedBlock), and make_block_mut is the one way to change a block.

#include "base/box.h"
#include "base/cow.h"
#include "doc/paragraph.h"
#include "doc/table.h"
#include "json/field_table.h"

#include <array>
#include <string_view>
#include <utility>
#include <variant>

namespace calvera::doc {

struct Block {
    // The variant index is the JSON form's variant index: 0 "para", 1 "table". The table stands
    // behind a box because a block is as large as its largest alternative, and documents hold far
    // more paragraphs than tables; the box copies and compares deeply, as the table itself would.
    using Value = std::variant<Paragraph, base::Box<Table>>;
    Value value;

    Block() = default;
    Block(Paragraph paragraph);
    Block(Table table);

    // Copying, moving, destroying and comparing a block instantiate the same operations for a
    // paragraph and for a table with its rows, cells and properties; the model's headers reach
    // nearly every file, so these are compiled once, in block.cpp.
    Block(const Block& other);
    Block(Block&& other) noexcept;
    Block& operator=(const Block& other);
    Block& operator=(Block&& other) noexcept;
    ~Block();

    bool is_paragraph() const { return value.index() == 0; }
    bool is_table() const { return value.index() == 1; }
    const Paragraph* paragraph() const { return std::get_if<Paragraph>(&value); }
    Paragraph* paragraph() { return std::get_if<Paragraph>(&value); }
    const Table* table() const
    {
        const auto* boxed = std::get_if<base::Box<Table>>(&value);
        return boxed ? boxed->get() : nullptr;
    }
    Table* table()
    {
        auto* boxed = std::get_if<base::Box<Table>>(&value);
        return boxed ? boxed->get() : nullptr;
    }

    friend bool operator==(const Block& a, const Block& b);
};

}

// Every story holds its blocks through these handles; block.cpp makes, copies and compares them.
namespace calvera::base {

extern template class Cow<doc::Block>;

}

namespace calvera::doc {

// Opens the block for change: in place when this handle is its only holder, otherwise the handle
// is pointed at a fresh deep copy (clone_block) and the other holders keep the old block.
inline Block& make_block_mut(SharedBlock& block) { return block.make_mut(); }

// A deep copy: a paragraph field by field with its stamp kept; a table with its rows and cells,
// each cell copying only the handles of its blocks.
[[nodiscard]] inline Block clone_block(const Block& block) { return block; }

// A new handle holding the block, its only holder.
[[nodiscard]] inline SharedBlock share_block(Block block) { return SharedBlock(std::move(block)); }

inline constexpr std::array<std::string_view, 2> kBlockNames = {"para", "table"};

}

namespace calvera::json {

template <>
struct Variant<doc::Block> {
    static constexpr std::string_view name = "Block";
    static constexpr auto member = &doc::Block::value;
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "kind";
    static constexpr auto names = doc::kBlockNames;
};

}
