// The steps of the paragraph painter around the text of a line: comment shading, proofing
// underlines, tab leaders, inline objects and enclosures.

#include "base/utf8.h"
#include "base/overloaded.h"
#include "fonts/glyphs.h"
#include "layout/paint/object_items.h"
#include "layout/paint/paint_internal.h"
#include "layout/para/field_results.h"
#include "layout/para/form_fields.h"

#include <algorithm>
#include <cmath>

namespace calvera::layout::paint {

namespace {

constexpr doc::Rgb kCommentShading{0xEF, 0xE3, 0xF7};
constexpr doc::Rgb kPlaceholderGrey{0xD0, 0xD0, 0xD0};
constexpr float kProofOffset = 2.5F;  // below the baseline
// Shorter pieces of an underline are left out, measured per visual span and not per mark.
constexpr float kMinProofWidth = 1.0F;
// Bounds the glyphs of one tab. It also ends the loop when x is so large that adding the advance
// no longer changes the float.
constexpr int kMaxLeaderGlyphs = 2000;

struct ByteSpan {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The tatweel U+0640, the vowel marks from U+064B on and the Arabic digits fall outside the
// ranges, so marked text made up of those alone keeps the wavy underline.
bool is_arabic_letter(char32_t c)
{
    return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) || c == 0x066E || c == 0x066F || c == 0x0671;
}

// Comment ranges of the paragraph in text order, from its comment-start and comment-end objects.
std::vector<ByteSpan> comment_ranges(const doc::Paragraph& paragraph)
{
    std::vector<ByteSpan> ranges;
    const auto& objects = paragraph.objects();
    // Without objects there are no comment marks, and the text need not be searched for them.
    if (objects.empty())
        return ranges;
    const std::string& text = paragraph.text();
    std::optional<std::size_t> open;
    std::size_t object = 0;
    static constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";
    // The nth object character in the text belongs to objects[n], so the counter moves on with
    // every match, whatever the object's kind; skipping one would pair the later characters with
    // the wrong objects. For "a", a start mark, "b" and an end mark, the marks lie at bytes 1 and
    // 5 and the range is 1 to 5, as the object character takes three bytes.
    for (std::size_t at = text.find(kObjectChar); at != std::string::npos && object < objects.size();
         at = text.find(kObjectChar, at + kObjectChar.size()), ++object) {
        const auto& value = objects[object].value;
        if (std::holds_alternative<doc::InlineObject::CommentStart>(value)) {
            if (!open)
                open = at;
        } else if (std::holds_alternative<doc::InlineObject::CommentEnd>(value)) {
            // An end without an open start shades from the beginning of the text, as suits a
            // comment begun in an earlier paragraph.
            ranges.push_back({open.value_or(0), at});
            open.reset();
        }
    }
    // A comment still open after the last object runs to the end of the text.
    if (open)
        ranges.push_back({*open, text.size()});
    return ranges;
}

}

// Kind 1 is a blue double line and kinds other than 0 and 1 are dotted. Kind 0 depends on the
// marked text: a single Arabic letter in it gives a thinner dotted line instead of the wavy one.
// With a null text, or a range that is reversed, too long or cuts through a character, the text is
// not read and the wavy line is used.
ProofStyle proof_mark_style(std::uint8_t kind, const std::string* text, std::size_t start, std::size_t end)
{
    if (kind == 1)
        return {0.8F, Dash::Double, {0x2B, 0x57, 0xC0}};
    if (kind != 0)
        return {0.8F, Dash::Dotted, {0x8A, 0x6D, 0x3B}};
    if (text && start <= end && end <= text->size() && base::utf8::is_char_boundary(*text, start) &&
        base::utf8::is_char_boundary(*text, end)) {
        for (std::size_t i = start; i < end;) {
            auto d = base::utf8::decode(*text, i);
            if (is_arabic_letter(d.scalar))
                return {0.55F, Dash::Dotted, {0x9A, 0x77, 0x77}};
            i += d.length;
        }
    }
    return {0.8F, Dash::Wavy, {0xE0, 0x24, 0x24}};
}

namespace detail {

void paint_comment_shading(PaintContext& ctx, const LineGeometry& g)
{
    if (!ctx.paragraph || !ctx.options.show_markup || !ctx.options.markup.comments)
        return;
    const LayoutLine& line = *g.line;
    for (const ByteSpan& range : comment_ranges(*ctx.paragraph)) {
        // Both ranges are half open, so the overlap is the larger start and the smaller end: a
        // comment over 10 to 40 on a line of 25 to 60 shades 25 to 40. A comment spanning several
        // lines is thus painted piece by piece, one call per line.
        std::size_t start = std::max(range.start, line.start);
        std::size_t end = std::min(range.end, line.end);
        if (start >= end)
            continue;
        for (const Span& span : line_rects(ctx.para, g.index, start, end)) {
            // Written as a negated comparison so that a span with a NaN edge is skipped along with
            // an empty one.
            if (!(span.x0 < span.x1))
                continue;
            Rect r;
            r.x = finite_or_zero(span.x0 + ctx.ox);
            r.y = finite_or_zero(g.top);
            r.w = std::max(0.0F, finite_or_zero(span.x1 - span.x0));
            r.h = std::max(0.0F, finite_or_zero(line.height));
            r.opacity = ctx.opacity;
            r.color = kCommentShading;
            ctx.out.emplace_back(r);
        }
    }
}

void paint_proof_marks(PaintContext& ctx, const LineGeometry& g)
{
    if (!ctx.options.proofing_marks)
        return;
    const LayoutLine& line = *g.line;
    const auto& exclusion = ctx.options.typing_exclusion;
    // Byte offsets mean something only within one paragraph, so the exclusion counts only when
    // both story and path match the paragraph being painted.
    bool excluded_here =
        exclusion && exclusion->story == ctx.source.story && exclusion->path == ctx.source.path;
    const std::string* text = ctx.paragraph ? &ctx.paragraph->text() : nullptr;
    for (const ProofMark& mark : ctx.para.proof_marks.marks) {
        // A mark that overlaps the exclusion is dropped whole, not trimmed. One that merely
        // touches it stays: with an exclusion of 10 to 15, a mark from 15 to 20 is drawn and one
        // from 14 to 20 is not. An empty exclusion hides nothing.
        if (excluded_here && exclusion->end > exclusion->start && mark.start < exclusion->end &&
            mark.end > exclusion->start)
            continue;
        // Only the drawn part is cut to the line. The style is chosen from the whole mark, so a
        // mark broken over two lines looks the same on both.
        std::size_t start = std::max<std::size_t>(mark.start, line.start);
        std::size_t end = std::min<std::size_t>(mark.end, line.end);
        if (start >= end)
            continue;
        // Marks raised by a grammar rule are grammar issues, the rest spelling.
        ProofStyle style = proof_mark_style(mark.rule ? 1 : 0, text, mark.start, mark.end);
        float y = g.baseline + kProofOffset;
        for (const Span& span : line_rects(ctx.para, g.index, start, end)) {
            // The negated test drops NaN widths as well as narrow ones.
            if (!(span.x1 - span.x0 >= kMinProofWidth))
                continue;
            Line l;
            l.x0 = span.x0 + ctx.ox;
            l.y0 = y;
            l.x1 = span.x1 + ctx.ox;
            l.y1 = y;
            l.width = style.width;
            l.opacity = ctx.opacity;
            l.dash = style.dash;
            l.color = style.color;
            ctx.out.emplace_back(l);
        }
    }
}

// Zero stands for no leader, and paint_tab_leaders skips the tab on it; values outside 1 to 4 end
// there too.
char32_t leader_char(std::uint8_t leader)
{
    switch (leader) {
    case 1: return U'.';
    case 2: return U'-';
    case 3: return U'_';
    case 4: return U'\u00B7';
    default: return 0;
    }
}

void paint_tab_leaders(PaintContext& ctx, const LineGeometry& g)
{
    const LayoutLine& line = *g.line;
    for (const LineLeader& leader : line.leaders) {
        char32_t ch = leader_char(leader.leader);
        // The cluster index is checked against the paragraph before it is used to index the
        // clusters, and against the line so that a leader is painted only with the line that holds
        // its tab.
        if (ch == 0 || leader.cluster >= ctx.para.clusters.size() || leader.cluster < line.first_cluster ||
            leader.cluster >= line.end_cluster)
            continue;
        const RunMetrics* run = run_of(ctx.para, ctx.para.clusters[leader.cluster].run);
        if (!run || !run->face)
            continue;
        const fonts::FontFace& face = *run->face;
        std::uint32_t glyph = fonts::glyph_for_char(face, ch);
        // The advance is in font units and is scaled to the run's size: 250 units at size 12 in an
        // em of 1000 give 3. The lower bound of 1 on the em prevents a division by zero.
        float a = static_cast<float>(fonts::glyph_advance(face, glyph) * run->size / std::max(face.units_per_em, 1.0));
        // The advance is both the divisor of the grid and the step of the loop, so it must be
        // positive; the negated test also replaces NaN by 1.
        if (!(a >= 1.0F))
            a = 1.0F;
        Edges e = cluster_edges(ctx.para, line, leader.cluster);
        // Left and right edges may come in either order, so they are sorted before the tab is
        // measured.
        float tab_start = std::min(e.left, e.right) + ctx.ox;
        float tab_end = std::max(e.left, e.right) + ctx.ox;
        // Leaves at least a fifth of an advance free before the text after the tab. With an
        // advance of 3 and a tab from 100 to 130, the first glyph is at 102 and stop is 126.4, so
        // nine glyphs are placed, the last at 126 and ending at 129.
        float stop = tab_end - 1.2F * a;
        // On one grid of multiples of the advance, so leaders of lines above each other line up.
        float x = std::ceil((tab_start + a / 2) / a) * a;
        Glyphs item;
        for (int n = 0; x < stop && n < kMaxLeaderGlyphs; ++n, x += a)
            item.glyphs.push_back({glyph, x, g.baseline});
        // A tab too narrow for a single glyph adds no entry to the draw list.
        if (item.glyphs.empty())
            continue;
        item.face = run->face;
        item.size = run->size;
        item.opacity = ctx.opacity;
        item.color = style_of(*run).color.explicit_rgb().value_or(kBlack);
        ctx.out.emplace_back(std::move(item));
    }
}

// A legacy check box form field: the square of its laid-out size, crossed when it is checked, in
// its run's colour.
void paint_check_box(PaintContext& ctx, const LineGeometry& g, std::size_t c, const ObjectBox& box, bool checked)
{
    const Cluster& cluster = ctx.para.clusters[c];
    const RunMetrics* run = run_of(ctx.para, cluster.run);
    const doc::Rgb colour = run ? style_of(*run).color.explicit_rgb().value_or(kBlack) : kBlack;
    const Edges e = cluster_edges(ctx.para, *g.line, c);
    const float x0 = finite_or_zero(std::min(e.left, e.right) + ctx.ox);
    // The width comes from the cluster's edges, while top and bottom come from the object box, so
    // the outline is square only as far as layout gave both the same size.
    const float side = std::max(0.0F, finite_or_zero(std::abs(e.right - e.left)));
    const float y0 = finite_or_zero(g.baseline - box.object_height);
    const float y1 = finite_or_zero(g.baseline + box.object_descent);
    const float x1 = x0 + side;
    // A sixteenth of the side, but at least 0.5: a side of 12 gives 0.75, a side of 6 gives 0.5.
    const float stroke = std::max(side / 16, 0.5F);
    const auto line = [&](float ax, float ay, float bx, float by) {
        Line l;
        l.x0 = ax;
        l.y0 = ay;
        l.x1 = bx;
        l.y1 = by;
        l.width = stroke;
        l.opacity = ctx.opacity;
        l.color = colour;
        ctx.out.emplace_back(l);
    };
    // The sides are drawn half a stroke inside the square, so that its outer edge is the field's size.
    const float h = stroke / 2;
    // Top, right, bottom and left, each running the full length of its side so that the corners
    // are filled.
    line(x0, y0 + h, x1, y0 + h);
    line(x1 - h, y0, x1 - h, y1);
    line(x1, y1 - h, x0, y1 - h);
    line(x0 + h, y1, x0 + h, y0);
    if (checked) {
        line(x0, y0, x1, y1);
        line(x0, y1, x1, y0);
    }
}

// Pictures and charts, diagrams, ink and equations in a line are drawn into their frames; shapes
// and groups are still grey boxes of their laid-out size, the box keeping the object's text.
void paint_inline_objects(PaintContext& ctx, const LineGeometry& g)
{
    if (ctx.para.object_boxes.empty())
        return;
    const LayoutLine& line = *g.line;
    for (std::size_t c = line.first_cluster; c < line.end_cluster && c < ctx.para.clusters.size(); ++c) {
        const Cluster& cluster = ctx.para.clusters[c];
        // The cluster's object number indexes both the layout boxes and the paragraph's objects.
        // The two lists are checked separately, as they need not have the same length.
        if (cluster.kind != ClusterKind::Object || cluster.object >= ctx.para.object_boxes.size())
            continue;
        const ObjectBox& box = ctx.para.object_boxes[cluster.object];
        // Objects without a positive height, NaN included, draw nothing.
        if (!(box.object_height > 0))
            continue;
        // Stays null without a paragraph or when the number is past its objects; the box is then
        // still painted as a placeholder, without a text.
        const doc::InlineObject* object = nullptr;
        if (ctx.paragraph && cluster.object < ctx.paragraph->objects().size())
            object = &ctx.paragraph->objects()[cluster.object];
        Edges e = cluster_edges(ctx.para, line, c);
        const float x = finite_or_zero(std::min(e.left, e.right) + ctx.ox);
        const float width = std::max(0.0F, finite_or_zero(std::abs(e.right - e.left)));
        const float height = std::max(0.0F, finite_or_zero(box.object_height + box.object_descent));
        // The line box of the object: its height reaches the descent below the baseline.
        const float bottom = finite_or_zero(g.baseline - box.object_height) + height;
        if (object) {
            using IO = doc::InlineObject;
            if (const auto* image = std::get_if<IO::Image>(&object->value)) {
                paint_picture(*image, object_frame_rect(object, x, bottom, width, height), ctx.opacity, ctx.out);
                continue;
            }
            // When no layout is found the equation falls through to the placeholder, which carries
            // its linear form as alt text.
            if (std::holds_alternative<IO::Equation>(object->value) &&
                paint_equation(ctx, cluster.object, x, finite_or_zero(g.baseline)))
                continue;
            // Shapes and groups in a line are drawn as the page draws them.
            if (std::holds_alternative<IO::Shape>(object->value) || std::holds_alternative<IO::Group>(object->value)) {
                paint_object(ctx.source.doc, *object, object_frame_rect(object, x, bottom, width, height), ctx.opacity,
                             ctx.out, ctx.options.hide_ink);
                continue;
            }
            // A graphic whose content is null is not painted here but falls through to the
            // placeholder with its alt text.
            if (const auto* graphic = std::get_if<IO::Graphic>(&object->value); graphic && graphic->graphic) {
                const doc::Float& f = graphic->placement;
                paint_graphic(drawing_default_family(ctx.source.doc), *graphic->graphic, graphic->alt,
                              {f.rot, f.flipH, f.flipV}, object_frame_rect(object, x, bottom, width, height),
                              ctx.opacity, ctx.out);
                continue;
            }
        }
        base::OptStr alt;
        // Decides what is left for the objects not painted above: a placeholder, a check box or
        // nothing. Object kinds without a handler of their own below draw nothing.
        bool drawable = true;
        std::optional<FormFieldLook> check_box;
        if (object) {
            using IO = doc::InlineObject;
            std::visit(base::overloaded{
                           [&](const IO::Field& o) {
                               // Of the form field looks only the check box is kept; the other
                               // fields draw nothing here.
                               check_box = form_field_look(field_instruction_name(o.instr), o.result, o.form);
                               if (check_box && !check_box->check_box)
                                   check_box.reset();
                               drawable = false;
                           },
                           [&](const IO::Graphic& o) { alt = o.alt.empty() ? base::OptStr() : base::OptStr(o.alt); },
                           [&](const IO::Shape&) {},
                           [&](const IO::Group&) {},
                           [&](const IO::Equation& o) {
                               alt = o.linear.empty() ? base::OptStr() : base::OptStr(o.linear);
                           },
                           [&](const auto&) { drawable = false; },
                       },
                       object->value);
        }
        // Must come before the drawable test, because the field branch clears drawable for check
        // boxes too.
        if (check_box) {
            paint_check_box(ctx, g, c, box, check_box->checked);
            continue;
        }
        if (!drawable)
            continue;
        Rect r;
        r.x = x;
        r.y = finite_or_zero(g.baseline - box.object_height);
        r.w = width;
        r.h = height;
        r.opacity = ctx.opacity;
        r.color = kPlaceholderGrey;
        r.flags = kRectPlaceholder;
        r.alt = std::move(alt);
        ctx.out.emplace_back(std::move(r));
    }
}

// The ruby text over its base, one glyph run per face; its glyphs stand for the base's object
// character.
void paint_ruby(PaintContext& ctx, const LineGeometry& g)
{
    const LayoutLine& line = *g.line;
    for (const auto& ruby : ctx.para.ruby) {
        if (!ruby || ruby->base_cluster < line.first_cluster || ruby->base_cluster >= line.end_cluster ||
            ruby->base_cluster >= ctx.para.clusters.size())
            continue;
        const Cluster& base = ctx.para.clusters[ruby->base_cluster];
        const RunMetrics* base_run = run_of(ctx.para, base.run);
        // Ruby goes with its base: when the base is deleted and deletions are hidden, it is left
        // out as well.
        if (base_run && style_of(*base_run).del && !ctx.show_deleted)
            continue;
        const Edges e = cluster_edges(ctx.para, line, ruby->base_cluster);
        const float x0 = std::min(e.left, e.right) + ctx.ox;
        const float x1 = std::max(e.left, e.right) + ctx.ox;
        const float y = g.baseline - ruby->raise;
        // Consecutive glyphs of the same run form one item. The inner loop takes at least one
        // glyph, since run_index is read from glyph i itself, so the outer loop moves on even when
        // the run has no face and the item is dropped.
        for (std::size_t i = 0; i < ruby->glyphs.size();) {
            const std::uint32_t run_index = ruby->glyphs[i].run;
            const RunMetrics* run = run_of(ctx.para, run_index);
            Glyphs item;
            SourceLink link;
            link.story = ctx.source.story;
            link.path = ctx.source.path;
            link.baseline = y;
            for (; i < ruby->glyphs.size() && ruby->glyphs[i].run == run_index; ++i) {
                const RubyGlyph& glyph = ruby->glyphs[i];
                // The glyph's y counts upwards from the raised ruby baseline, hence the
                // subtraction.
                item.glyphs.push_back({glyph.glyph, e.left + ctx.ox + glyph.x, y - glyph.y});
                // Glyphs beyond the end of glyph_sources get an empty range. The cluster's edges
                // are those of the whole base, not of the single ruby glyph.
                const ByteRange range = i < ruby->glyph_sources.size() ? ruby->glyph_sources[i] : ByteRange{};
                item.clusters.push_back({range.start, range.end, x0, x1});
                GlyphSource& source = link.glyphs.emplace_back();
                // The source link points each glyph at the bytes of the base cluster in the
                // paragraph, apart from the range taken from glyph_sources above.
                source.start = base.start;
                source.end = base.end;
            }
            if (!run || !run->face)
                continue;
            item.face = run->face;
            item.size = run->size;
            item.opacity = ctx.opacity;
            item.color = style_of(*run).color.explicit_rgb().value_or(kBlack);
            item.text = ruby->text;
            item.source = std::move(link);
            ctx.out.emplace_back(std::move(item));
        }
    }
}

void paint_enclosures(PaintContext& ctx, const LineGeometry& g)
{
    const LayoutLine& line = *g.line;
    for (const Enclosure& enc : ctx.para.enclosures) {
        if (enc.cluster < line.first_cluster || enc.cluster >= line.end_cluster ||
            enc.cluster >= ctx.para.clusters.size())
            continue;
        const RunMetrics* run = run_of(ctx.para, ctx.para.clusters[enc.cluster].run);
        if (!run)
            continue;
        Edges e = cluster_edges(ctx.para, line, enc.cluster);
        Shape shape;
        shape.kind = enc.shape;
        // enc.y is the distance from the run's own baseline up to the top of the frame: with
        // baseline 100, rise 2 and enc.y 10 the top is at 88. Negative sizes become zero.
        shape.frame = {e.left + ctx.ox + enc.x, g.baseline - run->rise - enc.y, std::max(0.0F, enc.width),
                       std::max(0.0F, enc.height)};
        shape.outline = style_of(*run).color.explicit_rgb().value_or(kBlack);
        shape.width = enc.stroke_width;
        shape.opacity = 1;
        ctx.out.emplace_back(shape);
    }
}

}

}
