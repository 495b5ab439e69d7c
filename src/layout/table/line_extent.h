#pragma once

#include "layout/para/para_layout.h"

#include <cstddef>
#include <optional>

namespace calvera::layout {

struct LineSpan {
    float left = 0;
    float right = 0;
};

// From the left edge of the line's leftmost cluster to the right edge of its rightmost visible one
// (spaces, breaks and empty clusters do not reach the right); none for a line without clusters or
// positions to measure.
[[nodiscard]] std::optional<LineSpan> line_content_span(const ParaLayout& para, std::size_t line);

// What a list label in front of the paragraph's first line adds to its length.
[[nodiscard]] float line_leading_extra(const ParaLayout& para, std::size_t line, const LineSpan& span);

}
