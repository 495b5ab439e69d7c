#pragma once

// What one paragraph's layout carries while it is built: the laid-out paragraph that grows as
// pieces are shaped and clusters are made, the index that lets equal font uses share one run
// metrics record, and the few document-wide values shaping reads. It lives for one paragraph; the
// driver moves `para` out when the paragraph is finished.

#include "doc/props/props.h"
#include "layout/para/para_layout.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace calvera::layout {

class ShapeCache;

// Which digits are shown.
enum class NumeralMode : std::uint8_t {
    Arabic,   // Arabic-Indic digits U+0660..U+0669 become ASCII digits
    Hindi,    // ASCII digits become U+0660..U+0669
    Context,  // as Hindi where the digit's context reads right to left, else as Arabic
    System,   // as Arabic
    Stored,   // unchanged
};

// Text of one style longer than this many characters is shaped a window at a time, so that what
// shaping holds per character (about forty bytes) is held for one window and not for a whole long
// paragraph. The shaper's calls are bounded by the same figure, so the windows are cut where its
// calls are.
inline constexpr std::size_t kShapeWindow = std::size_t{1} << 15;

struct MetricsCandidate {
    std::uint32_t index = 0;  // into `run_metrics`
    bool small_caps = false;
    bool fallback = false;  // made with FaceOrigin::Fallback
};

struct ParaBuild {
    ParaLayout para;
    NumeralMode numerals = NumeralMode::Arabic;
    // The document settings' `romanFonts`: families the document declares as roman fonts.
    std::vector<std::string> roman_fonts;
    // run_metrics_index's candidates by key hash; the records themselves decide equality.
    std::unordered_map<std::uint64_t, std::vector<MetricsCandidate>> metrics_index;
    // The character properties of the run being laid out and the driver's way of resolving
    // properties into a style: ruby text starts from the run's properties with its own on top.
    const doc::CharProps* run_props = nullptr;
    std::function<RunStyleRef(const doc::CharProps&)> resolve_style;
    ShapeCache* shape_cache = nullptr;  // none: every piece is shaped afresh
    // Characters per shaping window; smaller only where tests compare windowed and whole layouts.
    std::size_t shape_window = kShapeWindow;
};

}
