#pragma once

// Small laid-out paragraphs made by hand: one cluster per character, a fixed advance, glyph ids
// equal to the code points, so that tests read positions off the text.

#include "base/utf8.h"
#include "doc/block.h"
#include "doc/document.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/para/para_layout.h"
#include "layout/paint/draw_item.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::layout::paint::fixture {

inline constexpr float kAdvance = 6;
inline constexpr float kTabAdvance = 30;
inline constexpr float kLineHeight = 14;
inline constexpr float kBaseline = 10;

inline const fonts::FontFace* sans_face() { return fonts::resolve_family("Source Sans 3", false, false).face; }

struct RunSpec {
    std::size_t bytes = 0;  // of the text
    RunStyle style;
};

struct LineSpec {
    std::size_t end = 0;  // byte offset where the line ends
    LineEnd end_kind = LineEnd::Wrapped;
};

inline RunStyle plain_style(float size = 10)
{
    RunStyle style;
    style.font = "Source Sans 3";
    style.size = size;
    return style;
}

// `runs` cover the text; `lines` cut it (one paragraph-ending line when empty).
inline std::shared_ptr<ParaLayout> synthetic_para(std::string_view text, std::vector<RunSpec> runs,
                                                   std::vector<LineSpec> lines = {})
{
    auto para = std::make_shared<ParaLayout>();
    std::vector<std::size_t> run_ends;
    std::size_t at = 0;
    for (const RunSpec& spec : runs) {
        RunMetrics m;
        m.face = sans_face();
        m.style = std::make_shared<const RunStyle>(spec.style);
        m.size = spec.style.size;
        m.ascent = 0.8F * m.size;
        m.descent = 0.2F * m.size;
        para->run_metrics.push_back(m);
        at += spec.bytes;
        run_ends.push_back(at);
    }
    std::uint32_t run = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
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
        while (cluster < para->clusters.size() && para->clusters[cluster].start < spec.end) {
            line.positions.push_back(x);
            x += para->clusters[cluster].advance;
            ++cluster;
        }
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

// A document whose body is the one paragraph, with the given revisions.
inline doc::Document document_with(doc::Paragraph paragraph, std::vector<doc::Revision> revisions = {})
{
    doc::Document doc;
    doc.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    doc.revisions = base::Cow<std::vector<doc::Revision>>(std::move(revisions));
    return doc;
}

template <typename T>
std::vector<const T*> items_of(const DrawList& list)
{
    std::vector<const T*> out;
    for (const DrawItem& item : list)
        if (const T* t = item.get_if<T>())
            out.push_back(t);
    return out;
}

}
