/*
 * Turns key presses into review actions and draws the button rows of the tashkeel review.
 * `review_key_actions` removes the keys it uses from the frame's events, so code that reads the
 * events later does not act on them again. The row functions change no document: they append what
 * was clicked to the caller's `actions`, and the candidate and own form rows also enter their
 * widgets in `ReviewFocusLists` in the order drawn. Rows are laid out by hand so that they read
 * from the right in the Arabic interface.
 */
#include "ui/chrome/review_prompts.h"

#include "base/utf8.h"
#include "proof/arabic/tashkeel_text.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/bidi_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <limits>

namespace calvera::ui {

namespace {

// The modifiers a group of keys asks for; `matches` holds the exact rule.
enum class Mods : std::uint8_t { None, Alt, CtrlAlt };

// `key` is compared with the event's key name, except for the two direction words, which
// `in_key_order` replaces first.
struct Binding {
    std::string_view key;
    ReviewKey code;
};

// The keys in the order they are tried: Up, Down, Left, Right, Enter, N, P, S, Escape. "forward"
// and "backward" stand for the arrow that reads forward in the interface's direction.
constexpr std::string_view kForward = "forward", kBackward = "backward";
constexpr Binding kDocumentKeys[] = {
    {"ArrowUp", ReviewKey::Up}, {"ArrowDown", ReviewKey::Down}, {kBackward, ReviewKey::Previous},
    {kForward, ReviewKey::Next}, {"Enter", ReviewKey::Apply},
};
// Left and Right are missing on purpose of the rule that, with a candidate focused, they step
// between words only together with Alt, through `kAltKeys`.
constexpr Binding kCandidateKeys[] = {
    {"ArrowUp", ReviewKey::Up}, {"ArrowDown", ReviewKey::Down}, {"Enter", ReviewKey::Apply}, {"KeyN", ReviewKey::Next},
    {"KeyP", ReviewKey::Previous}, {"KeyS", ReviewKey::Skip}, {"Escape", ReviewKey::Close},
};
constexpr Binding kAltKeys[] = {{kBackward, ReviewKey::Previous}, {kForward, ReviewKey::Next}};

// The span does not own its bindings; it points at the constant tables above.
struct Pattern {
    Mods mods;
    std::span<const Binding> keys;
};

// Left before Right, as the keys are tried: which of the two is forward depends on the direction.
std::vector<Binding> in_key_order(std::span<const Binding> keys, bool rtl)
{
    std::vector<Binding> out(keys.begin(), keys.end());
    for (Binding& b : out) {
        if (b.key == kForward)
            b.key = rtl ? "ArrowLeft" : "ArrowRight";
        else if (b.key == kBackward)
            b.key = rtl ? "ArrowRight" : "ArrowLeft";
    }
    constexpr std::string_view kOrder[] = {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Enter",
                                           "KeyN",    "KeyP",      "KeyS",      "Escape"};
    // A key missing from `kOrder` ranks after all the listed ones, so a new binding still works
    // but is tried last.
    const auto rank = [&](std::string_view key) { return std::ranges::find(kOrder, key) - std::begin(kOrder); };
    // For the document keys in a right to left interface this gives Up, Down, Left (Next), Right
    // (Previous), Enter; left to right, Left is Previous and Right is Next.
    std::ranges::stable_sort(out, [&](const Binding& a, const Binding& b) { return rank(a.key) < rank(b.key); });
    return out;
}

// The binding's Alt must be held, and Ctrl exactly when it names it; an extra Alt or Shift still
// matches, as the toolkit's own shortcuts do.
bool matches(const Modifiers& m, Mods mods)
{
    // The Command key counts as Ctrl.
    const bool ctrl = m.ctrl || m.command;
    switch (mods) {
    // Alt is not looked at here, so Alt+Enter on a candidate applies it just as Enter does.
    case Mods::None:
        return !ctrl;
    case Mods::Alt:
        return m.alt && !ctrl;
    case Mods::CtrlAlt:
        return m.alt && ctrl;
    }
    return false;
}

// Spaced as the rows of the pane are: 6 points between buttons.
constexpr float kRowSpacing = 6;

struct RowButton {
    std::string label;  // translated
    bool enabled = true;
    TashkeelReviewAction action;
};

// Measures the label on one unbroken line and adds the frame padding on both sides. `button_row`
// places its buttons by this figure, so it has to agree with the width `bidi_button` draws.
float button_width(const std::string& label, bool rtl, float min_width)
{
    const BidiLayout layout = layout_bidi_text(label, rtl, 0.0f, std::numeric_limits<float>::infinity());
    return std::max(layout.width + 2 * ImGui::GetStyle().FramePadding.x, min_width);
}

// One row of buttons from the reading start: the Arabic interface starts it at the right edge.
void button_row(std::vector<TashkeelReviewAction>& actions, bool rtl, const std::vector<RowButton>& buttons)
{
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kRowSpacing, ImGui::GetStyle().ItemSpacing.y));
    float total = 0;
    // The gap is added before every button but the first: widths of 50, 70 and 60 make 50 + 76 +
    // 66 = 192.
    for (const RowButton& b : buttons)
        total += button_width(b.label, rtl, 0) + (total > 0 ? kRowSpacing : 0);
    const float start_x = ImGui::GetCursorPosX();
    // With 400 points free, that row of 192 starts 208 points in when it reads from the right. A
    // row wider than the space starts at the left edge instead of at a negative offset.
    float x = rtl ? start_x + std::max(0.0f, ImGui::GetContentRegionAvail().x - total) : start_x;
    // Drawn in visual order: from the right edge leftwards in the Arabic interface.
    std::vector<const RowButton*> order;
    for (const RowButton& b : buttons)
        order.push_back(&b);
    // The caller lists buttons in reading order; reversed, the first of them ends at the right
    // edge.
    if (rtl)
        std::ranges::reverse(order);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const RowButton& b = *order[i];
        if (i > 0)
            ImGui::SameLine();
        // SameLine keeps the button on the row, and this sets its exact place from the measured
        // widths.
        ImGui::SetCursorPosX(x);
        if (!b.enabled)
            ImGui::BeginDisabled();
        const WidgetResponse r = bidi_button(b.label, rtl, BidiButtonKind::Standard, 0, 0);
        if (!b.enabled)
            ImGui::EndDisabled();
        if (r.clicked && b.enabled)
            actions.push_back(b.action);
        // Must advance by the same width and gap that were summed in `total`, or the row would
        // miss the right edge.
        x += button_width(b.label, rtl, 0) + kRowSpacing;
    }
    ImGui::PopStyleVar();
}

// Every widget goes into `widgets`, and the navigable ones into both lists. The id is copied into
// the first list before it is moved into the second.
void register_review_widget(ReviewFocusLists& focus, std::string id, bool navigable)
{
    if (navigable)
        focus.navigable.push_back(id);
    focus.widgets.push_back(std::move(id));
}

}

std::vector<ReviewKey> review_key_actions(std::vector<InputEvent>& events, ReviewKeyContext context, bool interface_rtl)
{
    // For a candidate the plain keys are tried before the Alt ones, so their actions also come
    // first in the result.
    std::vector<Pattern> patterns;
    switch (context) {
    case ReviewKeyContext::Document:
        patterns.push_back({Mods::CtrlAlt, kDocumentKeys});
        break;
    case ReviewKeyContext::Candidate:
        patterns.push_back({Mods::None, kCandidateKeys});
        patterns.push_back({Mods::Alt, kAltKeys});
        break;
    case ReviewKeyContext::Field:
        patterns.push_back({Mods::Alt, kAltKeys});
        break;
    }
    std::vector<ReviewKey> out;
    for (const Pattern& pattern : patterns) {
        for (const Binding& binding : in_key_order(pattern.keys, interface_rtl)) {
            // The result follows the order of the bindings, not that of the events, and several
            // presses of one key in a frame give one action. If Ctrl+Alt+Left arrives before
            // Ctrl+Alt+Up, the result is still Up first.
            const auto before = events.size();
            std::erase_if(events, [&](const InputEvent& e) {
                const auto* key = std::get_if<KeyEvent>(&e);
                // Only presses are taken; the matching release stays in the events.
                return key && key->pressed && key->key.name == binding.key && matches(key->modifiers, pattern.mods);
            });
            if (events.size() != before)
                out.push_back(binding.code);
        }
    }
    return out;
}

bool own_form_keeps_letters(std::string_view word, std::string_view form)
{
    // A blank form is refused before the marks are tried, so an empty field does not count as
    // valid.
    return !base::trim_whitespace(form).empty() && proof::apply_form_marks(word, form).has_value();
}

// Takes `next_enabled` before `previous_enabled`, in the order of its buttons. `review_skip_row`
// has the two the other way round, and as both are bools the compiler does not catch a swap.
void review_nav_row(std::vector<TashkeelReviewAction>& actions, bool rtl, bool next_enabled, bool previous_enabled)
{
    button_row(actions, rtl,
               {{std::string(tr("Next")), next_enabled, {TashkeelReviewActionKind::Next}},
                {std::string(tr("Previous")), previous_enabled, {TashkeelReviewActionKind::Previous}},
                {std::string(tr("Close")), true, {TashkeelReviewActionKind::Close}}});
}

void review_skip_row(std::vector<TashkeelReviewAction>& actions, bool rtl, bool previous_enabled, bool next_enabled)
{
    button_row(actions, rtl,
               {{std::string(tr("Previous")), previous_enabled, {TashkeelReviewActionKind::Previous}},
                {std::string(tr("Next")), next_enabled, {TashkeelReviewActionKind::Next}},
                {std::string(tr("Skip")), true, {TashkeelReviewActionKind::Skip}}});
}

// Leaving the word as it is stays possible even when there is nothing to apply.
void review_decision_row(std::vector<TashkeelReviewAction>& actions, bool rtl, bool apply_enabled)
{
    button_row(actions, rtl,
               {{std::string(tr("Apply to this occurrence")), apply_enabled, {TashkeelReviewActionKind::ApplyHere}},
                {std::string(tr("Leave unchanged")), true, {TashkeelReviewActionKind::LeaveUnchanged}}});
}

void review_candidate_row(std::vector<TashkeelReviewAction>& actions, ReviewFocusLists& focus, bool rtl, std::string_view form,
                          std::string_view note, bool selected, std::size_t index, bool chosen_before)
{
    constexpr float kFormSize = 24, kMinWidth = 120, kMinHeight = 36;
    // The index sets the rows apart in ImGui's ids, so two candidates with the same form do not
    // clash.
    ImGui::PushID(static_cast<int>(index));
    // Dividing by the current font size gives 24 points whatever the base size: at 16 the scale is
    // 1.5. It is reset before the note, which is drawn at normal size.
    ImGui::SetWindowFontScale(kFormSize / ImGui::GetFontSize());
    // Measured after the scale is set and with the same minimum width as the button, so that the
    // right edge comes out right. The form is laid out right to left in either interface.
    const float width = button_width(std::string(form), true, kMinWidth);
    if (rtl)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
    const WidgetResponse r =
        bidi_button(form, true, selected ? BidiButtonKind::Selected : BidiButtonKind::Standard, kMinWidth, kMinHeight);
    ImGui::SetWindowFontScale(1);
    // The number in the id is the same index that the Choose action carries.
    register_review_widget(focus, "nv-tashkeel-candidate/" + std::to_string(index), true);
    if (r.clicked)
        actions.push_back(TashkeelReviewAction{TashkeelReviewActionKind::Choose, index});
    const BidiAlign align = rtl ? BidiAlign::Right : BidiAlign::Left;
    if (const std::string_view trimmed = base::trim_whitespace(note); !trimmed.empty())
        (void)bidi_label(trimmed, rtl, 0, LabelColour::Weak, align);
    if (chosen_before)
        (void)bidi_label(tr("You chose this before"), rtl, 0, LabelColour::Weak, align);
    ImGui::PopID();
}

void review_own_form_row(std::vector<TashkeelReviewAction>& actions, ReviewFocusLists& focus, bool rtl, std::string_view word,
                         std::string& typed)
{
    // Judged once, before the field is drawn, so an edit made in this frame changes the button and
    // the hint from the next frame on.
    const bool valid = own_form_keeps_letters(word, typed);
    const std::string use(tr("Use my form"));
    const float use_width = button_width(use, rtl, 0);
    // The field takes what the button and the gap leave: of 300 points with a 90 point button,
    // 204. When only 24 would remain it keeps 60, and the row runs wider than the space.
    const float field_width = std::max(60.0f, ImGui::GetContentRegionAvail().x - use_width - kRowSpacing);
    // Field and button are written as functions so that either can be drawn first; the focus list
    // then follows the visual order, button first in the Arabic interface.
    const auto field = [&] {
        ImGui::SetNextItemWidth(field_width);
        (void)ImGui::InputText("##nv-tashkeel-own-form", &typed);
        register_review_widget(focus, "nv-tashkeel-own-form", false);
    };
    const auto button = [&] {
        if (!valid)
            ImGui::BeginDisabled();
        const WidgetResponse r = bidi_button(use, rtl, BidiButtonKind::Standard, 0, 0);
        if (!valid)
            ImGui::EndDisabled();
        register_review_widget(focus, "nv-tashkeel-use-form", false);
        if (r.clicked && valid)
            actions.push_back(TashkeelReviewAction{TashkeelReviewActionKind::UseMyForm});
    };
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kRowSpacing, ImGui::GetStyle().ItemSpacing.y));
    if (rtl) {
        button();
        ImGui::SameLine();
        field();
    } else {
        field();
        ImGui::SameLine();
        button();
    }
    ImGui::PopStyleVar();
    // A blank field is invalid as well, but gets no hint, since nothing has been typed that could
    // break the rule.
    if (!valid && !base::trim_whitespace(typed).empty()) {
        ImGui::SetWindowFontScale(11 / ImGui::GetFontSize());
        (void)bidi_label(tr_for_direction("The form must keep the original letters."), rtl, 0, LabelColour::Weak,
                         rtl ? BidiAlign::Right : BidiAlign::Left);
        ImGui::SetWindowFontScale(1);
    }
}

}
