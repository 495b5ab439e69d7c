#pragma once

// What the gallery adds to the local feedback: a count for each template a document was made
// from, in the language the user asked for, and the report that a template's wording reads oddly.
// Nothing is counted while feedback is off, and nothing leaves the machine from here.

#include "templates/manifest.h"
#include "ui/frame/app_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui::filetab {

inline constexpr std::string_view kTemplateCounter = "template";

// The counter id of a template made in a language: its id, a full stop and "ar" or "en" (a
// bilingual request counts as English); none when the id is not one a counter may carry.
[[nodiscard]] std::optional<std::string> template_feedback_id(std::string_view template_id, templates::Language language);

// Counts one document made from the template in the thread's own feedback store while local
// feedback is on; a count the store refuses shows its reason in the feedback message window.
void count_template_use(AppState& state, std::string_view template_id, templates::Language language);

// Opens the feedback report about the template's wording; false while feedback is off.
bool report_template_wording(AppState& state, std::string_view template_id, templates::Language language);

}
