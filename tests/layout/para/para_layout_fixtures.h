#pragma once

// What the laid-out paragraph tests share, for the files that hold them by subject.

#include "layout/para/para_layout.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace calvera::layout {
namespace para_layout_fixtures {

Cluster cluster(std::uint32_t start, std::uint32_t end, float advance, ClusterKind kind = ClusterKind::Text);

// Lays the clusters out left to right from x = 0, one line per [first, end) range given.
struct LineSpec {
    std::size_t first = 0;
    std::size_t end = 0;
    LineEnd end_kind = LineEnd::Wrapped;
};

ParaLayout ltr_paragraph(std::vector<Cluster> clusters, std::vector<LineSpec> specs);

// A right-to-left paragraph: an Arabic word (level 1, two clusters of 2 bytes), a Latin word
// (level 2) and Arabic again. Visually the Latin word sits in the middle, left to right.
ParaLayout bidi_paragraph();

}
}
