/*
 * Builds counter ids and report targets for gallery templates. template_feedback_id joins the
 * template id and the language code and has is_report_identifier check the result;
 * count_template_use drops a use whose id fails, while report_template_wording still opens its
 * report, only without a target id.
 */
#include "ui/filetab/template_feedback.h"

#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/filetab/feedback_counts.h"
#include "ui/state/feedback_store.h"

namespace calvera::ui::filetab {

namespace {

std::string_view language_code(templates::Language language)
{
    return language == templates::Language::Ar ? "ar" : "en";
}

}

std::optional<std::string> template_feedback_id(std::string_view template_id, templates::Language language)
{
    std::string id = std::string(template_id) + "." + std::string(language_code(language));
    // The joined string is checked, not the bare id: "letter" asked for in Arabic is tested as
    // "letter.ar".
    if (!is_report_identifier(id))
        return std::nullopt;
    return id;
}

void count_template_use(AppState& state, std::string_view template_id, templates::Language language)
{
    const std::optional<std::string> id = template_feedback_id(template_id, language);
    if (!id)
        return;
    feedback_count(kTemplateCounter, *id, true);
    show_feedback_refusal(state);
}

bool report_template_wording(AppState& state, std::string_view template_id, templates::Language language)
{
    ReportInput report;
    report.kind = ReportKind::TemplateWording;
    report.target_table = std::string(kTemplateCounter);
    if (is_report_identifier(template_id))
        report.target_id = std::string(template_id);
    report.lang = std::string(language_code(language));
    report.source_version = feedback_source_version();
    return begin_feedback_report(state, report);
}

}
