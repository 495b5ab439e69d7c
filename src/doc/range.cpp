/*
 * Walks nested tables to visit paragraphs, to find style references and to rename them. The visit
 * uses its own stack and has no depth limit, while the search and the rename recurse and stop at
 * kMaxStyleSearchDepth. The rename runs the search first on each block in a cell, so that it asks
 * for a mutable block only where something will change.
 */
#include "doc/range.h"

#include <utility>
#include <vector>

namespace calvera::doc {

namespace {

constexpr std::uint64_t kObjectCharBytes = 3;  // U+FFFC in UTF-8

// Pushes last to first so that pops come out in reading order: cells (p1, p2) and (p3) are pushed
// as p3, p2, p1 and popped as p1, p2, p3. The stack holds plain pointers into the table, so the
// blocks must stay in place during the walk.
void push_cells_reversed(const Table& table, std::vector<const Block*>& stack)
{
    for (auto row = table.rows.rbegin(); row != table.rows.rend(); ++row)
        for (auto cell = row->cells.rbegin(); cell != row->cells.rend(); ++cell)
            for (auto block = cell->blocks.rbegin(); block != cell->blocks.rend(); ++block)
                stack.push_back(&**block);
}

bool paragraph_uses_style(const Paragraph& paragraph, std::string_view style_id)
{
    if (paragraph.props().style == style_id || paragraph.mark().style == style_id)
        return true;
    for (const Run& run : paragraph.runs())
        if (run.props->style == style_id)
            return true;
    return false;
}

void rename(OptStr& style, std::string_view old_id, std::optional<std::string_view> new_id)
{
    if (style != old_id)
        return;
    if (new_id)
        style = OptStr(*new_id);
    else
        style.reset();
}

// Returns 1 however many references the paragraph held, and 0 without opening an edit when it held
// none.
std::size_t rename_in_paragraph(Paragraph& paragraph, std::string_view old_id, std::optional<std::string_view> new_id)
{
    if (!paragraph_uses_style(paragraph, old_id))
        return 0;
    {
        // The inner scope ends this edit before normalize_runs works on the same paragraph.
        ParagraphEdit edit = paragraph.edit();
        rename(edit.props().style, old_id, new_id);
        rename(edit.mark().style, old_id, new_id);
        // Testing first keeps make_mut away from runs that do not use the old style.
        for (Run& run : edit.runs())
            if (run.props->style == old_id)
                rename(run.props.make_mut().style, old_id, new_id);
    }
    // Two runs that differed only in the old style are one run now.
    normalize_runs(paragraph);
    return 1;
}

}

void for_each_paragraph(const Block& block, const ParagraphVisitor& visit)
{
    if (const Paragraph* paragraph = block.paragraph()) {
        visit(*paragraph);
        return;
    }
    // An explicit stack: documents from outside may nest tables deeper than the call stack allows.
    std::vector<const Block*> stack;
    push_cells_reversed(*block.table(), stack);
    while (!stack.empty()) {
        const Block* next = stack.back();
        stack.pop_back();
        if (const Paragraph* paragraph = next->paragraph())
            visit(*paragraph);
        else
            push_cells_reversed(*next->table(), stack);
    }
}

bool block_uses_style(const Block& block, std::string_view style_id, std::size_t depth)
{
    if (const Paragraph* paragraph = block.paragraph())
        return paragraph_uses_style(*paragraph, style_id);
    // Paragraphs are answered before this test, so one in a cell of a level 15 table is still
    // found, while a table in that cell, at level 16, is not.
    if (depth >= kMaxStyleSearchDepth)
        return false;
    for (const Row& row : block.table()->rows)
        for (const Cell& cell : row.cells)
            for (const SharedBlock& inner : cell.blocks)
                if (block_uses_style(*inner, style_id, depth + 1))
                    return true;
    return false;
}

std::size_t rename_style_references(Block& block, std::string_view old_id, std::optional<std::string_view> new_id,
                                    std::size_t depth)
{
    if (Paragraph* paragraph = block.paragraph())
        return rename_in_paragraph(*paragraph, old_id, new_id);
    if (depth >= kMaxStyleSearchDepth)
        return 0;
    std::size_t changed = 0;
    for (Row& row : block.table()->rows) {
        for (Cell& cell : row.cells) {
            for (SharedBlock& inner : cell.blocks) {
                // This test must accept no more than the recursive call can rename; otherwise a
                // block would be made mutable for nothing.
                const bool uses = inner->is_paragraph()
                                      ? paragraph_uses_style(*inner->paragraph(), old_id)
                                      : depth + 1 < kMaxStyleSearchDepth && block_uses_style(*inner, old_id, depth + 1);
                if (uses)
                    changed += rename_style_references(make_block_mut(inner), old_id, new_id, depth + 1);
            }
        }
    }
    return changed;
}

// Only the offset moves, from 5 to 8 for example; that an object really starts at `pos` is not
// checked.
Pos pos_after_object(const Pos& pos)
{
    Pos after = pos;
    after.off += kObjectCharBytes;
    return after;
}

}
