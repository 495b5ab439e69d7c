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

// How an explicit face came to a run: chosen for it (an East Asian family), or found for characters
// that the style's own face lacks.
enum class FaceOrigin : std::uint8_t { Chosen, Fallback };

// The index of the record for this style, face and small-capitals flag in the paragraph's
// `run_metrics`, made on first use: equal font uses share one record. Without an explicit face the
// style's own Latin face is used (`face` null). Appends at most one record.
//
// A fallback face draws the run, but the ascent and descent are the style's own face's: the line
// pitch of a paragraph stays that of the family it is set in when a few of its characters come
// from elsewhere (an Arabic word in an Arial paragraph is not spaced by the Naskh face's tall
// metrics), as other word processors space it.
[[nodiscard]] std::uint32_t run_metrics_index(ParaBuild& build, const RunStyleRef& style, FacePtr face,
                                              bool small_caps, FaceOrigin origin = FaceOrigin::Chosen);

// The family to resolve for `name`: "Cambria" when the document declares the name a roman font,
// neither the name nor its suffix-stripped form is installed and the name has no substitutes of its
// own (it would get the general sans-serif ones); otherwise the name itself.
[[nodiscard]] std::string family_or_cambria(const std::vector<std::string>& roman_fonts, const std::string& name);

}
