#include "layout/page_driver.h"

#include "doc/props/resolve.h"
#include "layout/block_flow.h"
#include "layout/column_balance.h"
#include "layout/flow_record.h"
#include "layout/line_numbers.h"
#include "layout/notes/note_area.h"
#include "layout/outline_visibility.h"
#include "layout/para/field_results.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"
#include "layout/paragraph_layout_key.h"
#include "layout/run_preparation.h"
#include "layout/table_flow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace calvera::layout {

namespace {

constexpr float kTolerance = kFitTolerance;
constexpr int kMaxPageFieldRelayouts = 64;
constexpr std::size_t kMaxKeepChain = 7;
constexpr float kKeepTableHeight = 24;
constexpr std::size_t kMaxPruneFloor = 1024;
constexpr float kNoBottomLimit = kEndlessPageHeight;

bool is_endless_view(ViewMode mode) { return mode == ViewMode::Outline || mode == ViewMode::PlainView; }

bool is_horizontal(const doc::SectionProps& section)
{
    return section.textDirection == doc::TextDirection::Horizontal;
}

bool at_top(const PageFlow& flow) { return at_body_top(flow); }

const std::string* instruction_of(const doc::InlineObject& object)
{
    if (const auto* field = std::get_if<doc::InlineObject::Field>(&object.value))
        return &field->instr;
    if (const auto* start = std::get_if<doc::InlineObject::FieldStart>(&object.value))
        return &start->instr;
    return nullptr;
}

bool has_page_field(const doc::Paragraph& paragraph)
{
    return std::any_of(paragraph.objects().begin(), paragraph.objects().end(), [](const doc::InlineObject& object) {
        const auto* instruction = instruction_of(object);
        return instruction && field_instruction_name(*instruction) == "PAGE";
    });
}


// The text [start, end) is empty or only object characters whose objects are markers.
bool only_markers(const doc::Paragraph& paragraph, std::size_t start, std::size_t end)
{
    const std::string& text = paragraph.text();
    static constexpr std::string_view kObject = "\xEF\xBF\xBC";
    std::size_t object = 0;
    for (std::size_t at = text.find(kObject); at != std::string::npos && at < start; at = text.find(kObject, at + 3))
        ++object;
    end = std::min(end, text.size());
    for (std::size_t at = start; at < end; at += kObject.size(), ++object) {
        if (text.compare(at, kObject.size(), kObject) != 0)
            return false;
        if (object >= paragraph.objects().size() || !doc::is_marker_kind(paragraph.objects()[object].kind()))
            return false;
    }
    return true;
}

// Only U+000C and U+000E (page and column breaks), and at least one of them.
bool only_breaks(const doc::Paragraph& paragraph, std::size_t start, std::size_t end)
{
    const std::string& text = paragraph.text();
    end = std::min(end, text.size());
    if (start >= end)
        return false;
    for (std::size_t i = start; i < end; ++i) {
        if (text[i] != '\f' && text[i] != '\x0E')
            return false;
    }
    return true;
}

bool only_page_breaks(const doc::Paragraph& paragraph, std::size_t start, std::size_t end)
{
    const std::string& text = paragraph.text();
    end = std::min(end, text.size());
    if (start >= end)
        return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start),
                       text.begin() + static_cast<std::ptrdiff_t>(end), [](char c) { return c == '\f'; });
}

// Whether a level of the next paragraph's numbering draws a label.
bool numbered_level(const doc::Document& document, const doc::ResolvedParaFormat& format)
{
    if (!format.numbering || format.numbering->num == 0)
        return false;
    const doc::Numbering& numbering = *document.numbering;
    const auto num = std::find_if(numbering.nums.begin(), numbering.nums.end(),
                                  [&](const doc::Num& entry) { return entry.id == format.numbering->num; });
    if (num == numbering.nums.end())
        return false;
    const std::uint8_t level = std::min<std::uint8_t>(format.numbering->level, 8);
    for (const auto& [at, replacing] : num->levelOverrides) {
        if (at == level)
            return replacing.format != doc::NumFormat::None;
    }
    const auto abstract = std::find_if(numbering.abstracts.begin(), numbering.abstracts.end(),
                                       [&](const doc::AbstractNum& entry) { return entry.id == num->abstractId; });
    if (abstract == numbering.abstracts.end() || level >= abstract->levels.size())
        return false;
    return abstract->levels[level].format != doc::NumFormat::None;
}

// The format of body paragraph `index`, from the look-ahead when it resolved this paragraph.
doc::ResolvedParaFormat body_paragraph_format(LayoutState& state, std::uint64_t index, const doc::Paragraph& paragraph)
{
    if (state.next_body_format && state.next_body_format->first == index) {
        doc::ResolvedParaFormat format = std::move(state.next_body_format->second);
        state.next_body_format.reset();
        return format;
    }
    return resolve_paragraph_format(state, paragraph.props());
}

// Context of one body paragraph being placed.
struct ParagraphPlacement {
    LayoutState& state;
    PageFlow& flow;
    const doc::SharedBlock& block;
    const doc::Paragraph& paragraph;
    std::uint64_t block_index;
    float body_top_for_new_pages;
    std::optional<doc::ListLabel> label;
    std::uint32_t equation_start = 0;
    SharedParaLayout para;
    float width = 0;
    std::uint32_t layout_page = 1;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> overrides;

    // A fresh layout at the current column with the given page-number overrides installed.
    SharedParaLayout relayout(float at_width, std::uint32_t page, bool with_overrides)
    {
        state.equation_counter = equation_start;
        state.page_fields.page_number = page;
        if (with_overrides)
            state.page_field_overrides = overrides;
        SharedParaLayout laid = layout_paragraph_cached(state, block, nullptr, {}, label, at_width);
        state.page_field_overrides.clear();
        return laid;
    }

    void lay_out_here()
    {
        width = column_width(flow);
        layout_page = flow.page_number;
        para = relayout(width, layout_page, !overrides.empty());
    }
};

std::optional<std::size_t> line_starting_at(const ParaLayout& para, std::size_t offset)
{
    for (std::size_t i = 0; i < para.lines.size(); ++i) {
        if (para.lines[i].start == offset)
            return i;
    }
    return std::nullopt;
}

enum class ChunkEnd : std::uint8_t { Done, Overflow, PageBreak, ColumnBreak };

// The space after the paragraph's last line as the fit test counts it.
float fit_space_after(const ParagraphPlacement& placement)
{
    const auto& format = placement.para->format;
    const float after = std::max(format.spaceAfter, 0.0F);
    const doc::Document& document = *placement.state.document;
    const std::size_t next = placement.block_index + 1;
    if (next >= document.body.size())
        return after;
    const doc::Paragraph* following = document.body[next]->paragraph();
    if (!following)
        return after;
    LayoutState& state = placement.state;
    if (!state.next_body_format || state.next_body_format->first != next)
        state.next_body_format.emplace(next, resolve_paragraph_format(state, following->props()));
    const doc::ResolvedParaFormat& next_format = state.next_body_format->second;
    if (next_format.style == format.style && format.contextualSpacing)
        return 0;
    if (placement.label && format.afterAuto && numbered_level(document, next_format))
        return 0;
    return after;
}

float separator_height(const PageFlow& flow, NoteSlotKind kind)
{
    const auto& slot = flow.note_separators[static_cast<std::size_t>(kind)];
    return slot ? slot->height : kEmptySeparatorHeight;
}

// Whether a line whose new footnotes do not all fit below it may still stay: it does when the line,
// the notes already on the page, every new note but the last whole, the first piece of the last one
// and the continuation notice all fit above the body's bottom. The note is then cut when the page
// closes and continues on the next page.
bool last_note_may_continue(const PageFlow& flow, float line_bottom, float chunk_notes_height,
                            const std::vector<NoteEntry>& fresh)
{
    if (fresh.empty())
        return false;
    // On the page a column-balancing trial fills, the line itself must still end inside the column
    // height being tried; otherwise the trial's columns grow past that height, a lower height
    // seems not to fit while a higher one does, and the search settles on uneven columns.
    if (flow.balance_limit && flow.balance_limit->page + 1 == flow.pages.size() &&
        !(line_bottom <= flow.body_top + flow.balance_limit->height + kTolerance))
        return false;
    const float text = body_text_bottom(flow).value_or(flow.body_top);
    float need = std::fmax(text, line_bottom) + chunk_notes_height;
    need += flow.pending_notes.empty() ? separator_height(flow, NoteSlotKind::Separator) : note_reserve(flow);
    for (std::size_t i = 0; i + 1 < fresh.size(); ++i)
        need += fresh[i].height;
    const NoteEntry& last = fresh.back();
    const std::vector<float> breaks = note_break_heights(last);
    need += std::min(breaks.empty() ? last.height : breaks.front(), last.height);
    if (const auto& notice = flow.note_separators[static_cast<std::size_t>(NoteSlotKind::ContinuationNotice)])
        need += notice->height;
    return flow.body_bottom + kTolerance >= need;
}

void place_lines(ParagraphPlacement& placement)
{
    LayoutState& state = placement.state;
    PageFlow& flow = placement.flow;
    const doc::Paragraph& paragraph = placement.paragraph;
    const bool page_field = has_page_field(paragraph);
    const bool with_notes =
        !flow.endless && std::any_of(paragraph.objects().begin(), paragraph.objects().end(), [](const auto& object) {
            return std::holds_alternative<doc::InlineObject::NoteRef>(object.value);
        });
    int page_relayouts = 0;
    std::size_t s = 0;
    while (s < placement.para->lines.size()) {
        // A paragraph showing page numbers is laid out again where it continues on another page.
        if (!flow.endless && placement.para->page_dependent && page_field && page_relayouts < kMaxPageFieldRelayouts) {
            const std::uint32_t shown =
                placement.overrides.empty() ? placement.layout_page : placement.overrides.back().second;
            if (shown != flow.page_number) {
                const std::uint64_t start = placement.para->lines[s].start;
                placement.overrides.emplace_back(start, flow.page_number);
                ++page_relayouts;
                SharedParaLayout laid = placement.relayout(placement.width, placement.layout_page, true);
                if (const auto found = line_starting_at(*laid, start)) {
                    placement.para = std::move(laid);
                    s = *found;
                } else {
                    placement.overrides.pop_back();
                }
            }
        }
        state.page_fields.page_number = flow.page_number;

        const ParaLayout& para = *placement.para;
        const auto& lines = para.lines;
        const std::size_t n = lines.size();
        const float e = s == 0 ? std::max(lines[0].top, 0.0F) : 0.0F;
        std::size_t t = s;
        ChunkEnd outcome = ChunkEnd::Done;
        bool marker_line = false;
        // Footnotes referenced by the lines of this chunk, with the line that references each.
        std::vector<std::pair<std::size_t, NoteEntry>> chunk_notes;
        float chunk_notes_height = 0;
        for (std::size_t k = s;; ++k) {
            std::vector<NoteEntry> fresh;
            float fresh_height = 0;
            if (with_notes) {
                for (const auto id : footnote_references(*state.document, paragraph, lines[k].start, lines[k].end)) {
                    const auto same = [&](const NoteEntry& note) { return note.note_id == id; };
                    if (std::any_of(flow.pending_notes.begin(), flow.pending_notes.end(), same) ||
                        std::any_of(fresh.begin(), fresh.end(), same) ||
                        std::any_of(chunk_notes.begin(), chunk_notes.end(),
                                    [&](const auto& entry) { return entry.second.note_id == id; }))
                        continue;
                    fresh.push_back(lay_out_note(state, id, text_width(*flow.section)));
                    fresh_height += fresh.back().height;
                }
            }
            const bool separator_counts = flow.pending_notes.empty() && (!chunk_notes.empty() || !fresh.empty());
            const float separator = separator_counts ? separator_height(flow, NoteSlotKind::Separator) : 0.0F;
            const float avail = flow.limit_bottom - chunk_notes_height - separator - fresh_height + kTolerance;
            const float lb = flow.cursor_y + e + (lines[k].top + lines[k].height - lines[s].top);
            const bool note_continues = lb > avail && last_note_may_continue(flow, lb, chunk_notes_height, fresh);
            const float after = k + 1 == n ? fit_space_after(placement) : 0.0F;
            const float lb2 = lb + after;
            if (k > s && lb2 > avail && !note_continues) {
                t = k;
                outcome = ChunkEnd::Overflow;
                break;
            }
            if (k == s && lb2 > avail) {
                const bool break_line = (lines[k].end_kind == LineEnd::PageBreak ||
                                         lines[k].end_kind == LineEnd::ColumnBreak) &&
                                        only_breaks(paragraph, lines[k].start, lines[k].end);
                const bool section_mark =
                    paragraph.text().empty() && paragraph.section() && flow.next_section_breaks_page;
                if (!note_continues && !break_line && !section_mark && !at_top(flow)) {
                    t = s;
                    outcome = ChunkEnd::Overflow;
                    break;
                }
            }
            for (auto& note : fresh) {
                chunk_notes_height += note.height;
                chunk_notes.emplace_back(k, std::move(note));
            }
            if (!flow.endless && lines[k].end_kind == LineEnd::PageBreak) {
                t = k + 1;
                outcome = ChunkEnd::PageBreak;
                if (k + 2 == n && only_markers(paragraph, lines[k + 1].start, lines[k + 1].end)) {
                    t = n;
                    marker_line = true;
                }
                break;
            }
            if (!flow.endless && lines[k].end_kind == LineEnd::ColumnBreak) {
                t = k + 1;
                outcome = ChunkEnd::ColumnBreak;
                break;
            }
            if (note_continues) {
                t = k + 1;
                outcome = ChunkEnd::Overflow;
                break;
            }
            if (k + 1 == n) {
                t = n;
                outcome = ChunkEnd::Done;
                break;
            }
        }

        if (outcome == ChunkEnd::Overflow && n >= 2 && t < n && para.format.widowControl) {
            const std::size_t fit = t - s;
            if (s == 0 && fit == 1) {
                if (!at_top(flow))
                    t = 0;
            } else if (n - t == 1) {
                if (fit > 2)
                    t -= 1;
                else if (s > 0 && fit == 2)
                    t -= 1;
                else if (s == 0 && fit == 2 && !at_top(flow))
                    t = 0;
            }
        }
        while (s < t && t < n && lines[t].continued)
            --t;

        if (t == s) {
            if (at_top(flow)) {
                t = s + 1;
                if (outcome != ChunkEnd::Overflow)
                    outcome = t == n ? ChunkEnd::Done : ChunkEnd::Overflow;
            } else {
                move_on(flow, placement.block_index, placement.body_top_for_new_pages);
                if (s == 0)
                    placement.lay_out_here();
                continue;
            }
        }

        // The lines s .. t - 1 go here.
        float mirror_shift = 0;
        if (!flow.endless && flow.page_number % 2 == 0 && para.format.mirrorIndents)
            mirror_shift = para.format.bidi ? para.format.indentLeft - para.format.indentRight
                                            : para.format.indentRight - para.format.indentLeft;
        const float origin_x = column_x(flow) + mirror_shift;
        const float chunk_top = flow.cursor_y + e;
        const float chunk_bottom = chunk_top + lines_extent(para, s, t);
        if (!chunk_notes.empty()) {
            const float reserve = note_reserve(flow);
            for (auto& [line, note] : chunk_notes) {
                if (line < t)
                    flow.pending_notes.push_back(std::move(note));
            }
            // A trial column height is a limit of its own: notes only count where they reach it.
            if (flow.balance_limit)
                limit_bottom_by_notes(flow);
            else
                flow.limit_bottom -= note_reserve(flow) - reserve;
        }
        // A line that stays above a divided note, or one placed because nothing else fits, may reach
        // below the room kept for the notes; the notes then start below it.
        if (!flow.pending_notes.empty() && !flow.endless && chunk_bottom > flow.limit_bottom + kTolerance) {
            const float text = body_text_bottom(flow).value_or(flow.body_top);
            flow.limit_bottom = std::fmin(flow.body_bottom, std::fmax(text, chunk_bottom));
        }
        auto& page = flow.pages.back();
        const std::uint32_t index = static_cast<std::uint32_t>(placement.block_index);
        emit_paragraph_items(page.body, doc::StoryRef::body(), std::span<const std::uint32_t>(&index, 1),
                             placement.para, origin_x, chunk_top, placement.width, s, t);
        // TODO: the paragraph's drawing objects go here.
        emit_line_numbers(state, flow, para, s, t, chunk_top);
        flow.cursor_y = chunk_bottom;
        flow.content_bottom = std::max(flow.content_bottom, flow.cursor_y);

        switch (outcome) {
        case ChunkEnd::Done:
            return;
        case ChunkEnd::PageBreak:
            begin_page(flow, placement.block_index, placement.body_top_for_new_pages);
            if (marker_line)
                flow.skip_space_before = true;
            else if (t == 1 && !flow.endless && only_page_breaks(paragraph, lines[0].start, lines[0].end))
                flow.cursor_y += std::max(para.format.spaceBefore, 0.0F);
            break;
        case ChunkEnd::ColumnBreak: {
            flow.column_break_page = flow.pages.empty() ? 0 : flow.pages.size() - 1;
            move_on(flow, placement.block_index, placement.body_top_for_new_pages);
            if (std::fabs(column_width(flow) - placement.width) > 0.5F && t < n) {
                const std::size_t offset = lines[t].start;
                const float old_width = placement.width;
                placement.width = column_width(flow);
                placement.layout_page = flow.page_number;
                SharedParaLayout laid = placement.relayout(placement.width, placement.layout_page,
                                                           !placement.overrides.empty());
                if (const auto found = line_starting_at(*laid, offset)) {
                    placement.para = std::move(laid);
                    s = *found;
                    continue;
                }
                placement.width = old_width;
            }
            break;
        }
        case ChunkEnd::Overflow:
            if (t < n)
                move_on(flow, placement.block_index, placement.body_top_for_new_pages);
            break;
        }
        s = t;
    }
}

// Pending footnotes' room below the body: their separator and heights.
float pending_notes_height(const PageFlow& flow) { return note_reserve(flow); }

// Below this much room beside a floating object a paragraph does not start next to it.
constexpr float kMinRoomBesideFloat = 36;
constexpr int kMaxFloatSkips = 16;

// A paragraph whose first line would start on a floating object that leaves no usable room in
// the column starts below it, as a table does; without this the lines are drawn over the object.
void skip_blocking_floats(PageFlow& flow, const ParaLayout& para)
{
    if (flow.page_exclusions.empty() || para.lines.empty())
        return;
    const float first_extent = std::max(para.lines[0].top, 0.0F) + std::max(para.lines[0].height, 0.0F);
    const float left = column_x(flow);
    const float right = left + column_width(flow);
    for (int round = 0; round < kMaxFloatSkips; ++round) {
        const float y = flow.cursor_y;
        std::optional<float> below;
        for (const auto& ex : flow.page_exclusions) {
            if (!(ex.top < y + first_extent - kTolerance && ex.bottom > y + kTolerance))
                continue;
            if (!(ex.left < right && left < ex.right))
                continue;
            const float room = std::max(ex.left - left, right - ex.right);
            if (!ex.top_bottom && room >= kMinRoomBesideFloat)
                continue;
            below = below ? std::max(*below, ex.bottom) : ex.bottom;
        }
        if (!below || !(*below > y))
            return;
        flow.cursor_y = *below;
    }
}

void place_paragraph(LayoutState& state, PageFlow& flow, const doc::SharedBlock& block, std::uint64_t block_index,
                     float body_top_for_new_pages)
{
    const doc::Document& document = *state.document;
    const doc::Paragraph& paragraph = *block->paragraph();
    ParagraphPlacement placement{state, flow, block, paragraph, block_index, body_top_for_new_pages, {}, 0, {}, 0, 1, {}};

    const doc::ResolvedParaFormat resolved = body_paragraph_format(state, block_index, paragraph);
    placement.label = paragraph_list_label(state, resolved);
    placement.equation_start = state.equation_counter;
    placement.lay_out_here();
    const std::uint32_t equations_after = state.equation_counter;
    const std::size_t pages_before = flow.pages.size();
    const std::uint64_t column_before = flow.column_index;
    const auto& format = placement.para->format;

    bool broke = false;
    if (format.pageBreakBefore && !at_top(flow) && !flow.endless) {
        begin_page(flow, block_index, body_top_for_new_pages);
        broke = true;
    }

    float b = format.spaceBefore;
    float a = flow.previous_paragraph.space_after;
    const bool skip = flow.skip_space_before;
    flow.skip_space_before = false;
    const auto& previous = flow.previous_paragraph;
    if (at_top(flow)) {
        if (skip)
            b = 0;
        else if (broke && document.settings->compatMode > 14)
            b = 0;
        else if (previous.style_id)
            b = std::max(b - std::max(a, 0.0F), 0.0F);
    } else if (previous.style_id) {
        bool skip_collapse = false;
        if (*previous.style_id == format.style) {
            if (previous.contextual_spacing) {
                flow.cursor_y -= a;
                b = std::max(b - a, 0.0F);
                a = 0;
            }
            if (format.contextualSpacing)
                b = 0;
        }
        if (previous.had_list_label && placement.label) {
            if (previous.space_after_auto) {
                flow.cursor_y -= a;
                a = 0;
            }
            if (format.beforeAuto) {
                b = 0;
                skip_collapse = true;
            }
        }
        if (!skip_collapse && b > 0 && a > 0 && !document.settings->sumParagraphSpacing)
            b = std::max(b - a, 0.0F);
    }
    if (format.beforeAuto && block_index == 0)
        b = 0;
    flow.cursor_y += b;

    const float h = placement.para->height;
    std::optional<float> need;
    if (format.keepLines) {
        need = h + (format.keepNext ? keep_next_height(state, block_index, 0, placement.width) : 0.0F);
    } else if (format.keepNext && flow.cursor_y + h <= flow.limit_bottom + kTolerance) {
        need = h + keep_next_height(state, block_index, 0, placement.width);
    }
    if (need && flow.cursor_y + *need > flow.limit_bottom && !at_top(flow) &&
        *need <= flow.body_bottom - pending_notes_height(flow) - flow.body_top) {
        move_on(flow, block_index, body_top_for_new_pages);
        flow.cursor_y = flow.body_top + std::min(format.spaceBefore, 0.0F);
    }

    if (flow.pages.size() != pages_before || flow.column_index != column_before) {
        placement.lay_out_here();
        state.equation_counter = equations_after;
    }

    if (!flow.endless)
        skip_blocking_floats(flow, *placement.para);
    place_lines(placement);
    state.equation_counter = std::max(state.equation_counter, equations_after);

    float s = 0;
    if (!flow.skip_space_before) {
        s = placement.para->format.spaceAfter;
        flow.cursor_y += s;
    }
    flow.previous_paragraph = PreviousParagraph{placement.para->format.style, s,
                                                placement.para->format.contextualSpacing,
                                                placement.para->format.afterAuto, placement.label.has_value()};
}

float measure_band(LayoutState& state, const doc::SectionProps& section, std::optional<std::uint32_t> part,
                   std::optional<FlowArea> area, float& height)
{
    height = 0;
    if (!part)
        return 0;
    const auto* found = state.document->parts->get(*part);
    if (!found)
        return 0;
    const bool watch = state.watch_total_page_fields;
    state.watch_total_page_fields = false;
    BlockFlow flow;
    layout_blocks(flow, state, doc::StoryRef::part(*part), found->blocks, {}, text_width(section), false, nullptr, 0,
                  area);
    state.watch_total_page_fields = watch;
    height = flow.height;
    return 1;
}

struct SectionBands {
    float body_top = 0;
    float first_body_top = 0;
    float footer_top = kNoFooterTop;
    float first_footer_top = kNoFooterTop;
};

// Headers and footers of every page, laid out with the page's own field values.
void lay_out_page_decorations(LayoutState& state, PageList& pages,
                              const std::vector<doc::SectionEntry>& sections)
{
    const doc::Document& document = *state.document;
    std::vector<std::uint32_t> section_pages(sections.size(), 0);
    for (const auto& page : pages) {
        if (page.section < section_pages.size() && section_pages[page.section] < std::numeric_limits<std::uint32_t>::max())
            ++section_pages[page.section];
    }
    std::vector<doc::HeaderSet> headers;
    std::vector<doc::HeaderSet> footers;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        headers.push_back(inherited_headers(sections, i, false));
        footers.push_back(inherited_headers(sections, i, true));
    }
    const bool even_odd = document.settings->evenOddHeaders;
    const auto total = static_cast<std::uint32_t>(std::min<std::size_t>(pages.size(), std::numeric_limits<std::uint32_t>::max()));
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Read through the const list: a page taken over from the last layout is copied only when
        // its decorations come out different.
        const LayoutPage& page = std::as_const(pages)[p];
        if (page.section >= sections.size())
            continue;
        const doc::SectionProps& section = sections[page.section].props;
        const bool first = p == 0 || std::as_const(pages)[p - 1].section != page.section;
        const auto choose = [&](const doc::HeaderSet& set) -> std::optional<std::uint32_t> {
            if (section.titlePage && first)
                return set.first;
            if (even_odd && page.number % 2 == 0 && set.even)
                return set.even;
            return set.primary;
        };
        const HeaderSetKind header_set = section.titlePage && first       ? HeaderSetKind::First
                                         : even_odd && page.number % 2 == 0 ? HeaderSetKind::Even
                                                                            : HeaderSetKind::Primary;
        state.page_fields.page_number = page.number;
        state.page_fields.page_count = total;
        state.page_fields.section_page_count = std::max<std::uint32_t>(section_pages[page.section], 1);
        state.page_fields.section_number =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(page.section + 1, std::numeric_limits<std::uint32_t>::max()));
        state.page_fields.page_number_format = section.pageNumFormat;
        const float x = section.marginLeft + section.gutter;
        const float width = text_width(section);
        std::vector<PageItem> header;
        std::vector<PageItem> footer;
        std::optional<std::uint32_t> header_part;
        std::optional<std::uint32_t> footer_part;
        if (const auto id = choose(headers[page.section])) {
            if (const auto* part = document.parts->get(*id)) {
                BlockFlow flow;
                layout_blocks(flow, state, doc::StoryRef::part(*id), part->blocks, {}, width, false, nullptr, 0,
                              FlowArea{&section, x, section.header, page.number, state.mirror});
                for (auto& item : flow.items)
                    offset_item(item, x, section.header);
                header = std::move(flow.items);
                header_part = *id;
            }
        }
        if (const auto id = choose(footers[page.section])) {
            if (const auto* part = document.parts->get(*id)) {
                BlockFlow measure;
                layout_blocks(measure, state, doc::StoryRef::part(*id), part->blocks, {}, width, false, nullptr, 0,
                              std::nullopt);
                const float y = section.pageH - section.footer - measure.height;
                BlockFlow flow;
                layout_blocks(flow, state, doc::StoryRef::part(*id), part->blocks, {}, width, false, nullptr, 0,
                              FlowArea{&section, x, y, page.number, state.mirror});
                for (auto& item : flow.items)
                    offset_item(item, x, y);
                footer = std::move(flow.items);
                footer_part = *id;
            }
        }
        if (page.header_set == header_set && page.header_part == header_part && page.footer_part == footer_part &&
            page.header == header && page.footer == footer)
            continue;
        LayoutPage& changed = pages[p];
        changed.header_set = header_set;
        changed.header = std::move(header);
        changed.footer = std::move(footer);
        changed.header_part = header_part;
        changed.footer_part = footer_part;
    }
}

void apply_mirror_margins(PageList& pages, const std::vector<doc::SectionEntry>& sections)
{
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (std::as_const(pages)[p].number % 2 != 0 || std::as_const(pages)[p].section >= sections.size())
            continue;
        LayoutPage& page = pages[p];
        const doc::SectionProps& section = sections[page.section].props;
        const float dx = section.marginRight - section.marginLeft - section.gutter;
        if (!std::isfinite(dx) || std::fabs(dx) < 0.001F)
            continue;
        const bool keep_borders = section.pgOffsetFrom == doc::PageBorderOffset::Page;
        const std::uint64_t border_start = page.behind_items;
        for (std::size_t i = 0; i < page.body.size(); ++i) {
            if (keep_borders && i >= border_start && i < border_start + page.border_items)
                continue;
            offset_item(page.body[i], dx, 0);
        }
        for (auto& item : page.header)
            offset_item(item, dx, 0);
        for (auto& item : page.footer)
            offset_item(item, dx, 0);
        page.body_rect.x += dx;
    }
}

void prune_caches(LayoutContext& context)
{
    const std::size_t in_use = std::max(context.used_keys.size(), kMaxPruneFloor);
    if (context.extra_cache.size() > 4 * in_use)
        context.extra_cache.clear();
    // Layouts of paragraphs as they were before an edit stay a while, for undo to find; but a run
    // of typing leaves one a keystroke, each as large as its paragraph, so beyond what this run used
    // only so many are kept.
    const std::size_t bound = std::min(4 * in_use, in_use + kMaxStaleLayouts);
    if (context.paragraph_cache.size() + context.width_cache.size() <= bound)
        return;
    const auto unused = [&](const auto& entry) { return !context.used_keys.contains(entry.first); };
    std::erase_if(context.paragraph_cache, unused);
    std::erase_if(context.width_cache, unused);
    std::erase_if(context.proof_caches.proof_states, unused);
    context.used_keys = {};
}

// Rows the run did not lay out or take over stay while the cache is small against the rows in
// use, so that a table the run took over with its pages keeps its rows for a later edit in it.
void prune_table_rows(LayoutContext& context)
{
    TableRowCache& cache = context.table_rows;
    const std::size_t bound = 4 * std::max<std::size_t>(cache.rows_used, kMaxPruneFloor);
    const auto unused = [&](const auto& entry) { return entry.second.last_run != cache.run; };
    if (cache.rows.size() > bound)
        std::erase_if(cache.rows, unused);
    if (cache.extents.size() > bound)
        std::erase_if(cache.extents, unused);
}

float endless_height(const LayoutPage& page)
{
    float bottom = 0;
    for (const auto& item : page.body) {
        const auto* run = item.get_if<LineRun>();
        if (!run || !run->para)
            continue;
        bottom = std::max(bottom, run->origin.y + lines_extent(*run->para, run->first_line, run->end_line));
    }
    return 36 + bottom;
}

}

doc::HeaderSet inherited_headers(const std::vector<doc::SectionEntry>& sections, std::size_t index, bool footers)
{
    doc::HeaderSet out;
    for (std::size_t i = std::min(index + 1, sections.size()); i-- > 0;) {
        const doc::HeaderSet& set = footers ? sections[i].props.footers : sections[i].props.headers;
        if (!out.primary)
            out.primary = set.primary;
        if (!out.first)
            out.first = set.first;
        if (!out.even)
            out.even = set.even;
        if (out.primary && out.first && out.even)
            break;
    }
    return out;
}

float measure_header_band(LayoutState& state, const doc::SectionProps& section, std::optional<std::uint32_t> part)
{
    float height = 0;
    const FlowArea area{&section, section.marginLeft + section.gutter, section.header, 1, state.mirror};
    if (measure_band(state, section, part, area, height) == 0)
        return section.marginTop;
    const float top = section.header + height;
    if (std::isnan(top))
        return section.marginTop;
    return std::max(section.marginTop, top);
}

float measure_footer_band(LayoutState& state, const doc::SectionProps& section, std::optional<std::uint32_t> part)
{
    float height = 0;
    if (measure_band(state, section, part, std::nullopt, height) == 0)
        return kNoFooterTop;
    return section.pageH - section.footer - height;
}

float keep_next_height(LayoutState& state, std::size_t index, std::size_t chain, float width)
{
    const doc::Document& document = *state.document;
    if (index + 1 >= document.body.size())
        return 0;
    const doc::SharedBlock& next = document.body[index + 1];
    const doc::Paragraph* paragraph = next->paragraph();
    if (!paragraph)
        return kKeepTableHeight;

    // Memoised in the extra cache, which counts neither hits nor misses.
    const std::uint32_t equations = state.equation_counter;
    const bool seen = state.total_page_field_seen;
    const KeyedParagraph keyed = paragraph_layout_key(state, *paragraph, nullptr, {}, width, nullptr);
    state.equation_counter = equations;
    state.total_page_field_seen = seen;
    SharedParaLayout para;
    LayoutContext& context = *state.context;
    if (const auto found = context.extra_cache.find(keyed.key); found != context.extra_cache.end()) {
        para = found->second;
    } else {
        const LayoutOptions& options = *state.options;
        ParagraphLayoutRequest request;
        if (options.view_mode == ViewMode::ReadMode)
            request.read_line_spacing = options.read_line_spacing;
        request.grid = state.grid;
        request.document = &document;
        request.state = &state;
        request.width = width;
        request.first_equation_number = keyed.first_equation_number;
        request.show_marks = options.show_marks != 0;
        request.field_codes = options.field_codes != 0;
        request.hide_deleted = options.final_view != 0 || options.final_body != 0;
        request.fit_objects = keyed.key.fit_objects != 0;
        request.numeral_mode = options.numeral_mode;
        para = state.paragraph_layouter ? state.paragraph_layouter(*paragraph, request)
                                        : lay_out_paragraph(*paragraph, request);
        context.extra_cache.insert_or_assign(keyed.key, para);
    }

    const auto& format = para->format;
    const float b = format.spaceBefore;
    const auto& lines = para->lines;
    if (chain <= kMaxKeepChain && format.keepNext)
        return b + para->height + format.spaceAfter + keep_next_height(state, index + 1, chain + 1, width);
    if (format.keepLines)
        return b + para->height;
    if (format.widowControl && lines.size() >= 2)
        return b + (lines[1].top + lines[1].height - lines[0].top);
    if (!lines.empty())
        return b + lines[0].height;
    return b;
}

void place_paragraph_block(LayoutState& state, PageFlow& flow, const doc::SharedBlock& block,
                           std::uint64_t block_index, float body_top_for_new_pages)
{
    const auto& invisible = state.invisible_paragraphs;
    if (flow.endless || !std::binary_search(invisible.begin(), invisible.end(), block_index)) {
        place_paragraph(state, flow, block, block_index, body_top_for_new_pages);
        return;
    }
    const float cursor = flow.cursor_y;
    const PreviousParagraph previous = flow.previous_paragraph;
    const float limit = flow.limit_bottom;
    const float content = flow.content_bottom;
    const std::size_t pages = flow.pages.size();
    const std::uint64_t column = flow.column_index;
    flow.limit_bottom = kNoBottomLimit;
    place_paragraph(state, flow, block, block_index, body_top_for_new_pages);
    flow.limit_bottom = limit;
    if (flow.pages.size() == pages && flow.column_index == column) {
        flow.cursor_y = cursor;
        flow.previous_paragraph = previous;
        flow.content_bottom = content;
    }
}

namespace {

// The old run's page at the mark holds the same page as the one being filled: its items up to the
// mark are the new ones, and it was opened alike.
bool open_page_matches(const PageFlow& flow, const PageList& old_pages, const FlowMark& mark)
{
    if (flow.pages.empty() || mark.pages == 0 || mark.pages > old_pages.size())
        return false;
    const LayoutPage& now = flow.pages.back();
    const LayoutPage& was = old_pages[mark.pages - 1];
    if (was.body.size() < now.body.size() || now.section != was.section || now.behind_items != was.behind_items ||
        now.border_items != was.border_items || !(now.body_rect == was.body_rect) ||
        now.first_block != was.first_block || now.width != was.width || now.height != was.height ||
        now.number != was.number || now.markup_width != was.markup_width)
        return false;
    return std::equal(now.body.begin(), now.body.end(), was.body.begin());
}

// The latest resume point at or before `limit`.
const FlowResume* resume_before(const FlowRecord& record, std::size_t limit)
{
    for (auto it = record.resumes.rbegin(); it != record.resumes.rend(); ++it) {
        if ((*it)->block <= limit)
            return it->get();
    }
    return nullptr;
}

std::uint64_t shifted(std::uint64_t value, std::uint64_t from, std::uint64_t to)
{
    return value >= from ? to + (value - from) : to;
}

}

PageRunResult layout_pages(const PageRunInput& input)
{
    const doc::Document& document = input.document;
    const LayoutOptions& options = input.options;
    RunPreparation prep = prepare_run(document, input.sections, input.context, options, input.note_pages, input.counts);
    LayoutState& state = prep.state;
    const auto& sections = prep.sections;
    const bool screen = uses_screen_page(options.view_mode);
    const bool endless = is_endless_view(options.view_mode);
    const doc::Settings& settings = *document.settings;
    LayoutContext& context = input.context;
    ++context.table_rows.run;
    context.table_rows.rows_used = 0;
    context.table_rows.rows_taken = 0;

    // The record of the last run, when this one reads the same inputs: pages before the first
    // changed block are taken over, and once the flow meets the old one again, the rest.
    const auto lookups = [&context] { return context.cache_hits + context.cache_misses; };
    const std::uint64_t lookups_start = lookups();
    const bool recording = !endless && !settings.mirrorMargins;
    // As the proofing marks of this run read it; the context's own key is cleared with its caches
    // when the formatting changes.
    const std::uint64_t cache_key =
        layout_cache_key_hash(options.show_proofing, options.proof_kinds, proofing_generation());
    std::shared_ptr<FlowRecord> old_holder = context.flow_record;
    FlowRecord* old = recording && old_holder && flow_record_applies(*old_holder, input, prep, context, cache_key)
                          ? old_holder.get()
                          : nullptr;
    // The record is the context's and this run's alone once the context lets go of it: a record
    // shared with a copied context is read, never changed.
    if (old)
        context.flow_record.reset();
    // Its marks are taken over in place only when this run cannot end in a page-count retry that
    // would want the record again: the old layout showed no page counts.
    const bool old_counts_pages =
        old && (old->page_count_fields_after ||
                std::any_of(old->marks.begin(), old->marks.end(), [](const FlowMark& m) { return m.page_count_fields; }));
    const bool take_marks = old_holder.use_count() == 1 && !old_counts_pages;
    const std::size_t block_count = document.body.size();
    const FlowResume* resume = nullptr;
    std::size_t meet_from = std::numeric_limits<std::size_t>::max();
    // How many blocks at the start and, with the body as long, at the end are the old record's own.
    std::size_t shared_head = 0;
    std::size_t shared_tail = 0;
    if (old) {
        const auto& was = old->body;
        std::size_t prefix = 0;
        while (prefix < std::min(block_count, was.size()) && document.body[prefix].shares_with(was[prefix]))
            ++prefix;
        const bool unchanged = prefix == block_count && was.size() == block_count;
        shared_head = prefix;
        if (was.size() == block_count && old->marks.size() == block_count) {
            std::size_t suffix = 0;
            while (suffix < block_count - prefix &&
                   document.body[block_count - 1 - suffix].shares_with(was[block_count - 1 - suffix]))
                ++suffix;
            meet_from = unchanged ? 0 : block_count - suffix;
            shared_tail = suffix;
        }
        if (unchanged)
            resume = resume_before(*old, block_count);
        else if (prefix >= kFlowLookAhead)
            resume = resume_before(*old, prefix - kFlowLookAhead);
        if (resume && resume->block >= old->marks.size())
            resume = nullptr;
    }
    std::vector<FlowMark> marks;
    std::vector<std::shared_ptr<const FlowResume>> resumes;
    std::shared_ptr<const doc::ListCounters> lists;
    std::uint64_t last_resume_pages = 0;
    const std::deque<QueuedEndnote> endnotes_at_start = recording ? prep.endnotes : std::deque<QueuedEndnote>{};
    // With the record this run's alone and the body as long, the marks are updated in place: each
    // one is read before the new one replaces it.
    const std::vector<FlowMark>* old_marks = old ? &old->marks : nullptr;
    if (recording && old && take_marks && old->marks.size() == block_count) {
        marks = std::move(old->marks);
        old_marks = &marks;
    } else if (recording) {
        marks.resize(block_count);
    }
    if (resume) {
        // The keys of the blocks taken over stay in use, as if they had been looked up again.
        const auto& log = old->used_keys;
        const std::uint64_t upto = std::min<std::uint64_t>((*old_marks)[resume->block].logged_keys, log.size());
        for (std::uint64_t k = 0; k < upto; ++k)
            context.used_keys.insert_hash(log[k]);
        if (old_marks != &marks)
            std::copy(old_marks->begin(), old_marks->begin() + static_cast<std::ptrdiff_t>(resume->block), marks.begin());
        for (const auto& point : old->resumes) {
            if (point->block < resume->block)
                resumes.push_back(point);
        }
        lists = (*old_marks)[resume->block].lists;
        last_resume_pages = resume->page_count;
    }
    bool resumed = false;
    std::optional<std::size_t> met;
    FlowMark met_then;  // the old mark where the flows met

    // Stable records the flow points at.
    std::vector<doc::SectionProps> records;
    records.reserve(sections.size());
    for (const auto& entry : sections)
        records.push_back(screen ? screen_page(entry.props, options) : entry.props);
    // TODO: sections of vertical text are laid out on turned pages and turned back when finished.

    PageFlow flow;
    flow.endless = endless;
    const auto& body = document.body;
    // Outline view leaves out what its levels and collapsed headings hide.
    std::vector<bool> outline_hidden;
    if (options.view_mode == ViewMode::Outline)
        outline_hidden = outline_hidden_flags(outline_levels(body, *document.styles),
                                              options.outline ? &*options.outline : nullptr);
    std::size_t next_block = 0;
    doc::TextDirection previous_direction = doc::TextDirection::Horizontal;

    for (std::size_t i = 0; i < sections.size(); ++i) {
        const doc::SectionProps& section = records[i];
        if (resume && !resumed && i < resume->flow.section_index) {
            // Poured by the old run and taken over whole with its pages.
            previous_direction = section.textDirection;
            next_block = body.empty() ? 0 : std::min(sections[i].block, body.size() - 1) + 1;
            if (prep.endnote_settings[i].position == doc::NotePos::SectEnd) {
                while (!prep.endnotes.empty() && prep.endnotes.front().section <= i)
                    prep.endnotes.pop_front();
            }
            continue;
        }
        flow.section = &section;
        flow.section_index = i;
        state.grid = GridMetrics{};
        flow.notes_beneath_text = prep.footnote_settings[i].position == doc::NotePos::BeneathText;
        lay_out_footnote_separators(state, flow);
        state.page_fields.section_number =
            static_cast<std::uint32_t>(std::min<std::size_t>(i + 1, std::numeric_limits<std::uint32_t>::max()));
        state.page_fields.section_page_count =
            i < input.counts.sections.size() ? input.counts.sections[i] : 1;
        state.page_fields.page_number_format = section.pageNumFormat;

        const doc::HeaderSet headers = inherited_headers(sections, i, false);
        const doc::HeaderSet footers = inherited_headers(sections, i, true);
        SectionBands bands;
        bands.body_top = bands.first_body_top = section.marginTop;
        if (is_horizontal(section) && !screen) {
            bands.body_top = measure_header_band(state, section, headers.primary);
            bands.first_body_top =
                section.titlePage ? measure_header_band(state, section, headers.first) : bands.body_top;
            bands.footer_top = measure_footer_band(state, section, footers.primary);
            bands.first_footer_top =
                section.titlePage ? measure_footer_band(state, section, footers.first) : bands.footer_top;
        }
        state.grid = doc_grid_metrics(document, section);
        if (section.lineNumbers && section.lineNumbers->restart == doc::LineNumberRestart::Section)
            flow.line_counter = 0;

        const std::size_t first_block = next_block;
        const std::size_t end_block =
            body.empty() ? 0 : std::min(sections[i].block, body.size() - 1) + 1;
        const doc::SectionStart start = i == 0 ? doc::SectionStart::NextPage : section.start;
        if (!(endless && i > 0)) {
            if (start == doc::SectionStart::Continuous && section.textDirection == previous_direction &&
                !flow.pages.empty()) {
                flow.section_started = true;
                flow.column_boxes = doc::section_column_widths(section);
                flow.column_index = 0;
                const float y = std::isnan(flow.cursor_y) ? flow.columns_bottom
                                                          : std::max(flow.cursor_y, flow.columns_bottom);
                flow.body_top = flow.cursor_y = flow.columns_bottom = y;
            } else {
                if (flow.skip_space_before && at_top(flow) && flow.pending_notes.empty() && flow.pages.size() >= 2 &&
                    flow.pages.back().body.size() == flow.first_body_item) {
                    flow.pages.pop_back();
                    flow.page_marks.pop_back();
                    if (flow.page_number > 0)
                        --flow.page_number;
                    flow.skip_space_before = false;
                    flow.first_body_item = flow.pages.back().body.size();
                }
                const std::size_t n = flow.pages.size();
                const std::uint32_t p = flow.page_number;
                std::optional<std::uint32_t> restart = section.pageNumStart;
                bool blank = false;
                if (i > 0 && !screen && n > 0) {
                    if (start == doc::SectionStart::NextPage) {
                        blank = restart && settings.evenOddHeaders && (*restart % 2) == (n % 2);
                    } else if (start == doc::SectionStart::EvenPage || start == doc::SectionStart::OddPage) {
                        const bool want_odd = start == doc::SectionStart::OddPage;
                        if (!restart || settings.evenOddHeaders || settings.mirrorMargins) {
                            const std::uint32_t next = p == std::numeric_limits<std::uint32_t>::max() ? p : p + 1;
                            blank = (next % 2 == 1) != want_odd;
                        }
                        if (restart && (*restart % 2 == 1) != want_odd)
                            restart = *restart + 1;
                    }
                }
                if (blank) {
                    const doc::SectionProps& previous = records[i - 1];
                    const auto previous_headers = inherited_headers(sections, i - 1, false);
                    const auto previous_footers = inherited_headers(sections, i - 1, true);
                    const float top = measure_header_band(state, previous, previous_headers.primary);
                    flow.footer_top = measure_footer_band(state, previous, previous_footers.primary);
                    flow.section = &previous;
                    flow.section_index = i - 1;
                    begin_page(flow, first_block, top);
                    flow.section = &section;
                    flow.section_index = i;
                }
                if (restart)
                    flow.pending_page_number = restart;
                flow.footer_top = bands.first_footer_top;
                flow.section_started = false;
                begin_page(flow, first_block, bands.first_body_top);
            }
        }
        previous_direction = section.textDirection;

        flow.footer_top = bands.footer_top;
        flow.column_break_page.reset();
        flow.next_section_breaks_page =
            !endless && i + 1 < sections.size() && sections[i + 1].props.start != doc::SectionStart::Continuous;
        // The last page of a section with columns before a continuous break is balanced from a
        // checkpoint taken at the first block placed on that page.
        const bool balancing = !endless && doc::section_column_widths(section).size() >= 2 &&
                               section.valign == doc::PageVAlign::Top && i + 1 < sections.size() &&
                               sections[i + 1].props.start == doc::SectionStart::Continuous;
        std::optional<LayoutCheckpoint> balance_point;
        if (balancing) {
            balance_point = take_layout_checkpoint(flow, state);
            balance_point->first_block = first_block;
        }
        std::size_t start_block = first_block;
        if (resume && !resumed) {
            restore_flow_resume(*resume, old->pages, flow, state);
            start_block = resume->block;
            resumed = true;
            // The blocks taken over count the lookups they made in the old run, all of which would
            // hit now: the counters keep telling the layouts needed from the layouts made.
            const std::uint64_t made = lookups() - lookups_start;
            const std::uint64_t then = (*old_marks)[resume->block].lookups;
            if (then > made)
                context.cache_hits += then - made;
        }
        for (std::size_t b = start_block; b < end_block; ++b) {
            if (recording) {
                if (!lists || !(*lists == state.list_counters))
                    lists = std::make_shared<const doc::ListCounters>(state.list_counters);
                FlowMark mark = flow_mark(flow, state, lists, balancing);
                mark.lookups = lookups() - lookups_start;
                mark.logged_keys = context.used_keys.log().size();
                if (old && b >= meet_from && mark.same_flow((*old_marks)[b]) &&
                    open_page_matches(flow, old->pages, mark)) {
                    met = b;
                    met_then = (*old_marks)[b];
                    marks[b] = std::move(mark);
                    break;
                }
                if (mark.comparable && mark.pages != last_resume_pages) {
                    resumes.push_back(take_flow_resume(flow, state, b));
                    last_resume_pages = mark.pages;
                }
                marks[b] = std::move(mark);
            }
            std::optional<LayoutCheckpoint> before;
            if (balancing) {
                before = take_layout_checkpoint(flow, state);
                before->first_block = b;
            }
            const std::size_t pages_before = flow.pages.size();
            if (!flow.pages.empty()) {
                const auto count = static_cast<std::int64_t>(flow.pages.back().body.size());
                const auto mark = flow.page_marks.empty() ? 0 : static_cast<std::int64_t>(flow.page_marks.back());
                flow.gap_items.push_back(static_cast<std::uint64_t>(std::max<std::int64_t>(count - mark, 0)));
            }
            if (b < outline_hidden.size() && outline_hidden[b])
                continue;
            const doc::SharedBlock& block = body[b];
            // Which blocks show page counts is kept per block, for a later run that takes blocks over.
            const bool seen_before = state.total_page_field_seen;
            state.total_page_field_seen = false;
            if (block->is_paragraph())
                place_paragraph_block(state, flow, block, b, bands.body_top);
            else if (const doc::Table* table = block->table())
                place_table(state, flow, *table, b, bands.body_top);
            if (recording)
                marks[b].page_count_fields = state.total_page_field_seen;
            state.total_page_field_seen = state.total_page_field_seen || seen_before;
            if (before && flow.pages.size() > pages_before)
                balance_point = std::move(before);
        }
        if (met)
            break;
        if (balance_point && !flow.pages.empty()) {
            const BalanceTrial trial{&*balance_point, balance_point->first_block, end_block, flow.pages.size() - 1,
                                     flow.body_top, bands.body_top};
            balance_last_page(trial, state, flow);
        }
        next_block = end_block;
        if (prep.endnote_settings[i].position == doc::NotePos::SectEnd && !flow.pages.empty()) {
            std::vector<std::uint32_t> ids;
            while (!prep.endnotes.empty() && prep.endnotes.front().section <= i) {
                ids.push_back(prep.endnotes.front().part);
                prep.endnotes.pop_front();
            }
            place_endnotes(state, flow, std::move(ids), end_block > 0 ? end_block - 1 : 0);
        }
    }

    std::uint64_t lookups_end = 0;
    std::uint64_t logged_keys_end = 0;
    bool page_count_fields_after = false;
    if (met) {
        // The flow stands as the old one stood here: the rest of the old pages follow, the page
        // being filled with the old items after this point.
        const std::size_t k = *met;
        const FlowMark& then = met_then;
        const FlowMark& now = marks[k];
        // The page being filled holds the old one's items up to here and was opened alike, so the
        // old page itself takes its place; its decorations are laid out again with the others.
        flow.pages.set_shared(flow.pages.size() - 1, old->pages.handle(then.pages - 1));
        flow.pages.append_shared(old->pages, then.pages);
        context.cache_hits += old->lookups_end - then.lookups;
        const auto& log = old->used_keys;
        for (std::uint64_t key = then.logged_keys; key < std::min<std::uint64_t>(old->logged_keys_end, log.size()); ++key)
            context.used_keys.insert_hash(log[key]);
        for (std::size_t b = k; b < block_count; ++b) {
            if (b > k) {
                if (old_marks != &marks)
                    marks[b] = (*old_marks)[b];
                marks[b].lookups = shifted(marks[b].lookups, then.lookups, now.lookups);
                marks[b].logged_keys = shifted(marks[b].logged_keys, then.logged_keys, now.logged_keys);
            } else {
                marks[b].page_count_fields = then.page_count_fields;
            }
            if (marks[b].page_count_fields)
                state.total_page_field_seen = true;
        }
        for (const auto& point : old->resumes) {
            if (point->block >= k)
                resumes.push_back(point);
        }
        page_count_fields_after = old->page_count_fields_after;
        state.total_page_field_seen = state.total_page_field_seen || page_count_fields_after;
        lookups_end = shifted(old->lookups_end, then.lookups, now.lookups);
        logged_keys_end = shifted(old->logged_keys_end, then.logged_keys, now.logged_keys);
    } else {
        if (flow.pages.empty()) {
            if (!flow.section) {
                records.push_back(prep.reference);
                flow.section = &records.back();
            }
            begin_page(flow, 0, prep.reference.marginTop);
        }
        const bool seen_before = state.total_page_field_seen;
        state.total_page_field_seen = false;
        const std::uint64_t last_block = body.empty() ? 0 : body.size() - 1;
        std::vector<std::uint32_t> remaining_endnotes;
        for (const auto& queued : prep.endnotes)
            remaining_endnotes.push_back(queued.part);
        prep.endnotes.clear();
        place_endnotes(state, flow, std::move(remaining_endnotes), last_block);
        apply_vertical_alignment(flow);
        place_page_footnotes(flow);
        for (std::uint32_t extra = 0; !flow.carried_notes.empty() && extra < kMaxNoteCarryPages; ++extra) {
            // The page being closed was aligned already; it must not move a second time.
            flow.valign = doc::PageVAlign::Top;
            begin_page(flow, last_block, flow.body_top);
            place_page_footnotes(flow);
        }
        flow.carried_notes.clear();
        page_count_fields_after = state.total_page_field_seen;
        state.total_page_field_seen = state.total_page_field_seen || seen_before;
        lookups_end = lookups() - lookups_start;
        logged_keys_end = context.used_keys.log().size();
    }

    PageList pages = std::move(flow.pages);
    if (endless && !pages.empty())
        pages.front().height = endless_height(pages.front());
    state.grid = GridMetrics{};

    if (state.total_page_field_seen && input.may_retry && !screen) {
        PageCounts found;
        found.sections.assign(sections.size(), 0);
        for (const auto& page : pages) {
            if (page.section < found.sections.size() &&
                found.sections[page.section] < std::numeric_limits<std::uint32_t>::max())
                ++found.sections[page.section];
        }
        for (auto& count : found.sections)
            count = std::max<std::uint32_t>(count, 1);
        found.total = static_cast<std::uint32_t>(
            std::clamp<std::size_t>(pages.size(), 1, std::numeric_limits<std::uint32_t>::max()));
        if (!(found == input.counts)) {
            // The retry pours with other counts, and the layout after it with the final ones.
            if (old && !take_marks)
                context.flow_record = std::move(old_holder);
            return found;
        }
    }

    if (!screen) {
        state.watch_total_page_fields = false;
        // TODO: bookmark pages for PAGEREF and style references for STYLEREF in headers and footers.
        lay_out_page_decorations(state, pages, sections);
        state.field_context = nullptr;
        if (settings.mirrorMargins)
            apply_mirror_margins(pages, sections);
    }
    if (recording) {
        auto record = std::make_shared<FlowRecord>();
        record->options = options;
        record->formatting_fingerprint = context.formatting_fingerprint;
        record->cache_key = cache_key;
        record->frame = document_frame(document);
        record->sections = sections;
        record->endnotes = endnotes_at_start;
        record->counts = input.counts;
        record->note_pages = input.note_pages;
        record->note_digest = state.note_digest;
        record->note_numbers = state.note_numbers;
        record->bookmark_pages_digest = state.bookmark_pages_digest;
        record->invisible_paragraphs = state.invisible_paragraphs;
        if (old && old_holder.use_count() == 1 && old->body.size() == block_count) {
            // The old record is this run's alone: its body is refilled where the document changed,
            // rather than every block's handle copied and the old ones released.
            record->body = std::move(old->body);
            for (std::size_t b = shared_head; b < block_count - shared_tail; ++b)
                record->body[b] = document.body[b];
        } else {
            record->body = document.body;
        }
        record->marks = std::move(marks);
        record->resumes = std::move(resumes);
        record->used_keys = context.used_keys.log();
        record->lookups_end = lookups_end;
        record->logged_keys_end = logged_keys_end;
        record->page_count_fields_after = page_count_fields_after;
        record->pages = pages;
        context.flow_record = std::move(record);
    }
    prune_caches(input.context);
    prune_table_rows(input.context);

    DocLayout layout;
    layout.pages = std::move(pages);
    build_layout_index(layout);
    return layout;
}

void layout_document(DocLayout& out, const doc::Document& document, LayoutContext& context,
                     const LayoutOptions& options)
{
    run_layout_passes(out, document, context, options, layout_pages);
}

}
