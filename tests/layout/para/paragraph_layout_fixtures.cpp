/*
 * Makes paragraphs in the test faces and measures what the layout returns. Text goes through
 * paragraph_of, and an object is then inserted at the byte offset where the two text parts meet.
 * Env points its layout settings at its own document member, so it must stay where it was built
 * while env is in use.
 */
#include "paragraph_layout_fixtures.h"

#include "layout/para/inline_objects.h"

#include <algorithm>

namespace calvera::layout {
namespace paragraph_layout_fixtures {

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kLatin);
    props.fontCs = doc::OptStr(kArabic);
    props.size = 12;
    props.sizeCs = 12;
    return props;
}

doc::Paragraph paragraph_of(std::string_view text, const std::function<void(doc::ParaProps&)>& edit)
{
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    {
        auto e = paragraph.edit();
        e.mark() = text_props();
        if (edit)
            edit(e.props());
    }
    return paragraph;
}

doc::Paragraph paragraph_with(std::string_view before, doc::InlineObject object, std::string_view after)
{
    doc::Paragraph paragraph = paragraph_of(std::string(before) + std::string(after));
    EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, before.size(), std::move(object), text_props()));
    return paragraph;
}

Env::Env(float width)
{
    env.document = &document;
    env.width = width;
}

Env::~Env() = default;

std::string line_text(const ParaLayout& para, const doc::Paragraph& paragraph, std::size_t line)
{
    const auto& l = para.lines[line];
    return paragraph.text().substr(l.start, l.end - l.start);
}

float content_width(const ParaLayout& para, const LayoutLine& line)
{
    std::size_t end = line.end_cluster;
    // Trailing spaces are cut in logical order, before either measurement; without boxes, a line
    // of spaces alone measures 0.
    while (end > line.first_cluster && para.clusters[end - 1].kind == ClusterKind::Space)
        --end;
    if (line.visual.empty())
        return line.positions[end - line.first_cluster] - line.positions[0];
    // Boxes are stored by cluster, not by place on screen, so the edges are the smallest left and
    // largest right found.
    float lo = 1e9f;
    float hi = -1e9f;
    for (std::size_t i = line.first_cluster; i < end; ++i) {
        const VisualBox& box = line.visual[i - line.first_cluster];
        lo = std::min(lo, box.x);
        hi = std::max(hi, box.x + box.width);
    }
    return hi - lo;
}

}
}
