/*
 * Draws the short beta labels and the problem report button at the current ImGui cursor. Each text
 * is translated, reported through note_drawn_text and then placed by the interface direction, with
 * Arabic moved to the right edge. Functions that take a release stage draw nothing outside Beta;
 * the two without one draw on each call, so their callers decide when they appear.
 */
#include "ui/widgets/beta_notices.h"

#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/bidi_text.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <string_view>

namespace calvera::ui {

namespace {

// Asks for the language on each call, so a switch takes effect at the next draw. Only the exact
// code "ar" counts.
bool interface_rtl() { return ui_language().code == "ar"; }

// One label wrapping at the width left, at the trailing edge of an Arabic row.
void notice_label(std::string_view english, LabelColour colour)
{
    const bool rtl = interface_rtl();
    const std::string_view shown = rtl ? tr_for_direction(english) : tr(english);
    note_drawn_text(shown);
    // The floor of 10 keeps the wrapping width positive in a very narrow or full row.
    const float room = std::max(ImGui::GetContentRegionAvail().x, 10.0f);
    // Skips the unused width before drawing: with room 300 and text 120 wide the cursor moves 180.
    // Capping the text at the room stops the shift from going negative.
    if (rtl)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room - std::min(layout_bidi_text(shown, true, 0, room).width, room));
    (void)bidi_label(shown, rtl, 0, colour, rtl ? BidiAlign::Right : BidiAlign::Left);
}

}

void beta_badge(ReleaseStage stage)
{
    if (stage == ReleaseStage::Beta)
        notice_label(tr_noop("Beta"), LabelColour::Strong);
}

void draft_badge(ReleaseStage stage)
{
    if (stage == ReleaseStage::Beta)
        notice_label(tr_noop("Draft"), LabelColour::Weak);
}

void case_label_notice()
{
    notice_label(tr_noop("Case labels — beta. In our tests none were wrong on fully vowelled text, and about 2 in 100 were wrong when the endings were not typed."),
                 LabelColour::Weak);
}

void role_accuracy_notice(ReleaseStage stage)
{
    if (stage == ReleaseStage::Beta)
        notice_label(tr_noop("Beta. Roles are shown only where the engine is certain. In our tests about 1 role name in 130 was wrong on vowelled text, and more on unvowelled text, where a verb may read as passive. The case shown was right in nearly all."),
                     LabelColour::Weak);
}

void ending_offer_notice()
{
    notice_label(tr_noop("Beta. Endings are offered only where the grammar engine and the dictionary agree on every reading, so offers are rare. In our tests about 1 engine offer in 80 was wrong when endings were not typed."),
                 LabelColour::Weak);
}

bool report_problem_button(ReleaseStage stage)
{
    if (stage != ReleaseStage::Beta)
        return false;
    const std::string_view shown = tr("Report a problem");
    note_drawn_text(shown);
    const bool rtl = interface_rtl();
    // ImGui derives the ID from the part starting at ###, so the button keeps its identity when
    // the translated label changes.
    const std::string label = widget_label(shown, rtl) + "###report-problem";
    if (rtl) {
        // The true argument leaves the hidden ID suffix out of the measurement. Padding counts on
        // both sides, as in the button itself.
        const float width = ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
        // A button wider than the row stays at the cursor instead of moving left.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
    }
    // ImGui reports a click with the primary button and an activation from the keyboard alike.
    return ImGui::Button(label.c_str());
}

}
