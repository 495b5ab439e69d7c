/*
 * Turns the start of each XML element into changes of the ContentPass state. A start first counts
 * depth, then passes a row of gates (skipped subtree, outside the body, change info, tracked
 * changes) before it is dispatched by local name. Paragraphs, spans, lists, tables, cells and text
 * boxes push state here that the matching element end pops, so a start that is refused must set
 * m_skip, or its end would pop something else. Limits on lists, tables, regions and text boxes are
 * enforced that way.
 */
#include "formats/odt/odt_reader_internal.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace calvera::formats::odt::content {

void ContentPass::start(const OdtEvent& event)
{
    // Starts at the limit are merely counted. The start that finds m_depth equal to kMaxDepth
    // leaves it one above, and end() recognises that by m_depth > kMaxDepth and undoes the count
    // without acting, so both sides ignore the same elements.
    if (m_depth >= kMaxDepth) {
        ++m_depth;
        return;
    }
    ++m_depth;
    if (event.name == "office:text") {
        m_in_body = true;
        return;
    }
    // m_skip is the number of open elements in an ignored subtree. The element that begins it sets
    // 1, and starts and ends inside move it: a note holding one paragraph goes 1, 2, 1, 0, so
    // handling resumes right after the note's own end.
    if (m_skip > 0) {
        ++m_skip;
        return;
    }
    if (!m_in_body)
        return;
    const std::string_view local = local_name(event.name);
    // Inside change info a start merely selects the field that text() appends to; the next end
    // sets it back to None, so blanks between the elements are not collected.
    if (m_collecting_info) {
        if (local == "creator")
            m_info_target = InfoTarget::Author;
        else if (local == "date")
            m_info_target = InfoTarget::Date;
        else
            m_info_target = InfoTarget::None;
        return;
    }
    if (m_in_tracked) {
        // While no deletion is open the tracked area yields bookkeeping alone. Once m_deleted is
        // set, ordinary elements fall through to dispatch_start, so deleted paragraphs are built
        // by the same code as body paragraphs.
        if (!m_deleted) {
            tracked_change_start(event, local);
            return;
        }
        // Marks met in deleted content go on that content's own stack, which append_text reads
        // while m_deleted is set; the body's m_marks stays untouched.
        if (local == "change-start" || local == "change-end") {
            change_mark(m_deleted->marks, local == "change-start", event.attrs);
            return;
        }
        if (local == "change" || local == "deletion" || local == "insertion" || local == "format-change" ||
            local == "changed-region" || local == "tracked-changes") {
            // Tracking elements nested in deleted content are dropped with their subtree. Their
            // ends are consumed by m_skip and so cannot close the outer deletion or region in
            // end().
            m_skip = 1;
            return;
        }
        if (local == "change-info") {
            if (m_region)
                start_collecting();
            return;
        }
    }
    dispatch_start(event, local);
}

void ContentPass::start_collecting()
{
    m_collecting_info = true;
    // m_depth already counts the info element itself. If that is 6, a child's end brings the depth
    // back to 6, which is not below m_info_depth, while the element's own end gives 5 and stops
    // the collecting.
    m_info_depth = m_depth;
    m_info_target = InfoTarget::None;
}

void ContentPass::tracked_change_start(const OdtEvent& event, std::string_view local)
{
    if (local == "changed-region") {
        // A region inside an open region, or one past kMaxRegions, falls through to the skip at
        // the bottom of the function.
        if (!m_region && m_regions_opened < kMaxRegions) {
            ChangedRegion region;
            if (const auto id = find_attr(event.attrs, "text:id"))
                region.id = std::string(*id);
            region.seq = m_regions_opened++;
            m_region = std::move(region);
            return;
        }
    } else if (local == "insertion" || local == "format-change" || local == "deletion") {
        // The first kind element fixes the region's kind. A further one in the same region finds
        // it set and is skipped.
        if (m_region && m_region->kind == RegionKind::Unset) {
            if (local == "insertion") {
                m_region->kind = RegionKind::Insertion;
            } else if (local == "format-change") {
                m_region->kind = RegionKind::FormatChange;
            } else {
                m_region->kind = RegionKind::Deletion;
                open_deleted_content();
            }
            return;
        }
    } else if (local == "change-info") {
        if (m_region) {
            start_collecting();
            return;
        }
    }
    m_skip = 1;
}

// Reads a span count as a number from 1 to cap: a missing, unreadable or zero value becomes 1. The
// table-cell branch subtracts 1 from the unsigned result, so a zero here would wrap around.
std::uint32_t ContentPass::span_attr(std::span<const OdtAttr> attrs, std::string_view name, std::uint32_t cap)
{
    const auto value = find_attr(attrs, name);
    if (!value)
        return 1;
    const auto n = parse_unsigned(*value, UINT32_MAX);
    if (!n || *n == 0)
        return 1;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, cap));
}

void ContentPass::dispatch_start(const OdtEvent& event, std::string_view local)
{
    const auto& attrs = event.attrs;
    if (local == "p" || local == "h") {
        // Text of a title or description goes to the frame's alt text, so its paragraphs must not
        // open flow paragraphs. dispatch_end makes the same test before finishing one.
        if (m_collecting_alt)
            return;
        std::uint8_t level = 1;
        if (local == "h")
            if (const auto v = find_attr(attrs, "text:outline-level"))
                level = static_cast<std::uint8_t>(parse_unsigned(*v, 255).value_or(1));
        begin_paragraph(find_attr(attrs, "text:style-name"), local == "h", level);
    } else if (local == "span" || local == "a") {
        // A nested span starts from the properties in force around it and then overlays its own
        // style. One entry is pushed even when the element has no attributes, because its end pops
        // one.
        SpanStyle base = current_span_props();
        if (local == "a")
            if (const auto href = find_attr(attrs, "xlink:href"); href && !href->empty())
                base.link = *href;
        if (const auto style = find_attr(attrs, "text:style-name"))
            base = span_props_for_style(*style, std::move(base));
        m_spans.push_back(std::move(base));
    } else if (local == "s") {
        // A missing, unreadable or zero count means one space. The run goes straight to
        // append_text, so it escapes the blank collapsing done in text().
        std::uint64_t n = 1;
        if (const auto v = find_attr(attrs, "text:c"))
            if (const auto c = parse_unsigned(*v, UINT64_MAX); c && *c > 0)
                n = std::min(*c, kMaxSpaces);
        append_text(std::string(static_cast<std::size_t>(n), ' '));
    } else if (local == "tab") {
        append_text("\t");
    } else if (local == "line-break") {
        append_text("\n");
    } else if (local == "bookmark" || local == "bookmark-start") {
        if (const auto name = find_attr(attrs, "text:name")) {
            ensure_paragraph();
            m_paragraph->inlines.push_back(FlowInline{FlowInline::Bookmark{std::string(*name)}});
        }
    } else if (local == "list") {
        finish_paragraph();
        // The refused list is skipped before anything is pushed, so its end pops nothing. lists
        // and item_has_para must stay the same length, since begin_paragraph reads the back of
        // both.
        if (m_lists.lists.size() >= kMaxLists) {
            m_skip = 1;
            return;
        }
        OpenList list;
        if (const auto style = find_attr(attrs, "text:style-name"))
            list.style = std::string(*style);
        m_lists.lists.push_back(std::move(list));
        m_lists.item_has_para.push_back(false);
    } else if (local == "list-item" || local == "list-header") {
        if (!m_lists.lists.empty()) {
            m_lists.lists.back().item_open = true;
            // The next paragraph is the first of its item and so does not count as a continuation.
            m_lists.item_has_para.back() = false;
        }
    } else if (local == "table" && qualified_prefix(event.name, "table:")) {
        finish_paragraph();
        std::optional<bool> rtl;
        if (const auto style = find_attr(attrs, "table:style-name")) {
            // A table's style can name a master page, which begins a new section just as a
            // paragraph's style can.
            const ParaStyleInfo& info = style_info(*style);
            if (auto section = master_page_section(info))
                apply_section_break(std::move(*section));
            rtl = info.rtl;
        }
        if (m_tables.size() >= kMaxOpenTables) {
            m_skip = 1;
            return;
        }
        OpenTable table;
        // Read after the possible section break, so a table without a direction of its own takes
        // that of the section it lands in.
        table.rtl = rtl.value_or(m_current_section.rtl);
        m_tables.push_back(std::move(table));
    } else if (local == "table-row") {
        if (!m_tables.empty()) {
            m_tables.back().row.clear();
            m_tables.back().covered = 0;
        }
    } else if (local == "table-cell") {
        finish_paragraph();
        FlowCell cell;
        cell.col_span = span_attr(attrs, "table:number-columns-spanned", kMaxColSpan);
        cell.row_span = span_attr(attrs, "table:number-rows-spanned", kMaxRowSpan);
        if (const auto style = find_attr(attrs, "table:style-name"))
            cell.shading = chain_cell_background(style_info(*style).chain);
        // Number of covered cells to come that this cell's col_span already accounts for. A span
        // of 3 gives 2, so the next two covered cells add nothing to the row.
        if (!m_tables.empty())
            m_tables.back().covered = cell.col_span - 1;
        // The cell, its block container and the outer list state are pushed together and popped
        // together at the cell's end. Lists inside the cell start from nothing.
        m_cells.push_back(std::move(cell));
        m_containers.emplace_back();
        m_saved_lists.push_back(std::move(m_lists));
        m_lists = ListStacks{};
    } else if (local == "covered-table-cell") {
        if (m_tables.empty())
            return;
        OpenTable& table = m_tables.back();
        if (table.covered > 0) {
            // Belongs to a column span in this row. With the count used up, a covered cell instead
            // becomes a merged placeholder that holds its place in the row.
            --table.covered;
        } else if (table.row.size() < kMaxRowCells) {
            FlowCell cell;
            cell.merged = true;
            table.row.push_back(std::move(cell));
        }
    } else if (local == "frame") {
        // Only the size is known yet. Child elements add the picture and alt text, and the frame's
        // end turns the result into an inline.
        Frame frame;
        if (const auto v = find_attr(attrs, "svg:width"))
            frame.width = parse_odf_length(*v);
        if (const auto v = find_attr(attrs, "svg:height"))
            frame.height = parse_odf_length(*v);
        m_frame = std::move(frame);
    } else if (local == "image") {
        const auto href = find_attr(attrs, "xlink:href");
        // The first image that loads is kept; if one yields nothing, the next image in the frame
        // gets its turn.
        if (!href || !m_frame || m_frame->picture)
            return;
        std::string_view path = *href;
        while (path.starts_with("./"))
            path.remove_prefix(2);
        m_frame->picture = m_pictures.load(std::string(path));
    } else if (local == "title" || local == "desc") {
        if (m_frame)
            m_collecting_alt = true;
    } else if (local == "section" && qualified_prefix(event.name, "text:")) {
        finish_paragraph();
        // A section that is nested or not at top level does not change the layout, nor does one
        // without at least two columns. Its contents still flow in as usual.
        if (m_section_open || !at_top_level())
            return;
        const auto style = find_attr(attrs, "text:style-name");
        if (!style)
            return;
        const auto columns = chain_columns(style_info(*style).chain);
        if (!columns || columns->count <= 1)
            return;
        doc::SectionProps section = m_base_section;
        section.columns = *columns;
        section.pageNumStart.reset();
        section.pageNumSet = false;
        section.start = doc::SectionStart::Continuous;
        apply_section_break(std::move(section));
        m_section_open = true;
        // Lets the end handler tell this section's end from those of sections nested in it.
        m_section_depth = m_depth;
    } else if (local == "tracked-changes") {
        if (m_paragraph || !m_tables.empty() || !m_cells.empty() || m_frame) {
            m_skip = 1;
            return;
        }
        m_in_tracked = true;
        const auto flag = find_attr(attrs, "text:track-changes");
        // Tracking counts as on unless the attribute says "false"; a missing attribute means on.
        m_track_changes = !(flag && *flag == "false");
    } else if (local == "change-start" || local == "change-end") {
        change_mark(m_marks, local == "change-start", attrs);
    } else if (local == "change") {
        change_point(attrs);
    } else if (local == "text-box") {
        open_text_box();
    } else if (local == "note" || local == "annotation" || local == "forms" || local == "sequence-decls" ||
               local == "variable-decls" || local == "user-field-decls" || local == "index-title-template" ||
               local == "table-of-content-source") {
        m_skip = 1;
    } else if (qualified_prefix(event.name, "draw:") &&
               (local == "rect" || local == "line" || local == "path" || local == "circle" ||
                local == "polygon" || local == "polyline" || local == "ellipse" || local == "caption" ||
                local == "measure" || local == "connector" || local == "custom-shape" ||
                local == "regular-polygon")) {
        m_skip = 1;
    }
}

void ContentPass::open_text_box()
{
    if (m_text_boxes.size() >= kMaxTextBoxes) {
        // Skipping also swallows the refused box's end, which would otherwise close the box around
        // it.
        m_skip = 1;
        return;
    }
    // Sets aside the state of the surrounding paragraph so that the box is read as a flow of its
    // own; close_text_box puts it back. The resets are needed because a moved-from optional still
    // holds a value, and m_paragraph would then pass for an open paragraph.
    TextBoxSave save;
    save.paragraph = std::move(m_paragraph);
    m_paragraph.reset();
    save.after = std::move(m_after);
    m_after.clear();
    save.frame = std::move(m_frame);
    m_frame.reset();
    save.lists = std::move(m_lists);
    m_lists = ListStacks{};
    save.collecting_alt = m_collecting_alt;
    save.continuation = m_continuation;
    m_collecting_alt = false;
    m_continuation = false;
    m_containers.emplace_back();
    // Taken after the push, so the box's own container has index containers - 1: with one
    // container before, this is 2 and the box fills index 1.
    save.containers = m_containers.size();
    m_text_boxes.push_back(std::move(save));
}

}
