// Formatting marks over spaces, tabs and breaks, and at the paragraph's end the paragraph mark or
// the label of the section break it carries.

#include "doc/story.h"
#include "fonts/glyphs.h"
#include "fonts/resolve.h"
#include "base/utf8.h"
#include "layout/paint/paint_internal.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::layout::paint {

namespace {

constexpr std::string_view kLabelFamily = "Source Sans 3";
constexpr doc::Rgb kRuleGrey{0x60, 0x60, 0x60};
constexpr float kRuleWidth = 0.5F;

// Indexed by the numeric value of a section's start property in section_label, so the order must
// follow that enumeration.
constexpr std::array<std::string_view, 5> kSectionLabels = {
    "Section Break (Next Page)",  "Section Break (Continuous)", "Section Break (Even Page)",
    "Section Break (Odd Page)", "Section Break (Next Column)",
};

void push_rule(DrawList& out, float x0, float x1, float y, float opacity)
{
    Line l;
    l.x0 = x0;
    l.y0 = y;
    l.x1 = x1;
    l.y1 = y;
    l.width = kRuleWidth;
    l.opacity = opacity;
    l.dash = Dash::Dotted;
    l.color = kRuleGrey;
    out.emplace_back(l);
}

void push_mark(DrawList& out, char32_t code, float x, float y, float size, std::optional<doc::Rgb> colour = {})
{
    Mark m;
    m.code = code;
    m.color = colour;
    m.x = x;
    m.y = y;
    m.size = size;
    out.emplace_back(m);
}

}

// Adds up the advances in font units and scales once at the end, without kerning. If the family
// has no face the result is a null face and width 0, which callers must be ready for.
LabelMeasure label_width(std::string_view label, float size)
{
    const fonts::FontFace* face = fonts::resolve_family(kLabelFamily, false, false).face;
    LabelMeasure out{face, 0};
    if (!face || label.empty())
        return out;
    double sum = 0;
    for (std::size_t i = 0; i < label.size();) {
        auto d = base::utf8::decode(label, i);
        sum += fonts::glyph_advance(*face, fonts::glyph_for_char(*face, d.scalar));
        i += d.length;
    }
    out.width = static_cast<float>(sum * size / std::max(face->units_per_em, 1.0));
    return out;
}

namespace detail {

namespace {

// Where the text of the paragraph's last line ends, origin included.
float text_end(const PaintContext& ctx, const LayoutLine& line)
{
    float e = 0;
    // A line without visual boxes ends at its last recorded position, or at its start when there
    // is none.
    if (line.visual.empty()) {
        e = line.positions.empty() ? line.start_x : line.positions.back();
    } else {
        float hyphen = line.hyphenated ? line.hyphen_width : 0;
        const VisualBox& last = line.visual.back();
        bool last_rtl = last.level % 2 == 1;
        // The hyphen extends the last box in its own direction, to the left for an odd level. A
        // box at 40 with width 30 and a hyphen of 4 ends at 74.
        e = last_rtl ? last.x - hyphen : last.x + last.width + hyphen;
        // In mixed-direction text the last box need not be the outermost, so the end is the
        // furthest edge of all boxes on the line's end side.
        for (const VisualBox& box : line.visual)
            e = line.rtl ? std::min(e, box.x) : std::max(e, box.x + box.width);
    }
    return e + ctx.ox;
}

std::optional<std::string_view> section_label(const PaintContext& ctx)
{
    // Only paragraphs directly in the body are considered; a longer path means the paragraph is
    // nested in another block.
    if (!ctx.paragraph || !ctx.source.story.is_body() || ctx.source.path.size() != 1 || !ctx.paragraph->section())
        return std::nullopt;
    std::vector<doc::SectionEntry> sections = doc::section_list(ctx.source.doc);
    // The label names how the following section starts, so it is read from entry i + 1, and the
    // last section, which has no successor, is left out of the loop. A start value past the table
    // takes the last label.
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
        if (sections[i].block == ctx.source.path[0]) {
            auto start = static_cast<std::size_t>(sections[i + 1].props.start);
            return kSectionLabels[std::min(start, kSectionLabels.size() - 1)];
        }
    }
    return std::nullopt;
}

std::optional<doc::Rgb> paragraph_mark_colour(const PaintContext& ctx)
{
    if (!ctx.paragraph || !ctx.options.show_markup || !ctx.options.markup.insertionsDeletions)
        return std::nullopt;
    const doc::CharProps& mark = ctx.paragraph->mark();
    // Deletion is tested first, so a mark both inserted and deleted takes the deletion colour.
    if (mark.del)
        return revision_colour(ctx, mark.del, ctx.options.markup.deleteColor);
    if (mark.ins)
        return revision_colour(ctx, mark.ins, ctx.options.markup.insertColor);
    return std::nullopt;
}

void paint_paragraph_end(PaintContext& ctx, const LineGeometry& g)
{
    const LayoutLine& line = *g.line;
    float s = default_mark_size(ctx.para);
    float e = text_end(ctx, line);
    // In a right-to-left line the mark lies left of the text, so 0.6 of its size is taken off to
    // make room for its width.
    float mark_x = line.rtl ? e - 1 - 0.6F * s : e + 1;
    if (auto label = section_label(ctx)) {
        float size = std::clamp(0.8F * s, 6.0F, 11.0F);
        float w = label_width(*label, size).width;
        float gap = 0.4F * size;
        float left = line.rtl ? line.start_x + ctx.ox : e + 2;
        float right = line.rtl ? e - 2 : line.end_x + ctx.ox;
        Label item;
        item.text = std::string(*label);
        item.size = size;
        // The label needs its width plus two gaps on each side, one as clearance and one for a
        // piece of rule. With less room it stands alone on the baseline at the left edge.
        if (right - left <= w + 4 * gap) {
            item.x = left;
            item.y = g.baseline;
        } else {
            // Centres the label between the rules. With left 100, right 300, width 100 and gap 4
            // it starts at 150, and the rules run from 100 to 146 and from 254 to 300.
            float lx = (left + right - w) / 2;
            float m = g.baseline - 0.3F * s;
            push_rule(ctx.out, left, lx - gap, m - 1.2F, ctx.opacity);
            push_rule(ctx.out, left, lx - gap, m + 1.2F, ctx.opacity);
            push_rule(ctx.out, lx + w + gap, right, m - 1.2F, ctx.opacity);
            push_rule(ctx.out, lx + w + gap, right, m + 1.2F, ctx.opacity);
            item.x = lx;
            // The text baseline lies a third of the label's size below the middle of the double
            // rule, so that the letters straddle it.
            item.y = m + 0.33F * size;
        }
        ctx.out.emplace_back(std::move(item));
        // The section label takes the place of the paragraph mark; the two are not drawn together.
        return;
    }
    push_mark(ctx.out, U'\u00B6', mark_x, g.baseline, s, paragraph_mark_colour(ctx));
}

}

void paint_formatting_marks(PaintContext& ctx, const LineGeometry& g)
{
    FormattingMarks marks = ctx.options.effective_marks();
    if (!marks.tabs && !marks.spaces && !marks.paragraphs)
        return;
    const LayoutLine& line = *g.line;
    float fallback = default_mark_size(ctx.para);
    for (std::size_t c = line.first_cluster; c < line.end_cluster && c < ctx.para.clusters.size(); ++c) {
        const Cluster& cluster = ctx.para.clusters[c];
        // Most clusters are text and carry no mark: they are passed over before their edges are read.
        if (cluster.kind == ClusterKind::Text)
            continue;
        const RunMetrics* run = run_of(ctx.para, cluster.run);
        // A cluster without a run still gets its mark, at the paragraph's default size.
        float s = run ? run->size : fallback;
        Edges edges = cluster_edges(ctx.para, line, c);
        float x0 = edges.left + ctx.ox;
        float x1 = edges.right + ctx.ox;
        switch (cluster.kind) {
        case ClusterKind::Space:
            if (marks.spaces)
                push_mark(ctx.out, U'\u00B7', (x0 + x1) / 2 - 0.12F * s, g.baseline - 0.08F * s, s);
            break;
        case ClusterKind::Tab:
            // The arrow is centred as if 0.6 of its size wide; in a narrower tab it starts at the
            // tab's left edge instead of sticking out before it.
            if (marks.tabs)
                push_mark(ctx.out, line.rtl ? U'\u2190' : U'\u2192', x0 + std::max(0.0F, (x1 - x0) / 2 - 0.3F * s),
                          g.baseline, s);
            break;
        case ClusterKind::LineBreak:
            if (marks.paragraphs)
                push_mark(ctx.out, U'\u21B5', x0 + 1, g.baseline, s);
            break;
        case ClusterKind::PageBreak:
        case ClusterKind::ColumnBreak:
            if (marks.paragraphs) {
                push_rule(ctx.out, x0 + 2, line.end_x + ctx.ox, g.baseline - 0.3F * s, ctx.opacity);
                push_mark(ctx.out, cluster.kind == ClusterKind::PageBreak ? U'\u2913' : U'\u21E5', x0 + 1, g.baseline,
                          s);
            }
            break;
        default:
            break;
        }
    }
    // The line's end kind is tested because a paragraph has many lines but only the one that ends
    // it carries the mark.
    if (line.end_kind == LineEnd::ParagraphEnd && marks.paragraphs)
        paint_paragraph_end(ctx, g);
}

}

}
