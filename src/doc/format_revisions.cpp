/*
 * Records formatting changes in two steps: plan_paragraph compares an old and a new paragraph and
 * lists the change records that must differ, then apply_plan writes them. The planning rests on
 * change_for, which decides for one set of properties, while record_story_prop_changes leads the
 * comparison through blocks and table cells. FormatRevisionContext carries the pass's chosen
 * revision and the list it belongs to. Resolving goes the other way: resolve_change takes a record
 * out and, on reject, restores the properties in it. Inserted and deleted rows are settled
 * separately, since that can remove rows and whole tables.
 */
#include "doc/format_revisions.h"

#include "doc/edit/table_edit.h"
#include "doc/props/overlay.h"

#include <algorithm>
#include <utility>

namespace calvera::doc {

namespace {

// Bounds the recursion through nested tables: a list at depth 16 is still handled, one at 17 is
// left as it is.
constexpr std::size_t kMaxTableDepth = 16;

}

SectionProps section_format_copy(const SectionProps& props)
{
    SectionProps copy = props;
    copy.headers = {};
    copy.footers = {};
    copy.fmtChange.reset();
    return copy;
}

std::uint32_t format_revision_index(FormatRevisionContext& context)
{
    if (context.revision)
        return *context.revision;
    auto& list = *context.revisions;
    // Runs from the newest entry back. A later call gets the cached index at once, which holds
    // only while nothing is removed from or reordered in the list.
    for (std::size_t i = list.size(); i-- > 0;) {
        const auto& r = list[i];
        if (r.kind == RevisionKind::Format && !r.move_name && r.author == context.author && r.date == context.date) {
            context.revision = static_cast<std::uint32_t>(i);
            return *context.revision;
        }
    }
    list.push_back(Revision{RevisionKind::Format, context.author, context.date, {}});
    context.revision = static_cast<std::uint32_t>(list.size() - 1);
    return *context.revision;
}

namespace {

// An update without a record means that the existing record must come off, which is not the same
// as no update.
template <typename Props>
struct Decision {
    bool update = false;
    std::optional<PropChange<Props>> record;
};

// One record's rule. `comparable` gives the formatting copy; the change member is `fmtChange`.
template <typename Props, typename Comparable>
Decision<Props> change_for(FormatRevisionContext& context, const Props& before, const Props& after,
                           Comparable comparable)
{
    const Props b = comparable(before);
    const Props a = comparable(after);
    const auto* old_change = before.fmtChange.get();
    const auto* new_change = after.fmtChange.get();
    // The edit left the formatting alone. If the old record vanished on the way, it is put back,
    // so that a formatting change still pending is not lost.
    if (b == a) {
        if (new_change || !old_change)
            return {};
        return {true, *old_change};
    }
    const auto* prior = context.prior_revisions;
    // The bounds test keeps a record whose index lies past the prior list from being looked up
    // there. When one author makes plain text bold and then also italic, plain stays the previous
    // formatting; going back to plain takes the record off.
    if (old_change && prior && old_change->rev < prior->size() && (*prior)[old_change->rev].author == context.author) {
        // A second change by the same author measures from the first one's baseline.
        if (comparable(old_change->old) == a)
            return {new_change != nullptr, std::nullopt};
        PropChange<Props> candidate{old_change->rev, comparable(old_change->old)};
        if (new_change && *new_change == candidate)
            return {};
        return {true, std::move(candidate)};
    }
    // For another author, or without prior revisions, the formatting just before this edit is the
    // baseline. Only here is a revision looked up or appended, so a pass that finds no difference
    // adds none to the list.
    PropChange<Props> candidate{format_revision_index(context), b};
    if (new_change && *new_change == candidate)
        return {};
    return {true, std::move(candidate)};
}

// Formatting given to one's own tracked insertion is part of that insertion.
bool own_insertion(const FormatRevisionContext& context, const CharProps& props)
{
    if (!props.ins)
        return false;
    const auto& list = *context.revisions;
    return *props.ins < list.size() && list[*props.ins].author == context.author;
}

}

FormatChangeDecision char_props_change_for(FormatRevisionContext& context, const CharProps& before,
                                           const CharProps& after)
{
    auto d = change_for(context, before, after, char_props_formatting);
    return {d.update, std::move(d.record)};
}

namespace {

// What a paragraph's comparison found: the run ranges, the mark and the paragraph properties whose
// change records must change. Planned on the unchanged paragraph, so one without changes is never
// copied out of the blocks it shares with undo steps.
struct ParagraphPlan {
    struct Range {
        std::uint64_t start;
        std::uint64_t end;
        std::optional<PropChange<CharProps>> record;
    };
    std::vector<Range> runs;
    FormatChangeDecision mark;
    Decision<ParaProps> props;

    bool empty() const { return runs.empty() && !mark.update && !props.update; }
};

// Walks both run lists at once and compares each stretch on which neither changes: runs of 5 and 5
// against 3 and 7 give 0-3, 3-5 and 5-10. The texts must match, because the stretches are paired
// by position alone.
ParagraphPlan plan_paragraph(FormatRevisionContext& context, const Paragraph& old, const Paragraph& now)
{
    ParagraphPlan plan;
    if (old.text() != now.text())
        return plan;
    const auto& old_runs = old.runs();
    const auto& new_runs = now.runs();
    std::size_t i = 0;
    std::size_t j = 0;
    std::uint64_t old_start = 0;
    std::uint64_t new_start = 0;
    while (i < old_runs.size() && j < new_runs.size()) {
        const std::uint64_t old_end = old_start + old_runs[i].len;
        const std::uint64_t new_end = new_start + new_runs[j].len;
        const std::uint64_t from = std::max(old_start, new_start);
        const std::uint64_t to = std::min(old_end, new_end);
        if (from < to && !own_insertion(context, *new_runs[j].props)) {
            auto d = char_props_change_for(context, *old_runs[i].props, *new_runs[j].props);
            if (d.update)
                plan.runs.push_back({from, to, std::move(d.record)});
        }
        const bool old_first = old_end <= new_end;
        const bool new_first = new_end <= old_end;
        if (old_first) {
            old_start = old_end;
            ++i;
        }
        if (new_first) {
            new_start = new_end;
            ++j;
        }
    }
    if (!own_insertion(context, now.mark()))
        plan.mark = char_props_change_for(context, old.mark(), now.mark());
    // own_insertion guards runs and the mark only; paragraph properties are compared even when the
    // mark is an insertion by the same author.
    plan.props = change_for(context, old.props(), now.props(), para_props_formatting);
    return plan;
}

void apply_plan(ParagraphPlan plan, Paragraph& now)
{
    // The ranges stay valid while they are applied, since setting properties can split runs but
    // moves no text.
    for (auto& range : plan.runs) {
        const auto& record = range.record;
        (void)apply_char_props(now, range.start, range.end, [&record](CharProps& c) {
            if (record)
                c.fmtChange = *record;
            else
                c.fmtChange.reset();
        });
    }
    {
        auto edit = now.edit();
        if (plan.mark.update) {
            if (plan.mark.record)
                edit.mark().fmtChange = std::move(*plan.mark.record);
            else
                edit.mark().fmtChange.reset();
        }
        if (plan.props.update) {
            if (plan.props.record)
                edit.props().fmtChange = std::move(*plan.props.record);
            else
                edit.props().fmtChange.reset();
        }
    }
    normalize_runs(now);
}

}

void record_paragraph_prop_changes(FormatRevisionContext& context, const Paragraph& old, Paragraph& now)
{
    auto plan = plan_paragraph(context, old, now);
    if (!plan.empty())
        apply_plan(std::move(plan), now);
}

void record_story_prop_changes(FormatRevisionContext& context, const BlockList& old, BlockList& now,
                               std::size_t depth)
{
    if (depth > kMaxTableDepth || old.size() != now.size() || old.empty())
        return;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (old[i].shares_with(now[i]))
            continue;
        const Block& o = *old[i];
        const Block& n = *now[i];
        if (o.is_paragraph() && n.is_paragraph()) {
            auto plan = plan_paragraph(context, *o.paragraph(), *n.paragraph());
            if (!plan.empty())
                apply_plan(std::move(plan), *make_block_mut(now[i]).paragraph());
        } else if (o.is_table() && n.is_table()) {
            const Table& ot = *o.table();
            if (ot.rows.size() != n.table()->rows.size())
                continue;
            // The table is made writable before its cells are compared, since the walk needs their
            // block lists to write to. The properties of the table, its rows and its cells are not
            // compared here.
            Table& nt = *make_block_mut(now[i]).table();
            for (std::size_t r = 0; r < ot.rows.size(); ++r) {
                const auto& orow = ot.rows[r];
                auto& nrow = nt.rows[r];
                if (orow.cells.size() != nrow.cells.size() || orow.cells.empty())
                    continue;
                for (std::size_t c = 0; c < orow.cells.size(); ++c)
                    record_story_prop_changes(context, orow.cells[c].blocks, nrow.cells[c].blocks, depth + 1);
            }
        }
    }
}

void record_paragraph_format_changes(const Paragraph& old, Paragraph& now, std::vector<Revision>& revisions,
                                     const std::string& author, const std::string& date)
{
    // Without prior revisions each difference is measured from `old` itself. The context is new
    // for every call, yet calls with the same author and date share a revision, as
    // format_revision_index finds the one appended earlier.
    FormatRevisionContext context{author, date, std::nullopt, nullptr, &revisions};
    record_paragraph_prop_changes(context, old, now);
}

// --- Resolving -------------------------------------------------------------------------------------

namespace {

// Takes the change record out; on reject the previous properties come back, with what `keep`
// carries over from the current record.
template <typename Props, typename Keep>
void resolve_change(Props& props, bool accept, Keep keep)
{
    if (!props.fmtChange)
        return;
    // The record is moved out first because props, which holds it, is overwritten below. `keep`
    // runs before that, while the current values can still be moved across.
    auto change = std::move(*props.fmtChange);
    props.fmtChange.reset();
    if (accept)
        return;
    Props restored = std::move(change.old);
    // The stored properties could carry a record of their own; one reject must leave none.
    restored.fmtChange.reset();
    keep(restored, props);
    props = std::move(restored);
}

template <typename Props>
void resolve_plain(Props& props, bool accept)
{
    resolve_change(props, accept, [](Props&, Props&) {});
}

}

void resolve_char_props_change(CharProps& props, bool accept)
{
    resolve_change(props, accept, [](CharProps& restored, CharProps& current) {
        restored.link = std::move(current.link);
        restored.ins = current.ins;
        restored.del = current.del;
    });
}

void resolve_para_props_change(ParaProps& props, bool accept)
{
    // Cleared here as well because resolve_change returns at once when there is no format record;
    // the restored copy may hold one too and is cleared in turn.
    props.numChange.reset();
    resolve_change(props, accept, [](ParaProps& restored, ParaProps&) { restored.numChange.reset(); });
}

void resolve_section_props_change(SectionProps& props, bool accept)
{
    // On reject the current stories stay, since a copy made by section_format_copy has none to
    // give back.
    resolve_change(props, accept, [](SectionProps& restored, SectionProps& current) {
        restored.headers = std::move(current.headers);
        restored.footers = std::move(current.footers);
    });
}

void resolve_table_props_change(Table& table, bool accept) { resolve_plain(table.props, accept); }
void resolve_row_props_change(Row& row, bool accept)
{
    // The row's own insertion or deletion is no formatting: rejecting a formatting change keeps it.
    resolve_change(row.props, accept, [](RowProps& restored, RowProps& current) {
        restored.ins = current.ins;
        restored.del = current.del;
    });
}
void resolve_cell_props_change(Cell& cell, bool accept) { resolve_plain(cell.props, accept); }

void resolve_block_prop_changes(BlockList& blocks, bool accept, std::size_t depth)
{
    if (depth > kMaxTableDepth)
        return;
    for (auto& handle : blocks) {
        if (handle->is_table()) {
            Table& table = *make_block_mut(handle).table();
            resolve_table_props_change(table, accept);
            for (auto& row : table.rows) {
                resolve_row_props_change(row, accept);
                for (auto& cell : row.cells) {
                    resolve_cell_props_change(cell, accept);
                    resolve_block_prop_changes(cell.blocks, accept, depth + 1);
                }
            }
        } else if (const auto* section = handle->paragraph()->section(); section && section->fmtChange) {
            auto edit = make_block_mut(handle).paragraph()->edit();
            resolve_section_props_change(*edit.section(), accept);
        }
    }
}

bool resolve_row_revision(Table& table, std::size_t row, bool accept)
{
    if (row >= table.rows.size())
        return false;
    // This reference points into the row that remove_row takes out, so `goes` is settled before
    // the call and props is not read after it.
    RowProps& props = table.rows[row].props;
    if (!props.ins && !props.del)
        return false;
    // With both marks the row goes either way: rejecting undoes its insertion, and accepting
    // carries out its deletion.
    const bool goes = (props.ins && props.del) || (accept ? props.del.has_value() : props.ins.has_value());
    if (goes) {
        remove_row(table, row);
        return true;
    }
    props.ins.reset();
    props.del.reset();
    return false;
}

namespace {

bool has_row_revision(const Table& table)
{
    return std::any_of(table.rows.begin(), table.rows.end(),
                       [](const Row& row) { return row.props.ins || row.props.del; });
}

bool has_nested_table(const Table& table)
{
    for (const auto& row : table.rows)
        for (const auto& cell : row.cells)
            for (const auto& block : cell.blocks)
                if (block->is_table())
                    return true;
    return false;
}

}

void resolve_row_revisions(BlockList& blocks, bool accept, std::size_t depth)
{
    if (depth > kMaxTableDepth)
        return;
    // Backwards, so that erasing a table does not shift the indices still to be visited; the rows
    // below run backwards for the same reason.
    for (std::size_t k = blocks.size(); k-- > 0;) {
        if (!blocks[k]->is_table())
            continue;
        const Table& seen = *blocks[k]->table();
        // Read through the shared block first, so that a table with nothing to resolve is not made
        // writable. A nested table is reason enough to go on, as only the recursion finds out
        // whether it holds revisions.
        if (!has_row_revision(seen) && !has_nested_table(seen))
            continue;
        Table& table = *make_block_mut(blocks[k]).table();
        for (std::size_t r = table.rows.size(); r-- > 0;) {
            // Once the row is gone, index r names the row that followed it, already handled, or
            // none at all.
            if (resolve_row_revision(table, r, accept))
                continue;
            for (auto& cell : table.rows[r].cells)
                resolve_row_revisions(cell.blocks, accept, depth + 1);
        }
        if (table.rows.empty())
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

}
