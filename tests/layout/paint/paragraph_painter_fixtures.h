#pragma once

// What the paragraph painter tests share, for the files that hold them by subject.

#include "layout/paint/paragraph_painter.h"

#include "fonts/glyphs.h"
#include "layout/paint/display_list.h"
#include "paint_fixture.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace paragraph_painter_fixtures {

using fixture::document_with;
using fixture::items_of;
using fixture::plain_style;
using fixture::synthetic_para;
inline constexpr Point kOrigin{72, 100};
inline constexpr float kBaselineY = kOrigin.y + fixture::kBaseline;
DrawList paint(const doc::Document& doc, const ParaLayout& para, const PageDrawOptions& options = {});
doc::Revision revision(std::string author, doc::RevisionKind kind = doc::RevisionKind::Insert);

}
}
