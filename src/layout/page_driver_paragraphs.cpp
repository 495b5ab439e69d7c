#include "layout/page_driver.h"

#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "layout/block_flow.h"
#include "layout/column_balance.h"
#include "layout/floats/float_placement.h"
#include "layout/floats/paragraph_objects.h"
#include "layout/flow_record.h"
#include "layout/layout_fingerprint.h"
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
constexpr float kNoBottomLimit = kEndlessPageHeight;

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
    // The floats of the page this paragraph wraps around, in its own coordinates, as `para` was
    // laid out with them; and where its own floats went.
    std::vector<Exclusion> exclusions;
    ObjectPositions positions;
    float float_y = 0;  // the reference height of its floats: its top before the space before
    // The page exclusions of this paragraph's own floats start here, on page `own_page`.
    std::size_t own_from = 0;
    std::size_t own_page = 0;
    std::size_t own_apart_from = 0;  // likewise in the page's floats kept apart

    // A fresh layout at the current column with the given page-number overrides installed.
    SharedParaLayout relayout(float at_width, std::uint32_t page, bool with_overrides)
    {
        state.equation_counter = equation_start;
        state.page_fields.page_number = page;
        if (with_overrides)
            state.page_field_overrides = overrides;
        SharedParaLayout laid = layout_paragraph_cached(state, block, nullptr, exclusions, label, at_width);
        state.page_field_overrides.clear();
        return laid;
    }

    FloatFlow float_flow(float y) const
    {
        return FloatFlow{FlowArea{flow.section, 0, 0, flow.page_number, state.mirror}, column_x(flow),
                         column_width(flow), y};
    }

    // Places the paragraph's own floats for a paragraph whose text starts at y after `lead` of space
    // before, and lays it out around every float of the page so far. A paragraph placed again on the
    // same page first takes back the floats it placed before.
    void lay_out_here(float y, float lead)
    {
        width = column_width(flow);
        layout_page = flow.page_number;
        const bool placed_here = own_page == flow.pages.size();
        if (placed_here && flow.page_exclusions.size() > own_from)
            flow.page_exclusions.resize(own_from);
        if (placed_here && flow.page_kept_apart.size() > own_apart_from)
            flow.page_kept_apart.resize(own_apart_from);
        own_from = flow.page_exclusions.size();
        own_apart_from = flow.page_kept_apart.size();
        own_page = flow.pages.size();
        positions.clear();
        float_y = y - lead;
        const bool fresh = !para;
        if (fresh) {
            // The first layout tells which text, and so which floats, are hidden.
            exclusions.clear();
            para = relayout(width, layout_page, !overrides.empty());
        }
        if (!flow.endless && has_floating_objects(paragraph))
            positions = place_paragraph_objects(state, paragraph, *para, float_flow(float_y), flow.page_exclusions,
                                                flow.page_kept_apart);
        std::vector<Exclusion> wrap;
        if (!flow.endless)
            wrap = exclusions_below(flow.page_exclusions, column_x(flow), y);
        if (fresh && wrap.empty())
            return;
        exclusions = std::move(wrap);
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

constexpr int kMaxWrapRelayouts = 64;

// A paragraph that goes on in another column or page wraps around the floats there: the lines
// already placed keep the exclusions they were laid out with, cut off at line s, and the rest of
// the paragraph meets the floats of the new place. Gives the index of line s in the layout used.
std::size_t rewrap_continuation(ParagraphPlacement& placement, std::size_t s, int& relayouts)
{
    const PageFlow& flow = placement.flow;
    const ParaLayout& para = *placement.para;
    const float top = para.lines[s].top;
    const float w = placement.width;
    const float x0 = column_x(flow);
    const float paragraph_top = flow.cursor_y - top;
    std::vector<Exclusion> wanted;
    for (const auto& e : placement.exclusions) {
        if (e.top < top) {
            Exclusion cut = e;
            cut.bottom = std::min(cut.bottom, top);
            wanted.push_back(std::move(cut));
        }
    }
    for (auto& e : exclusions_below(flow.page_exclusions, x0, paragraph_top)) {
        if (!(e.bottom > top && e.right > -w && e.left < 2 * w))
            continue;
        if (!e.contour && e.top < top)
            e.top = top;
        wanted.push_back(std::move(e));
    }
    if (exclusions_equal(wanted, placement.exclusions))
        return s;
    ++relayouts;
    const std::uint64_t start = para.lines[s].start;
    std::vector<Exclusion> previous = std::move(placement.exclusions);
    placement.exclusions = std::move(wanted);
    SharedParaLayout laid = placement.relayout(w, placement.layout_page, !placement.overrides.empty());
    for (std::size_t i = 0; i < laid->lines.size(); ++i) {
        if (laid->lines[i].start == start && std::fabs(laid->lines[i].top - top) < kTolerance) {
            placement.para = std::move(laid);
            return i;
        }
    }
    placement.exclusions = std::move(previous);
    return s;
}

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

// A paragraph showing page numbers is laid out again where it continues on another page; the line
// it continues from in the new layout.
std::size_t relayout_for_page_number(ParagraphPlacement& placement, std::size_t s, int& page_relayouts)
{
    PageFlow& flow = placement.flow;
    const std::uint32_t shown = placement.overrides.empty() ? placement.layout_page : placement.overrides.back().second;
    if (shown == flow.page_number)
        return s;
    const std::uint64_t start = placement.para->lines[s].start;
    placement.overrides.emplace_back(start, flow.page_number);
    ++page_relayouts;
    SharedParaLayout laid = placement.relayout(placement.width, placement.layout_page, true);
    if (const auto found = line_starting_at(*laid, start)) {
        placement.para = std::move(laid);
        return *found;
    }
    placement.overrides.pop_back();
    return s;
}

// The lines [s, end) that go on the page together and why they stop there, with the footnotes
// they reference (each with the line that references it).
struct Chunk {
    std::size_t end = 0;
    ChunkEnd outcome = ChunkEnd::Done;
    bool marker_line = false;  // the lines take the paragraph's last line, holding only markers
    std::vector<std::pair<std::size_t, NoteEntry>> notes;
    float notes_height = 0;
};

// The footnotes line `k` references that no line before placed or took yet.
std::vector<NoteEntry> fresh_line_notes(const ParagraphPlacement& placement, const Chunk& chunk, std::size_t k,
                                        float& height)
{
    LayoutState& state = placement.state;
    const PageFlow& flow = placement.flow;
    const LayoutLine& line = placement.para->lines[k];
    std::vector<NoteEntry> fresh;
    for (const auto id : footnote_references(*state.document, placement.paragraph, line.start, line.end)) {
        const auto same = [&](const NoteEntry& note) { return note.note_id == id; };
        if (std::any_of(flow.pending_notes.begin(), flow.pending_notes.end(), same) ||
            std::any_of(fresh.begin(), fresh.end(), same) ||
            std::any_of(chunk.notes.begin(), chunk.notes.end(),
                        [&](const auto& entry) { return entry.second.note_id == id; }))
            continue;
        fresh.push_back(lay_out_note(state, id, text_width(*flow.section)));
        height += fresh.back().height;
    }
    return fresh;
}

// Takes lines from `s` while they fit beside their notes, up to a break or the paragraph's end.
// `e` is the room the first line keeps above itself.
void fill_chunk(const ParagraphPlacement& placement, std::size_t s, float e, bool with_notes, Chunk& chunk)
{
    const PageFlow& flow = placement.flow;
    const doc::Paragraph& paragraph = placement.paragraph;
    const auto& lines = placement.para->lines;
    const std::size_t n = lines.size();
    chunk.end = s;
    for (std::size_t k = s;; ++k) {
        float fresh_height = 0;
        std::vector<NoteEntry> fresh;
        if (with_notes)
            fresh = fresh_line_notes(placement, chunk, k, fresh_height);
        const bool separator_counts = flow.pending_notes.empty() && (!chunk.notes.empty() || !fresh.empty());
        const float separator = separator_counts ? separator_height(flow, NoteSlotKind::Separator) : 0.0F;
        const float avail = flow.limit_bottom - chunk.notes_height - separator - fresh_height + kTolerance;
        const float lb = flow.cursor_y + e + (lines[k].top + lines[k].height - lines[s].top);
        const bool note_continues = lb > avail && last_note_may_continue(flow, lb, chunk.notes_height, fresh);
        const float after = k + 1 == n ? fit_space_after(placement) : 0.0F;
        const float lb2 = lb + after;
        if (k > s && lb2 > avail && !note_continues) {
            chunk.end = k;
            chunk.outcome = ChunkEnd::Overflow;
            return;
        }
        if (k == s && lb2 > avail) {
            const bool break_line =
                (lines[k].end_kind == LineEnd::PageBreak || lines[k].end_kind == LineEnd::ColumnBreak) &&
                only_breaks(paragraph, lines[k].start, lines[k].end);
            const bool section_mark = paragraph.text().empty() && paragraph.section() && flow.next_section_breaks_page;
            if (!note_continues && !break_line && !section_mark && !at_top(flow)) {
                chunk.end = s;
                chunk.outcome = ChunkEnd::Overflow;
                return;
            }
        }
        for (auto& note : fresh) {
            chunk.notes_height += note.height;
            chunk.notes.emplace_back(k, std::move(note));
        }
        if (!flow.endless && lines[k].end_kind == LineEnd::PageBreak) {
            chunk.end = k + 1;
            chunk.outcome = ChunkEnd::PageBreak;
            if (k + 2 == n && only_markers(paragraph, lines[k + 1].start, lines[k + 1].end)) {
                chunk.end = n;
                chunk.marker_line = true;
            }
            return;
        }
        if (!flow.endless && lines[k].end_kind == LineEnd::ColumnBreak) {
            chunk.end = k + 1;
            chunk.outcome = ChunkEnd::ColumnBreak;
            return;
        }
        if (note_continues) {
            chunk.end = k + 1;
            chunk.outcome = ChunkEnd::Overflow;
            return;
        }
        if (k + 1 == n) {
            chunk.end = n;
            chunk.outcome = ChunkEnd::Done;
            return;
        }
    }
}

// Widow and orphan control moves lines on with the ones that overflow, so that no page holds a
// paragraph's single first or last line; a line that continues another stays with it.
void keep_lines_together(const ParagraphPlacement& placement, std::size_t s, Chunk& chunk)
{
    const ParaLayout& para = *placement.para;
    const auto& lines = para.lines;
    const std::size_t n = lines.size();
    std::size_t& t = chunk.end;
    if (chunk.outcome == ChunkEnd::Overflow && n >= 2 && t < n && para.format.widowControl) {
        const std::size_t fit = t - s;
        if (s == 0 && fit == 1) {
            if (!at_top(placement.flow))
                t = 0;
        } else if (n - t == 1) {
            if (fit > 2)
                t -= 1;
            else if (s > 0 && fit == 2)
                t -= 1;
            else if (s == 0 && fit == 2 && !at_top(placement.flow))
                t = 0;
        }
    }
    while (s < t && t < n && lines[t].continued)
        --t;
}

// Places the lines s .. chunk.end - 1 at the cursor, with their notes, the paragraph's floating
// objects (with its first line) and line numbers.
void place_chunk(ParagraphPlacement& placement, std::size_t s, float e, Chunk& chunk)
{
    LayoutState& state = placement.state;
    PageFlow& flow = placement.flow;
    const doc::Paragraph& paragraph = placement.paragraph;
    const ParaLayout& para = *placement.para;
    const std::size_t t = chunk.end;
    float mirror_shift = 0;
    if (!flow.endless && flow.page_number % 2 == 0 && para.format.mirrorIndents)
        mirror_shift = para.format.bidi ? para.format.indentLeft - para.format.indentRight
                                        : para.format.indentRight - para.format.indentLeft;
    const float origin_x = column_x(flow) + mirror_shift;
    const float chunk_top = flow.cursor_y + e;
    const float chunk_bottom = chunk_top + lines_extent(para, s, t);
    if (!chunk.notes.empty()) {
        const float reserve = note_reserve(flow);
        for (auto& [line, note] : chunk.notes) {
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
    emit_paragraph_items(page.body, doc::StoryRef::body(), std::span<const std::uint32_t>(&index, 1), placement.para,
                         origin_x, chunk_top, placement.width, s, t);
    if (s == 0 && has_floating_objects(paragraph)) {
        FloatFlow objects_flow = placement.float_flow(flow.endless ? chunk_top : placement.float_y);
        objects_flow.x0 = origin_x;
        objects_flow.width = placement.width;
        ObjectItems objects = emit_paragraph_objects(state, 0, doc::StoryRef::body(),
                                                     std::span<const std::uint32_t>(&index, 1), paragraph, para, s,
                                                     objects_flow, placement.positions);
        const std::size_t behind = objects.behind.size();
        insert_behind_items(page.body, 0, std::move(objects.behind));
        page.behind_items += behind;
        if (!flow.page_marks.empty())
            flow.page_marks.back() += behind;
        for (auto& item : objects.front)
            page.body.push_back(std::move(item));
    }
    emit_line_numbers(state, flow, para, s, t, chunk_top);
    flow.cursor_y = chunk_bottom;
    flow.content_bottom = std::max(flow.content_bottom, flow.cursor_y);
}

// Moves the flow on after a placed chunk by how it ended; the line the paragraph goes on from, or
// none when it is done. A column of another width lays the rest out again at its width.
std::optional<std::size_t> go_on_after_chunk(ParagraphPlacement& placement, const Chunk& chunk)
{
    PageFlow& flow = placement.flow;
    const ParaLayout& para = *placement.para;
    const auto& lines = para.lines;
    const std::size_t n = lines.size();
    const std::size_t t = chunk.end;
    switch (chunk.outcome) {
    case ChunkEnd::Done:
        return std::nullopt;
    case ChunkEnd::PageBreak:
        begin_page(flow, placement.block_index, placement.body_top_for_new_pages);
        if (chunk.marker_line)
            flow.skip_space_before = true;
        else if (t == 1 && !flow.endless && only_page_breaks(placement.paragraph, lines[0].start, lines[0].end))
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
            SharedParaLayout laid =
                placement.relayout(placement.width, placement.layout_page, !placement.overrides.empty());
            if (const auto found = line_starting_at(*laid, offset)) {
                placement.para = std::move(laid);
                return *found;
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
    return t;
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
    int wrap_relayouts = 0;
    std::size_t s = 0;
    while (s < placement.para->lines.size()) {
        if (s > 0 && !flow.endless && wrap_relayouts < kMaxWrapRelayouts)
            s = rewrap_continuation(placement, s, wrap_relayouts);
        if (!flow.endless && placement.para->page_dependent && page_field && page_relayouts < kMaxPageFieldRelayouts)
            s = relayout_for_page_number(placement, s, page_relayouts);
        state.page_fields.page_number = flow.page_number;

        const auto& lines = placement.para->lines;
        const std::size_t n = lines.size();
        const float e = s == 0 ? std::max(lines[0].top, 0.0F) : 0.0F;
        Chunk chunk;
        fill_chunk(placement, s, e, with_notes, chunk);
        keep_lines_together(placement, s, chunk);
        if (chunk.end == s) {
            if (at_top(flow)) {
                // Nothing fits at the top of a page either: the line goes here all the same.
                chunk.end = s + 1;
                if (chunk.outcome != ChunkEnd::Overflow)
                    chunk.outcome = chunk.end == n ? ChunkEnd::Done : ChunkEnd::Overflow;
            } else {
                move_on(flow, placement.block_index, placement.body_top_for_new_pages);
                if (s == 0)
                    placement.lay_out_here(flow.cursor_y, 0);
                continue;
            }
        }
        place_chunk(placement, s, e, chunk);
        const std::optional<std::size_t> next = go_on_after_chunk(placement, chunk);
        if (!next)
            return;
        s = *next;
    }
}

// Pending footnotes' room below the body: their separator and heights.
float pending_notes_height(const PageFlow& flow) { return note_reserve(flow); }

// Below this much room beside a floating object a paragraph does not start next to it.
constexpr float kMinRoomBesideFloat = 36;
constexpr int kMaxFloatSkips = 16;

// A paragraph whose first line would start on a floating object that leaves no usable room in
// the column starts below it, as a table does; without this the lines are drawn over the object.
bool skip_blocking_floats(PageFlow& flow, const ParaLayout& para, std::size_t own_from)
{
    if (flow.page_exclusions.empty() || para.lines.empty())
        return false;
    const float start = flow.cursor_y;
    // The paragraph's own floats are placed from its top: moving below them would move them too.
    const std::size_t earlier = std::min(own_from, flow.page_exclusions.size());
    const float first_extent = std::max(para.lines[0].top, 0.0F) + std::max(para.lines[0].height, 0.0F);
    const float left = column_x(flow);
    const float right = left + column_width(flow);
    for (int round = 0; round < kMaxFloatSkips; ++round) {
        const float y = flow.cursor_y;
        std::optional<float> below;
        for (std::size_t i = 0; i < earlier; ++i) {
            const Exclusion& ex = flow.page_exclusions[i];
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
            break;
        flow.cursor_y = *below;
    }
    return flow.cursor_y != start;
}

// Frame paragraphs: their width and height bounds, and the room they keep from the text around them.
constexpr float kFrameMinWidth = 1;
constexpr float kFrameMaxWidth = doc::kMaxLength;

// Where a frame of `extent` goes in the span [start, start + size) for an alignment word: left and
// top at the start, centre in the middle, right and bottom at the end; inside and outside take the
// binding side on odd pages as the start.
std::optional<float> frame_aligned(const doc::OptStr& align, float start, float size, float extent, bool odd_page)
{
    if (!align)
        return std::nullopt;
    const std::string_view word = align.view();
    if (word == "center")
        return start + (size - extent) / 2;
    if (word == "right" || word == "bottom" || (word == "outside" && odd_page) || (word == "inside" && !odd_page))
        return start + size - extent;
    return start;
}

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A paragraph with a text frame stands at the frame's own place on the page, at the frame's width,
// and takes no room in the flow: the text around it keeps clear of the frame as its wrap says.
void place_frame_paragraph(ParagraphPlacement& placement)
{
    PageFlow& flow = placement.flow;
    const doc::TextFrame frame = *placement.para->format.frame;
    const doc::SectionProps& section = *flow.section;

    float width = frame.w ? *frame.w : frame_content_width(*placement.para);
    width = std::clamp(finite_or(width, placement.width), kFrameMinWidth, kFrameMaxWidth);
    if (std::fabs(width - placement.width) > kTolerance) {
        placement.width = width;
        placement.para = placement.relayout(width, flow.page_number, false);
    }
    const auto content_height = [&] {
        const float laid = std::max(finite_or(placement.para->height, 0.0F), 0.0F);
        if (!frame.h)
            return laid;
        return frame.hExact ? *frame.h : std::max(*frame.h, laid);
    };
    float height = content_height();

    const bool in_text = frame.vAnchor != "page" && frame.vAnchor != "margin";
    const bool stacked = flow.last_frame && flow.last_frame->frame == frame &&
                         flow.last_frame->block + 1 == placement.block_index;
    // A frame that moves with its paragraph goes to the next page when it does not fit on this one.
    if (in_text && !stacked && flow.cursor_y + frame.y + height > flow.limit_bottom + kTolerance && !at_top(flow)) {
        move_on(flow, placement.block_index, placement.body_top_for_new_pages);
        placement.layout_page = flow.page_number;
        placement.para = placement.relayout(width, flow.page_number, false);
        height = content_height();
    }

    const bool odd_page = flow.page_number % 2 == 1;
    float x = 0;
    float y = 0;
    if (stacked) {
        x = flow.last_frame->rect.x;
        y = flow.last_frame->rect.y + flow.last_frame->rect.h;
    } else {
        float h_start = column_x(flow);
        float h_size = column_width(flow);
        if (frame.hAnchor == "page") {
            h_start = 0;
            h_size = section.pageW;
        } else if (frame.hAnchor == "margin") {
            h_start = section.marginLeft + section.gutter;
            h_size = text_width(section);
        }
        x = frame_aligned(frame.xAlign, h_start, h_size, width, odd_page).value_or(h_start + frame.x);
        if (in_text) {
            y = flow.cursor_y + frame.y;
        } else {
            float v_start = 0;
            float v_size = section.pageH;
            if (frame.vAnchor == "margin") {
                v_start = section.marginTop;
                v_size = std::max(section.pageH - section.marginTop - section.marginBottom, doc::kMinTextExtent);
            }
            y = frame_aligned(frame.yAlign, v_start, v_size, height, odd_page).value_or(v_start + frame.y);
        }
    }
    x = finite_or(x, 0);
    y = finite_or(y, 0);

    auto& page = flow.pages.back();
    const std::uint32_t index = static_cast<std::uint32_t>(placement.block_index);
    const ParaLayout& para = *placement.para;
    const float run_y = y + (para.lines.empty() ? 0.0F : std::max(para.lines.front().top, 0.0F));
    emit_paragraph_items(page.body, doc::StoryRef::body(), std::span<const std::uint32_t>(&index, 1), placement.para,
                         x, run_y, width, 0, para.lines.size());

    const Rect rect{x, y, width, height};
    if (stacked)
        flow.last_frame->rect.h += height;
    else
        flow.last_frame = FrameStack{frame, rect, placement.block_index};
    flow.last_frame->block = placement.block_index;
    flow.page_frames.push_back(rect);
    // A frame in front of the text keeps nothing clear; one that allows no text beside it keeps its
    // whole band.
    if (frame.wrap == "none")
        return;
    Exclusion exclusion;
    exclusion.top = y - frame.vSpace;
    exclusion.bottom = y + height + frame.vSpace;
    exclusion.left = x - frame.hSpace;
    exclusion.right = x + width + frame.hSpace;
    exclusion.top_bottom = frame.wrap == "notBeside";
    flow.page_exclusions.push_back(std::move(exclusion));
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
    const float estimated_before = std::isfinite(resolved.spaceBefore) ? resolved.spaceBefore : 0.0F;
    const float y0 = flow.cursor_y + estimated_before;
    placement.lay_out_here(y0, estimated_before);
    const std::uint32_t equations_after = state.equation_counter;
    const std::size_t pages_before = flow.pages.size();
    const std::uint64_t column_before = flow.column_index;
    if (placement.para->format.frame && !flow.endless) {
        place_frame_paragraph(placement);
        state.equation_counter = std::max(state.equation_counter, equations_after);
        return;
    }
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
    float applied_before = b;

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
        applied_before = std::min(format.spaceBefore, 0.0F);
    }

    const bool moved = flow.pages.size() != pages_before || flow.column_index != column_before;
    // A difference in height alone matters only where floats on the page change the wrapping.
    if (moved || (std::fabs(flow.cursor_y - y0) > kTolerance && !flow.page_exclusions.empty())) {
        placement.lay_out_here(flow.cursor_y, applied_before);
        state.equation_counter = equations_after;
    }

    if (!flow.endless && skip_blocking_floats(flow, *placement.para, placement.own_from)) {
        placement.lay_out_here(flow.cursor_y, 0);
        state.equation_counter = equations_after;
    }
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

}

namespace {

// A deleted paragraph mark joins at most this many paragraphs into one, so that a run of deleted
// empty paragraphs costs no more than a long paragraph.
constexpr std::size_t kMaxJoinedParagraphs = 256;

struct RunOn {
    doc::SharedBlock block;
    std::uint64_t last = 0;  // the last body block it holds
};

// The body paragraph at `index` with the paragraphs its deleted marks run on into, as the final text
// shows them: their texts, runs and objects one after the other, and the last one's mark.
// The joined paragraph keeps the formatting of the first, as joining paragraphs does. None when the
// mark is not deleted, the paragraph keeps no text or no paragraph follows.
std::optional<RunOn> joined_with_deleted_marks(const doc::Document& document, std::uint64_t index)
{
    const doc::Paragraph* first = document.body[index]->paragraph();
    if (!first || !first->mark().del || first->section())
        return std::nullopt;
    // A paragraph deleted whole shows nothing and takes no room by itself; only one that keeps
    // some text runs on.
    if (std::all_of(first->runs().begin(), first->runs().end(), [](const doc::Run& run) { return run.props->del.has_value(); }))
        return std::nullopt;
    std::uint64_t last = index;
    const doc::Paragraph* tail = first;
    while (tail->mark().del && last + 1 < document.body.size() &&
           last - index < kMaxJoinedParagraphs) {
        const doc::Paragraph* next = document.body[last + 1]->paragraph();
        // A section's last paragraph starts the next section where it ends: it stays apart.
        if (!next || next->section())
            break;
        ++last;
        tail = next;
    }
    if (last == index)
        return std::nullopt;
    doc::Paragraph joined = *first;
    {
        auto edit = joined.edit();
        for (std::uint64_t i = index + 1; i <= last; ++i) {
            const doc::Paragraph& next = *document.body[i]->paragraph();
            edit.text() += next.text();
            auto& runs = edit.runs();
            runs.insert(runs.end(), next.runs().begin(), next.runs().end());
            auto& objects = edit.objects();
            objects.insert(objects.end(), next.objects().begin(), next.objects().end());
            edit.set_mark(next.mark());
        }
    }
    return RunOn{doc::share_block(doc::Block(std::move(joined))), last};
}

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
        context.extra_layout_bytes += approximate_bytes(*para);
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

void place_paragraph_block(LayoutState& state, PageFlow& flow, const doc::SharedBlock& given,
                           std::uint64_t block_index, float body_top_for_new_pages)
{
    if (flow.joined_through) {
        if (block_index <= *flow.joined_through)
            return;
        flow.joined_through.reset();
    }
    std::optional<RunOn> run_on;
    if (state.hide_deleted) {
        run_on = joined_with_deleted_marks(*state.document, block_index);
        if (run_on)
            flow.joined_through = run_on->last;
    }
    const doc::SharedBlock& block = run_on ? run_on->block : given;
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

}
