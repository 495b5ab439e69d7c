#include "ui/chrome/options/local_feedback_section.h"

#include "ui/chrome/options/page_ui.h"
#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"

namespace calvera::ui {

void local_feedback_section(AppState& state, options_ui::PageUi& ui)
{
    ui.space(8);
    ui.heading(tr_noop("Local feedback"));
    // A store that cannot be read counts as off: nothing is kept and nothing can be exported.
    FeedbackState* store = feedback_store(state);
    const bool enabled = store && store->enabled;
    if (const std::optional<bool> ticked = ui.check("feedbackOptIn", tr_noop("Help improve Arabic proofing and templates"), enabled)) {
        if (!store) {
            show_notice(state, std::string(kStoreUnavailable));
        } else if (auto set = set_feedback_enabled(*store, *ticked); !set) {
            show_notice(state, set.error().message());
        }
    }
    ui.text(tr_noop("When enabled, Norvel Calvera keeps local counts for rules and templates. A report includes only the item you choose and an optional note. Nothing is sent online."),
            14, ui.strong());
    if (!store || !store->enabled)
        return;
    if (ui.button("feedbackExportPreview", tr_noop("What will be exported")))
        open_feedback_preview(state);
}

}
