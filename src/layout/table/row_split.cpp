/*
 * Cuts a laid-out table row at a height into the part that stays and the rest that goes on,
 * leaving the row itself as it was. A first pass over the cells finds the line at which each run
 * splits and, per cell, the highest point that no longer fits. From these cuts come the distance
 * each cell's rest moves up and the height of the rest. A second pass then copies the items into
 * the two parts, using the splits of the first, so both passes must walk the same items in the
 * same order. Heights count down from the row's top.
 */
#include "layout/table/row_split.h"

#include "base/overloaded.h"
#include "layout/para/para_layout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace calvera::layout {

namespace {

constexpr float kTolerance = 0.01F;
constexpr float kCutMargin = 2;
constexpr float kMinRestHeight = 4;
// The largest float, so that fmin with any real cut replaces it; kNoBottom does the same for fmax.
constexpr float kNoCut = FLT_MAX;
constexpr float kNoBottom = -FLT_MAX;

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

bool valid_lines(const LineRun& run)
{
    return run.para && run.first_line < run.end_line && run.end_line <= run.para->lines.size();
}

// Lines are placed relative to the top of the run's first line.
float line_top(const LineRun& run, std::uint64_t k)
{
    const auto& lines = run.para->lines;
    // With the origin at 10, the first line's top at 100 and line k's at 128, line k lies at 38.
    // `first_line` must be a valid index even when k is another line.
    return run.origin.y + lines[k].top - lines[run.first_line].top;
}

float line_bottom(const LineRun& run, std::uint64_t k)
{
    return line_top(run, k) + run.para->lines[k].height;
}

// The rectangle of an item that has one; line runs and rules have none.
const Rect* item_rect(const PageItem& item)
{
    return std::visit(base::overloaded{
                          [](const LineRun&) -> const Rect* { return nullptr; },
                          [](const Rule&) -> const Rect* { return nullptr; },
                          [](const auto& other) -> const Rect* { return &other.rect; },
                      },
                      item.value);
}

struct Range {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
};

struct Splitter {
    const RowLayout& row;
    float h;
    float limit;

    bool fits(float bottom) const { return bottom <= limit + kTolerance; }

    Range cell_range(const CellSlot& slot) const
    {
        // A slot with a range outside the row's items counts as an empty cell in both passes: no
        // splits, no cut, nothing copied.
        if (slot.first_item > slot.end_item || slot.end_item > row.items.size())
            return {};
        return {slot.first_item, slot.end_item};
    }

    // Gives the first line that goes to the rest: lines before it stay, lines from it on move. A
    // result at or below the run's first line moves the whole run, and one at its end keeps all of
    // it.
    std::uint64_t split_line(const LineRun& run, const CellSlot& slot, float text_bottom) const
    {
        if (run.turn != Turn::None || !run.para)
            return 0;
        const std::uint64_t n = run.para->lines.size();
        const std::uint64_t f = run.first_line;
        const std::uint64_t e = run.end_line;
        if (f >= n)
            return f;
        const std::uint64_t l = std::max(f, e);
        if (f >= e)
            return l;
        // The run that ends its paragraph and reaches lowest in the cell. In a cell with a single
        // flow, its last line must fit down to the cell's content bottom, which can lie below the
        // line itself.
        const bool bottom_most = e == n && line_bottom(run, e - 1) >= text_bottom - kTolerance;
        const bool use_content_bottom = bottom_most && slot.flows == 1;
        std::uint64_t o = l;
        bool all_fit = true;
        for (std::uint64_t k = f; k < l; ++k) {
            if (k >= n) {
                o = n;
                all_fit = false;
                break;
            }
            float bottom = line_bottom(run, k);
            if (use_content_bottom && k == n - 1)
                bottom = std::fmax(bottom, slot.content_bottom);
            if (!fits(bottom)) {
                o = k;
                all_fit = false;
                break;
            }
        }
        if (all_fit)
            return l;
        // Keeps a paragraph's first or last line from standing alone. Of five lines with four
        // fitting, the split moves from 4 to 3 so that two go on; with one fitting, it becomes 0
        // and all go on. Of three lines with two fitting, both rules apply in turn: 2 becomes 1,
        // then 0.
        if (o > f && run.para->format.widowControl) {
            if (o == n - 1)
                --o;
            return f == 0 && o == 1 ? 0 : o;
        }
        return o;
    }
};

PageItem lines_copy(const LineRun& run, std::uint64_t first, std::uint64_t end, float y)
{
    LineRun copy = run;
    copy.first_line = first;
    copy.end_line = end;
    // `y` is the place of line `first`, since line_top measures from a run's first line.
    copy.origin.y = y;
    return copy;
}

template <typename T>
void cut_box(const T& box, float h, float height, float shift_bottom, float shift, std::vector<PageItem>& first,
             std::vector<PageItem>& rest)
{
    const float y = box.rect.y;
    const float b = box.rect.y + box.rect.h;
    // Coordinates that are not finite become 0, and so does a width that is negative or not
    // finite.
    const auto clean = [](T piece) {
        piece.rect.x = finite_or_zero(piece.rect.x);
        piece.rect.y = finite_or_zero(piece.rect.y);
        piece.rect.w = std::isfinite(piece.rect.w) && piece.rect.w > 0 ? piece.rect.w : 0.0F;
        piece.rect.h = finite_or_zero(piece.rect.h);
        return piece;
    };
    // A box across the split goes to both parts. With a row of 100 split at 60 and a bottom shift
    // of 55, a box from 0 to 100 gives 0 to 60 above and 0 to 45 below.
    if (y < h) {
        T upper = box;
        upper.rect.h = std::fmin(b, h) - y;
        first.push_back(clean(std::move(upper)));
    }
    if (b > h) {
        // A box that touches the row's bottom edge has to end at the bottom of the rest, whatever
        // its cell's own shift; others move with their cell's content.
        const float c = b >= height - kTolerance ? shift_bottom : shift;
        T lower = box;
        lower.rect.y = std::fmax(y - c, 0.0F);
        lower.rect.h = std::fmax(b - c - lower.rect.y, 0.0F);
        rest.push_back(clean(std::move(lower)));
    }
}

// Where the cells of a row are cut for its first part to end at the split height: per item of
// each cell the line it splits at (0 for items that are not lines), and each cell's cut, kNoCut
// where all of it fits.
struct CellCuts {
    std::vector<std::vector<std::uint64_t>> splits;
    std::vector<float> cuts;
    bool something_fits = false;  // some item of some cell goes in the first part
};

void find_cell_cut(const RowLayout& row, const Splitter& splitter, float h, std::size_t d0, std::size_t c,
                   CellCuts& out)
{
    const CellSlot& slot = row.cells[c];
    const Range range = splitter.cell_range(slot);
    float text_bottom = kNoBottom;
    // A pass of its own, because split_line has to know the cell's lowest text before it can tell
    // whether a run is the bottom one.
    for (std::uint64_t i = range.first; i < range.end; ++i) {
        const auto* run = row.items[i].get_if<LineRun>();
        if (run && run->turn == Turn::None && valid_lines(*run))
            text_bottom = std::fmax(text_bottom, line_bottom(*run, run->end_line - 1));
    }
    auto& cell_splits = out.splits[c];
    float& cut = out.cuts[c];
    for (std::uint64_t i = range.first; i < range.end; ++i) {
        const PageItem& item = row.items[i];
        std::uint64_t split = 0;
        if (const auto* run = item.get_if<LineRun>()) {
            split = splitter.split_line(*run, slot, text_bottom);
            if (run->turn != Turn::None) {
                // Turned text is not divided: it fits whole or moves to the rest whole.
                if (valid_lines(*run)) {
                    // The longest line's end position is the height the turned text takes.
                    // Counter-clockwise text runs up from its origin: at 80 with a length of 50 it
                    // covers 30 to 80, so its top is 30.
                    float v = 0;
                    for (std::uint64_t k = run->first_line; k < run->end_line; ++k) {
                        const auto& positions = run->para->lines[k].positions;
                        if (!positions.empty() && std::isfinite(positions.back()))
                            v = std::fmax(v, positions.back());
                    }
                    const float top =
                        finite_or_zero(run->turn == Turn::CounterClockwise ? run->origin.y - v : run->origin.y);
                    if (splitter.fits(top + v))
                        out.something_fits = true;
                    else
                        cut = std::fmin(cut, top);
                }
            } else {
                if (run->first_line < split)
                    out.something_fits = true;
                if (split < run->end_line) {
                    const bool is_line =
                        run->para && split < run->para->lines.size() && run->first_line < run->para->lines.size();
                    // The cut is the top of the first line that moves on; a split that names no
                    // line of the paragraph falls back to the run's origin.
                    cut = std::fmin(cut, is_line ? line_top(*run, split) : run->origin.y);
                }
            }
        } else if (item.get_if<Fill>() || item.get_if<Rule>() || item.get_if<ObjectFrame>()) {
        } else if (const auto* box = item.get_if<CellBox>()) {
            // The row's own boxes set no cut, as they are divided wherever the split falls. A
            // nested table's box across the split brings the cut up to the split height at least,
            // even when all the text in the cell fits.
            const float bottom = box->rect.y + box->rect.h;
            if (box->path.size() > d0 && box->rect.y < h && bottom > h + kTolerance)
                cut = std::fmin(cut, h);
        } else if (const Rect* rect = item_rect(item)) {
            // Anything else with a rectangle is indivisible: it fits whole or puts the cut at its
            // top.
            if (splitter.fits(rect->y + rect->h))
                out.something_fits = true;
            else
                cut = std::fmin(cut, rect->y);
        }
        // Pushed for items that are not lines as well, because divide_cell looks a split up by the
        // item's place in the cell.
        cell_splits.push_back(split);
    }
}

// How far each cell's rest moves up, and the height of the rest: enough for every cut cell's
// content below its cut, within the bounds a rest may take.
struct RestGeometry {
    std::vector<float> shifts;  // per cell
    float height = 0;
    float shift_bottom = 0;  // for what sits at the row's bottom edge
};

RestGeometry rest_geometry(const RowLayout& row, float h, const std::vector<float>& cuts, float m)
{
    const std::size_t cell_count = row.cells.size();
    const float height = row.height;
    RestGeometry out;
    out.shifts.resize(cell_count);
    // A cell that fits whole takes the row's highest cut `m`. With a cut at 50 the shift is 48, so
    // the first line moved on lands 2 below the top of the rest.
    for (std::size_t c = 0; c < cell_count; ++c)
        out.shifts[c] = std::fmax((cuts[c] == kNoCut ? m : cuts[c]) - kCutMargin, 0.0F);
    // The rest may not be taller than what lies below the highest cut: a row of 100 with `m` at 50
    // allows 52. The lower bound also keeps the limits of the clamp below in order, which
    // std::clamp requires.
    const float remainder_limit = std::fmax(height - std::fmax(m - kCutMargin, 0.0F), kMinRestHeight);
    float need = height - h;
    for (std::size_t c = 0; c < cell_count; ++c) {
        if (cuts[c] == kNoCut)
            continue;
        const CellSlot& slot = row.cells[c];
        // A single flow tells where its content ends; otherwise the content is taken to reach the
        // row's bottom. With content to 90, an inset of 3 and a shift of 48, the cell needs 45,
        // more than the 40 left below a split at 60.
        const float bottom = slot.flows == 1 ? slot.content_bottom + row.bottom_inset : height;
        need = std::fmax(need, bottom - out.shifts[c]);
    }
    out.height = std::clamp(need, kMinRestHeight, remainder_limit);
    // What sat at the row's bottom edge lands on the rest's: 100 less a rest of 45 gives a shift
    // of 55.
    out.shift_bottom = std::fmax(height - out.height, 0.0F);
    return out;
}

// A rule across the split goes to both parts; a level one at the row's bottom edge is drawn at the
// split as well as below the rest.
void cut_rule(const Rule& rule, float h, float height, float shift_bottom, float s, std::vector<PageItem>& first,
              std::vector<PageItem>& rest)
{
    const float y1 = rule.from.y;
    const float y2 = rule.to.y;
    if (std::fabs(y1 - y2) < kTolerance) {
        // A level rule exactly at the split stays above, and one at the row's top edge is not
        // repeated in the rest.
        if (y1 <= kTolerance || (y1 < height - kTolerance && y1 <= h)) {
            first.push_back(rule);
        } else if (y1 >= height - kTolerance) {
            Rule upper = rule;
            upper.from.y = upper.to.y = h;
            first.push_back(upper);
            Rule lower = rule;
            lower.from.y = y1 - shift_bottom;
            lower.to.y = y2 - shift_bottom;
            rest.push_back(lower);
        } else {
            Rule lower = rule;
            lower.from.y = y1 - s;
            lower.to.y = y2 - s;
            rest.push_back(lower);
        }
        return;
    }
    // The pieces are worked out from top to bottom, then given back the direction the rule was
    // drawn in.
    const bool from_low = y1 <= y2;
    const float lo = std::fmin(y1, y2);
    const float hi = std::fmax(y1, y2);
    const auto with_ends = [&](float a, float b) {
        Rule piece = rule;
        piece.from.y = from_low ? a : b;
        piece.to.y = from_low ? b : a;
        return piece;
    };
    if (lo < h)
        first.push_back(with_ends(lo, std::fmin(hi, h)));
    if (hi > h) {
        // As with boxes, a rule down to the row's bottom edge ends at the bottom of the rest, and
        // its upper end stops at the top of the rest.
        const float cshift = hi >= height - kTolerance ? shift_bottom : s;
        rest.push_back(with_ends(std::fmax(lo - cshift, 0.0F), hi - cshift));
    }
}

// The items of cell `c` divided between the two parts, the rest's moved up by `s`.
void divide_cell(const RowLayout& row, const Splitter& splitter, std::size_t c, const std::vector<std::uint64_t>& splits,
                 float h, float shift_bottom, float s, RowSplit& out)
{
    const float height = row.height;
    auto& first = out.first.items;
    auto& rest = out.rest.items;
    const CellSlot& slot = row.cells[c];
    const Range range = splitter.cell_range(slot);
    // The slot describes the cell within the rest's items, so the rest can itself be split again;
    // the first part gets no slots.
    CellSlot moved;
    moved.flows = slot.flows;
    moved.content_bottom = slot.content_bottom - s;
    moved.first_item = rest.size();
    for (std::uint64_t i = range.first; i < range.end; ++i) {
        const PageItem& item = row.items[i];
        const std::uint64_t split = splits[i - range.first];
        // Comes before the tests by type: an item with bounds goes whole into one part, whatever
        // split was recorded for it.
        if (const auto bounds = item_bounds(item)) {
            if (splitter.fits(bounds->y + bounds->h)) {
                first.push_back(item);
            } else {
                PageItem copy = item;
                offset_item(copy, 0, -s);
                rest.push_back(std::move(copy));
            }
        } else if (const auto* run = item.get_if<LineRun>()) {
            if (run->first_line < split)
                first.push_back(lines_copy(*run, run->first_line, split, run->origin.y));
            if (split < run->end_line) {
                const bool is_line =
                    run->para && split < run->para->lines.size() && run->first_line < run->para->lines.size();
                // Measured on the undivided run, then shifted: a line at 50 with a shift of 48
                // starts the rest's run at 2.
                const float y = is_line ? line_top(*run, split) : run->origin.y;
                rest.push_back(lines_copy(*run, split, run->end_line, y - s));
            }
        } else if (const auto* fill = item.get_if<Fill>()) {
            cut_box(*fill, h, height, shift_bottom, s, first, rest);
        } else if (const auto* box = item.get_if<CellBox>()) {
            cut_box(*box, h, height, shift_bottom, s, first, rest);
        } else if (const auto* rule = item.get_if<Rule>()) {
            cut_rule(*rule, h, height, shift_bottom, s, first, rest);
        } else {
            const Rect* rect = item_rect(item);
            // An item without a rectangle cannot be tested against the split and stays in the
            // first part.
            if (!rect || splitter.fits(rect->y + rect->h)) {
                first.push_back(item);
            } else {
                PageItem copy = item;
                offset_item(copy, 0, -s);
                rest.push_back(std::move(copy));
            }
        }
    }
    moved.end_item = rest.size();
    out.rest.cells.push_back(moved);
}

}

std::optional<RowSplit> split_table_row(const RowLayout& row, float h)
{
    // Negated so that a NaN height is refused too; a split at the row's full height is no split.
    if (!(h > 0 && h < row.height))
        return std::nullopt;
    // The first part keeps the row's bottom inset free below its content: a split at 60 with an
    // inset of 3 leaves room down to 57. An inset larger than the split leaves 0, and a negative
    // one counts as none.
    const float limit = h - std::fmin(h, std::fmax(row.bottom_inset, 0.0F));
    const Splitter splitter{row, h, limit};

    // Cell boxes deeper than the row's own belong to nested tables.
    std::size_t d0 = std::numeric_limits<std::size_t>::max();
    // In a row without cell boxes the depth stays at the maximum, so no box can count as nested.
    for (const auto& item : row.items) {
        if (const auto* box = item.get_if<CellBox>())
            d0 = std::min(d0, box->path.size());
    }

    const std::size_t cell_count = row.cells.size();
    CellCuts cuts;
    cuts.splits.resize(cell_count);
    cuts.cuts.assign(cell_count, kNoCut);
    for (std::size_t c = 0; c < cell_count; ++c)
        find_cell_cut(row, splitter, h, d0, c, cuts);

    float m = kNoCut;
    for (const float cut : cuts.cuts)
        m = std::fmin(m, cut);
    // No cut means that everything fits, and nothing fitting would leave the first part without
    // content; neither is a split.
    if (!cuts.something_fits || m == kNoCut)
        return std::nullopt;

    const RestGeometry geometry = rest_geometry(row, h, cuts.cuts, m);
    RowSplit out;
    out.first.height = h;
    out.first.bottom_inset = row.bottom_inset;
    out.rest.height = geometry.height;
    out.rest.bottom_inset = row.bottom_inset;
    // Cells are appended one after another, which keeps each slot's items in the rest contiguous.
    // An item reaches a part only through its cell's range.
    for (std::size_t c = 0; c < cell_count; ++c)
        divide_cell(row, splitter, c, cuts.splits[c], h, geometry.shift_bottom, geometry.shifts[c], out);
    return out;
}

}
