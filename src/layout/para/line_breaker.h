#pragma once

// Breaking a shaped paragraph into lines, first fit: a line takes clusters until one does not fit
// and then ends at the last break opportunity seen. Each line is placed in a free segment of its
// row (around floats, indents, the list label and a drop cap), gets its height from the spacing
// rules, settles its tabs, is aligned and justified, and is put in visual order for bidirectional
// text. One forward pass; a line is never broken again once it is made.

#include "doc/lists/numbering.h"
#include "layout/para/para_layout.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace calvera::layout {

// A paragraph stops growing lines once it has more than this many, so a hostile one ends.
inline constexpr std::size_t kMaxLines = 200000;
inline constexpr int kMaxLineRetries = 50;
// Fit tests allow this much overhang.
inline constexpr float kFitSlack = 0.01f;
inline constexpr float kMinTextWidth = 12;

// What the breaker takes from the page driver and the document settings.
struct LineBreakSettings {
    float width = 0;  // of the text area; taken as at least 12 pt
    float default_tab = 36;
    float hyphenation_zone = 18;  // points; not finite, negative or above 1584 means 18
    std::uint32_t consecutive_hyphen_limit = 0;  // 0: no limit
    std::uint32_t compat_mode = 15;
    std::optional<float> grid_pitch;  // the section grid's line pitch, when it has one
    // Floats already placed, in the paragraph's coordinates; mirrored here for a right-to-left paragraph.
    std::span<const Exclusion> exclusions;
};

// The drawn hyphen of a run.
struct HyphenGlyph {
    std::uint32_t run = 0;
    std::uint32_t glyph = 0;
    float width = 0;

    friend bool operator==(const HyphenGlyph&, const HyphenGlyph&) = default;
};

// Shapes "-" alone in the run's face. Asked once per run and paragraph; the breaker keeps the answers.
using HyphenMeasure = std::function<HyphenGlyph(const ParaLayout&, std::uint32_t run)>;

// Replaces `para.lines`, writes `para.height`, the list label's x and the tab advances, and moves
// the drop-cap letters in front of their lines. `mark_run` (an index into `run_metrics`, possibly
// past its end) sizes empty lines; `label_format` is the list level of a paragraph with a label.
void break_lines(ParaLayout& para, const LineBreakSettings& settings, std::uint32_t mark_run,
                 const doc::Level* label_format, const HyphenMeasure& measure_hyphen);

}
