#pragma once

// The side panel of the language reviews (tashkeel, spelling and grammar): at the window's end
// edge, the start edge in the Arabic interface, folded to a narrow strip by its chevron and opened
// again. Each panel keeps its own folded state under its id, so two reviews fold apart.

#include "ui/chrome/chrome_state.h"

#include <functional>
#include <string_view>

namespace calvera::ui {

inline constexpr float kReviewPanelWidth = 340, kReviewPanelMinWidth = 260, kReviewPanelMaxWidth = 560;
inline constexpr float kReviewPanelCollapsedWidth = 38;

// The ids (and memory keys) of the two review panels.
inline constexpr std::string_view kTashkeelReviewPanel = "nv-tashkeel-review";
inline constexpr std::string_view kSpellReviewPanel = "norvel_spell_review";

[[nodiscard]] bool review_panel_collapsed(const ChromeState& chrome, std::string_view panel_id);

// The panel's width: the strip's when folded, else the width the user dragged it to held to
// 260–560 (340 before any drag).
[[nodiscard]] float review_panel_width(bool collapsed, float dragged);

// "»" points the way the panel folds: towards the edge it stands at.
[[nodiscard]] std::string_view review_panel_chevron(bool collapsed, bool rtl);

// The panel's inside, drawn into the current window: the header row with the chevron and, when
// open, the title, then a scrolled body with `content`. A click on the chevron folds or opens the
// panel from the next frame on. Returns whether the chevron was clicked.
bool review_panel_header(ChromeState& chrome, std::string_view panel_id, std::string_view title, bool rtl,
                         const std::function<void()>& content);

}
