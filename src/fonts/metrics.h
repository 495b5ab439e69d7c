#pragma once

#include "fonts/font_face.h"

// The vertical metrics that decide line height, and so how many lines fit on a page.
namespace calvera::fonts {

struct VerticalMetrics {
    double ascent = 0;   // font units, above the baseline, line gap included
    double descent = 0;  // font units, positive depth below the baseline

    friend bool operator==(const VerticalMetrics&, const VerticalMetrics&) = default;
};

// 'hhea' ascender plus a positive line gap and |descender| when plausible (ascent positive, sum at
// most two em), else the 'OS/2' win values under the same test, else the face's stored values
// (ascent at least 1). Scale by size / max(units_per_em, 1). Cached per face id for the process.
[[nodiscard]] VerticalMetrics face_vertical_metrics(const FontFace& face);

}
