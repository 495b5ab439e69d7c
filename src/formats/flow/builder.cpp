/*
 * Turns flow blocks into document blocks and sets up the document around them. Both entry points
 * make a Context over the target document and start convert_flow_blocks at depth 0. That function
 * groups list items into runs with one list definition each, hands paragraphs and tables to their
 * converters, and is entered again for the bodies of notes. The Context carries the known
 * revisions, so that equal tracked changes share one index. blocks_to_document also sets the code
 * style, the core properties and the final normalisation, which rtf_blocks_to_document leaves to
 * its caller.
 */
#include "formats/flow/builder.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/builder_internal.h"
#include "formats/flow/limits.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>

namespace calvera::formats::flow {

namespace builder_detail {

std::uint32_t intern_revision(Context& context, doc::RevisionKind kind, const FlowRevision& mark)
{
    // The source id counts in the key but is not written to the revision: marks of equal kind,
    // author and date with source ids 3 and 7 get two separate entries.
    RevisionKey key{kind, mark.author, mark.date, mark.source_id};
    if (const auto found = context.revisions.find(key); found != context.revisions.end())
        return found->second;
    auto& revisions = context.document.revisions.make_mut();
    // The index is the size before the push: with four revisions in the list, the new one gets
    // index 4. Taking it after push_back would point one past the entry.
    const auto index =
        static_cast<std::uint32_t>(std::min<std::size_t>(revisions.size(), std::numeric_limits<std::uint32_t>::max()));
    doc::Revision revision;
    revision.kind = kind;
    revision.author = mark.author;
    revision.date = mark.date;
    revisions.push_back(std::move(revision));
    context.revisions.emplace(std::move(key), index);
    return index;
}

namespace {

bool is_list_item(const FlowBlock& block)
{
    const FlowPara* para = block.para();
    return para && para->list != ListKind::None;
}

}

// `depth` decides when a table is flattened, `nesting` when content is dropped. Both are needed:
// flattening calls back with depth held at the limit, so only nesting still grows there and ends
// the recursion through tables inside tables.
doc::BlockList convert_flow_blocks(Context& context, std::span<const FlowBlock> blocks, std::size_t depth,
                                   std::size_t nesting)
{
    doc::BlockList out;
    if (nesting > kMaxNesting)
        return out;
    std::size_t i = 0;
    while (i < blocks.size()) {
        const FlowBlock& block = blocks[i];
        if (const FlowTable* table = block.table()) {
            ++i;
            // At the depth limit the table is given up but its content is kept, row by row and
            // cell by cell. A table of two rows and two columns with one paragraph in each cell
            // becomes four paragraphs in a row.
            if (depth >= kMaxTableDepth) {
                for (const auto& row : table->rows) {
                    for (const auto& cell : row.cells) {
                        auto inner = convert_flow_blocks(context, cell.blocks, kMaxTableDepth, nesting + 1);
                        std::move(inner.begin(), inner.end(), std::back_inserter(out));
                    }
                }
            } else if (auto converted = convert_flow_table(context, *table, depth, nesting)) {
                out.push_back(doc::share_block(std::move(*converted)));
            }
            continue;
        }
        if (!is_list_item(block)) {
            out.push_back(doc::share_block(convert_flow_para(context, *block.para(), std::nullopt)));
            ++i;
            continue;
        }
        std::size_t end = i;
        std::optional<ListKind> top_kind;
        // A run ends at the first block that is no list item, or at a level 0 item of another kind
        // than the level 0 items before it. Number, nested bullet, number stay one list; a number
        // and then a bullet, both at level 0, make two. The first item cannot break the loop,
        // since top_kind is still empty, so each run holds at least one item and the outer loop
        // moves on.
        while (end < blocks.size() && is_list_item(blocks[end])) {
            const FlowPara& para = *blocks[end].para();
            if (para.list_level == 0) {
                if (top_kind && *top_kind != para.list)
                    break;
                top_kind = para.list;
            }
            ++end;
        }
        // The run's end has to be known first, because new_list looks at the kinds of all its
        // items. The paragraphs then share the one id.
        const std::uint32_t list = new_list(context, blocks.subspan(i, end - i));
        for (; i < end; ++i)
            out.push_back(doc::share_block(convert_flow_para(context, *blocks[i].para(), list)));
    }
    return out;
}

}

namespace {

using builder_detail::Context;
using builder_detail::convert_flow_blocks;
using builder_detail::kCodeFont;
using builder_detail::kCodeStyleId;
using builder_detail::RevisionKey;

constexpr float kCodeFontSize = 10;

Context new_builder_context(doc::Document& document)
{
    Context context{document, {}};
    const auto& revisions = *document.revisions;
    for (std::size_t i = 0; i < revisions.size(); ++i) {
        const auto& revision = revisions[i];
        // Revisions with a move name stay out of the map, so an ordinary insertion or deletion by
        // the same author and date does not join a move.
        if (revision.move_name)
            continue;
        const auto index = static_cast<std::uint32_t>(std::min<std::size_t>(i, std::numeric_limits<std::uint32_t>::max()));
        // The first of several equal revisions keeps its place in the map. The key has no source
        // id, so only later marks without one can match a revision that was already in the
        // document.
        context.revisions.try_emplace(RevisionKey{revision.kind, revision.author, revision.date, std::nullopt}, index);
    }
    return context;
}

bool contains_code(std::span<const FlowBlock> blocks, std::size_t depth)
{
    for (const auto& block : blocks) {
        if (const FlowPara* para = block.para()) {
            if (para->kind == ParaKind::Code)
                return true;
            continue;
        }
        if (depth >= kMaxTableDepth)
            continue;
        // A block that is not a paragraph is taken to be a table, so the pointer is used without a
        // test; convert_flow_blocks relies on the same rule the other way round.
        for (const auto& row : block.table()->rows) {
            for (const auto& cell : row.cells) {
                if (contains_code(cell.blocks, depth + 1))
                    return true;
            }
        }
    }
    return false;
}

doc::Style code_style()
{
    doc::Style style;
    style.id = std::string(kCodeStyleId);
    style.name = std::string(kCodeStyleId);
    style.kind = doc::StyleKind::Paragraph;
    style.basedOn = OptStr("Normal");
    style.chr.font = OptStr(kCodeFont);
    style.chr.size = kCodeFontSize;
    // With no space before or after and a line spacing of 1, code paragraphs that follow each
    // other stand without gaps.
    style.para.spaceBefore = 0;
    style.para.spaceAfter = 0;
    style.para.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, 1};
    return style;
}

}

bool blocks_contain_code(std::span<const FlowBlock> blocks) { return contains_code(blocks, 0); }

doc::Document blocks_to_document(const FlowDoc& flow, const doc::SectionProps& section)
{
    doc::Document document = doc::new_document();
    document.lastSection = section;
    document.numbering = doc::Numbering{};
    if (blocks_contain_code(flow.blocks))
        doc::upsert_style(document.styles.make_mut(), code_style());
    Context context = new_builder_context(document);
    document.body = convert_flow_blocks(context, flow.blocks, 0, 0);
    auto& core = document.core.make_mut();
    core.title = flow.title;
    core.subject = flow.subject;
    core.creator = flow.author;
    core.keywords = flow.keywords;
    core.description = flow.description;
    core.created = flow.created;
    doc::normalize_document(document);
    return document;
}

doc::BlockList rtf_blocks_to_document(doc::Document& document, std::span<const FlowBlock> blocks)
{
    // The Context lasts for one call but is filled from the document's revisions, so a later
    // sub-story can reuse entries that an earlier one added.
    Context context = new_builder_context(document);
    doc::BlockList out = convert_flow_blocks(context, blocks, 0, 0);
    if (out.empty())
        out.push_back(doc::share_block(doc::new_paragraph()));
    return out;
}

}
