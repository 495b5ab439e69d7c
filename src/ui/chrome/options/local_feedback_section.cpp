/*
 * Draws one settings block afresh each frame: the switch is read from filetab, a click is written
 * back there at once, and what follows the check box goes by what filetab then reports.
 */
#include "ui/chrome/options/local_feedback_section.h"

#include "ui/chrome/options/page_ui.h"
#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/filetab/feedback_counts.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/widgets/bidi_text.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui {

void local_feedback_section(AppState& state, options_ui::PageUi& ui)
{
    ui.space(8);
    ui.heading(tr_noop("Local feedback"));
    // A store that cannot be read counts as off: nothing is kept and nothing can be exported.
    const bool enabled = filetab::feedback_state();
    if (const std::optional<bool> ticked = ui.check("feedbackOptIn", tr_noop("Help improve Arabic proofing and templates"), enabled)) {
        filetab::switch_local_feedback(*ticked);
        if (std::optional<std::string> refused = filetab::take_feedback_message())
            show_notice(state, *refused);
    }
    // The explanation wraps at the page's width, from the right edge in Arabic.
    const bool rtl = ui.rtl();
    constexpr std::string_view kExplanation = tr_noop("When enabled, Norvel Calvera keeps local counts for rules and templates. A report includes only the item you choose and an optional note. Nothing is sent online.");
    const std::string_view shown = rtl ? tr_for_direction(kExplanation) : tr(kExplanation);
    note_drawn_text(shown);
    const float room = std::max(ImGui::GetContentRegionAvail().x, 10.0f);
    // The cursor moves right by the room the text leaves over: with 400 of room and a laid-out
    // width of 300 it moves 100. The inner min keeps a wider line from pulling it left.
    if (rtl)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room - std::min(layout_bidi_text(shown, true, 14, room).width, room));
    (void)bidi_label(shown, rtl, 14, LabelColour::Text, rtl ? BidiAlign::Right : BidiAlign::Left);
    // Asked again because `enabled` dates from before the click: switching off hides the button in
    // this same frame, and switching on shows it.
    if (!filetab::feedback_state())
        return;
    if (ui.button("feedbackExportPreview", tr_noop("What will be exported")))
        open_feedback_preview(state);
}

}
