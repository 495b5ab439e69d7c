/*
 * Builds laid-out paragraphs, documents and page items by hand, so that painter tests need no real
 * layout. The paragraph builder makes the run metrics first, then one cluster per decoded
 * character, then lines that cut the clusters; each stage reads what the one before stored. The
 * WordArt helpers describe a single scene between them and agree on text box 7 and on the body's
 * first paragraph, so changing either in one place breaks the match.
 */
#include "paint_fixture.h"

namespace calvera::layout::paint::fixture {

const fonts::FontFace* sans_face() { return fonts::resolve_family("Source Sans 3", false, false).face; }

RunStyle plain_style(float size)
{
    RunStyle style;
    style.font = "Source Sans 3";
    style.size = size;
    return style;
}

// Run lengths and line ends count UTF-8 bytes, not characters. Line ends must ascend, because the
// cluster index is carried from one line to the next and never goes back.
std::shared_ptr<ParaLayout> synthetic_para(std::string_view text, std::vector<RunSpec> runs, std::vector<LineSpec> lines)
{
    auto para = std::make_shared<ParaLayout>();
    std::vector<std::size_t> run_ends;
    std::size_t at = 0;
    for (const RunSpec& spec : runs) {
        RunMetrics m;
        m.face = sans_face();
        m.style = std::make_shared<const RunStyle>(spec.style);
        m.size = spec.style.size;
        // Ascent and descent add up to the size: 8 and 2 for size 10.
        m.ascent = 0.8F * m.size;
        m.descent = 0.2F * m.size;
        para->run_metrics.push_back(m);
        at += spec.bytes;
        run_ends.push_back(at);
    }
    std::uint32_t run = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        // A loop rather than a single step, so runs of zero bytes are passed over. With runs of 2
        // and 1 bytes the ends are 2 and 3, and offset 2 moves on to the second run. Text beyond
        // the last end stays in the last run.
        while (run + 1 < run_ends.size() && i >= run_ends[run])
            ++run;
        Cluster c;
        c.start = static_cast<std::uint32_t>(i);
        c.end = static_cast<std::uint32_t>(i + d.length);
        c.run = run;
        c.advance = kAdvance;
        switch (d.scalar) {
        case U' ': c.kind = ClusterKind::Space; break;
        case U'\t':
            c.kind = ClusterKind::Tab;
            c.advance = kTabAdvance;
            break;
        case U'\n': c.kind = ClusterKind::LineBreak; break;
        case U'\f': c.kind = ClusterKind::PageBreak; break;
        case U'\uFFFC':
            c.kind = ClusterKind::Object;
            c.advance = 0;
            break;
        default: c.kind = ClusterKind::Text; break;
        }
        // Tabs, breaks and objects get no glyph, so glyph and cluster indices drift apart after
        // one of them.
        if (c.kind == ClusterKind::Text || c.kind == ClusterKind::Space) {
            c.glyph_start = static_cast<std::uint32_t>(para->glyphs.size());
            para->glyphs.push_back({static_cast<std::uint32_t>(d.scalar), 0, 0});
            c.glyph_end = c.glyph_start + 1;
        }
        para->clusters.push_back(c);
        i += d.length;
    }
    para->text_len = text.size();
    if (lines.empty())
        lines.push_back({text.size(), LineEnd::ParagraphEnd});
    std::size_t cluster = 0;
    float top = 0;
    for (const LineSpec& spec : lines) {
        LayoutLine line;
        line.first_cluster = cluster;
        line.start = cluster < para->clusters.size() ? para->clusters[cluster].start : text.size();
        float x = 0;
        // A cluster belongs to the line in which it starts, so a line end inside a multi-byte
        // character does not split it.
        while (cluster < para->clusters.size() && para->clusters[cluster].start < spec.end) {
            line.positions.push_back(x);
            x += para->clusters[cluster].advance;
            ++cluster;
        }
        // Adds the right edge of the last cluster, giving one more position than clusters: "ab"
        // has 0, 6, 12.
        line.positions.push_back(x);
        line.end_cluster = cluster;
        line.end = spec.end;
        line.top = top;
        line.baseline = top + kBaseline;
        line.height = kLineHeight;
        line.start_x = 0;
        line.end_x = 400;
        line.end_kind = spec.end_kind;
        para->lines.push_back(std::move(line));
        top += kLineHeight;
    }
    para->height = top;
    return para;
}

doc::Document document_with(doc::Paragraph paragraph, std::vector<doc::Revision> revisions)
{
    doc::Document doc;
    doc.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    doc.revisions = base::Cow<std::vector<doc::Revision>>(std::move(revisions));
    return doc;
}

doc::Document wordart_document(std::string preset)
{
    doc::InlineObject::Shape shape;
    shape.w = 200;
    shape.h = 100;
    // Must equal the key under which the text box part is stored below.
    shape.story = 7;
    shape.extra.warp = doc::TextWarp{};
    shape.extra.warp->preset = std::move(preset);
    doc::Paragraph paragraph = doc::new_paragraph();
    EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, 0, doc::InlineObject{shape}, doc::CharProps{}));
    doc::Document doc = document_with(std::move(paragraph));
    doc::Part box;
    box.kind = doc::PartKind::TextBox;
    box.blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("AB CD", {}))));
    doc.parts.make_mut().insert_or_assign(7, box);
    return doc;
}

PageItem frame_item()
{
    ObjectFrame frame;
    // Path and offset point at the shape that wordart_document inserts at the start of its
    // paragraph.
    frame.path = {0};
    frame.offset = 0;
    frame.text_box = 7;
    frame.rect = {100, 100, 200, 100};
    return frame;
}

std::vector<PageItem> box_lines()
{
    auto para = synthetic_para("AB CD", {{5, plain_style(20)}}, {{3}, {5, LineEnd::ParagraphEnd}});
    // Replaces the code points with real glyph ids, as needed to look up outlines in the face.
    // Indexing by i works because each of the five characters, the space included, made exactly
    // one glyph.
    for (std::size_t i = 0; i < para->glyphs.size(); ++i)
        para->glyphs[i].glyph = fonts::glyph_for_char(*sans_face(), U"AB CD"[i]);
    std::vector<PageItem> items;
    for (std::uint64_t line = 0; line < 2; ++line) {
        LineRun run;
        // Both items share one paragraph and differ in their line range and origin; the second
        // starts 14 lower, one line height.
        run.para = para;
        run.story = doc::StoryRef::part(7);
        run.path = {0};
        run.first_line = line;
        run.end_line = line + 1;
        run.origin = {110, 110 + 14.0F * static_cast<float>(line)};
        items.emplace_back(std::move(run));
    }
    return items;
}

}
