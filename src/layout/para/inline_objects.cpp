/*
 * Turns an inline object of a paragraph into one cluster appended to the paragraph being built,
 * whatever the object's kind. Pictures, shapes, equations and check boxes become object clusters
 * whose height and descent lie in a table keyed by object index; field results, note marks and
 * ruby bases are shaped as text and then merged into a single cluster. Ruby, equations and note
 * marks also leave side records that name a cluster by index or an object by index, so clusters
 * have to be appended in text order. Text is shaped straight into the paragraph's own cluster and
 * glyph arrays, and whatever was only needed for measuring is cut off again.
 */
#include "layout/para/inline_objects.h"

#include "doc/document.h"
#include "doc/lists/number_format.h"
#include "doc/props/bounds.h"
#include "doc/props/overlay.h"
#include "base/overloaded.h"
#include "layout/math/math_layout.h"
#include "layout/para/bidi_levels.h"
#include "layout/para/form_fields.h"
#include "layout/para/kept_ruby.h"
#include "layout/para/paragraph_layout.h"
#include "layout/para/shape.h"
#include "layout/para/visual_order.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::layout {

namespace {

inline constexpr std::size_t kObjectCharLen = 3;  // U+FFFC in UTF-8
inline constexpr float kMinObjectSide = 1;
inline constexpr float kMaxObjectSide = 4000;
inline constexpr float kMaxEffectExtent = doc::kMaxLength;
inline constexpr float kMinFitWidth = 18;
inline constexpr float kMaxSeparatorWidth = 144;
inline constexpr doc::Rgb kFieldCodeShading{217, 217, 217};
inline constexpr std::string_view kContinuationSeparatorXml = "<w:r><w:continuationSeparator/></w:r>";
inline constexpr std::string_view kSeparatorXml = "<w:r><w:separator/></w:r>";

// Covers [start, end) with a cluster that has no width and no glyphs, so that these bytes still
// belong to some cluster. Its glyph range is empty but sits at the current end of the glyph array,
// which keeps the ranges in order.
void append_empty(ParaBuild& build, std::size_t start, std::size_t end, const RunStyleRef& style)
{
    Cluster c;
    c.kind = ClusterKind::Empty;
    c.start = static_cast<std::uint32_t>(start);
    c.end = static_cast<std::uint32_t>(end);
    c.run = run_metrics_index(build, style, nullptr, false);
    c.glyph_start = c.glyph_end = static_cast<std::uint32_t>(build.para.glyphs.size());
    build.para.clusters.push_back(c);
}

// The cluster carries only the advance; the vertical size goes into object_boxes at the object's
// own index, which the cluster repeats in its object field. The style is still registered for its
// run metrics although no glyph is drawn with it.
void append_object(ParaBuild& build, std::size_t object_index, std::size_t start, const RunStyleRef& style,
                   float advance, float height, float descent)
{
    Cluster c;
    c.kind = ClusterKind::Object;
    c.object = static_cast<std::uint32_t>(object_index);
    c.start = static_cast<std::uint32_t>(start);
    c.end = static_cast<std::uint32_t>(start + kObjectCharLen);
    c.advance = advance;
    c.run = run_metrics_index(build, style, nullptr, false);
    c.glyph_start = c.glyph_end = static_cast<std::uint32_t>(build.para.glyphs.size());
    build.para.clusters.push_back(c);
    auto& boxes = build.para.object_boxes;
    if (boxes.size() <= object_index)
        boxes.resize(object_index + 1);
    // The first value is the extent above the baseline, the second the one below it. The box
    // vector has just been grown if needed, so the index is in range, and entries skipped by the
    // growth hold default boxes.
    boxes[object_index] = ObjectBox{height, descent};
}

// The width the text may take: the environment's width without the positive indents.
float text_width(const ParaBuild& build, const ParaLayoutEnv& env, float minimum)
{
    // A negative indent counts as zero and does not widen the result: width 200 with indents 20
    // and -10 gives 180. The minimum keeps the result positive when the indents use up the whole
    // width.
    const auto& f = build.para.format;
    return std::max(env.width - std::max(f.indentLeft, 0.0f) - std::max(f.indentRight, 0.0f), minimum);
}

// Not-a-number and infinite sides become the minimum side, as do zero and negative ones. The
// result is therefore at least 1, and layout_drawing can divide by it.
float clamp_side(float v)
{
    return std::isfinite(v) ? std::clamp(v, kMinObjectSide, kMaxObjectSide) : kMinObjectSide;
}

// Unlike a side, an effect extent may be zero, and a value that is not finite counts as no extent
// at all.
float clamp_extent(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, kMaxEffectExtent) : 0.0f; }

void layout_drawing(ParaBuild& build, const ParaLayoutEnv& env, std::size_t object_index, std::size_t start,
                    const RunStyleRef& style, float w, float h, const doc::Float& placement)
{
    // The cluster is appended even for a floating or hidden drawing, with zero advance and a zero
    // box, so its three bytes stay covered and its object index stays known.
    if (placement.wrap != doc::WrapKind::Inline || placement.hidden) {
        // The page driver places floating objects; in the line they take no room.
        append_object(build, object_index, start, style, 0, 0, 0);
        return;
    }
    float width = clamp_side(w);
    float height = clamp_side(h);
    if (env.fit_pictures) {
        // Both sides shrink by the same factor, so the proportions hold: 400 by 200 in a room of
        // 300 becomes 300 by 150. The height must be scaled first, while width still has its old
        // value. A drawing is never enlarged to fill the room.
        const float room = text_width(build, env, kMinFitWidth);
        if (room < width) {
            height *= room / width;
            width = room;
        }
    }
    // The effect array is ordered left, top, right, bottom. These extents are added around the
    // fitted size and are not scaled with it.
    const float left = clamp_extent(placement.effect[0]);
    const float top = clamp_extent(placement.effect[1]);
    const float right = clamp_extent(placement.effect[2]);
    const float bottom = clamp_extent(placement.effect[3]);
    // A rotated object takes the room of its rotated bounding box, growing evenly on both sides.
    float grow_x = 0;
    float grow_y = 0;
    // Whole turns count as unrotated, and a rotation that is not finite is ignored, because it
    // would make the sine and cosine not-a-number.
    if (std::isfinite(placement.rot) && std::fmod(placement.rot, 360.0f) != 0) {
        const double a = static_cast<double>(placement.rot) * std::numbers::pi / 180.0;
        const double c = std::fabs(std::cos(a));
        const double s = std::fabs(std::sin(a));
        // Growth is per side and never negative. For 100 by 50 turned by 90 degrees the width term
        // is (50 - 100) / 2, which becomes 0, and the height term is (100 - 50) / 2 = 25, so the
        // object takes 100 by 100.
        grow_x = static_cast<float>(std::max((width * c + height * s - width) / 2, 0.0));
        grow_y = static_cast<float>(std::max((width * s + height * c - height) / 2, 0.0));
    }
    append_object(build, object_index, start, style, width + left + right + 2 * grow_x,
                  height + top + bottom + 2 * grow_y, 0);
}


inline constexpr float kMaxRubyExtent = doc::kMaxLength;

// The ruby text's style: the run's properties with the ruby's own on top, at the ruby size, on the
// baseline.
RunStyleRef ruby_style(const ParaBuild& build, const doc::InlineObject::Ruby& ruby, const RunStyleRef& style,
                       float size)
{
    // The run's own style is the fallback when the build has no resolver. With one, the properties
    // are overlaid and resolved anew, so that whatever the ruby sets takes part in the normal
    // style resolution.
    RunStyle resolved = *style;
    if (build.resolve_style) {
        doc::CharProps props = build.run_props ? *build.run_props : doc::CharProps{};
        doc::overlay_char_props(props, ruby.props);
        resolved = *build.resolve_style(props);
    }
    // These are set after resolving, so that a size, position or vertical alignment coming from
    // the run or from the ruby's properties cannot win over the ruby layout's own.
    resolved.size = size;
    resolved.sizeCs = size;
    resolved.position = 0;
    resolved.vertAlign = doc::VertAlign::Baseline;
    return std::make_shared<const RunStyle>(std::move(resolved));
}

// The base as one indivisible cluster and the ruby text over it, spread by the alignment; a ruby
// wider than its base widens the base cluster.
void layout_ruby(ParaBuild& build, const doc::InlineObject::Ruby& ruby, std::size_t start, std::size_t end,
                 const RunStyleRef& style)
{
    ParaLayout& para = build.para;
    // The base piece always ends up as one cluster, so the present cluster count is its index. The
    // index is kept rather than a reference, because shaping the ruby text may reallocate the
    // vector.
    const std::size_t base = para.clusters.size();
    shape_atomic_piece(build, ruby.base, start, end, style);
    if (ruby.ruby.empty() || base >= para.clusters.size())
        return;
    // A size or raise that is not finite means unset; ruby_from_kept_markup marks missing values
    // this way. A style of size 12 then gives ruby text of size 6 raised by 12. Finite values are
    // only clamped, so a size of 0 becomes 1.
    const float size = std::isfinite(ruby.size) ? std::clamp(ruby.size, 1.0F, kMaxRubyExtent) : style->size / 2;
    const float raise = std::isfinite(ruby.raise) ? std::clamp(ruby.raise, 0.0F, kMaxRubyExtent) : style->size;

    const std::size_t first_cluster = para.clusters.size();
    const std::size_t first_glyph = para.glyphs.size();
    // The ruby text is shaped at the end of the paragraph's arrays only to measure it and to copy
    // its glyphs; both arrays are cut back to the sizes noted above before returning. Its offsets
    // start at 0, so cluster starts index the ruby string and not the paragraph text.
    shape_text_piece(build, ruby.ruby, 0, ruby_style(build, ruby, style, size), TextSource::Generated);
    const std::size_t n = para.clusters.size() - first_cluster;
    if (n == 0) {
        para.glyphs.resize(first_glyph);
        return;
    }
    // Visual order within the ruby text, from the direction of the text it stands over.
    const std::uint8_t outer = start < para.levels.size() ? para.levels[start] : 0;
    std::vector<std::uint8_t> char_levels;
    bidi_levels_into(ruby.ruby, outer % 2 == 1, char_levels);
    std::vector<std::uint8_t> levels(n);
    float width = 0;
    float ascent = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Cluster& c = para.clusters[first_cluster + k];
        // A cluster that starts beyond the computed levels falls back to the surrounding level, so
        // the lookup stays in range.
        levels[k] = c.start < char_levels.size() ? char_levels[c.start] : outer;
        width += c.advance;
        if (c.run < para.run_metrics.size())
            ascent = std::max(ascent, para.run_metrics[c.run].ascent);
    }
    std::vector<std::size_t> order;
    visual_order_into(levels, order);

    const float base_advance = para.clusters[base].advance;
    // The wider of the two texts sets the room. If the ruby is wider, spare is 0 and every
    // alignment places the ruby text at the left edge without gaps; only the base is moved then.
    const float room = std::max(width, base_advance);
    const float spare = room - width;
    float gap = 0;
    float lead = 0;
    float shift = 0.5F;  // of the base glyphs, times the room the ruby adds
    // Take a base of 21 and three ruby clusters totalling 12, so that spare is 9. DistributeLetter
    // puts 4.5 between clusters and nothing at the ends; DistributeSpace puts 3 between them and
    // 1.5 at each end. A single cluster has no gap to stretch, so DistributeLetter centres it
    // instead of dividing by zero.
    switch (ruby.align) {
    case doc::RubyAlign::DistributeLetter:
        if (n > 1)
            gap = spare / static_cast<float>(n - 1);
        else
            lead = spare / 2;
        break;
    case doc::RubyAlign::DistributeSpace:
        gap = spare / static_cast<float>(n);
        lead = gap / 2;
        break;
    case doc::RubyAlign::Left:
        shift = 0;
        break;
    case doc::RubyAlign::Right:
    case doc::RubyAlign::RightVertical:
        lead = spare;
        shift = 1;
        break;
    case doc::RubyAlign::Center:
        lead = spare / 2;
        break;
    }

    auto layout = std::make_shared<RubyLayout>();
    layout->text = ruby.ruby;
    layout->base_cluster = base;
    layout->raise = raise;
    // The height is measured from the base line of the base text to the top of the ruby text,
    // using the tallest ascent among the runs that shaped the ruby.
    layout->height = ascent + raise;
    float x = lead;
    // Walks the clusters from left to right. Positions are relative to the left edge of the base
    // cluster, and glyph_sources gains one entry per glyph, so both vectors share an index.
    for (const std::size_t k : order) {
        const Cluster& c = para.clusters[first_cluster + k];
        for (std::uint32_t g = c.glyph_start; g < c.glyph_end && g < para.glyphs.size(); ++g) {
            const PlacedGlyph& pg = para.glyphs[g];
            layout->glyphs.push_back(RubyGlyph{c.run, pg.glyph, x + pg.x, pg.y});
            layout->glyph_sources.push_back(ByteRange{c.start, c.end});
        }
        x += c.advance + gap;
    }
    // Everything needed from the temporary clusters and glyphs has been copied by now. They must
    // go before returning, or the ruby text would be set in the line as ordinary text after its
    // base.
    para.clusters.resize(first_cluster);
    para.glyphs.resize(first_glyph);

    Cluster& base_cluster = para.clusters[base];
    // For a base of 20 under a ruby of 30 the added room is 10: the base glyphs move by 5 when
    // centred or distributed, by 0 for Left and by 10 for the two right alignments. When the base
    // is the wider one nothing moves.
    const float grow = (room - base_advance) * shift;
    for (std::uint32_t g = base_cluster.glyph_start; g < base_cluster.glyph_end && g < para.glyphs.size(); ++g)
        para.glyphs[g].x += grow;
    base_cluster.advance = room;
    para.ruby.push_back(std::move(layout));
}

}

std::string field_code_display(std::string_view instruction)
{
    std::string out = "{ ";
    out.append(instruction);
    out += " }";
    return out;
}

// Shapes the text into ordinary clusters, moves their glyphs to visual positions, records which
// bytes each glyph came from, and then replaces the clusters by one. The glyphs stay in the
// paragraph's array; only the clusters are merged. layout_ruby relies on exactly one cluster being
// added.
void shape_atomic_piece(ParaBuild& build, std::string_view text, std::size_t start, std::size_t end,
                        const RunStyleRef& style)
{
    ParaLayout& para = build.para;
    const std::size_t first_cluster = para.clusters.size();
    const std::size_t first_glyph = para.glyphs.size();
    shape_text_piece(build, text, 0, style, TextSource::Generated);
    const std::size_t count = para.clusters.size() - first_cluster;
    // Text that shapes to nothing still has to cover its object's bytes. This path adds no
    // TextUnit, so an empty cluster has no unit pointing at it.
    if (count == 0) {
        append_empty(build, start, end, style);
        return;
    }

    // The piece's own directions, from the level of the paragraph text it stands in.
    const std::uint8_t outer = start < para.levels.size() ? para.levels[start] : 0;
    std::vector<std::uint8_t> char_levels;
    bidi_levels_into(text, outer % 2 == 1, char_levels);
    std::vector<std::uint8_t> levels(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = para.clusters[first_cluster + k].start;
        levels[k] = at < char_levels.size() ? char_levels[at] : outer;
    }
    std::vector<std::size_t> order;
    visual_order_into(levels, order);
    float x = 0;
    float total = 0;
    // The glyphs keep their logical order in the array and only their x changes. With two clusters
    // of advance 5 and 7 shown in reverse, the second stays at 0, the first moves to 7, and the
    // total is 12.
    for (std::size_t k : order) {
        const Cluster& c = para.clusters[first_cluster + k];
        for (std::uint32_t g = c.glyph_start; g < c.glyph_end && g < para.glyphs.size(); ++g)
            para.glyphs[g].x += x;
        x += c.advance;
        total += c.advance;
    }

    TextUnit unit;
    unit.text = std::string(text);
    // After the merge this index is that of the single remaining cluster, which ties the unit to
    // it. The glyph sources count from first_glyph and hold offsets into the unit's text, not into
    // the paragraph.
    unit.first_cluster = first_cluster;
    unit.glyph_sources.assign(para.glyphs.size() - first_glyph, ByteRange{});
    std::vector<std::size_t> previous;  // glyph entries of the cluster before
    for (std::size_t k = 0; k < count; ++k) {
        const Cluster& c = para.clusters[first_cluster + k];
        // A cluster without glyphs is shown by the glyphs before it, so their source range is
        // extended over it: a glyph for [0, 1) followed by a bare [1, 2) ends up with [0, 2). The
        // list is left as it is, so several bare clusters in a row keep extending the same glyphs.
        // At the very start there is nothing to extend.
        if (c.glyph_end <= c.glyph_start) {
            for (std::size_t g : previous)
                unit.glyph_sources[g].end = c.end;
            continue;
        }
        previous.clear();
        for (std::uint32_t g = c.glyph_start; g < c.glyph_end; ++g) {
            if (g < first_glyph || g - first_glyph >= unit.glyph_sources.size())
                continue;
            unit.glyph_sources[g - first_glyph] = ByteRange{c.start, c.end};
            previous.push_back(g - first_glyph);
        }
    }

    // The merged cluster must be filled in before the resize, since it reads the first and last of
    // the clusters about to be dropped. It takes the paragraph's byte range, the glyphs from the
    // first cluster's start to the last one's end, and the run metrics of the first cluster.
    Cluster merged;
    merged.kind = ClusterKind::Text;
    merged.start = static_cast<std::uint32_t>(start);
    merged.end = static_cast<std::uint32_t>(end);
    merged.advance = total;
    merged.run = para.clusters[first_cluster].run;
    merged.glyph_start = para.clusters[first_cluster].glyph_start;
    merged.glyph_end = para.clusters.back().glyph_end;
    para.clusters.resize(first_cluster);
    para.clusters.push_back(merged);
    para.text_units.push_back(std::move(unit));
}

std::string note_number_text(const ParaLayoutEnv& env, const doc::InlineObject::NoteRef& note)
{
    // A custom mark wins over the number map and is shown as written, without any number format.
    if (!note.custom.empty())
        return note.custom;
    const auto found = env.fields.note_numbers.find(note.id);
    if (found != env.fields.note_numbers.end())
        return doc::format_list_number(found->second.format, found->second.number);
    // Decimal is used when the environment has no document to ask for the format.
    doc::NumFormat format = doc::NumFormat::Decimal;
    if (env.document) {
        const auto& settings = *env.document->settings;
        format = note.kind == doc::NoteKind::Endnote ? settings.endnoteFormat : settings.footnoteFormat;
    }
    return doc::format_list_number(format, 1);
}

// The equation as one cluster whose box the equation layout measured; its drawing and caret stops
// stay beside the paragraph. A display equation begins its own line, set as its justification says.
void layout_equation_object(ParaBuild& build, const ParaLayoutEnv& env, const doc::InlineObject::Equation& equation,
                            std::size_t object_index, std::size_t start, const RunStyleRef& style)
{
    EquationInput input;
    input.nodes = &equation.math.nodes;
    input.linear = equation.linear;
    input.display = equation.display;
    input.font = style->font;
    // Superscript and subscript are expressed by a smaller equation size: 12 becomes 7.8.
    const bool script = style->vertAlign == doc::VertAlign::Superscript || style->vertAlign == doc::VertAlign::Subscript;
    input.size = style->size * (script ? 0.65f : 1.0f);
    input.colour = style->color.explicit_rgb().value_or(doc::Rgb{});
    input.available_width = text_width(build, env, 12);
    if (env.document && env.document->settings->math) {
        const auto& m = *env.document->settings->math;
        input.props = MathBreakProps{m.wrapIndent, static_cast<std::uint8_t>(m.brkBin),
                                     static_cast<std::uint8_t>(m.brkBinSub), m.wrapRight};
    }
    // The counter goes on from the last equation already laid out in this paragraph, or from the
    // environment's value for the first. Entries without a layout leave it as it was. Equations
    // therefore have to be laid out in text order.
    std::uint32_t counter = env.equation_counter;
    for (const auto& e : build.para.equations)
        counter = e.layout ? e.layout->counter_after : counter;
    auto layout = std::make_shared<EquationLayout>(layout_inline_equation(input, counter));
    layout->counter_after = counter;
    // Recorded before the object is appended, so the cluster count is the index of the equation's
    // own cluster, which is where the line has to begin. Without a justification of its own the
    // equation uses CenterGroup.
    if (equation.display) {
        build.para.equation_breaks.push_back(EquationBreak{
            build.para.clusters.size(), static_cast<std::uint8_t>(equation.math.jc.value_or(doc::MathJc::CenterGroup))});
    }
    append_object(build, object_index, start, style, layout->width, layout->ascent, layout->descent);
    build.para.equations.push_back(EquationEntry{object_index, std::move(layout)});
}

// Picks the layout by the object's kind. Each branch appends one cluster for the object's bytes,
// and those that need extra data add their own record beside it.
void layout_inline_object(ParaBuild& build, const ParaLayoutEnv& env, const doc::InlineObject& object,
                          std::size_t object_index, std::size_t start, const RunStyleRef& style)
{
    const std::size_t end = start + kObjectCharLen;
    using IO = doc::InlineObject;
    // The last, generic overload takes the kinds that no other overload names and gives them an
    // empty cluster, so a kind newly added to the variant compiles and shows nothing until it gets
    // an overload here.
    std::visit(
        base::overloaded{
            [&](const IO::Field& field) {
                // The environment's switch and the field's own flag cancel each other: the code is
                // shown when just one of them is set, so a field flagged to show its code shows
                // its result while codes are switched on.
                if (env.show_field_codes != field.code) {
                    auto code_style = std::make_shared<RunStyle>(*style);
                    // The shading marks the text as a field code, but gives way to a highlight or
                    // shading the run already has. The style is copied first because the original
                    // is shared.
                    if (!code_style->highlight && !code_style->shading)
                        code_style->shading = kFieldCodeShading;
                    shape_atomic_piece(build, field_code_display(field.instr), start, end, code_style);
                    return;
                }
                if (auto look = form_field_look(field_instruction_name(field.instr), field.result, field.form)) {
                    // A check box is an object cluster without glyphs. Its side comes from the
                    // field's own size, or else from the run's, and is split into ascent and
                    // descent so that the box reaches below the baseline by its descent share.
                    if (look->check_box) {
                        const float side = look->size.value_or(std::isfinite(style->size) ? style->size : 0.0F);
                        append_object(build, object_index, start, style, side, side * kCheckBoxAscent,
                                      side * kCheckBoxDescent);
                        return;
                    }
                    RunStyleRef look_style = style;
                    if (look->size) {
                        auto sized = std::make_shared<RunStyle>(*style);
                        sized->size = *look->size;
                        sized->sizeCs = *look->size;
                        look_style = std::move(sized);
                    }
                    shape_atomic_piece(build, look->text, start, end, look_style);
                    return;
                }
                // The page in force at the field: the last page start at or before it.
                std::uint32_t page = env.fields.page_number;
                // The loop stops at the first start beyond the field, so page_starts must be in
                // ascending order of offset. With page 4 starting at 0 and page 5 at 120, a field
                // at 100 gets 4 and one at 120 gets 5; with no start at or before the field,
                // page_number stands.
                for (const auto& ps : env.fields.page_starts) {
                    if (ps.offset <= start)
                        page = ps.page;
                    else
                        break;
                }
                // TODO: EQ fields in their overlay and enclosed-character forms are laid out as
                // ordinary fields (their stored result) until the EQ instruction reading exists.
                FieldContext context = env.fields.context;
                // The context is a copy, so the document can be filled in without touching the
                // shared environment.
                if (!context.document)
                    context.document = env.document;
                FieldText text = layout_field_text(field.instr, field.result, context, page);
                // The flag is only set here and not cleared, so one computed field is enough to
                // mark the whole paragraph.
                if (text.computed)
                    build.para.page_dependent = true;
                shape_atomic_piece(build, text.text, start, end, style);
            },
            [&](const IO::NoteRef& note) {
                auto mark_style = std::make_shared<RunStyle>(*style);
                mark_style->vertAlign = doc::VertAlign::Superscript;
                // Taken before shaping, because the mark's cluster will be appended at this index.
                const std::size_t cluster = build.para.clusters.size();
                shape_atomic_piece(build, note_number_text(env, note), start, end, mark_style);
                build.para.note_marks.push_back(NoteMark{cluster, note.id});
            },
            [&](const IO::Opaque& opaque) {
                // The separators are recognised by an exact match of the whole markup; a run with
                // any further property falls through to its stored text. The continuation
                // separator takes the full text width, the plain one at most 144: a width of 468
                // gives 144, a width of 100 gives 100.
                if (opaque.format == "docx" && opaque.xml == kContinuationSeparatorXml) {
                    append_object(build, object_index, start, style, text_width(build, env, kMinObjectSide), 0, 0);
                } else if (opaque.format == "docx" && opaque.xml == kSeparatorXml) {
                    append_object(build, object_index, start, style,
                                  std::min(text_width(build, env, kMinObjectSide), kMaxSeparatorWidth), 0, 0);
                } else if (opaque.format == "docx" && opaque.xml.find("<w:ruby>") != std::string::npos) {
                    // Markup that yields no ruby, for instance because its base has no text, is
                    // shown by the object's stored text instead.
                    if (auto ruby = ruby_from_kept_markup(opaque.xml))
                        layout_ruby(build, *ruby, start, end, style);
                    else
                        shape_atomic_piece(build, opaque.text, start, end, style);
                } else {
                    shape_atomic_piece(build, opaque.text, start, end, style);
                }
            },
            [&](const IO::Ruby& ruby) { layout_ruby(build, ruby, start, end, style); },
            [&](const IO::Image& image) { layout_drawing(build, env, object_index, start, style, image.w, image.h, image.placement); },
            [&](const IO::Graphic& graphic) {
                layout_drawing(build, env, object_index, start, style, graphic.w, graphic.h, graphic.placement);
            },
            [&](const IO::Shape& shape) { layout_drawing(build, env, object_index, start, style, shape.w, shape.h, shape.placement); },
            [&](const IO::Group& group) { layout_drawing(build, env, object_index, start, style, group.w, group.h, group.placement); },
            [&](const IO::Equation& equation) { layout_equation_object(build, env, equation, object_index, start, style); },
            [&](const auto&) { append_empty(build, start, end, style); },
        },
        object.value);
}

}
