// The diacritics review's keys on the page. The canvas's key handling hands every key press to
// the review before its own chords, so the review's Ctrl+Alt keys win over whatever the keymap
// binds to them while a review is open, and are the page's again once it closes.

#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/diacritics_review.h"

#include <algorithm>
#include <vector>

namespace calvera::ui {

// Turns the review's key presses on the page into review steps. tashkeel_review_page_key checks
// that a review is there and asks tashkeel_page_key which action the chord means. For Up and Down,
// tashkeel_reading_key_step then works out the reading to choose. The resulting steps go to
// run_tashkeel_review_steps, and the bool tells the caller whether the key was used up.
std::optional<TashkeelPageKey> tashkeel_page_key(const KeyEvent& key, bool arabic_interface)
{
    const Modifiers& m = key.modifiers;
    if (!key.pressed || m.shift || !m.alt || !(m.ctrl || m.command))
        return std::nullopt;
    const std::string& name = key.key.name;
    if (name == "ArrowUp")
        return TashkeelPageKey::PreviousReading;
    if (name == "ArrowDown")
        return TashkeelPageKey::NextReading;
    if (name == "Enter")
        return TashkeelPageKey::Apply;
    // Forward is the way the interface reads, not the way the word's own script runs.
    const std::string_view forward = arabic_interface ? "ArrowLeft" : "ArrowRight";
    const std::string_view back = arabic_interface ? "ArrowRight" : "ArrowLeft";
    if (name == forward)
        return TashkeelPageKey::NextWord;
    if (name == back)
        return TashkeelPageKey::PreviousWord;
    return std::nullopt;
}

std::optional<TashkeelReviewStep> tashkeel_reading_key_step(const TashkeelReviewWord& word, TashkeelPageKey key)
{
    // A word that is no longer eligible or has no readings gives no step, which also keeps n - 1
    // from wrapping around below.
    const std::size_t n = word.readings.size();
    if (!tashkeel_word_eligible(word) || n == 0)
        return std::nullopt;
    // With three readings and none chosen, Down gives 0 and Up gives 2. From 2, Down stays at 2,
    // and from 0, Up stays at 0: the choice stops at the ends.
    const bool chosen = word.choice == TashkeelChoiceKind::Reading && word.reading < n;
    if (key == TashkeelPageKey::NextReading)
        return TashkeelReviewStep{TashkeelReviewAction::ChooseReading, chosen ? std::min(word.reading + 1, n - 1) : 0};
    if (key == TashkeelPageKey::PreviousReading)
        return TashkeelReviewStep{TashkeelReviewAction::ChooseReading,
                                  chosen ? (word.reading > 0 ? word.reading - 1 : 0) : n - 1};
    return std::nullopt;
}

bool tashkeel_review_page_key(AppState& state, const KeyEvent& key)
{
    if (!key.pressed || !state.tashkeel_review)
        return false;
    TashkeelReviewState& shared = *state.tashkeel_review;
    const Modifiers& m = key.modifiers;
    const bool plain = !m.alt && !m.ctrl && !m.shift && !m.command && !m.mac_command;
    if (key.key.name == "Escape" && plain) {
        // With nothing open to close, Escape is handed back to the caller.
        if (!shared.review && !shared.notice && !shared.job)
            return false;
        reset_tashkeel_review(state);
        state.canvas_focus_request = true;
        return true;
    }
    // Guards the index into words further down.
    if (!shared.review || shared.review->current >= shared.review->words.size())
        return false;
    const std::optional<TashkeelPageKey> page_key = tashkeel_page_key(key, ui_language().code == "ar");
    if (!page_key)
        return false;
    const TashkeelReviewWord& word = shared.review->words[shared.review->current];
    std::vector<TashkeelReviewStep> steps;
    switch (*page_key) {
    case TashkeelPageKey::NextWord:
        steps.push_back({TashkeelReviewAction::Next, 0});
        break;
    case TashkeelPageKey::PreviousWord:
        steps.push_back({TashkeelReviewAction::Previous, 0});
        break;
    case TashkeelPageKey::Apply:
        steps.push_back({TashkeelReviewAction::Apply, 0});
        break;
    case TashkeelPageKey::PreviousReading:
    case TashkeelPageKey::NextReading:
        if (const auto step = tashkeel_reading_key_step(word, *page_key))
            steps.push_back(*step);
        break;
    }
    // The list may be empty here, when the word offers no reading to step to. The key still counts
    // as used, so the chord does not fall through to the keymap.
    run_tashkeel_review_steps(state, steps);
    return true;
}

}
