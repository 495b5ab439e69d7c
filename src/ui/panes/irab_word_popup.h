#pragma once

// The i'rab of the word under the caret in the page's context menu, while the i'rab view is on: an
// "I'rab" submenu with the word's analysis (its class, dictionary forms, role, case and why the
// rules leave it open), its meanings and where the answer comes from, and a "Beta analysis"
// submenu with the answer in one line and "Report a problem". Records "menu:I'rab", "menu:Beta analysis" and
// "irab.beta.report".

#include "engine/cmd/view/irab_analysis.h"
#include "ui/dialogs/feedback/local_reports.h"
#include "ui/frame/app_state.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace calvera::ui {

// The one-line answer for the word at `offset` of an analysed paragraph: "word: role (case)" with
// the role and case translated; "No analysis" (translated) for no word there, a word without a
// role, or one whose only role is none that bears a case (a verb's or a particle's).
[[nodiscard]] std::string irab_analysis_line(const engine::IrabAnalysis& analysis, std::size_t offset);

// The problem report of the Beta analysis submenu: the caret's sentence (the paragraph when no
// sentence of the analysis holds the caret), the rule engine that answered, and the answer shown
// with the word's analysis as compact JSON.
[[nodiscard]] AnswerReport beta_analysis_report(std::string_view paragraph, const engine::IrabAnalysis& analysis,
                                                std::size_t offset);

// Draws both submenus into the open context menu; nothing when the view is off or the caret's
// paragraph holds no Arabic.
void irab_context_menus(AppState& state, bool rtl);

}
