/*
 * Paints all lines of one laid-out paragraph at kOrigin, treating it as the first block of the
 * body story.
 */
#include "line_extras_fixtures.h"

namespace calvera::layout::paint {
namespace line_extras_fixtures {

DrawList paint(const doc::Document& doc, const ParaLayout& para, const PageDrawOptions& options)
{
    doc::BlockPath path{0};
    ParagraphSource source{doc, doc::StoryRef::body(), path};
    DrawList out;
    paint_paragraph_lines(source, para, 0, para.lines.size(), kOrigin, 1, options, out);
    return out;
}

}
}
