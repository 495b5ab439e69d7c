#pragma once

// What the builder's units share: builder.cpp walks the block lists and makes the document,
// builder_paragraph.cpp converts paragraphs and their inline items, builder_table.cpp tables and
// builder_lists.cpp list definitions. Only units of this folder include it.

#include "doc/block.h"
#include "doc/document.h"
#include "doc/lists/numbering.h"
#include "formats/flow/flow_model.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace calvera::formats::flow::builder_detail {

// The style of code paragraphs, which the builder adds to the document when a paragraph needs it,
// and the font it sets: a code paragraph's spans leave it to the style.
inline constexpr std::string_view kCodeStyleId = "Code";
inline constexpr std::string_view kCodeFont = "Courier New";

using RevisionKey = std::tuple<doc::RevisionKind, std::string, std::string, std::optional<std::uint32_t>>;

struct Context {
    doc::Document& document;
    std::map<RevisionKey, std::uint32_t> revisions;
    bool in_note = false;  // a note inside a note is left out
    // The level templates every new list starts from, made once: a long document has hundreds of lists.
    std::vector<doc::Level> numbered_levels;
    std::vector<doc::Level> bullet_levels;
};

// The revision the mark stands for: an existing one of equal kind, author and date, or a new one
// appended to the document's list.
[[nodiscard]] std::uint32_t intern_revision(Context& context, doc::RevisionKind kind, const FlowRevision& mark);

[[nodiscard]] doc::BlockList convert_flow_blocks(Context& context, std::span<const FlowBlock> blocks, std::size_t depth,
                                                 std::size_t nesting);
// `list` is the numbering of a list item; none outside lists.
[[nodiscard]] doc::Paragraph convert_flow_para(Context& context, const FlowPara& para,
                                               std::optional<std::uint32_t> list);
// None when no row has a cell.
[[nodiscard]] std::optional<doc::Table> convert_flow_table(Context& context, const FlowTable& table, std::size_t depth,
                                                           std::size_t nesting);
// A new list definition for a run of list items; returns its numbering id.
[[nodiscard]] std::uint32_t new_list(Context& context, std::span<const FlowBlock> run);

}
