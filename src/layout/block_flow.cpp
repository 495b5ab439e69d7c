/*
 * Stacks paragraphs and tables down a box and turns them into page items in the box's own
 * coordinates. layout_blocks walks the blocks in order, while a BoxFlow carries the flow position,
 * the spacing of the paragraph before and the areas taken by floats, so that later blocks wrap
 * around what earlier ones placed. Tables lead back into layout_blocks through the callback of
 * block_flow_table_env, which pours the content of a cell. List labels advance counters in the run
 * state, so blocks must be visited in document order and each label taken once.
 */
#include "layout/block_flow.h"

#include "doc/lists/numbering.h"
#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "layout/floats/float_placement.h"
#include "layout/floats/paragraph_objects.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"
#include "layout/table_flow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::layout {

namespace {

constexpr float kFrameMinWidth = 1;
constexpr float kFrameMaxWidth = doc::kMaxLength;
constexpr float kDefaultShadingPad = 4;
// Bounds the rounds in below_floats; once they are used up, the table stands at the position
// reached so far.
constexpr int kMaxFloatSkips = 64;
constexpr float kTolerance = 0.01F;

// An in-flow table starts below the floats its top edge meets, as a paragraph's rows do.
float below_floats(std::span<const Exclusion> exclusions, float y, float left, float right)
{
    // A move can land beside another float, so the test repeats until nothing is met. With floats
    // from 0 to 50 and from 40 to 90 and y at 10, the first round moves y to 50, the second to 90
    // and the third stops.
    for (int round = 0; round < kMaxFloatSkips; ++round) {
        std::optional<float> lowest;
        for (const auto& e : exclusions) {
            if (e.top <= y + kTolerance && e.bottom > y && e.left < right && e.right > left)
                lowest = lowest ? std::max(*lowest, e.bottom) : e.bottom;
        }
        if (!lowest || !(*lowest > y))
            break;
        y = *lowest;
    }
    return y;
}

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

// A floating table's anchors in the words of floating objects, so that a table floating in a
// header, cell or box measures its place as the pictures beside it do. "Text" (Column) vertically
// is the flow position where the table stands.
doc::Float table_as_float(const doc::TableFloat& placement)
{
    doc::Float out;
    out.wrap = doc::WrapKind::Square;
    out.hRel = placement.hRel;
    out.vRel = placement.vRel == doc::AnchorRel::Column ? doc::RelFrom::Paragraph : placement.vRel;
    out.x = placement.x;
    out.y = placement.y;
    out.hAlign = placement.hAlign;
    out.vAlign = placement.vAlign;
    return out;
}

float table_width_of(const TableLayout& laid)
{
    // Takes the furthest right edge of a cell rather than a sum, so the widest row decides.
    // Without cell boxes the result is 0, which the callers raise to 1.
    float width = 0;
    for (const auto& row : laid.rows)
        for (const auto& item : row.items)
            if (const auto* cell = item.get_if<CellBox>())
                width = std::max(width, cell->rect.x + cell->rect.w);
    return width;
}

bool border_drawn(const std::optional<doc::Border>& border)
{
    return border && border->style != doc::BorderStyle::None && border->width > 0;
}

// Restores the hidden-deletions flag of the run state when the flow returns.
class HideDeletedScope {
public:
    // The old value is saved in the initializer list, before the body overwrites the flag. Nested
    // flows, such as those of cells, thus hand their caller's value back.
    HideDeletedScope(LayoutState& state, bool hide) : m_state(state), m_saved(state.hide_deleted)
    {
        state.hide_deleted = hide;
    }
    ~HideDeletedScope() { m_state.hide_deleted = m_saved; }
    HideDeletedScope(const HideDeletedScope&) = delete;
    HideDeletedScope& operator=(const HideDeletedScope&) = delete;

private:
    LayoutState& m_state;
    bool m_saved;
};

// What paragraph_top needs to know of the previous paragraph. An in-flow table clears the style,
// but frames and floating tables leave the memory alone, so the paragraphs on either side of them
// still collapse their spacing.
struct FlowMemory {
    std::optional<std::string> style;  // none: no previous paragraph
    float prev_after = 0;
    bool after_auto = false;
    bool contextual = false;
    bool had_label = false;
};

}

float frame_content_width(const ParaLayout& para)
{
    float widest = 0;
    for (const auto& line : para.lines) {
        // A line without positions has no ends to measure. If no line has them, the width comes
        // from the indents alone.
        if (line.positions.empty())
            continue;
        widest = std::max(widest, line.positions.back() - line.positions.front());
    }
    return widest + std::max(para.format.indentLeft, 0.0F) + std::max(para.format.indentRight, 0.0F);
}

// The callback captures nothing and gets its state and request as arguments, so one static
// instance serves all layouts.
const TableEnv& block_flow_table_env()
{
    // The content of a cell at table depth d is at block depth d, so a table inside it lays out at d + 1.
    static const TableEnv env{[](LayoutState& state, const CellFlowRequest& request) {
                                  BlockFlow flow;
                                  // Only the cells of a table in the body's own flow have a page
                                  // that places their out-of-cell floats after the table.
                                  const bool apart = request.story == doc::StoryRef::body() && request.depth == 1;
                                  layout_blocks(flow, state, request.story, request.cell->blocks, request.path,
                                                request.width, true, request.cell_text, request.depth, std::nullopt,
                                                apart);
                                  return CellFlow{std::move(flow.items), flow.height, flow.float_bottom, flow.last_top};
                              },
                              std::nullopt, true};
    return env;
}

float lines_extent(const ParaLayout& para, std::size_t first, std::size_t end)
{
    // An empty range, or one that reaches past the last line, gives 0 and is not cut to fit.
    if (end == 0 || first >= para.lines.size() || end > para.lines.size() || first >= end)
        return 0;
    const auto& last = para.lines[end - 1];
    return last.top + last.height - para.lines[first].top;
}

doc::ResolvedParaFormat resolve_paragraph_format(LayoutState& state, const doc::ParaProps& props)
{
    const doc::StyleSheet& sheet = *state.document->styles;
    // The resolver is kept in the run state while the document points to the same sheet object,
    // and is built anew for another one. The test is on identity, not on content.
    if (!state.style_resolver || &state.style_resolver->sheet() != &sheet)
        state.style_resolver = std::make_shared<doc::StyleResolver>(sheet);
    return state.style_resolver->para(props);
}

std::optional<doc::ListLabel> paragraph_list_label(LayoutState& state, const doc::ResolvedParaFormat& format)
{
    // A num of 0 counts as no numbering, and returning here leaves the list counters untouched.
    if (!format.numbering || format.numbering->num == 0)
        return std::nullopt;
    return doc::list_label(state.list_counters, *state.document->numbering, format.numbering->num,
                           format.numbering->level);
}

void emit_paragraph_items(std::vector<PageItem>& items, doc::StoryRef story, std::span<const std::uint32_t> path,
                          const SharedParaLayout& para, float x, float y, float width, std::size_t first_line,
                          std::size_t end_line)
{
    const std::size_t count = para->lines.size();
    // A paragraph without lines gets no shading and no borders either. That first_line lies below
    // end_line is left to the caller.
    if (end_line == 0 || end_line - 1 >= count || first_line >= count)
        return;
    const auto& format = para->format;
    const float h = para->lines[end_line - 1].top + para->lines[end_line - 1].height - para->lines[first_line].top;
    const float sum = format.indentLeft + format.indentFirst;
    // A hanging first line begins left of the indent, so the smaller start counts: an indentLeft
    // of 36 with an indentFirst of -18 gives 18, while an indentFirst of 18 leaves 36.
    float start = std::isnan(sum) ? format.indentLeft : std::min(format.indentLeft, sum);
    float end = format.indentRight;
    // In a right-to-left paragraph the start is on the right, so the two indents trade sides.
    if (format.bidi)
        std::swap(start, end);
    float left = x + start;
    float right = x + width - end;
    const doc::Borders* borders = format.borders ? &*format.borders : nullptr;

    if (format.shading) {
        // Both sides grow by the space of the left border, or by the default when there are
        // borders but no left one. Without borders the fill ends at the indents.
        const float pad = !borders ? 0.0F : borders->left ? borders->left->space : kDefaultShadingPad;
        Rect rect{finite_or_zero(left - pad), finite_or_zero(y), finite_or_zero(right - left + 2 * pad),
                  finite_or_zero(h)};
        rect.w = std::max(rect.w, 0.0F);
        rect.h = std::max(rect.h, 0.0F);
        // Goes in ahead of the line run, so the text follows its shading in the list.
        items.push_back(Fill{rect, *format.shading});
    }

    LineRun run;
    run.path.assign(path.begin(), path.end());
    run.story = story;
    run.para = para;
    run.first_line = first_line;
    run.end_line = end_line;
    run.origin = Point{x, y};
    items.push_back(std::move(run));

    if (!borders)
        return;
    // A border that is present but not drawn still adds its space and so moves the other rules.
    const auto space = [](const std::optional<doc::Border>& border) { return border ? border->space : 0.0F; };
    left -= space(borders->left);
    right += space(borders->right);
    const float top = y - space(borders->top);
    const float bottom = y + h + space(borders->bottom);
    if (first_line == 0 && border_drawn(borders->top))
        items.push_back(Rule{*borders->top, {left, top}, {right, top}});
    if (end_line >= count && border_drawn(borders->bottom))
        items.push_back(Rule{*borders->bottom, {left, bottom}, {right, bottom}});
    if (border_drawn(borders->left))
        items.push_back(Rule{*borders->left, {left, top}, {left, bottom}});
    if (border_drawn(borders->right))
        items.push_back(Rule{*borders->right, {right, top}, {right, bottom}});
}

namespace {

// What laying out a box's blocks keeps from block to block. Coordinates are the box's own.
struct BoxFlow {
    BlockFlow& out;
    LayoutState& state;
    doc::StoryRef story;
    float width = 0;
    std::size_t depth = 0;
    const std::optional<FlowArea>& area;
    float y = 0;
    FlowMemory memory;
    // Frames and floating tables without their distances, kept for the float_bottom that
    // layout_blocks reports at the end.
    std::vector<Rect> frame_rects;
    std::vector<Exclusion> flow_exclusions;
    std::vector<Rect> kept_apart;    // floats that may not be overlapped
    std::vector<Rect> table_frames;  // floating tables placed, grown by their distances
    // The number of behind-text items already at the head of the item list; the next ones are
    // inserted at this index, ahead of the ordinary items.
    std::size_t behind_count = 0;
};

// A floating table stands at its anchors and takes no room in the flow; what follows wraps around
// its frame, and later floating tables that may not overlap it move below it. A box has no foot,
// so the table never falls back into the flow.
void place_floating_table(BoxFlow& box, const doc::Table& table, TableLayout& laid)
{
    const doc::TableFloat& floating = *table.props.placement;
    float height = 0;
    for (const auto& row : laid.rows)
        height += row.height;
    const float table_width = std::max(table_width_of(laid), 1.0F);
    Rect rect = place_float(box.area, table_as_float(floating), 0, box.width, box.y, table_width, height);
    // Puts the full height of the rows back, since the rows are stacked by their own heights
    // whatever rectangle came back.
    rect.h = height;
    // The shift applies only to a table placed by its offset; an aligned one stays where the
    // alignment put it.
    if (!floating.hAlign)
        rect.x -= table_float_shift(*box.state.document, table);
    // This has to come before the rows are moved, because their items take their final place from
    // the rectangle.
    rect = avoid_occupied_rects(rect, floating, box.table_frames, 0, 0);
    // Items are relative to their row, so each gets the table's x and the running top of its row.
    float row_y = rect.y;
    for (auto& row : laid.rows) {
        for (auto& item : row.items) {
            offset_item(item, rect.x, row_y);
            box.out.items.push_back(std::move(item));
        }
        row_y += row.height;
    }
    // The grown frame is what text and later tables keep clear of, while the bare rectangle is
    // recorded for float_bottom, so the distances do not lengthen the box.
    const Rect frame = table_float_frame(rect, floating);
    Exclusion exclusion;
    exclusion.top = frame.y;
    exclusion.bottom = frame.y + frame.h;
    exclusion.left = frame.x;
    exclusion.right = frame.x + frame.w;
    box.flow_exclusions.push_back(std::move(exclusion));
    box.table_frames.push_back(frame);
    box.frame_rects.push_back(rect);
}

void place_box_table(BoxFlow& box, const doc::Table& table, const doc::BlockPath& path)
{
    // Too deep a table gives no rows and takes no room.
    TableLayout laid =
        layout_table(box.state, block_flow_table_env(), box.story, table, path, box.width,
                     static_cast<std::uint32_t>(std::min<std::size_t>(box.depth + 1, std::numeric_limits<std::uint32_t>::max())));
    if (table.props.placement && !laid.rows.empty()) {
        place_floating_table(box, table, laid);
        return;
    }
    // Only the starting position is tested. The table moves down as a whole, and a float that
    // begins further down does not split it.
    if (!box.flow_exclusions.empty())
        box.y = below_floats(box.flow_exclusions, box.y, laid.x, laid.x + std::max(table_width_of(laid), 1.0F));
    for (auto& row : laid.rows) {
        for (auto& item : row.items) {
            offset_item(item, laid.x, box.y);
            box.out.items.push_back(std::move(item));
        }
        box.y += row.height;
    }
    // After a table there is no paragraph to collapse with, so the next one keeps its full space
    // before.
    box.memory.style.reset();
    box.memory.prev_after = 0;
}

// A frame stands at its own place and takes no room in the flow; the text after it keeps clear of
// it as its wrap says.
void place_framed_paragraph(BoxFlow& box, const doc::SharedBlock& block, const CellText* cell_text,
                            const std::optional<doc::ListLabel>& label, const doc::BlockPath& path,
                            const SharedParaLayout& laid)
{
    const float width = box.width;
    const auto& frame = *laid->format.frame;
    SharedParaLayout para = laid;
    // Without a width of its own the frame shrinks to its text as laid out at the box width. A
    // width that is not finite falls back to the box width before the clamp.
    float frame_width = frame.w ? *frame.w : frame_content_width(*para);
    frame_width = std::clamp(std::isfinite(frame_width) ? frame_width : width, kFrameMinWidth, kFrameMaxWidth);
    // The label is passed on from the first layout and not asked for again, as that would advance
    // the list counters twice.
    if (std::fabs(frame_width - width) > 0.01F)
        para = layout_paragraph_cached(box.state, block, cell_text, {}, label, frame_width);
    float frame_height = para->height;
    // An exact height wins over the text, any other is a minimum. With 35 of text and an h of 20,
    // the exact frame is 20 high and the other 35.
    if (frame.h)
        frame_height = frame.hExact ? *frame.h : std::max(*frame.h, para->height);
    const doc::Float placement = frame_float(frame);
    const Rect rect = place_float(box.area, placement, 0, width, box.y, frame_width, frame_height);
    emit_paragraph_items(box.out.items, box.story, path, para, rect.x, rect.y, frame_width, 0, para->lines.size());
    // Some placements give no exclusion; the frame then does not affect later text but still
    // counts for float_bottom.
    if (auto exclusion = float_exclusion(rect, placement))
        box.flow_exclusions.push_back(std::move(*exclusion));
    box.frame_rects.push_back(rect);
}

// Where a paragraph's text starts: its space before, collapsed with the space after the paragraph
// before as the document's settings and the two paragraphs' styles, spacing and labels ask.
float paragraph_top(BoxFlow& box, const ParaLayout& para, bool first, bool has_label, bool cell_spacing_rule)
{
    const auto& format = para.format;
    FlowMemory& memory = box.memory;
    float before = format.spaceBefore;
    float y0 = box.y;
    // Nothing to collapse with here. The first block drops an automatic space before but may keep
    // a negative one, while a paragraph after a table, or after a leading frame, is held at 0 or
    // more.
    if (first || !memory.style) {
        if (first && format.beforeAuto)
            before = 0;
        if (!first)
            before = std::max(before, 0.0F);
        return y0 + before;
    }
    bool skip_collapse = false;
    if (!cell_spacing_rule && *memory.style == format.style) {
        // The flow position already includes the previous space after, so it is taken back here.
        // With 10 after and 12 before, y0 goes back by 10 and before becomes 2; clearing
        // prev_after keeps the collapse below from subtracting it again.
        if (memory.contextual) {
            y0 -= memory.prev_after;
            before = std::max(before - memory.prev_after, 0.0F);
            memory.prev_after = 0;
        }
        if (format.contextualSpacing)
            before = 0;
    }
    // Between two labelled paragraphs automatic spaces vanish on either side, while explicit ones
    // go on to the ordinary collapse.
    if (memory.had_label && has_label) {
        if (memory.after_auto) {
            y0 -= memory.prev_after;
            memory.prev_after = 0;
        }
        if (format.beforeAuto) {
            before = 0;
            skip_collapse = true;
        }
    }
    // As the space after is already in y0, only the excess is added: 8 after and 12 before add 4,
    // a gap of 12 in all. With sumParagraphSpacing the gap would be 20.
    if (!skip_collapse && before > 0 && memory.prev_after > 0 && !box.state.document->settings->sumParagraphSpacing)
        before = std::max(before - memory.prev_after, 0.0F);
    before = std::max(before, 0.0F);
    return y0 + before;
}

}

void layout_blocks(BlockFlow& out, LayoutState& state, doc::StoryRef story, const doc::BlockList& blocks,
                   std::span<const std::uint32_t> path_prefix, float width, bool in_cell, const CellText* cell,
                   std::size_t depth, const std::optional<FlowArea>& area, bool page_floats_apart)
{
    const doc::Document& document = *state.document;
    const LayoutOptions& options = *state.options;
    const doc::Settings& settings = *document.settings;
    // final_view hides deletions in every story, final_body only in the body's. A cell is poured
    // with the story of its request, so it follows the same choice.
    const bool hide = options.final_view != 0 || (story.is_body() && options.final_body != 0);
    HideDeletedScope hide_scope(state, hide);
    // When this holds, contextual spacing is off on both sides: paragraph_top skips its same-style
    // test, and the memory records the paragraph as not contextual.
    const bool cell_spacing_rule = in_cell && settings.allowSpaceOfSameStyleInTable &&
                                   (settings.compatMode == 11 || settings.compatMode == 12 || settings.compatMode == 14);
    const CellText* cell_text = in_cell ? cell : nullptr;

    out = BlockFlow{};
    BoxFlow box{out, state, story, width, depth, area};
    float last_top = 0;
    // The last slot is rewritten for each block, so a prefix of {2, 0} and the third block give
    // {2, 0, 2}.
    doc::BlockPath path(path_prefix.begin(), path_prefix.end());
    path.push_back(0);

    for (std::size_t i = 0; i < blocks.size(); ++i) {
        path.back() = static_cast<std::uint32_t>(i);
        // Taken before the block adds its space or moves below floats, so it marks the slot and
        // not the text.
        last_top = box.y;
        const doc::SharedBlock& block = blocks[i];
        if (const doc::Table* table = block->table()) {
            place_box_table(box, *table, path);
            continue;
        }
        const doc::Paragraph& paragraph = *block->paragraph();
        const doc::ResolvedParaFormat resolved = resolve_paragraph_format(state, paragraph.props());
        std::optional<doc::ListLabel> label = paragraph_list_label(state, resolved);
        const bool has_label = label.has_value();
        // The first layout ignores floats. It shows whether the paragraph is a frame and gives the
        // format and lines from which its top and its objects are placed.
        SharedParaLayout para = layout_paragraph_cached(state, block, cell_text, {}, label, width);
        if (para->format.frame) {
            place_framed_paragraph(box, block, cell_text, label, path, para);
            continue;
        }
        const auto& format = para->format;

        const float top = paragraph_top(box, *para, i == 0, has_label, cell_spacing_rule);
        const FloatFlow float_flow{area, 0, width, top,
                                   page_floats_apart ? FloatsTaken::LaidInCell : FloatsTaken::All};
        ObjectPositions positions;
        // The paragraph's own objects are placed before its wrap is worked out, so its lines can
        // keep clear of them too.
        if (has_floating_objects(paragraph))
            positions =
                place_paragraph_objects(state, paragraph, *para, float_flow, box.flow_exclusions, box.kept_apart);
        if (!box.flow_exclusions.empty()) {
            // If nothing is left to wrap around, the first layout stands.
            const std::vector<Exclusion> wrap = exclusions_below(box.flow_exclusions, 0, top);
            if (!wrap.empty())
                para = layout_paragraph_cached(state, block, cell_text, wrap, label, width);
        }
        // Floats can push the first line down inside the paragraph. The run starts at that line,
        // while top remains the reference for objects and for the next block.
        const float run_y = top + (para->lines.empty() ? 0.0F : std::max(para->lines.front().top, 0.0F));
        emit_paragraph_items(out.items, story, path, para, 0, run_y, width, 0, para->lines.size());
        if (!positions.empty()) {
            ObjectItems objects = emit_paragraph_objects(state, depth, story, path, paragraph, *para, 0, float_flow,
                                                         positions);
            // Counted before the move below hands the list away.
            const std::size_t behind = objects.behind.size();
            insert_behind_items(out.items, box.behind_count, std::move(objects.behind));
            box.behind_count += behind;
            for (auto& item : objects.front)
                out.items.push_back(std::move(item));
        }

        // An automatic space after is dropped behind the last block; an explicit one still counts
        // towards the height.
        const float after = format.afterAuto && i + 1 == blocks.size() ? 0.0F : format.spaceAfter;
        box.y = top + para->height + after;
        FlowMemory& memory = box.memory;
        memory.style = format.style;
        // Holds the very space just added to the flow position, which paragraph_top may take back
        // or set against the next space before.
        memory.prev_after = after;
        memory.after_auto = format.afterAuto;
        memory.contextual = cell_spacing_rule ? false : format.contextualSpacing;
        memory.had_label = has_label;
    }

    out.height = std::max(box.y, 0.0F);
    // Frames and floating tables do not add to the height, so their lowest bottom is reported
    // apart. It starts at 0, so one that ends above the box changes nothing.
    for (const auto& rect : box.frame_rects) {
        const float bottom = rect.y + rect.h;
        if (!std::isnan(bottom))
            out.float_bottom = std::max(out.float_bottom, bottom);
    }
    out.last_top = std::max(last_top, 0.0F);
}

}
