/*
 * Turns the laid-out lines of a paragraph into draw-list items: filled rectangles, lines, glyph
 * runs and text-effect outlines. paint_paragraph_lines sets up one PaintContext, then takes the
 * requested lines in order and runs the same sequence of painters on each, with fills and borders
 * going into the list before text. Text is painted by stretches of clusters that share a run: the
 * glyphs, their text ranges and their sources are gathered in step, then coloured by revision
 * state, emitted and decorated. The painters rely on the author list and the visibility and
 * background flags in the context, so these must be complete before the first line is painted.
 */
#include "layout/paint/paragraph_painter.h"

#include "base/utf8.h"
#include "doc/props/prop_values.h"
#include "doc/text/segmentation.h"
#include "doc/story.h"
#include "fonts/glyphs.h"
#include "layout/paint/paint_internal.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::layout::paint {

namespace detail {

namespace {

constexpr std::array<doc::Rgb, 6> kAuthorPalette = {{
    {0xB0, 0x1E, 0x8F},
    {0x1E, 0x6E, 0xB0},
    {0x2E, 0x8B, 0x3E},
    {0xC0, 0x5A, 0x10},
    {0x70, 0x3C, 0xB0},
    {0x0E, 0x7C, 0x86},
}};

// Below this luminance a background counts as dark, and automatic text on it is drawn white.
constexpr float kDarkBackground = 100;

// The weights add up to 1, so channels of 0 to 255 give a result in the same range. Pure blue
// comes to about 29 and counts as dark, pure green to about 150 and counts as light.
float luminance(doc::Rgb c) { return 0.299F * c.r + 0.587F * c.g + 0.114F * c.b; }

}

// Returns a reference to one shared instance that lives until the program ends, so a caller may
// keep the reference.
const RunStyle& plain_run_style()
{
    static const RunStyle kPlain;
    return kPlain;
}

// The index wraps at the palette's six entries: index 7 gives the same colour as index 1, so a
// seventh author shares the first one's colour.
doc::Rgb author_colour(std::uint32_t index) { return kAuthorPalette[index % kAuthorPalette.size()]; }

// An absent index, or one past the end of the revision list, counts as no move, so callers can
// pass a style's optional index unchecked.
bool revision_is_move(const PaintContext& ctx, std::optional<std::uint32_t> revision)
{
    const auto& revisions = *ctx.source.doc.revisions;
    return revision && *revision < revisions.size() && revisions[*revision].move_name.has_value();
}

// The choices are tried in a fixed order: a move has its own colour even when a fixed one is
// configured, a fixed colour beats the author's, and the author's palette entry comes last.
// Without a valid revision the result is the fixed colour or palette entry 0.
doc::Rgb revision_colour(const PaintContext& ctx, std::optional<std::uint32_t> revision,
                         const std::optional<doc::Rgb>& fixed)
{
    const auto& revisions = *ctx.source.doc.revisions;
    if (!revision || *revision >= revisions.size())
        return fixed ? *fixed : author_colour(0);
    const doc::Revision& rev = revisions[*revision];
    if (rev.move_name.has_value())
        return kMovedColour;
    if (fixed)
        return *fixed;
    // The colour index is the author's position in ctx.authors, which paint_paragraph_lines fills
    // in order of first appearance. An author not in the list gets entry 0.
    auto it = std::find(ctx.authors.begin(), ctx.authors.end(), std::string_view(rev.author));
    return author_colour(it == ctx.authors.end() ? 0 : static_cast<std::uint32_t>(it - ctx.authors.begin()));
}

// An explicit colour wins whatever lies behind it. Automatic text is white on a dark background
// and black otherwise: a yellow back (255, 255, 0) has luminance 226 and gives black, a navy one
// (0, 0, 128) about 15 and gives white.
doc::Rgb text_colour(const RunStyle& style)
{
    if (auto rgb = style.color.explicit_rgb())
        return *rgb;
    // Shading is preferred to highlight when a run has both, so the highlight has no say in the
    // contrast then.
    std::optional<doc::Rgb> back = style.shading ? style.shading : style.highlight;
    if (back && luminance(*back) < kDarkBackground)
        return kWhite;
    return kBlack;
}

// Falls back on the constant for a paragraph without runs, where there is no first run to take a
// size from.
float default_mark_size(const ParaLayout& para)
{
    return para.run_metrics.empty() ? kDefaultMarkSize : para.run_metrics.front().size;
}

Dash border_dash(doc::BorderStyle style)
{
    // The cases are the numeric values of doc::BorderStyle, so renumbering that enumeration
    // silently changes the dashes chosen here. Values without a case are drawn solid.
    switch (static_cast<int>(style)) {
    case 2: return Dash::Double;
    case 3: return Dash::Dotted;
    case 4: return Dash::Dashed;
    case 5: return Dash::Solid;
    case 6: return Dash::Double;
    case 7: return Dash::Dashed;
    case 8: return Dash::Wavy;
    default: return Dash::Solid;
    }
}

}

using namespace detail;

namespace {

// Kinds that combine dots and dashes share the plain dashed pattern, and a double wave is drawn as
// a single wavy line. Thick and Words end in the default, but paint_decorations handles both
// before it asks for a dash.
Dash underline_dash(doc::UnderlineKind u)
{
    using U = doc::UnderlineKind;
    switch (u) {
    case U::Dotted: return Dash::Dotted;
    case U::Dash:
    case U::DotDash:
    case U::DotDotDash: return Dash::Dashed;
    case U::Double: return Dash::Double;
    case U::Wave:
    case U::DoubleWave: return Dash::Wavy;
    default: return Dash::Solid;
    }
}

// Covers the Arabic vowel signs U+064B to U+0652 and the superscript alef U+0670. Combining marks
// of other scripts do not count.
bool is_diacritic(char32_t c) { return (c >= 0x064B && c <= 0x0652) || c == 0x0670; }

// Gives true for empty text, since no scalar fails the test; only_diacritics rules that case out
// before calling.
bool only_diacritics_slow(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        if (!is_diacritic(d.scalar))
            return false;
        i += d.length;
    }
    return true;
}

// Nearly every cluster starts with an ASCII byte; the check then costs no call.
inline bool only_diacritics(std::string_view text)
{
    // The marks looked for all begin with the byte 0xD9 in UTF-8, so a first byte below 0x80
    // already settles the answer.
    return !text.empty() && static_cast<unsigned char>(text[0]) >= 0x80 && only_diacritics_slow(text);
}

const TextUnit* substitution_of(const ParaLayout& para, std::size_t cluster)
{
    // The binary search needs text_units sorted by first_cluster. A unit is found through its
    // first cluster alone; for another number lower_bound stops at the next unit, which the
    // comparison below turns into null.
    auto it = std::lower_bound(para.text_units.begin(), para.text_units.end(), cluster,
                               [](const TextUnit& u, std::size_t c) { return u.first_cluster < c; });
    if (it == para.text_units.end() || it->first_cluster != cluster)
        return nullptr;
    return &*it;
}

// Fills one rectangle per cluster but draws borders per group: neighbouring clusters with equal
// borders share one box, even across runs. The box is held back until its full width is known, and
// goes out when the border changes or stops, at a hidden deletion, or at the end of the line.
void paint_backgrounds(PaintContext& ctx, const LineGeometry& g)
{
    // The flag is worked out once per paragraph, which spares the walk over the clusters when no
    // run has a highlight, shading or border.
    if (!ctx.any_background)
        return;
    const LayoutLine& line = *g.line;
    std::optional<doc::Border> group;
    float gx0 = 0;
    float gx1 = 0;
    // Also clears the group, so calling it with no box open, or twice in a row, draws nothing
    // extra.
    auto flush = [&]() {
        if (group)
            draw_border_box(*group, ctx.out, gx0 + ctx.ox, gx1 + ctx.ox, g.top, g.bottom, ctx.opacity);
        group.reset();
    };
    for (std::size_t c = line.first_cluster; c < line.end_cluster && c < ctx.para.clusters.size(); ++c) {
        const Cluster& cluster = ctx.para.clusters[c];
        const RunMetrics* run = run_of(ctx.para, cluster.run);
        // Skipped without a flush, so an empty cluster between two bordered ones does not split
        // their box.
        if (cluster.kind == ClusterKind::Empty || !run) {
            continue;
        }
        const RunStyle& style = style_of(*run);
        // A hidden deletion gets no fill and closes the open box; bordered clusters after it start
        // a new one.
        if (style.del && !ctx.show_deleted) {
            flush();
            continue;
        }
        Edges e = cluster_edges(ctx.para, line, c);
        if (auto back = run_background(style)) {
            float w = e.right - e.left;
            // A negative or non-finite width becomes zero, so no such value reaches the draw list.
            // The rectangle itself is still emitted.
            if (!std::isfinite(w) || w < 0)
                w = 0;
            Rect r;
            r.x = finite_or_zero(e.left + ctx.ox);
            r.y = finite_or_zero(g.top);
            r.w = w;
            r.h = std::max(0.0F, finite_or_zero(line.height));
            r.opacity = ctx.opacity;
            r.color = *back;
            r.flags = kRectBackground;
            ctx.out.emplace_back(r);
        }
        if (!style.border) {
            flush();
            continue;
        }
        float lo = std::min(e.left, e.right);
        float hi = std::max(e.left, e.right);
        // Grows the box in both directions, because on a bidirectional line the next cluster may
        // lie to the left. Clusters at 10 to 20 and 20 to 35 with equal borders give one box from
        // 10 to 35.
        if (group && *group == *style.border) {
            gx0 = std::min(gx0, lo);
            gx1 = std::max(gx1, hi);
        } else {
            flush();
            group = *style.border;
            gx0 = lo;
            gx1 = hi;
        }
    }
    flush();
}

bool first_line_is_lone_page_break(const ParaLayout& para)
{
    if (para.lines.size() < 2 || para.lines[0].end_kind != LineEnd::PageBreak)
        return false;
    const LayoutLine& line = para.lines[0];
    for (std::size_t c = line.first_cluster; c < line.end_cluster && c < para.clusters.size(); ++c) {
        ClusterKind k = para.clusters[c].kind;
        if (k != ClusterKind::PageBreak && k != ClusterKind::Empty)
            return false;
    }
    return true;
}

void paint_list_label(PaintContext& ctx, const LineGeometry& g)
{
    if (!ctx.para.label)
        return;
    // When the first line holds nothing but a page break, the label goes to the line after it,
    // next to the text that follows the break.
    std::size_t label_line = first_line_is_lone_page_break(ctx.para) ? 1 : 0;
    // g.index counts from the start of the paragraph, not from the first line painted. A call that
    // begins at a later line, such as a paragraph's continuation, therefore does not repeat the
    // label.
    if (g.index != label_line)
        return;
    const ListLabel& label = *ctx.para.label;
    for (const LabelRun& lr : label.runs) {
        const RunMetrics* run = run_of(ctx.para, lr.run);
        if (!run)
            continue;
        const RunStyle& style = style_of(*run);
        Glyphs glyphs;
        for (std::uint64_t i = lr.first_glyph; i < lr.end_glyph && i < label.glyphs.size(); ++i) {
            const PlacedGlyph& pg = label.glyphs[i];
            // The glyph offset pg.y and the run's rise point up while page coordinates grow
            // downwards, hence both are subtracted from the baseline.
            glyphs.glyphs.push_back({pg.glyph, ctx.ox + label.x + pg.x, g.baseline - run->rise - pg.y});
        }
        glyphs.face = run->face;
        glyphs.size = run->size;
        glyphs.opacity = ctx.opacity;
        glyphs.synthetic_bold = run->synthetic_bold;
        glyphs.synthetic_italic = run->synthetic_italic;
        // Label text without an explicit colour is black; unlike text_colour, this does not look
        // at the background.
        glyphs.color = style.color.explicit_rgb().value_or(kBlack);
        glyphs.text = lr.text;
        ctx.out.emplace_back(std::move(glyphs));
    }
}

void paint_hyphen(PaintContext& ctx, const LineGeometry& g)
{
    const LayoutLine& line = *g.line;
    // The second test also protects the lookup of the line's last cluster below, where end_cluster
    // - 1 must not fall before the line.
    if (!line.hyphenated || line.end_cluster <= line.first_cluster)
        return;
    const RunMetrics* run = run_of(ctx.para, line.hyphen_run);
    if (!run)
        return;
    float x = 0;
    // Without visual boxes the last position is read as including the hyphen: a last position of
    // 200 and a width of 4 put it at 196. With boxes it is placed beside the last logical cluster,
    // to the left when that cluster runs right to left, so a left edge of 50 gives 46.
    if (line.visual.empty()) {
        x = (line.positions.empty() ? 0 : line.positions.back()) - line.hyphen_width;
    } else {
        Edges e = cluster_edges(ctx.para, line, line.end_cluster - 1);
        x = e.rtl ? e.left - line.hyphen_width : e.right;
    }
    Glyphs glyphs;
    glyphs.glyphs.push_back({line.hyphen_glyph, x + ctx.ox, g.baseline - run->rise});
    glyphs.face = run->face;
    glyphs.size = run->size;
    glyphs.opacity = ctx.opacity;
    glyphs.synthetic_bold = run->synthetic_bold;
    glyphs.synthetic_italic = run->synthetic_italic;
    glyphs.color = text_colour(style_of(*run));
    glyphs.text = "-";
    // The range 0 to 1 covers the single byte of the hyphen's text and spans its full width on the
    // line.
    glyphs.clusters.push_back({0, 1, x + ctx.ox, x + ctx.ox + line.hyphen_width});
    ctx.out.emplace_back(std::move(glyphs));
}

// The mark of a tracked run, as the painter reads it.
enum class RunState : std::uint8_t { Plain, Inserted, Deleted };

void push_line(DrawList& out, float x0, float y0, float x1, float y1, float width, float opacity, Dash dash,
               doc::Rgb color, std::optional<doc::Rgb> background)
{
    Line l;
    l.background = background;
    l.x0 = x0;
    l.y0 = y0;
    l.x1 = x1;
    l.y1 = y1;
    l.width = width;
    l.opacity = opacity;
    l.dash = dash;
    l.color = color;
    out.emplace_back(l);
}

// Where the plain path gathers a run's glyphs before they are copied out at their final size: the
// run's vectors are then allocated once, and not written twice as vectors sized ahead would be.
// Kept per thread and only ever grown, so painting allocates nothing here after the first lines.
struct GlyphScratch {
    // The three vectors have the same length at all times, so the length of placed stands for all
    // of them. That length is room, not the number of glyphs in use.
    std::vector<PlacedGlyphId> placed;
    std::vector<GlyphText> ranges;
    std::vector<GlyphSource> sources;

    void ensure(std::size_t size)
    {
        if (size <= placed.size())
            return;
        // At least doubles the room, so repeated small requests do not reallocate each time:
        // holding 100 and being asked for 101 gives 200. Growing can move the arrays, so pointers
        // taken earlier must be fetched again.
        size = std::max(size, 2 * placed.size());
        placed.resize(size);
        ranges.resize(size);
        sources.resize(size);
    }
};

GlyphScratch& glyph_scratch()
{
    // One scratch per thread lets lines be painted on several threads without locking. Its
    // contents last until the next call on the same thread, so results must be copied out first.
    thread_local GlyphScratch scratch;
    return scratch;
}

// The glyphs of clusters [first, end) of a run that shows its paragraph text as it stands, with
// their text ranges and sources, and the run's text. Nearly every glyph of a page comes through
// here, so the loop is kept to what the compiler can hold in registers: the arrays are read through
// plain pointers and the line's positions are looked up once.
void append_plain_glyphs(const ParaLayout& para, const LayoutLine& line, std::size_t first, std::size_t end,
                         std::string_view para_text, float ox, float baseline, std::string& text,
                         std::vector<PlacedGlyphId>& placed, std::vector<GlyphText>& ranges,
                         std::vector<GlyphSource>& sources)
{
    const std::size_t text_size = para_text.size();
    // Used to cut off a cluster's glyph range that reaches past the paragraph's glyphs.
    const auto glyph_count = static_cast<std::uint32_t>(para.glyphs.size());
    const Cluster* clusters = para.clusters.data();
    const PlacedGlyph* para_glyphs = para.glyphs.data();

    // A line of a bidirectional paragraph has a box per cluster; the others have positions.
    const VisualBox* visual = line.visual.empty() ? nullptr : line.visual.data();
    const std::size_t visual_size = line.visual.size();
    const float* positions = line.positions.data();
    const std::size_t position_count = line.positions.size();
    const std::size_t line_first = line.first_cluster;

    GlyphScratch& scratch = glyph_scratch();
    // One glyph per cluster is the starting guess; the loop grows the room when a cluster has
    // more.
    scratch.ensure(end - first);
    PlacedGlyphId* out_placed = scratch.placed.data();
    GlyphText* out_ranges = scratch.ranges.data();
    GlyphSource* out_sources = scratch.sources.data();
    std::size_t room = scratch.placed.size();
    std::size_t out_at = 0;

    // The run text so far is `appended` bytes long, and the paragraph bytes [from, to) are due to
    // it and not appended yet: adjoining clusters are appended as one stretch. Paragraph offset o
    // of the stretch is run text offset o + shift (modulo the width of size_t).
    std::size_t appended = text.size();
    // An empty stretch at offset 0 needs no special case: a run that begins at paragraph byte 0
    // simply extends it, and another start appends zero bytes and opens a new stretch.
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t shift = appended;
    for (std::size_t c = first; c < end; ++c) {
        const Cluster& cluster = clusters[c];
        // Clusters of other kinds, or with a byte range that does not fit the paragraph text, add
        // neither text nor glyphs.
        if ((cluster.kind != ClusterKind::Text && cluster.kind != ClusterKind::Space) || cluster.end > text_size ||
            cluster.start > cluster.end)
            continue;
        // Copied out: the stores below are of the same types as these fields and would make the
        // compiler read them again for every glyph.
        const std::uint32_t start = cluster.start;
        const std::uint32_t stop = cluster.end;
        const std::uint32_t glyph_start = cluster.glyph_start;
        const std::uint32_t glyph_end = std::min(cluster.glyph_end, glyph_count);
        // As cluster_edges reads them.
        const std::size_t k = c - line_first;
        // Both edges stay 0 when the line has no box or position for this cluster.
        float edge_left = 0;
        float edge_right = 0;
        if (visual) {
            if (k < visual_size) {
                edge_left = visual[k].x;
                edge_right = visual[k].x + visual[k].width;
            }
        } else if (k < position_count) {
            edge_left = positions[k];
            // The last position has no successor, so the right edge comes from the cluster's own
            // advance.
            edge_right = k + 1 < position_count ? positions[k + 1] : edge_left + cluster.advance;
        }
        // A gap closes the stretch. With empty run text and clusters at paragraph bytes 40-43,
        // 43-45 and 50-52, the first two get the ranges 0-3 and 3-5; the third appends bytes 40 to
        // 45, makes appended 5 and gets 5-7.
        if (start != to) {
            text.append(para_text.data() + from, to - from);
            appended += to - from;
            from = start;
            shift = appended - from;
        }
        to = stop;
        const auto text_start = static_cast<std::uint32_t>(start + shift);
        const auto text_end = static_cast<std::uint32_t>(stop + shift);
        // The stretch was extended before this test, so a cluster without glyphs still has its
        // text in the run.
        if (glyph_end <= glyph_start)
            continue;
        const std::size_t count = glyph_end - glyph_start;
        // The glyphs stored so far survive the growth, but the arrays may have moved, so the
        // pointers and the room are read anew.
        if (out_at + count > room) {
            scratch.ensure(out_at + count);
            out_placed = scratch.placed.data();
            out_ranges = scratch.ranges.data();
            out_sources = scratch.sources.data();
            room = scratch.placed.size();
        }
        GlyphSource source;
        source.start = start;
        source.end = stop;
        source.diacritic = only_diacritics(std::string_view(para_text.data() + start, stop - start));
        // The range holds the cluster's edges in ascending order, while the glyphs below are
        // placed from its left edge as given. All glyphs of one cluster share this range.
        const GlyphText range{text_start, text_end, std::min(edge_left, edge_right) + ox,
                              std::max(edge_left, edge_right) + ox};
        const float left = edge_left + ox;
        const PlacedGlyph* pg = para_glyphs + glyph_start;
        // One glyph a cluster is by far the most common case; the loop's set-up costs more than it.
        if (count == 1) {
            out_placed[out_at] = {pg->glyph, left + pg->x, baseline - pg->y};
            out_ranges[out_at] = range;
            out_sources[out_at] = source;
            ++out_at;
            continue;
        }
        for (std::size_t i = 0; i < count; ++i, ++out_at) {
            out_placed[out_at] = {pg[i].glyph, left + pg[i].x, baseline - pg[i].y};
            out_ranges[out_at] = range;
            out_sources[out_at] = source;
        }
    }
    // Appends the stretch still pending when the loop ends; without this the run would lose its
    // last piece of text.
    text.append(para_text.data() + from, to - from);
    // Copies just the out_at entries in use, as the scratch arrays are usually longer and hold
    // leftovers from earlier runs.
    placed.assign(out_placed, out_placed + out_at);
    ranges.assign(out_ranges, out_ranges + out_at);
    sources.assign(out_sources, out_sources + out_at);
}

// The digit at `offset` of the paragraph text as it was drawn: layout may have shown it from the
// other digit set.
char32_t shown_digit(const ParaLayout& para, std::size_t offset, char32_t c)
{
    constexpr char32_t kShift = 0x0660 - U'0';
    // The offsets are paragraph bytes and must be sorted for this search. A listed offset moves
    // the digit to the other set in either direction: '5' becomes U+0665 and U+0665 becomes '5'.
    if (!std::binary_search(para.swapped_digits.begin(), para.swapped_digits.end(), offset))
        return c;
    if (c >= U'0' && c <= U'9')
        return c + kShift;
    if (c >= 0x0660 && c <= 0x0669)
        return c - kShift;
    return c;
}

// The glyphs of a run, their text ranges and their sources in step, and the run's text layer.
struct RunGlyphs {
    std::string text;
    std::vector<PlacedGlyphId> placed;
    std::vector<GlyphText> ranges;
    std::vector<GlyphSource> sources;
};

// The glyphs of clusters [first, end) where the shown text differs from the paragraph's: substituted
// clusters, a symbol font, capitals or swapped digits.
void append_cluster_glyphs(const PaintContext& ctx, const LayoutLine& line, std::size_t first, std::size_t end,
                           const RunStyle& style, const doc::SymbolTable* symbols, float baseline, RunGlyphs& out)
{
    const ParaLayout& para = ctx.para;
    // Without a paragraph there is no text to read, and only substituted clusters add to the text
    // layer.
    const std::string* para_text = ctx.paragraph ? &ctx.paragraph->text() : nullptr;
    std::string& text = out.text;
    text.reserve(std::min<std::size_t>(para_text ? para_text->size() : 0, (end - first) * 4));
    out.placed.reserve(end - first);
    out.ranges.reserve(end - first);
    out.sources.reserve(end - first);
    for (std::size_t c = first; c < end; ++c) {
        const Cluster& cluster = para.clusters[c];
        if (cluster.kind != ClusterKind::Text && cluster.kind != ClusterKind::Space)
            continue;
        Edges e = cluster_edges(para, line, c);
        float x0 = std::min(e.left, e.right) + ctx.ox;
        float x1 = std::max(e.left, e.right) + ctx.ox;
        auto text_start = static_cast<std::uint32_t>(text.size());
        bool in_text = para_text && cluster.end <= para_text->size() && cluster.start <= cluster.end;
        const TextUnit* unit = substitution_of(para, c);
        // A substitution takes precedence over the paragraph text, which is read only for clusters
        // that have no unit of their own.
        if (unit) {
            caps_text(unit->text, style, text);
        } else if (in_text) {
            std::string_view piece(para_text->data() + cluster.start, cluster.end - cluster.start);
            if (symbols) {
                text += doc::symbol_text_to_unicode(piece, style.font);
            } else if (style.caps || style.smallCaps || !para.swapped_digits.empty()) {
                for (std::size_t i = 0; i < piece.size();) {
                    auto d = base::utf8::decode(piece, i);
                    // swapped_digits holds paragraph offsets, so the position within the piece is
                    // added to the cluster's start. The digit is settled first and its case form
                    // second.
                    push_display_case(style, shown_digit(para, cluster.start + i, d.scalar), text);
                    i += d.length;
                }
            } else {
                text += piece;
            }
        }
        auto text_end = static_cast<std::uint32_t>(text.size());
        // An inverted glyph range counts as empty; subtracting directly would wrap to a huge
        // unsigned number.
        std::uint32_t count = cluster.glyph_end > cluster.glyph_start ? cluster.glyph_end - cluster.glyph_start : 0;
        std::vector<std::size_t> graphemes;
        // Graphemes are the fallback for a unit with several glyphs but no matching list of
        // sources, so they are worked out in that case alone.
        if (unit && count >= 2 && unit->glyph_sources.size() != count)
            graphemes = doc::grapheme_boundaries(std::string_view(text).substr(text_start));
        for (std::uint32_t k = 0; k < count && cluster.glyph_start + k < para.glyphs.size(); ++k) {
            const PlacedGlyph& pg = para.glyphs[cluster.glyph_start + k];
            GlyphText range{text_start, text_end, x0, x1};
            if (unit && count >= 2) {
                // The sources are byte offsets into the unit's text. They still fit after
                // caps_text, which keeps the byte length of each character, and clamping to
                // text_end keeps them from running into later text.
                if (unit->glyph_sources.size() == count) {
                    const ByteRange& r = unit->glyph_sources[k];
                    range.start = std::min(text_end, text_start + r.start);
                    range.end = std::min(text_end, text_start + r.end);
                } else if (graphemes.size() >= 2) {
                    // Pairs glyph k with grapheme k and gives surplus glyphs the last grapheme.
                    // Boundaries 0, 2, 4 with three glyphs yield the ranges 0-2, 2-4 and 2-4,
                    // counted from text_start.
                    std::size_t i = std::min<std::size_t>(k, graphemes.size() - 2);
                    range.start = text_start + static_cast<std::uint32_t>(graphemes[i]);
                    range.end = text_start + static_cast<std::uint32_t>(graphemes[i + 1]);
                }
            }
            // Judged by the paragraph's own bytes, even where a substitution supplies the text
            // shown.
            bool diacritic =
                in_text && only_diacritics(std::string_view(para_text->data() + cluster.start, cluster.end - cluster.start));
            out.placed.push_back({pg.glyph, e.left + ctx.ox + pg.x, baseline - pg.y});
            out.ranges.push_back(range);
            // Filled in place: a record built aside and copied in stalls on its byte-sized flag.
            GlyphSource& source = out.sources.emplace_back();
            source.start = cluster.start;
            source.end = cluster.end;
            source.diacritic = diacritic;
        }
    }
}

// The glyphs that close the run and share the last range reach the end of the run text.
void extend_closing_ranges(RunGlyphs& glyphs)
{
    std::vector<GlyphText>& ranges = glyphs.ranges;
    if (ranges.empty())
        return;
    // Copied, not referenced: the loop changes the last element first, and comparing with a
    // reference would then stop it before the other glyphs of the same range. With 7 bytes of
    // text, ranges 0-3, 3-5, 3-5 become 0-3, 3-7, 3-7.
    const GlyphText last = ranges.back();
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        if (it->start != last.start || it->end != last.end)
            break;
        it->end = static_cast<std::uint32_t>(glyphs.text.size());
    }
}

// How a run looks by its revision state: its colour, the mark of an insertion and its background.
struct RunLook {
    doc::Rgb colour;
    std::optional<InsertMark> insert_mark;
    std::optional<doc::Rgb> background;
};

// Starts from the run's own look and lets the revision state replace the colour; the background
// stays the style's in each state. insert_mark is set for insertions alone, so later code can test
// it without asking for the state again.
RunLook run_look(const PaintContext& ctx, const RunStyle& style, RunState state)
{
    const MarkupOptions& markup = ctx.options.markup;
    RunLook look{text_colour(style), std::nullopt, run_background(style)};
    if (state == RunState::Inserted) {
        look.colour = revision_colour(ctx, style.ins, markup.insertColor);
        // A moved run gets the double underline whatever mark is configured for insertions.
        look.insert_mark = revision_is_move(ctx, style.ins) ? InsertMark::DoubleUnderline : markup.insertMark;
    } else if (state == RunState::Deleted) {
        look.colour = revision_colour(ctx, style.del, markup.deleteColor);
    }
    return look;
}

// A deletion shown as a caret or as hash signs instead of its letters; false when the glyphs are
// not drawn at all.
bool paint_deletion_marks(PaintContext& ctx, const LineGeometry& g, std::size_t first, const RunMetrics& run,
                          const RunLook& look, std::vector<PlacedGlyphId>& placed)
{
    const DeleteMark mark = ctx.options.markup.deleteMark;
    const float s = run.size;
    if (mark == DeleteMark::Caret) {
        // The caret stands at the left edge of the run's first cluster, its feet one unit below
        // the baseline. At size 10 it is 3 units high and reaches 1.8 to either side, and the
        // minimum stroke width of 0.6 applies since 10 / 18 is less.
        Edges e = cluster_edges(ctx.para, *g.line, first);
        float x0 = e.left + ctx.ox;
        float w = std::max(s / 18, 0.6F);
        float y = g.baseline + 1;
        push_line(ctx.out, x0 - 0.18F * s, y, x0, y - 0.3F * s, w, ctx.opacity, Dash::Solid, look.colour,
                  look.background);
        push_line(ctx.out, x0, y - 0.3F * s, x0 + 0.18F * s, y, w, ctx.opacity, Dash::Solid, look.colour,
                  look.background);
        return false;
    }
    if (mark == DeleteMark::Hash && run.face) {
        // Swaps the glyph ids but leaves the positions, so there is one hash sign per original
        // glyph. The run's text is not changed, and without a face the letters are drawn as they
        // are.
        std::uint32_t hash = fonts::glyph_for_char(*run.face, U'#');
        for (PlacedGlyphId& p : placed)
            p.glyph = hash;
    }
    return true;
}

// Steps 5 and 6: the text effects' outlines, then the glyph run with its text and source.
void push_glyph_run(PaintContext& ctx, const RunMetrics& run, const RunStyle& style, RunState state,
                    const RunLook& look, float baseline, RunGlyphs& glyphs)
{
    const float s = run.size;
    Glyphs item;
    // The vectors are moved out here, so the caller must not read the glyphs again after this
    // call.
    item.glyphs = std::move(glyphs.placed);
    item.clusters = std::move(glyphs.ranges);
    SourceLink link;
    link.story = ctx.source.story;
    link.path = ctx.source.path;
    link.glyphs = std::move(glyphs.sources);
    link.baseline = baseline;
    // The outlines carry the look, an invisible run keeps the text.
    float glyph_opacity = ctx.opacity;
    // Effects apply to runs without a shown revision mark, and need a face to build the outline
    // from. The outline is made from item.glyphs, so this must come before item is moved into the
    // list.
    if (state == RunState::Plain && style.textEffects && run.face) {
        TextPath path;
        path.outline = glyph_run_path(*run.face, item.glyphs, run.synthetic_italic, s);
        path.effects = style.textEffects;
        path.color = look.colour;
        path.size = s;
        path.opacity = ctx.opacity;
        ctx.out.emplace_back(std::move(path));
        glyph_opacity = 0;
    }
    item.face = run.face;
    item.background = look.background;
    item.size = s;
    item.opacity = glyph_opacity;
    // Bold and italic insertion marks are synthesised on the run's own face; the glyph positions
    // from layout are kept.
    item.synthetic_bold = run.synthetic_bold || look.insert_mark == InsertMark::Bold;
    item.synthetic_italic = run.synthetic_italic || look.insert_mark == InsertMark::Italic;
    item.color = look.colour;
    item.text = std::move(glyphs.text);
    item.source = std::move(link);
    item.link = style.link;
    ctx.out.emplace_back(std::move(item));
}

// Step 7: underline and strike-through, the style's own or a revision mark's, over the run's
// spans on the line; trailing white space at the line's end goes without.
void paint_decorations(PaintContext& ctx, const LineGeometry& g, std::size_t first, std::size_t end,
                       const RunMetrics& run, const RunStyle& style, RunState state, const RunLook& look)
{
    const ParaLayout& para = ctx.para;
    const LayoutLine& line = *g.line;
    const MarkupOptions& markup = ctx.options.markup;
    using U = doc::UnderlineKind;
    // Starts with the style's own lines and lets the revision mark replace the underline kind or
    // raise the strike. The style's double strike is applied last, so it wins over a single one
    // from a mark.
    U u = style.underline;
    int strike = style.strike ? 1 : 0;  // 0 none, 1 single, 2 double
    if (state == RunState::Inserted) {
        if (look.insert_mark == InsertMark::Underline)
            u = U::Single;
        else if (look.insert_mark == InsertMark::DoubleUnderline)
            u = U::Double;
        if (look.insert_mark == InsertMark::Strikethrough)
            strike = 1;
    } else if (state == RunState::Deleted) {
        if (markup.deleteMark == DeleteMark::Underline)
            u = U::Single;
        // Takes the larger value, so a strike that is already there is not reduced.
        if (markup.deleteMark == DeleteMark::Strikethrough)
            strike = std::max(strike, 1);
        if (markup.deleteMark == DeleteMark::DoubleStrikethrough)
            strike = 2;
    }
    if (style.doubleStrike)
        strike = 2;
    if (u == U::None && strike == 0)
        return;
    std::size_t deco_end = end;
    // Trims only when the run reaches the end of the line; a run that ends earlier keeps the
    // decoration under its trailing spaces.
    if (end >= line.end_cluster) {
        while (deco_end > first) {
            ClusterKind k = para.clusters[deco_end - 1].kind;
            if (k != ClusterKind::Space && k != ClusterKind::LineBreak && k != ClusterKind::Empty)
                break;
            --deco_end;
        }
    }
    if (deco_end <= first)
        return;
    const float s = run.size;
    const std::optional<doc::Rgb>& background = look.background;
    // The thickness follows the size down to a floor: size 12 gives about 0.67, size 8 would give
    // 0.44 and is raised to 0.5.
    float t = std::max(s / 18, 0.5F);
    doc::Rgb underline_colour = style.underlineColor.value_or(look.colour);
    // Both lines follow the raised or lowered baseline. At size 10 the underline lies 1.2 below it
    // and the strike 2.8 above it.
    float uy = g.baseline - run.rise + 0.12F * s;
    float sy = g.baseline - run.rise - 0.28F * s;
    for (const Span& span : line_cluster_spans(line, first, deco_end)) {
        float x0 = span.x0 + ctx.ox;
        float x1 = span.x1 + ctx.ox;
        // Written as a negation so that a span with a NaN edge is skipped along with empty ones.
        if (!(x0 < x1))
            continue;
        if (u == U::Thick) {
            push_line(ctx.out, x0, uy, x1, uy, 2 * t, ctx.opacity, Dash::Solid, underline_colour, background);
        } else if (u == U::Words) {
            // Underlines each text cluster by itself, which leaves the spaces bare. The clusters
            // are gone through again for each span, and the containment test picks those that
            // belong to it; the 0.01 allows for rounding in the edges.
            for (std::size_t c = first; c < deco_end; ++c) {
                if (para.clusters[c].kind != ClusterKind::Text)
                    continue;
                Edges e = cluster_edges(para, line, c);
                float cx0 = std::min(e.left, e.right) + ctx.ox;
                float cx1 = std::max(e.left, e.right) + ctx.ox;
                if (cx0 >= x0 - 0.01F && cx1 <= x1 + 0.01F)
                    push_line(ctx.out, cx0, uy, cx1, uy, t, ctx.opacity, Dash::Solid, underline_colour, background);
            }
        } else if (u != U::None) {
            push_line(ctx.out, x0, uy, x1, uy, t, ctx.opacity, underline_dash(u), underline_colour, background);
        }
        // The strike takes the run's colour, since underlineColor applies to the underline alone.
        if (strike != 0)
            push_line(ctx.out, x0, sy, x1, sy, t, ctx.opacity, strike == 2 ? Dash::Double : Dash::Solid, look.colour,
                      background);
    }
}

void paint_text_run(PaintContext& ctx, const LineGeometry& g, std::size_t first, std::size_t end)
{
    const ParaLayout& para = ctx.para;
    const Cluster& head = para.clusters[first];
    // Indexed without a check: paint_text_runs has already confirmed that the run exists and that
    // the clusters from first to end all belong to it.
    const RunMetrics& run = para.run_metrics[head.run];
    const RunStyle& style = style_of(run);

    if (style.del && !ctx.show_deleted)
        return;
    RunState state = RunState::Plain;
    // Deletion is tested first, so a run that is both inserted and deleted is shown as deleted.
    // With revisions not shown, an inserted run is painted as plain text.
    if (ctx.show_revisions && style.del)
        state = RunState::Deleted;
    else if (ctx.show_revisions && style.ins)
        state = RunState::Inserted;

    // 1. Text layer and glyphs.
    RunGlyphs glyphs;
    const std::string* para_text = ctx.paragraph ? &ctx.paragraph->text() : nullptr;
    const doc::SymbolTable* symbols = ctx.symbol_table(head.run, style);
    const float baseline = g.baseline - run.rise;
    // Most runs show their paragraph text as it stands: no substituted clusters, no symbol font, no
    // capitals. They take the plain path.
    const bool plain_text = para.text_units.empty() && para.swapped_digits.empty() && !symbols && !style.caps &&
                            !style.smallCaps && para_text;
    if (plain_text)
        append_plain_glyphs(para, *g.line, first, end, *para_text, ctx.ox, baseline, glyphs.text, glyphs.placed,
                            glyphs.ranges, glyphs.sources);
    else
        append_cluster_glyphs(ctx, *g.line, first, end, style, symbols, baseline, glyphs);
    // Has to wait until the run text is complete, as it stretches the last ranges to the end of
    // that text.
    extend_closing_ranges(glyphs);

    // 3. Colour and mark.
    const RunLook look = run_look(ctx, style, state);

    // 4. Deletion marks.
    const bool draw_glyphs =
        state != RunState::Deleted || paint_deletion_marks(ctx, g, first, run, look, glyphs.placed);
    if (draw_glyphs && !glyphs.placed.empty())
        push_glyph_run(ctx, run, style, state, look, baseline, glyphs);

    // Works from the clusters and the look, not from the glyphs, which may have been moved away by
    // now. It is called even when a caret replaced the letters.
    paint_decorations(ctx, g, first, end, run, style, state, look);
}

void paint_text_runs(PaintContext& ctx, const LineGeometry& g)
{
    const LayoutLine& line = *g.line;
    // The limit here is what allows the functions below to index the clusters without further
    // checks.
    std::size_t end = std::min(line.end_cluster, ctx.para.clusters.size());
    std::size_t c = line.first_cluster;
    while (c < end) {
        std::uint32_t run = ctx.para.clusters[c].run;
        if (!run_of(ctx.para, run)) {
            ++c;
            continue;
        }
        std::size_t stop = c + 1;
        // Gathers neighbours with the same run index: runs 0, 0, 1, 1, 1 are painted as clusters 0
        // to 2 and 2 to 5, ends excluded. A run that returns later on the line is painted as a
        // separate stretch.
        while (stop < end && ctx.para.clusters[stop].run == run)
            ++stop;
        paint_text_run(ctx, g, c, stop);
        c = stop;
    }
}

}

doc::Rgb author_palette_colour(std::uint32_t index) { return detail::author_colour(index); }

// Counts distinct authors in order of first appearance, the order in which paint_paragraph_lines
// fills ctx.authors, so both arrive at the same palette entry. With revisions by A, B, A, C the
// index of C is 2; an unknown author gets 0.
std::uint32_t author_colour_index(std::span<const doc::Revision> revisions, std::string_view author)
{
    std::vector<std::string_view> seen;
    for (const doc::Revision& rev : revisions) {
        if (std::find(seen.begin(), seen.end(), std::string_view(rev.author)) != seen.end())
            continue;
        if (rev.author == author)
            return static_cast<std::uint32_t>(seen.size());
        seen.push_back(rev.author);
    }
    return 0;
}

void draw_border_box(const doc::Border& border, DrawList& out, float x0, float x1, float top, float bottom,
                     float opacity)
{
    // The border's space widens the box sideways only: 10 to 35 with a space of 2 becomes 8 to 37.
    // Top and bottom are taken as passed.
    float left = x0 - border.space;
    float right = x1 + border.space;
    float min_width = border.style == doc::BorderStyle::Thick ? 1.5F : 0.25F;
    // A width that is not finite or too thin is replaced by the minimum, which is larger for the
    // thick style.
    float width = std::isfinite(border.width) ? std::max(border.width, min_width) : min_width;
    Dash dash = border_dash(border.style);
    doc::Rgb colour = border.color.value_or(kBlack);
    push_line(out, left, top, right, top, width, opacity, dash, colour, std::nullopt);
    push_line(out, left, bottom, right, bottom, width, opacity, dash, colour, std::nullopt);
    push_line(out, left, top, left, bottom, width, opacity, dash, colour, std::nullopt);
    push_line(out, right, top, right, bottom, width, opacity, dash, colour, std::nullopt);
}

void caps_text(std::string_view text, const RunStyle& style, std::string& out)
{
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        char32_t mapped = display_case_char(style, d.scalar);
        std::string enc = base::utf8::encode(mapped);
        // A mapping that would change the number of bytes is dropped and the character stays as
        // written, so byte offsets into the source text also hold in the output. A two-byte letter
        // whose capital takes one byte is thus left alone.
        if (enc.size() == d.length)
            out += enc;
        else
            out.append(text.substr(i, d.length));
        i += d.length;
    }
}

void paint_paragraph_lines(const ParagraphSource& source, const ParaLayout& para, std::size_t first_line,
                           std::size_t end_line, layout::Point origin, float opacity,
                           const PageDrawOptions& options, DrawList& out)
{
    if (first_line >= para.lines.size())
        return;
    end_line = std::min(end_line, para.lines.size());
    PaintContext ctx{source, doc::paragraph_at(source.doc, source.story, source.path), para, options, opacity,
                     origin.x, false, false, {}, false, out};
    ctx.show_revisions = options.show_markup && options.markup.insertionsDeletions;
    // Deleted text needs revisions to be shown as well as a visible mark. With markup off,
    // deletions vanish and insertions read as ordinary text.
    ctx.show_deleted = ctx.show_revisions && options.markup.deleteMark != DeleteMark::Hidden;
    // Goes over the whole document's revisions, not just this paragraph's, so an author has the
    // same colour in each paragraph.
    for (const doc::Revision& rev : *source.doc.revisions)
        if (std::find(ctx.authors.begin(), ctx.authors.end(), std::string_view(rev.author)) == ctx.authors.end())
            ctx.authors.push_back(rev.author);
    for (const RunMetrics& run : para.run_metrics) {
        const RunStyle& style = style_of(run);
        ctx.any_background = ctx.any_background || style.highlight || style.shading || style.border;
    }
    float first_top = para.lines[first_line].top;
    for (std::size_t i = first_line; i < end_line; ++i) {
        const LayoutLine& line = para.lines[i];
        LineGeometry g;
        g.index = i;
        g.line = &line;
        g.top = line.top - first_top + origin.y;
        // Line baselines share the coordinates of the tops, so just their distance is carried
        // over: top 28 and baseline 39 put the baseline 11 below g.top.
        g.baseline = g.top + (line.baseline - line.top);
        g.bottom = g.top + line.height;
        // The order of these calls is the order of items in the list. Shading and backgrounds come
        // before the text so that they end up behind it, and the marks that belong on top follow
        // it.
        paint_comment_shading(ctx, g);
        paint_backgrounds(ctx, g);
        paint_list_label(ctx, g);
        paint_hyphen(ctx, g);
        paint_text_runs(ctx, g);
        paint_proof_marks(ctx, g);
        paint_tab_leaders(ctx, g);
        paint_inline_objects(ctx, g);
        paint_ruby(ctx, g);
        paint_enclosures(ctx, g);
        paint_formatting_marks(ctx, g);
    }
}

}
