/*
 * Turns laid-out page items and document objects into the draw list of a page. page_overlay_items
 * reserves room, sends header, footer and body through convert_list, appends the change bars and
 * then runs the optional colour passes over the finished list. convert_list deals with lines in
 * overflowing cells and in WordArt boxes itself and leaves the rest to convert_page_item, which
 * picks a painter by item kind and calls itself for group children. paint_object does the same
 * work straight from a document object, and paint_object_preview adds the object's own text to it.
 */
#include "layout/paint/display_list.h"

#include "base/overloaded.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "layout/paint/colour_passes.h"
#include "layout/paint/object_items.h"
#include "layout/paint/paint_internal.h"
#include "layout/paint/paragraph_painter.h"
#include "layout/paint/vertical_text.h"
#include "layout/paint/wordart.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::layout::paint {

namespace {

constexpr doc::Rgb kPlaceholderGrey{0xD0, 0xD0, 0xD0};
constexpr doc::Rgb kChangeBarGrey{0x50, 0x50, 0x50};
constexpr float kChangeBarWidth = 0.75F;
constexpr float kChangeBarGap = 9;  // from the content edge

// Looks the alternative text up in the document, by story, block path and offset. A missing
// paragraph or object, an object of another kind and an empty text all give the same empty result.
base::OptStr object_alt(const doc::Document& doc, doc::StoryRef story, const doc::BlockPath& path,
                        std::uint64_t offset)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(doc, story, path);
    if (!paragraph)
        return {};
    const doc::InlineObject* object = doc::object_at(*paragraph, offset);
    if (!object)
        return {};
    if (const auto* image = std::get_if<doc::InlineObject::Image>(&object->value))
        return image->alt.empty() ? base::OptStr() : base::OptStr(image->alt);
    if (const auto* graphic = std::get_if<doc::InlineObject::Graphic>(&object->value))
        return graphic->alt.empty() ? base::OptStr() : base::OptStr(graphic->alt);
    return {};
}

// TODO: shapes are grey boxes of their laid-out size until their painter exists; the box keeps
// the object's alternative text.
void push_placeholder(const layout::Rect& rect, const Spin& rotation, base::OptStr alt, float opacity, DrawList& out)
{
    // The cleaned rectangle serves both the box and its rotation, so the two cannot disagree.
    layout::Rect r = sanitized_rect(rect);
    Rect box;
    box.x = r.x;
    box.y = r.y;
    box.w = r.w;
    box.h = r.h;
    box.opacity = opacity;
    box.color = kPlaceholderGrey;
    box.flags = kRectPlaceholder;
    box.alt = std::move(alt);
    // The box goes into a list of its own so that the rotation applies to it alone and not to what
    // out already holds.
    DrawList items;
    items.emplace_back(std::move(box));
    wrap_rotation(rotation, r, std::move(items), out);
}

// A placed shape in its fill and outline, turned and mirrored with it; one with neither draws
// nothing (a text box's frame, say), its text being items of its own.
void paint_shape(doc::ShapeKind kind, const std::optional<doc::Rgb>& fill, const std::optional<doc::Rgb>& stroke,
                 float stroke_width, const Spin& spin, const layout::Rect& rect, float opacity, DrawList& out)
{
    if (!fill && !stroke)
        return;
    const layout::Rect r = sanitized_rect(rect);
    Shape shape;
    shape.kind = static_cast<std::uint8_t>(kind);
    shape.frame = r;
    shape.fill = fill;
    shape.outline = stroke;
    shape.width = stroke_width;
    shape.opacity = opacity;
    DrawList items;
    items.emplace_back(std::move(shape));
    wrap_rotation(spin, r, std::move(items), out);
}

// A freeform, ink strokes among them, drawn along its own paths scaled from its box into the frame
// and in its own opacity; false when no path has a point to draw, so the caller draws the box.
bool paint_freeform(const doc::Freeform& freeform, const std::optional<doc::Rgb>& fill,
                    const std::optional<doc::Rgb>& stroke, float stroke_width, const Spin& spin,
                    const layout::Rect& rect, float opacity, DrawList& out)
{
    // Reports success although nothing is drawn: false would send the caller on to paint_shape,
    // which draws nothing without a fill or stroke either.
    if (!fill && !stroke)
        return true;
    const layout::Rect r = sanitized_rect(rect);
    // Frame size over path box size: a frame 200 wide over a box 50 wide gives 4, so a point at x
    // 10 lands 40 right of the frame's left edge. A zero or negative extent, or a quotient that is
    // not finite, falls back to 1 and leaves the points at their own size.
    const auto scale = [](float size, float extent) {
        const float s = size / extent;
        return extent > 0 && std::isfinite(s) ? s : 1.0F;
    };
    const float sx = scale(r.w, freeform.w);
    const float sy = scale(r.h, freeform.h);
    Path path;
    for (const doc::FreePath& free : freeform.paths) {
        // Tells whether this path has put down its first point. That point becomes a Move, the
        // later ones Lines.
        bool open = false;
        for (const auto& p : free.pts) {
            const float x = r.x + p[0] * sx;
            const float y = r.y + p[1] * sy;
            // A point that is not finite is dropped, and the points on either side of it are
            // joined directly.
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            if (!open)
                path.segments.emplace_back(doc::PathSeg::Move{x, y});
            // A single point still leaves a dot under the round pen.
            if (open || free.pts.size() == 1)
                path.segments.emplace_back(doc::PathSeg::Line{x, y});
            // Set only once a point has been written, so a path whose points were all dropped gets
            // no Close below.
            open = true;
        }
        if (open && free.closed)
            path.segments.emplace_back(doc::PathSeg::Close{});
    }
    // Tested over all paths together: one usable point in any of them is enough to keep the caller
    // from drawing the box.
    if (path.segments.empty())
        return false;
    path.fill = fill;
    path.outline = stroke;
    path.width = stroke_width;
    // The freeform's own alpha multiplies the opacity passed in: 0.5 with an alpha of 0.4 gives
    // 0.2. Alpha is held to 0 to 1, and one that is not finite counts as 1.
    path.opacity = opacity * (std::isfinite(freeform.alpha) ? std::clamp(freeform.alpha, 0.0F, 1.0F) : 1.0F);
    DrawList items;
    items.emplace_back(std::move(path));
    wrap_rotation(spin, r, std::move(items), out);
    return true;
}

// Tries a freeform's own paths first. Other kinds, a freeform without path data and one whose
// paths hold no usable point go to paint_shape with the same colours, frame and rotation.
void paint_shape_box(const ShapeBox& box, float opacity, DrawList& out)
{
    if (box.kind == doc::ShapeKind::Freeform && box.freeform &&
        paint_freeform(*box.freeform, box.fill, box.stroke, box.stroke_width, box.transform, box.rect, opacity, out))
        return;
    paint_shape(box.kind, box.fill, box.stroke, box.stroke_width, box.transform, box.rect, opacity, out);
}

Spin spin_of(const doc::Float& placement) { return {placement.rot, placement.flipH, placement.flipV}; }

}

// A model object drawn into its frame as the page draws its page item today. Group members are
// placed in the group's child space and scaled into its frame; a member hidden by its own flag is
// left out.
bool is_ink(const doc::Shared<doc::Freeform>& freeform) { return freeform && freeform->ink.has_value(); }

// Visits the object's kind and appends its items to out. A group calls this function again for its
// members, handing down opacity and hide_ink, so hidden ink stays hidden at any depth. Kinds
// without a branch of their own draw nothing.
void paint_object(const doc::Document& doc, const doc::InlineObject& object, const layout::Rect& frame, float opacity,
                  DrawList& out, bool hide_ink)
{
    const auto alt_of = [](const std::string& alt) { return alt.empty() ? base::OptStr() : base::OptStr(alt); };
    std::visit(base::overloaded{
                   [&](const doc::InlineObject::Image& image) { paint_picture(image, frame, opacity, out); },
                   [&](const doc::InlineObject::Graphic& graphic) {
                       if (graphic.graphic)
                           paint_graphic(drawing_default_family(doc), *graphic.graphic, graphic.alt,
                                         spin_of(graphic.placement), frame, opacity, out);
                       else
                           push_placeholder(frame, spin_of(graphic.placement), alt_of(graphic.alt), opacity, out);
                   },
                   [&](const doc::InlineObject::Shape& shape) {
                       // Has to come before the freeform attempt and the paint_shape call after
                       // it, since either of them would draw the ink.
                       if (hide_ink && is_ink(shape.freeform))
                           return;
                       if (shape.kind == doc::ShapeKind::Freeform && shape.freeform &&
                           paint_freeform(*shape.freeform, shape.fill, shape.stroke, shape.stroke_width,
                                          spin_of(shape.placement), frame, opacity, out))
                           return;
                       paint_shape(shape.kind, shape.fill, shape.stroke, shape.stroke_width, spin_of(shape.placement),
                                   frame, opacity, out);
                   },
                   [&](const doc::InlineObject::Group& group) {
                       const layout::Rect box = sanitized_rect(frame);
                       const auto scale = [](float size, float extent) {
                           float s = size / extent;
                           return extent > 0 && std::isfinite(s) ? s : 1.0F;
                       };
                       // Maps the child space onto the frame, each axis by itself. With ch_w 400
                       // and a frame 100 wide sx is 0.25, so a member at x 40 with width 80 stands
                       // 10 from the frame's left edge and is 20 wide.
                       const float sx = scale(box.w, group.ch_w);
                       const float sy = scale(box.h, group.ch_h);
                       // Holds the canvas background first and the clipped members after it. The
                       // background stays outside the clip, but both turn together with the group.
                       DrawList items;
                       // A drawing canvas shows its own background and border behind its members.
                       if (group.canvas)
                           paint_shape(doc::ShapeKind::Rectangle, group.canvas->fill, group.canvas->stroke,
                                       group.canvas->strokeWidth, {}, box, opacity, items);
                       Clip clip;
                       clip.clip = box;
                       for (const doc::GroupChild& child : group.children) {
                           std::visit(
                               [&](const auto& member) {
                                   // Decided at compile time for each member kind: one without a
                                   // hidden flag in its placement or without a width has an empty
                                   // branch and draws nothing.
                                   if constexpr (requires { member.placement.hidden; member.w; }) {
                                       if (member.placement.hidden)
                                           return;
                                       // The position comes from the group's child entry, the size
                                       // from the member itself. Both are scaled here without any
                                       // rotation, as the group's turn is applied once to the
                                       // whole list below.
                                       paint_object(doc, child.obj,
                                                    {box.x + child.x * sx, box.y + child.y * sy, member.w * sx,
                                                     member.h * sy},
                                                    opacity, clip.children, hide_ink);
                                   }
                               },
                               child.obj.value);
                       }
                       // The clip goes inside the rotation, so its rectangle turns along with the
                       // members it cuts.
                       items.emplace_back(std::move(clip));
                       wrap_rotation(spin_of(group.placement), box, std::move(items), out);
                   },
                   [](const auto&) {},
               },
               object.value);
}

namespace {

// Paints lines [first_line, end_line) of a laid-out paragraph. Upright text goes straight into out
// at its origin; turned text is gathered in a block that carries origin and turn itself. A run
// without a layout adds nothing.
void convert_line_run(const doc::Document& doc, const LineRun& run, const PageDrawOptions& options, DrawList& out,
                      float opacity)
{
    if (!run.para)
        return;
    ParagraphSource source{doc, run.story, run.path};
    if (run.turn == Turn::None) {
        paint_paragraph_lines(source, *run.para, run.first_line, run.end_line, run.origin, opacity, options, out);
        return;
    }
    // Turned text is painted upright at the origin and turned as a whole by the back end; in
    // clockwise-turned (East Asian vertical) text the ideographs then stand up again.
    VerticalBlock block;
    // The origin passed is zero because the block gets the run's origin below; passing it here as
    // well would shift the text twice.
    paint_paragraph_lines(source, *run.para, run.first_line, run.end_line, {}, opacity, options, block.children);
    // Takes the text layer off the glyph runs that stand directly in the block. Runs inside nested
    // containers are not looked into.
    for (DrawItem& item : block.children)
        if (auto* glyphs = item.get_if<Glyphs>())
            glyphs->layer.reset();
    if (run.turn == Turn::Clockwise)
        block.children = upright_vertical_glyphs(std::move(block.children));
    block.origin = run.origin;
    block.turn = run.turn;
    out.emplace_back(std::move(block));
}

void convert_rule(const Rule& rule, DrawList& out, float opacity)
{
    const doc::Border& border = rule.border;
    // The least width drawn: a thick border of 0.5 is raised to 1.5, and a border of another style
    // with width 0.1 to 0.25.
    float min_width = border.style == doc::BorderStyle::Thick ? 1.5F : 0.25F;
    // NaN needs its own test: a comparison with it is false, so std::max would return its first
    // argument, the NaN.
    float width = std::isnan(border.width) ? min_width : std::max(border.width, min_width);
    Line line;
    line.x0 = rule.from.x;
    line.y0 = rule.from.y;
    line.x1 = rule.to.x;
    line.y1 = rule.to.y;
    line.width = width;
    line.opacity = opacity;
    line.dash = detail::border_dash(border.style);
    line.color = border.color.value_or(doc::Rgb{0, 0, 0});
    out.emplace_back(line);
}

// The length is compared first, as std::equal would otherwise read past the end of a shorter path.
// Prefix {4,2,1} matches {4,2,1,0} and itself, but not {4,2}; an empty prefix matches every path.
bool path_has_prefix(const doc::BlockPath& path, const doc::BlockPath& prefix)
{
    return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

bool same_story(doc::StoryRef a, doc::StoryRef b) { return a == b; }

// Converts one list of page items in order. Lines of overflowing cells are clipped to the cell,
// lines of a WordArt box are drawn together, and everything else is handed to convert_page_item.
void convert_list(const doc::Document& doc, const std::vector<PageItem>& items, const PageDrawOptions& options,
                  float opacity, DrawList& out)
{
    // Cells and WordArt boxes are collected in passes of their own, so a line finds its cell or
    // box wherever that stands in the list.
    std::vector<ClippedCell> cells;
    for (const PageItem& item : items)
        if (auto cell = clipped_cell_of_item(item))
            cells.push_back(std::move(*cell));
    std::vector<WordArtBox> wordart;
    for (const PageItem& item : items)
        if (auto box = wordart_box_of_item(doc, item))
            wordart.push_back(std::move(*box));
    // Ids of the boxes already painted, which keeps a box of several lines from being painted once
    // per line.
    std::vector<std::uint32_t> wordart_drawn;
    for (const PageItem& item : items) {
        const auto* run = item.get_if<LineRun>();
        if (run && !cells.empty()) {
            // The cell's path begins the path of each paragraph inside it. The story must match
            // too, as equal paths occur in different stories. With several matches the first cell
            // in the list is taken.
            auto cell = std::find_if(cells.begin(), cells.end(), [&](const ClippedCell& c) {
                return same_story(c.story, run->story) && path_has_prefix(run->path, c.path);
            });
            if (cell != cells.end()) {
                // Each line gets a clip of its own, so it keeps its place among the other items of
                // the list.
                Clip clip;
                clip.clip = cell->rect;
                convert_page_item(doc, item, options, {}, clip.children, opacity);
                out.emplace_back(std::move(clip));
                // A line in an overflowing cell is finished here and does not reach the WordArt
                // test.
                continue;
            }
        }
        // Only a part story's id can be compared with an object id, so lines of other stories skip
        // the search.
        if (run && run->story.is_part() && !wordart.empty()) {
            auto box = std::find_if(wordart.begin(), wordart.end(),
                                    [&](const WordArtBox& b) { return b.object_id == run->story.id; });
            if (box != wordart.end()) {
                // The whole box is drawn at its first line item: the warp bends all its lines at once.
                if (std::find(wordart_drawn.begin(), wordart_drawn.end(), box->object_id) != wordart_drawn.end())
                    continue;
                wordart_drawn.push_back(box->object_id);
                // Gathers the lines of this story from the whole list, including those that come
                // after the current item.
                std::vector<const PageItem*> lines;
                for (const PageItem& other : items)
                    if (const auto* r = other.get_if<LineRun>(); r && r->story == run->story)
                        lines.push_back(&other);
                paint_wordart(doc, lines, *box, options, opacity, out);
                continue;
            }
        }
        convert_page_item(doc, item, options, {}, out, opacity);
    }
}

bool mark_is_tracked(const doc::Paragraph& p) { return p.mark().ins.has_value() || p.mark().del.has_value(); }

// Appends one vertical line beside each text line that holds a tracked change of a kind being
// shown. Paragraph properties can mark every line of an item, the paragraph mark only the line
// that ends the paragraph, and font runs the lines their clusters stand on.
void append_change_bars(const doc::Document& doc, const LayoutPage& page, const PageDrawOptions& options,
                        float opacity, DrawList& out)
{
    const MarkupOptions& markup = options.markup;
    bool ins_del = markup.insertionsDeletions;
    bool formatting = markup.formatting;
    if (!options.show_markup || (!ins_del && !formatting) || markup.changedLines == ChangeBarPosition::None)
        return;
    // Outside means right only on odd pages with mirrored margins: page 3 has its bars on the
    // right and page 4 on the left. Without mirrored margins, Outside puts them on the left of
    // every page.
    bool odd_page = page.number % 2 == 1;
    bool right = markup.changedLines == ChangeBarPosition::Right ||
                 (markup.changedLines == ChangeBarPosition::Outside && doc.settings->mirrorMargins && odd_page);
    // With a body from 72 to 523 the bar stands at 532 on the right or at 63 on the left.
    float x = right ? page.body_rect.x + page.body_rect.w + kChangeBarGap : page.body_rect.x - kChangeBarGap;
    doc::Rgb colour = markup.changedLinesColor.value_or(kChangeBarGrey);
    for (const PageItem& item : page.body) {
        const auto* run = item.get_if<LineRun>();
        // Turned text gets no bars. The check of first_line also guards the read of that line's
        // top further down.
        if (!run || run->turn != Turn::None || !run->para || run->first_line >= run->para->lines.size())
            continue;
        const ParaLayout& para = *run->para;
        const doc::Paragraph* p = doc::paragraph_at(doc, run->story, run->path);
        bool whole = false;
        bool mark_line = false;
        // When the paragraph is not found in the document, only the styles of the font runs can
        // still give a bar.
        if (p) {
            bool para_format = p->props().fmtChange.has_value();
            if (ins_del && mark_is_tracked(*p)) {
                // With a tracked paragraph mark, changed paragraph properties still bar every line
                // if formatting changes are shown; otherwise the mark bars only the line where the
                // paragraph ends.
                whole = formatting && para_format;
                mark_line = true;
            } else if (formatting) {
                // Without a tracked insertion or deletion of the mark to show, only formatting
                // counts: changed paragraph properties bar every line, a changed format of the
                // mark just the last one.
                whole = para_format;
                mark_line = p->mark().fmtChange.has_value();
            }
        }
        // Which font runs are tracked changes, once per item rather than once per cluster; bytes,
        // as the line scan below reads one per cluster. A deletion counts without glyphs: shown in
        // a balloon, it leaves its line with none.
        constexpr std::uint8_t kShownChange = 1, kDeletion = 2;
        std::vector<std::uint8_t> tracked_run(para.run_metrics.size(), 0);
        bool any_tracked = false;
        for (std::size_t r = 0; r < para.run_metrics.size(); ++r) {
            const RunStyleRef& style = para.run_metrics[r].style;
            // Deletion is tested before insertion, so a run that is both counts as deleted and
            // gives a bar even where it has no glyphs. A run without a style counts as unchanged.
            tracked_run[r] = !style                                                       ? 0
                             : ins_del && style->del                                     ? kDeletion
                             : (ins_del && style->ins) || (formatting && style->fmt) ? kShownChange
                                                                                         : 0;
            any_tracked = any_tracked || tracked_run[r] != 0;
        }
        if (!whole && !mark_line && !any_tracked)
            continue;
        // Line tops are measured in the paragraph, while the run's origin belongs to its first
        // line on this page. Subtracting this top makes the two fit.
        float first_top = para.lines[run->first_line].top;
        std::size_t end = std::min<std::size_t>(run->end_line, para.lines.size());
        for (std::size_t i = run->first_line; i < end; ++i) {
            const LayoutLine& line = para.lines[i];
            bool bar = whole;
            // The cheap tests come first; the clusters are scanned only when neither the paragraph
            // nor its mark has already given the line a bar.
            if (!bar && mark_line && line.end_kind == LineEnd::ParagraphEnd)
                bar = true;
            if (!bar && any_tracked) {
                const std::size_t runs = tracked_run.size();
                // Keeps the scan inside the cluster list even if the line's end lies beyond it.
                const std::size_t stop = std::min(line.end_cluster, para.clusters.size());
                for (std::size_t c = line.first_cluster; c < stop; ++c) {
                    const Cluster& cluster = para.clusters[c];
                    // A cluster whose run index lies past the list counts as unchanged.
                    const std::uint8_t kind = cluster.run < runs ? tracked_run[cluster.run] : 0;
                    // One match settles the line. An insertion or format change needs a cluster
                    // with glyphs, while a deletion counts without any.
                    if (kind == kDeletion || (kind == kShownChange && cluster.glyph_end > cluster.glyph_start)) {
                        bar = true;
                        break;
                    }
                }
            }
            if (!bar)
                continue;
            // If the run starts at line top 40 with origin y 300, its lines with tops 40 and 54
            // get bars starting at 300 and 314.
            float top = line.top - first_top + run->origin.y;
            Line l;
            l.x0 = x;
            l.y0 = top;
            l.x1 = x;
            l.y1 = top + line.height;
            l.width = kChangeBarWidth;
            l.opacity = opacity;
            l.dash = Dash::Solid;
            l.color = colour;
            out.emplace_back(l);
        }
    }
}

// At most the items formatting marks add to lines [first, end) of a paragraph: one per space, tab
// and break, a rule more for page and column breaks, and at the paragraph's end its mark or a
// section-break label with four rules.
std::size_t expected_marks(const ParaLayout& para, std::size_t first, std::size_t end, const FormattingMarks& marks)
{
    // The caller must keep end within the paragraph's lines, as they are indexed without a check.
    // With all marks on, a last line with six spaces and one tab counts 6 + 1 + 5 = 12.
    std::size_t count = 0;
    for (std::size_t i = first; i < end; ++i) {
        const LayoutLine& line = para.lines[i];
        const std::size_t stop = std::min(line.end_cluster, para.clusters.size());
        for (std::size_t c = line.first_cluster; c < stop; ++c) {
            switch (para.clusters[c].kind) {
            case ClusterKind::Space: count += marks.spaces ? 1 : 0; break;
            case ClusterKind::Tab: count += marks.tabs ? 1 : 0; break;
            case ClusterKind::LineBreak: count += marks.paragraphs ? 1 : 0; break;
            case ClusterKind::PageBreak:
            case ClusterKind::ColumnBreak: count += marks.paragraphs ? 2 : 0; break;
            default: break;
            }
        }
        // Five covers the larger of the two cases, the label with its four rules, so a plain
        // paragraph mark reserves a little too much.
        if (line.end_kind == LineEnd::ParagraphEnd && marks.paragraphs)
            count += 5;
    }
    return count;
}

}

// Gives the path, rectangle and story by which convert_list finds the lines of an overflowing
// cell, and nothing for other items or for cells whose content fits.
std::optional<ClippedCell> clipped_cell_of_item(const PageItem& item)
{
    const auto* cell = item.get_if<CellBox>();
    if (!cell || !cell->overflows)
        return std::nullopt;
    // Checked before the casts below, which would wrap a larger number and so name another cell.
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    if (cell->row > kMax || cell->cell > kMax)
        return std::nullopt;
    ClippedCell out;
    // The table's path is extended by row and cell: {4} with row 2 and cell 1 becomes {4,2,1}, the
    // start of the paths of the blocks inside.
    out.path = cell->path;
    out.path.push_back(static_cast<std::uint32_t>(cell->row));
    out.path.push_back(static_cast<std::uint32_t>(cell->cell));
    out.rect = cell->rect;
    out.story = cell->story;
    return out;
}

// Appends the draw items of one page item, painted at the given opacity. Cell boxes and object
// frames add nothing themselves; convert_list reads the cell boxes for their clips.
void convert_page_item(const doc::Document& doc, const PageItem& item, const PageDrawOptions& options,
                       const Spin& parent, DrawList& out, float opacity)
{
    std::visit(base::overloaded{
                   [&](const LineRun& run) { convert_line_run(doc, run, options, out, opacity); },
                   [&](const Fill& fill) {
                       layout::Rect r = sanitized_rect(fill.rect);
                       Rect rect;
                       rect.x = r.x;
                       rect.y = r.y;
                       rect.w = r.w;
                       rect.h = r.h;
                       rect.opacity = opacity;
                       rect.color = fill.color;
                       out.emplace_back(rect);
                   },
                   [&](const Rule& rule) { convert_rule(rule, out, opacity); },
                   [&](const PictureBox& box) {
                       paint_picture_media(box.media, box.crop, box.transform, box.rect, opacity, out);
                   },
                   [&](const ShapeBox& box) {
                       if (!(options.hide_ink && is_ink(box.freeform)))
                           paint_shape_box(box, opacity, out);
                   },
                   [&](const GraphicBox& box) {
                       // The text object_alt returns is a temporary that lives until the whole
                       // call has ended, so the view of it stays valid while paint_graphic runs.
                       // Without a graphic the same text goes to the placeholder box.
                       if (box.graphic)
                           paint_graphic(drawing_default_family(doc), *box.graphic,
                                         object_alt(doc, box.story, box.path, box.offset).view(), box.transform,
                                         box.rect, opacity, out);
                       else
                           push_placeholder(box.rect, box.transform, object_alt(doc, box.story, box.path, box.offset),
                                            opacity, out);
                   },
                   [&](const Group& group) {
                       // Children are converted in their unturned places into the clip, and the
                       // group's own transform is then wrapped around the whole, so clip and
                       // children turn as one.
                       Spin combined = combine_rotation(parent, group.transform, 0, true).rotation;
                       Clip clip;
                       clip.clip = sanitized_rect(group.rect);
                       for (const PageItem& child : group.children)
                           convert_page_item(doc, child, options, combined, clip.children, opacity);
                       DrawList items;
                       items.emplace_back(std::move(clip));
                       wrap_rotation(group.transform, group.rect, std::move(items), out);
                   },
                   [&](const CellBox&) {},
                   [&](const ObjectFrame&) {},
               },
               item.value);
}

// Builds the complete list of a page in a fixed order: header, footer, body, change bars. The
// colour passes come last because they need all glyph runs in place.
DrawList page_overlay_items(const doc::Document& doc, const LayoutPage& page, const PageDrawOptions& options)
{
    // Room for the items a page usually makes, about a glyph run and a half a line and the marks
    // when they are shown, so that the list is not moved item by item as it grows. A list that
    // outgrows its room is moved to a block twice the size, and past a few hundred marks a page
    // such blocks are mapped and unmapped afresh for every page.
    const FormattingMarks marks = options.effective_marks();
    const bool any_marks = marks.spaces || marks.tabs || marks.paragraphs;
    // Only an estimate for reserve: a wrong count costs memory or a move of the list, never an
    // item.
    std::size_t expected = 0;
    for (const std::vector<PageItem>* items : {&page.header, &page.footer, &page.body}) {
        for (const PageItem& item : *items) {
            ++expected;
            if (const auto* run = item.get_if<LineRun>(); run && run->para) {
                // Clamped to the lines that exist, since expected_marks indexes them without a
                // check.
                std::size_t end = std::min(run->end_line, run->para->lines.size());
                // Without this test the unsigned subtraction below would wrap to a huge count for
                // an empty range.
                if (end <= run->first_line)
                    continue;
                // Integer arithmetic: three lines add 4, on top of the one counted for the item
                // itself.
                expected += (end - run->first_line) * 3 / 2;
                if (any_marks)
                    expected += expected_marks(*run->para, run->first_line, end, marks);
            }
        }
    }
    DrawList out;
    out.reserve(expected);
    // Header and footer share one opacity, while body and change bars share the other, so either
    // side can be dimmed alone.
    float chrome = options.dim_header_footer ? kDimmedOpacity : 1.0F;
    float body = options.dim_body ? kDimmedOpacity : 1.0F;
    convert_list(doc, page.header, options, chrome, out);
    convert_list(doc, page.footer, options, chrome, out);
    convert_list(doc, page.body, options, body, out);
    append_change_bars(doc, page, options, body, out);
    // Has to run before the role colours, which read the diacritic flags this pass writes into the
    // source links of the runs.
    if (options.reading_colours)
        out = apply_reading_colours(std::move(out), *options.reading_colours);
    if (options.role_colours)
        out = apply_role_colours(std::move(out), *options.role_colours);
    return out;
}

// Appends the object at full opacity to the list passed in and, if it has text, the lines of that
// text after it. They are picked out of the laid-out page by the part story that bears the
// object's id. No change bars or colour passes are added here.
DrawList paint_object_preview(DrawList out, const doc::Document& doc, const LayoutPage& text,
                              const doc::InlineObject& object, const layout::Rect& frame, bool has_text,
                              std::uint32_t object_id, const PageDrawOptions& options)
{
    paint_object(doc, object, frame, 1, out);
    if (!has_text)
        return out;
    const doc::StoryRef story = doc::StoryRef::part(object_id);
    for (const std::vector<PageItem>* items : {&text.header, &text.footer, &text.body}) {
        // Keeps only the line runs of this object's story, so fills, rules and boxes in the same
        // list are not drawn.
        std::vector<const PageItem*> lines;
        for (const PageItem& item : *items)
            if (const auto* run = item.get_if<LineRun>(); run && run->story == story)
                lines.push_back(&item);
        if (lines.empty())
            continue;
        std::optional<WordArtBox> wordart;
        for (const PageItem& item : *items) {
            wordart = wordart_box_of_item(doc, item);
            if (wordart && wordart->object_id == object_id)
                break;
            // Clears a box that belongs to another object; otherwise the last one seen would still
            // be set after the loop and be used for this text.
            wordart.reset();
        }
        // The box takes all lines in one call, so they must not be converted singly as well.
        if (wordart) {
            paint_wordart(doc, lines, *wordart, options, 1, out);
            continue;
        }
        for (const PageItem* line : lines)
            convert_page_item(doc, *line, options, {}, out, 1);
    }
    return out;
}

}
