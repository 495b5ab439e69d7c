#pragma once

// What the units of the story writer share: write_blocks.cpp writes block lists, tables, section
// properties and the revision marks around their contents, write_paragraph.cpp paragraphs and their
// runs. Only those units include it.

#include "docx/write/write_context.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx::write_blocks_detail {

inline const doc::Revision* revision_at(const WriterContext& ctx, std::uint32_t index)
{
    const auto& revisions = *ctx.document.revisions;
    return index < revisions.size() ? &revisions[index] : nullptr;
}

inline bool is_format(const doc::Revision* rev) { return rev && rev->kind == doc::RevisionKind::Format; }
inline bool is_move(const doc::Revision* rev) { return rev && rev->move_name.has_value(); }

// The wrapper name of a revision mark, or empty when a format revision writes none.
[[nodiscard]] std::string_view wrapper_name(const WriterContext& ctx, std::uint32_t index, bool insert);

using Membership = std::pair<std::uint32_t, bool>;  // revision index, moved-to

// The move ranges a run of these properties stands in.
[[nodiscard]] std::vector<Membership> move_memberships(const WriterContext& ctx, const doc::CharProps& p);
// Closes the open move ranges the list leaves out and opens those it adds; an empty list closes them all.
void sync_move_ranges(WriterContext& ctx, std::string& out, const std::vector<Membership>& list);

// A paragraph of a block list; a drop cap splits it into the capital's paragraph and the rest.
void write_block_paragraph(WriterContext& ctx, std::string& out, const doc::Paragraph& para,
                           RelationshipRegistry& rels, bool is_body, std::uint32_t depth);

}
