#pragma once

// The i'rab panel: the grammatical analysis of the word at the caret, or of each selected word, (its role with the role's
// colour, its case, its part of speech, or why the rules leave it open) and of the sentence around
// it, word by word, and, while the view's legend is on, what the colours mean. Shown beside the page while the i'rab view and its panel are on ("view.irab");
// put away by its chevron, which turns the panel off. Records "irab.status:<state>",
// "irab.word:<word>" for the caret's word, "irab.row:<index>" for each word of its sentence and
// "irab.selected:<index>:<word>" for each word of a selection.

#include "engine/cmd/view/irab_analysis.h"
#include "ui/frame/app_state.h"

#include <optional>
#include <string_view>

namespace calvera::ui {

[[nodiscard]] bool irab_pane_open(const AppState& state);
void irab_pane(AppState& state);

// The English name of a role code of the analysis ("Subject of a verb" for "Fail"), translated
// when drawn; none for a code the panel does not know.
[[nodiscard]] std::optional<std::string_view> irab_role_label(std::string_view role);
// The legend's label of a role code, English with the Arabic term ("Subject (فاعل)" for "Fail");
// "Other (أخرى)" for any code it does not list.
[[nodiscard]] std::string_view irab_role_legend_label(std::string_view role);
// The English name of a case ("nominative" gives "Nominative") or a part of speech.
[[nodiscard]] std::string_view irab_case_label(std::string_view case_name);
[[nodiscard]] std::string_view irab_part_label(std::string_view part);

// The word of the analysis at a caret offset: the first whose range holds it, else the first that
// ends there.
[[nodiscard]] const engine::IrabWordRow* irab_word_at(const engine::IrabAnalysis& analysis, std::size_t offset);

}
