#pragma once

// What the line extras tests share, for the files that hold them by subject.

#include "layout/paint/paragraph_painter.h"

#include "paint_fixture.h"

namespace calvera::layout::paint {
namespace line_extras_fixtures {

inline constexpr Point kOrigin{72, 100};
inline constexpr float kBaselineY = kOrigin.y + fixture::kBaseline;

// The paragraph's lines painted at kOrigin.
DrawList paint(const doc::Document& doc, const ParaLayout& para, const PageDrawOptions& options = {});

}
}
