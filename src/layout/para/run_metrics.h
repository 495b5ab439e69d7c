#pragma once

// One font use of a laid-out paragraph. Every cluster names the record that drew it by index, and
// line heights, baselines, underlines and drawing read its face and vertical metrics from there.

#include "doc/props/resolved.h"
#include "fonts/font_face.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvera::layout {

// The effective character format of a run, as style resolution gives it. Shared by reference
// count: every run metrics record and every piece of text keeps the record it was made for.
using RunStyle = doc::ResolvedRunFormat;
using RunStyleRef = std::shared_ptr<const RunStyle>;
// Layout keeps faces as registered records (fonts::face_by_id), which live for the rest of the
// process: a plain pointer, never null where a face is required.
using FacePtr = const fonts::FontFace*;

// Lengths are points; ascent and descent are both positive.
struct RunMetrics {
    FacePtr face = nullptr;
    RunStyleRef style;
    float size = 0;     // em size after superscript, subscript and small-capitals scaling
    float ascent = 0;   // above the baseline
    float descent = 0;  // below the baseline
    float rise = 0;     // baseline raise, positive upwards
    bool synthetic_bold = false;
    bool synthetic_italic = false;
};

struct ParaBuild;

// The index of the record for this style, face and small-capitals flag in the paragraph's
// `run_metrics`, made on first use: equal font uses share one record. Without an explicit face the
// style's own Latin face is used (`face` null). Appends at most one record.
[[nodiscard]] std::uint32_t run_metrics_index(ParaBuild& build, const RunStyleRef& style, FacePtr face,
                                              bool small_caps);

// The family to resolve for `name`: "Cambria" when the document declares the name a roman font and
// neither the name nor its suffix-stripped form is installed; otherwise the name itself.
[[nodiscard]] std::string family_or_cambria(const std::vector<std::string>& roman_fonts, const std::string& name);

}
