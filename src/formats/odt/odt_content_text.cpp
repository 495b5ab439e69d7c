/*
 * Collects text and finished paragraphs into flow blocks and handles element ends. Text is
 * collapsed and appended to the open paragraph, which finish_paragraph closes and emit_paragraph
 * puts into the innermost container: the body, a table cell or a text box. end() undoes the depth
 * and skip counts that start() made and passes the same gates in the same order, so the two must
 * change together. Section breaks are stored on the last paragraph of the section they close.
 */
#include "formats/odt/odt_reader_internal.h"
#include "formats/import_warnings.h"

#include <algorithm>
#include <utility>

namespace calvera::formats::odt::content {

std::vector<FlowBlock>& ContentPass::current_container()
{
    if (m_containers.empty())
        m_containers.emplace_back();
    return m_containers.back();
}

// Makes the given section current for the blocks that follow and stores the previous one on the
// last block before it. The result tells whether a break stands in front of the coming content;
// begin_paragraph then drops its page break.
bool ContentPass::apply_section_break(doc::SectionProps section)
{
    if (!at_top_level())
        return false;
    auto& body = m_containers[0];
    // Nothing was added since the last break, so the current section is replaced instead of
    // leaving an empty one behind. A page number start it carried passes to the new section unless
    // that has its own. Past this test the body holds at least one block, which back() below
    // relies on.
    if (body.size() <= m_blocks_at_break) {
        if (m_current_section.pageNumStart && !section.pageNumStart) {
            section.pageNumStart = m_current_section.pageNumStart;
            section.pageNumSet = true;
        }
        m_current_section = std::move(section);
        return m_breaks > 0;
    }
    if (m_breaks >= kMaxSectionBreaks)
        return false;
    const FlowPara* last = body.back().para();
    // A section can be stored only on a paragraph that has none yet. After a table, for instance,
    // an empty paragraph is added to carry it.
    if (!last || last->section)
        body.emplace_back(FlowPara{});
    body.back().para()->section = m_current_section;
    m_current_section = std::move(section);
    m_blocks_at_break = body.size();
    ++m_breaks;
    return true;
}

void ContentPass::begin_paragraph(std::optional<std::string_view> style_name, bool heading, std::uint8_t outline_level)
{
    // Must come first: it pops the span base of the previous paragraph before a new one is pushed,
    // and it emits that paragraph before a section break can follow.
    finish_paragraph();
    static const ParaStyleInfo kUnstyled;
    const ParaStyleInfo& info = style_name ? style_info(*style_name) : kUnstyled;
    FlowPara para;
    if (info.kind) {
        para.kind = info.kind->kind;
        para.heading_level = info.kind->level;
    }
    para.align = info.align;
    para.page_break_before = info.page_break_before;
    para.space_before = info.look.space_before;
    para.space_after = info.look.space_after;
    para.indent_left = info.look.indent_left;
    para.indent_right = info.look.indent_right;
    para.indent_first = info.look.indent_first;
    para.line_spacing = info.look.line_spacing;
    const bool rule = info.rule;
    SpanStyle base = info.base;

    // The break is applied before the paragraph is opened, so it falls in front of it. Once a
    // section break stands there, the page break would be a second one.
    if (style_name)
        if (auto section = master_page_section(info))
            if (apply_section_break(std::move(*section)))
                para.page_break_before = false;
    // A heading element overrides whatever kind its style name suggested, and takes its level from
    // the element.
    if (heading) {
        para.kind = ParaKind::Heading;
        para.heading_level = clamp_heading(outline_level);
    }
    // A direction stated by the style wins, even when it is left to right. The section is asked
    // after the break above, so a new section's direction already counts.
    if (info.rtl)
        para.rtl = info.rtl;
    else if (m_current_section.rtl)
        para.rtl = true;
    // Provisional: emit_paragraph turns it back to Normal if the paragraph proves to have content.
    if (rule && para.kind == ParaKind::Normal)
        para.kind = ParaKind::Rule;

    m_continuation = false;
    if (!m_lists.lists.empty() && m_lists.lists.back().item_open) {
        // Depth counted from 0 and held to 8: three open lists give level 2.
        para.list_level = static_cast<std::uint8_t>(std::min<std::size_t>(m_lists.lists.size() - 1, 8));
        para.list = ListKind::Bullet;
        // The innermost list that names a style decides. For an unnamed list inside one styled L1,
        // L1 is asked about level 1, the paragraph's own depth. A name that is not found ends the
        // search and leaves a bullet.
        for (auto it = m_lists.lists.rbegin(); it != m_lists.lists.rend(); ++it) {
            if (!it->style)
                continue;
            if (const auto ls = m_styles.list_styles.find(*it->style); ls != m_styles.list_styles.end()) {
                const std::size_t level = std::min<std::size_t>(para.list_level, 9);
                para.list = ls->second.numbered[level] ? ListKind::Ordered : ListKind::Bullet;
            }
            break;
        }
        // True from the second paragraph of an item on; emit_paragraph then tries to join it to
        // the one before.
        m_continuation = m_lists.item_has_para.back();
        m_lists.item_has_para.back() = true;
    }
    // While a paragraph is open, its base properties hold an entry on m_spans. The end of a span
    // must leave it there, and finish_paragraph removes it.
    m_spans.push_back(std::move(base));
    m_paragraph = std::move(para);
}

void ContentPass::finish_paragraph()
{
    // With nothing open this does nothing, so handlers can call it before any block-level change.
    if (!m_paragraph)
        return;
    FlowPara para = std::move(*m_paragraph);
    m_paragraph.reset();
    if (!m_spans.empty())
        m_spans.pop_back();
    // An insertion still open at the paragraph's end covers its paragraph mark too, unless the
    // mark already has a revision.
    if (!para.mark_ins)
        if (auto revision = open_insertion())
            para.mark_ins = std::move(*revision);
    emit_paragraph(std::move(para));
    // Blocks of text boxes anchored in the paragraph have waited in m_after and go in right behind
    // it.
    flush_after();
}

void ContentPass::flush_after()
{
    if (m_after.empty())
        return;
    auto after = std::move(m_after);
    m_after.clear();
    auto& container = current_container();
    for (auto& block : after)
        container.push_back(std::move(block));
}

bool ContentPass::has_revised_text(const FlowPara& para)
{
    return std::any_of(para.inlines.begin(), para.inlines.end(), [](const FlowInline& item) {
        const auto* span = std::get_if<FlowSpan>(&item.value);
        return span && (span->style.ins || span->style.del);
    });
}

void ContentPass::emit_paragraph(FlowPara para)
{
    // Edge blanks are trimmed from plain paragraphs alone. In deleted or revised text they may be
    // part of a revision, and in code they are content.
    if (!m_deleted && !para.mark_ins && !para.mark_del && !has_revised_text(para) && para.kind != ParaKind::Code)
        flow::trim_para_edges(para, kParagraphBlanks, kParagraphBlanks);
    if (para.kind == ParaKind::Heading || para.kind == ParaKind::Title || para.kind == ParaKind::Code) {
        for (FlowInline& item : para.inlines) {
            auto* span = std::get_if<FlowSpan>(&item.value);
            if (!span)
                continue;
            // For these kinds the size is dropped from the spans, and for code the font and code
            // flag too, so the paragraph's kind determines them.
            span->style.size.reset();
            if (para.kind == ParaKind::Code) {
                span->style.font.reset();
                span->style.code = false;
            }
        }
    }
    if (para.kind == ParaKind::Rule) {
        // An inline other than text, or one non-empty span, is enough to make this a normal
        // paragraph.
        const bool content = std::any_of(para.inlines.begin(), para.inlines.end(), [](const FlowInline& item) {
            const auto* span = std::get_if<FlowSpan>(&item.value);
            return !span || !span->text.empty();
        });
        if (content)
            para.kind = ParaKind::Normal;
    }
    const bool continuation = m_continuation;
    m_continuation = false;
    auto& container = current_container();
    // A later paragraph of the same item joins the previous one as a new line, so the item stays
    // one entry with one bullet or number. The joined paragraph keeps the first one's properties.
    // If a table or a deeper list came between, the last block does not match and a separate
    // paragraph is added.
    if (continuation && para.list != ListKind::None && !container.empty()) {
        FlowPara* last = container.back().para();
        if (last && last->list != ListKind::None && last->list_level == para.list_level) {
            flow::push_text_run(last->inlines, "\n", SpanStyle{});
            for (FlowInline& item : para.inlines)
                last->inlines.push_back(std::move(item));
            return;
        }
    }
    container.emplace_back(std::move(para));
}

void ContentPass::ensure_paragraph()
{
    if (!m_paragraph)
        begin_paragraph(std::nullopt, false, 0);
}

void ContentPass::append_text(std::string_view text)
{
    if (!m_paragraph) {
        // Blanks alone do not open a paragraph, so spacing between blocks leaves no empty ones.
        if (base::trim_whitespace(text).empty())
            return;
        begin_paragraph(std::nullopt, false, 0);
    }
    const auto& marks = m_deleted ? m_deleted->marks : m_marks;
    if (marks.empty()) {
        // The common case takes the span properties in place rather than copying them.
        flow::push_text_run(m_paragraph->inlines, text, m_spans.empty() ? kDefaultSpan : m_spans.back());
        return;
    }
    SpanStyle style = current_span_props();
    // The most recently opened mark gives the revision.
    style.ins = marks.back().revision;
    flow::push_text_run(m_paragraph->inlines, text, style);
}

// Ends the innermost text box and restores what open_text_box saved. The caller must make sure
// that a box is open.
void ContentPass::close_text_box()
{
    // Comes before the restore, so the box's last paragraph and its waiting blocks still land in
    // the box's container.
    finish_paragraph();
    TextBoxSave save = std::move(m_text_boxes.back());
    m_text_boxes.pop_back();
    std::vector<FlowBlock> blocks;
    const std::size_t from = save.containers == 0 ? 0 : save.containers - 1;
    // Gathers the box's container and any above it that were not closed, in order, then removes
    // them, which makes the surrounding container the innermost again.
    for (std::size_t i = from; i < m_containers.size(); ++i)
        for (auto& block : m_containers[i])
            blocks.push_back(std::move(block));
    if (from < m_containers.size())
        m_containers.resize(from);
    if (m_containers.empty())
        m_containers.emplace_back();
    m_frame = std::move(save.frame);
    m_lists = std::move(save.lists);
    m_collecting_alt = save.collecting_alt;
    m_continuation = save.continuation;
    m_after = std::move(save.after);
    // If the box sat inside a paragraph, its blocks wait until that paragraph is finished, because
    // they cannot be placed within it. Otherwise they go into the surrounding container at once.
    if (save.paragraph) {
        m_paragraph = std::move(save.paragraph);
        for (auto& block : blocks)
            m_after.push_back(std::move(block));
    } else {
        auto& container = current_container();
        for (auto& block : blocks)
            container.push_back(std::move(block));
    }
}

void ContentPass::end(const OdtEvent& event)
{
    if (m_depth > kMaxDepth) {
        --m_depth;
        return;
    }
    // Lowered before the handlers run, so they see the parent's depth; the tests on m_info_depth
    // and m_section_depth count on it.
    if (m_depth > 0)
        --m_depth;
    // The body's end is handled ahead of the skip test, as its start is. It closes an open
    // deletion and the last paragraph and leaves the tracked area, while m_in_body is still set.
    if (event.name == "office:text") {
        if (m_deleted)
            end_deleted_content();
        m_in_tracked = false;
        m_region.reset();
        m_collecting_info = false;
        finish_paragraph();
        m_in_body = false;
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (!m_in_body)
        return;
    const std::string_view local = local_name(event.name);
    if (m_collecting_info) {
        // Text after a creator or date element must not be added to that field.
        m_info_target = InfoTarget::None;
        if (m_depth < m_info_depth)
            m_collecting_info = false;
        return;
    }
    if (m_in_tracked) {
        if (local == "deletion") {
            if (m_deleted)
                end_deleted_content();
            return;
        }
        if (local == "changed-region") {
            if (m_deleted)
                end_deleted_content();
            close_changed_region();
            return;
        }
        if (local == "tracked-changes") {
            leave_tracked_area();
            return;
        }
        // An open deletion falls through, so its paragraphs, spans and tables are closed by
        // dispatch_end like those of the body.
        if (!m_deleted)
            return;
    }
    dispatch_end(event, local);
}

void ContentPass::dispatch_end(const OdtEvent& event, std::string_view local)
{
    if (local == "p" || local == "h") {
        if (!m_collecting_alt)
            finish_paragraph();
    } else if (local == "span" || local == "a") {
        // With a paragraph open, the lowest entry is its base and must stay; a stray span end
        // would otherwise take away the paragraph's properties.
        if (m_spans.size() > (m_paragraph ? 1u : 0u))
            m_spans.pop_back();
    } else if (local == "list") {
        finish_paragraph();
        if (!m_lists.lists.empty())
            m_lists.lists.pop_back();
        if (!m_lists.item_has_para.empty())
            m_lists.item_has_para.pop_back();
    } else if (local == "list-item" || local == "list-header") {
        finish_paragraph();
        // A paragraph that follows before the next item opens is then not treated as a list
        // paragraph.
        if (!m_lists.lists.empty())
            m_lists.lists.back().item_open = false;
    } else if (local == "desc" || local == "title") {
        m_collecting_alt = false;
    } else if (local == "frame") {
        if (!m_frame)
            return;
        Frame frame = std::move(*m_frame);
        m_frame.reset();
        // A frame that held just a text box has no picture and adds nothing here.
        if (!frame.picture)
            return;
        auto image = flow::image_from_shared_bytes(std::move(frame.picture), frame.width, frame.height,
                                                   base::trim_whitespace(frame.alt));
        if (!image)
            return;
        // An image outside any paragraph gets an unstyled one of its own.
        ensure_paragraph();
        m_paragraph->inlines.push_back(FlowInline{std::move(*image)});
    } else if (local == "table" && qualified_prefix(event.name, "table:")) {
        finish_paragraph();
        if (m_tables.empty())
            return;
        OpenTable table = std::move(m_tables.back());
        m_tables.pop_back();
        // A table that collected no rows leaves no block.
        if (table.rows.empty())
            return;
        FlowTable out;
        out.rows = std::move(table.rows);
        out.rtl = table.rtl;
        current_container().emplace_back(std::move(out));
    } else if (local == "table-row") {
        if (m_tables.empty())
            return;
        OpenTable& table = m_tables.back();
        std::vector<FlowCell> row = std::move(table.row);
        table.row.clear();
        // Rows without cells vanish silently; a row that has cells but exceeds the limit is
        // reported.
        if (!row.empty() && table.rows.size() < kMaxRows)
            table.rows.push_back(FlowRow{std::move(row)});
        else if (!row.empty())
            import_warning(kTableRowsDropped);
    } else if (local == "table-cell") {
        finish_paragraph();
        std::vector<FlowBlock> blocks;
        // The first container is the body and has to stay even if the cell has none of its own.
        if (m_containers.size() > 1) {
            blocks = std::move(m_containers.back());
            m_containers.pop_back();
        }
        if (!m_saved_lists.empty()) {
            // The list around the table continues where it stood when the cell began.
            m_lists = std::move(m_saved_lists.back());
            m_saved_lists.pop_back();
        } else {
            m_lists = ListStacks{};
        }
        FlowCell cell;
        if (!m_cells.empty()) {
            cell = std::move(m_cells.back());
            m_cells.pop_back();
        }
        cell.blocks = std::move(blocks);
        if (!m_tables.empty() && m_tables.back().row.size() < kMaxRowCells)
            m_tables.back().row.push_back(std::move(cell));
        else if (!m_tables.empty())
            import_warning(kRowCellsDropped);
    } else if (local == "table-header-rows") {
        if (m_tables.empty())
            return;
        // Marks each row the table has collected so far, which relies on the header rows coming
        // before the body rows.
        for (FlowRow& row : m_tables.back().rows)
            for (FlowCell& cell : row.cells)
                cell.header = true;
    } else if (local == "section" && qualified_prefix(event.name, "text:")) {
        // m_depth has already been lowered. A section opened at depth 4 ends with m_depth at 3,
        // and 3 + 1 matches; a nested section's end does not.
        if (!m_section_open || m_section_depth != m_depth + 1)
            return;
        // The last paragraph has to be in the body before the break, or it would fall into the
        // section that follows.
        finish_paragraph();
        m_section_open = false;
        doc::SectionProps section = m_base_section;
        section.start = doc::SectionStart::Continuous;
        section.pageNumStart.reset();
        section.pageNumSet = false;
        apply_section_break(std::move(section));
    } else if (local == "text-box") {
        if (!m_text_boxes.empty())
            close_text_box();
    }
}

void ContentPass::text(std::string_view text)
{
    if (m_skip > 0 || !m_in_body)
        return;
    if (m_collecting_info) {
        if (!m_region || m_info_target == InfoTarget::None)
            return;
        std::string& field = m_info_target == InfoTarget::Author ? m_region->author : m_region->date;
        // Counts characters, not bytes, and does so on each call because a value may arrive in
        // several pieces.
        const std::size_t have = base::utf8::scalar_count(field);
        if (have < kMaxChangeInfoChars)
            field += base::utf8::take_chars(text, kMaxChangeInfoChars - have);
        return;
    }
    if (m_in_tracked && !m_deleted)
        return;
    if (m_collecting_alt) {
        if (m_frame)
            m_frame->alt += text;
        return;
    }
    if (!m_paragraph)
        return;
    // Starts true so that blanks at the paragraph's start are dropped. Otherwise it carries on
    // from the last inline, which makes collapsing work across calls: "a " followed by " b" gives
    // "a b". After an inline that is not text, one blank is kept.
    bool after_space = true;
    if (!m_paragraph->inlines.empty()) {
        const auto* span = std::get_if<FlowSpan>(&m_paragraph->inlines.back().value);
        if (span) {
            const std::string& t = span->text;
            after_space = t.empty() || t.back() == ' ' || t.back() == '\n' || t.back() == '\t';
        } else {
            after_space = false;
        }
    }
    // A member buffer, so its memory is reused from call to call.
    std::string& collapsed = m_collapsed;
    collapsed.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        // A run of blanks shrinks to one space or, after a space, tab or line break, to none. A
        // piece made of blanks alone can thus end up empty and is not appended.
        if (is_blank(text[i])) {
            if (!after_space) {
                collapsed += ' ';
                after_space = true;
            }
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && !is_blank(text[end]))
            ++end;
        collapsed.append(text.substr(i, end - i));
        after_space = false;
        i = end;
    }
    if (!collapsed.empty())
        append_text(collapsed);
}

}
