#pragma once

// What the line breaker tests share, for the files that hold them by subject: hand-made clusters,
// every letter 10 pt wide in a run of ascent 10 and descent 3, so break positions and x values can
// be read off the pattern.

#include "layout/para/line_breaker.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::layout {
namespace line_breaker_fixtures {

inline constexpr float kLetter = 10;
inline constexpr float kHyphen = 5;

// One cluster per byte: ' ' a space (a break may follow), '\t' a tab, '\n' '\f' '\x0e' the breaks,
// '~' a soft hyphen (an empty cluster at a hyphenation point), '|' a zero-width break opportunity,
// '.' a decimal point; anything else a letter.
ParaLayout para_of(std::string_view pattern);

LineBreakSettings settings_at(float width);
HyphenMeasure hyphen_measure();
void lay_out(ParaLayout& para, const LineBreakSettings& s, const doc::Level* label_format = nullptr);

// "[first,end) kind" per line, to compare break positions at a glance.
std::vector<std::string> line_ranges(const ParaLayout& para);

// A label `width` wide with ascent 10, in run 0.
ListLabel label_of(float width);

}
}
