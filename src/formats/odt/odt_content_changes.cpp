/*
 * Carries tracked changes from an ODT document into the flow being built. Changed regions are
 * collected first: open_deleted_content and end_deleted_content divert a deletion's content into
 * its region, and close_changed_region files the region in m_changes under its id. Marks and
 * points in the body then look regions up by that id, so a region has to be filed before the body
 * refers to it. An insertion becomes an open mark that open_insertion reports, while a deletion's
 * paragraphs are put back at their point, marked as deleted.
 */
#include "formats/odt/odt_reader_internal.h"

#include <algorithm>
#include <utility>

namespace calvera::formats::odt::content {

FlowRevision region_revision(const ChangedRegion& region)
{
    FlowRevision revision;
    revision.author = std::string(base::trim_whitespace(region.author));
    revision.date = std::string(base::trim_whitespace(region.date));
    revision.source_id = region.seq;
    return revision;
}

void append_runs(FlowPara& to, const FlowPara& from)
{
    for (const FlowInline& item : from.inlines) {
        if (const auto* span = std::get_if<FlowSpan>(&item.value))
            flow::push_text_run(to.inlines, span->text, span->style);
        else
            to.inlines.push_back(item);
    }
}

// Inside deleted content only its own marks count, so an insertion open in the body does not leak
// into it. Where several are open, the latest one wins.
const std::optional<FlowRevision> ContentPass::open_insertion() const
{
    const auto& marks = m_deleted ? m_deleted->marks : m_marks;
    if (marks.empty())
        return std::nullopt;
    return marks.back().revision;
}

void ContentPass::open_deleted_content()
{
    // Pushed before the sizes are recorded, so the saved container count includes it;
    // end_deleted_content subtracts one to find it again.
    m_containers.emplace_back();
    DeletedContent deleted;
    deleted.containers = m_containers.size();
    deleted.tables = m_tables.size();
    deleted.cells = m_cells.size();
    deleted.saved_lists = m_saved_lists.size();
    deleted.spans = m_spans.size();
    deleted.text_boxes = m_text_boxes.size();
    deleted.lists = std::move(m_lists);
    m_lists = ListStacks{};
    m_deleted = std::move(deleted);
}

void ContentPass::end_deleted_content()
{
    // Has to come first, while m_deleted is still set and the deleted content's containers are in
    // place.
    finish_paragraph();
    DeletedContent deleted = std::move(*m_deleted);
    m_deleted.reset();
    std::vector<FlowBlock> joined;
    // Joins the deletion's container and those left open above it, in order. With one container
    // before opening, the saved count is 2 and joining starts at index 1.
    const std::size_t from = deleted.containers == 0 ? 0 : deleted.containers - 1;
    for (std::size_t i = from; i < m_containers.size(); ++i)
        for (auto& block : m_containers[i])
            joined.push_back(std::move(block));
    if (from < m_containers.size())
        m_containers.resize(from);
    if (m_containers.empty())
        m_containers.emplace_back();
    // The size tests make these resizes only shrink: entries left open inside the deletion are
    // dropped, and none are invented if a stack is already shorter.
    if (m_tables.size() > deleted.tables)
        m_tables.resize(deleted.tables);
    if (m_cells.size() > deleted.cells)
        m_cells.resize(deleted.cells);
    if (m_saved_lists.size() > deleted.saved_lists)
        m_saved_lists.resize(deleted.saved_lists);
    if (m_spans.size() > deleted.spans)
        m_spans.resize(deleted.spans);
    if (m_text_boxes.size() > deleted.text_boxes)
        m_text_boxes.resize(deleted.text_boxes);
    m_lists = std::move(deleted.lists);
    m_frame.reset();
    m_collecting_alt = false;
    m_continuation = false;
    if (m_region)
        m_region->blocks = std::move(joined);
}

void ContentPass::close_changed_region()
{
    if (!m_region)
        return;
    ChangedRegion region = std::move(*m_region);
    m_region.reset();
    if (region.kind == RegionKind::Unset)
        return;
    // The key is a copy because the region is moved in the same call. A later region with the same
    // id replaces the earlier one.
    std::string key = region.id;
    m_changes.insert_or_assign(std::move(key), std::move(region));
}

// A region still open here is discarded, not filed.
void ContentPass::leave_tracked_area()
{
    if (m_deleted)
        end_deleted_content();
    m_in_tracked = false;
    m_region.reset();
}

// Starts are ignored for unknown ids, regions other than insertions, ids already open and a full
// list. Ends remove by id, not from the top, so ranges may overlap: after start a, start b, end a,
// b remains open.
void ContentPass::change_mark(std::vector<ChangeMark>& marks, bool start, std::span<const OdtAttr> attrs)
{
    const auto id = find_attr(attrs, "text:change-id");
    if (!id)
        return;
    if (start) {
        const auto it = m_changes.find(std::string(*id));
        if (it == m_changes.end() || it->second.kind != RegionKind::Insertion || marks.size() >= kMaxMarks)
            return;
        if (std::any_of(marks.begin(), marks.end(), [&](const ChangeMark& m) { return m.id == *id; }))
            return;
        marks.push_back({std::string(*id), region_revision(it->second)});
    } else {
        const auto it = std::find_if(marks.begin(), marks.end(), [&](const ChangeMark& m) { return m.id == *id; });
        if (it != marks.end())
            marks.erase(it);
    }
}

void ContentPass::change_point(std::span<const OdtAttr> attrs)
{
    const auto id = find_attr(attrs, "text:change-id");
    if (!id)
        return;
    const auto it = m_changes.find(std::string(*id));
    if (it == m_changes.end() || it->second.kind != RegionKind::Deletion)
        return;
    ChangedRegion region = std::move(it->second);
    // Removing the entry means a second point with the same id inserts nothing.
    m_changes.erase(it);
    insert_deleted_content(std::move(region.blocks), region_revision(region));
}

// Keeps only paragraphs, and in them only text spans and bookmarks. With a paragraph open, several
// deleted ones split it: at "x|y", deleted A, B and C emit "xA" and "B" and leave "C" open for y
// to follow. The marks on xA and B are deleted, so removing the deletion joins x and y again.
void ContentPass::insert_deleted_content(std::vector<FlowBlock> blocks, const FlowRevision& revision)
{
    std::vector<FlowPara> deleted;
    for (FlowBlock& block : blocks) {
        FlowPara* para = block.para();
        if (!para)
            continue;
        std::vector<FlowInline> kept;
        for (FlowInline& item : para->inlines) {
            if (auto* span = std::get_if<FlowSpan>(&item.value)) {
                span->style.del = revision;
                kept.push_back(std::move(item));
            } else if (std::holds_alternative<FlowInline::Bookmark>(item.value)) {
                kept.push_back(std::move(item));
            }
        }
        para->inlines = std::move(kept);
        deleted.push_back(std::move(*para));
    }
    if (deleted.empty())
        return;
    if (!m_paragraph) {
        m_continuation = false;
        for (FlowPara& para : deleted) {
            para.mark_del = revision;
            emit_paragraph(std::move(para));
        }
        return;
    }
    if (deleted.size() == 1) {
        append_runs(*m_paragraph, deleted[0]);
        return;
    }
    FlowPara p = std::move(*m_paragraph);
    m_paragraph.reset();
    append_runs(p, deleted[0]);
    // p now ends where the first deleted paragraph ended, so it takes over that paragraph's
    // insertion mark.
    p.mark_ins = deleted[0].mark_ins;
    p.mark_del = revision;
    const ListKind list = p.list;
    const std::uint8_t level = p.list_level;
    const auto align = p.align;
    emit_paragraph(std::move(p));
    flush_after();
    for (std::size_t i = 1; i + 1 < deleted.size(); ++i) {
        deleted[i].mark_del = revision;
        emit_paragraph(std::move(deleted[i]));
    }
    const FlowPara& last = deleted.back();
    // The reopened paragraph keeps the split one's list and level but takes kind and heading level
    // from the last deleted paragraph. It gets no mark_del, as its end belongs to the surviving
    // text.
    FlowPara q;
    q.list = list;
    q.list_level = level;
    q.kind = last.kind;
    q.heading_level = last.heading_level;
    q.align = last.align ? last.align : align;
    append_runs(q, last);
    m_paragraph = std::move(q);
}

}
