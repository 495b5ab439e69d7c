// The diacritics review's keys, its own-form check and the review panel's fold.

#include "ui/chrome/review_panel.h"
#include "ui/chrome/review_prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// Builds one key press. Ctrl sets the command flag as well, so a binding that looks at either of
// the two sees it.
InputEvent press(std::string name, bool ctrl = false, bool alt = false, bool shift = false)
{
    Modifiers m;
    m.ctrl = m.command = ctrl;
    m.alt = alt;
    m.shift = shift;
    return KeyEvent{Key{std::move(name)}, true, false, m};
}

TEST(ReviewKeyActions, BindsEachContextsKeys)
{
    using K = ReviewKey;
    using C = ReviewKeyContext;
    struct Case {
        const char* what;
        C context;
        bool rtl;
        std::vector<InputEvent> events;
        std::vector<K> want;
        std::size_t left;  // events no binding took
    };
    // The wanted actions are in the bindings' order, not the order of the presses: S, N, Escape
    // and the up arrow come back as Up, Next, Skip, Close. A key that matches is taken even when
    // it adds nothing, so the second N leaves no event behind.
    const Case cases[] = {
        {"document shortcuts", C::Document, false,
         {press("ArrowDown", true, true), press("Enter", true, true), press("ArrowRight", true, true)},
         {K::Down, K::Next, K::Apply}, 0},
        {"document keys need Ctrl+Alt", C::Document, false, {press("ArrowDown"), press("ArrowDown", false, true)}, {}, 2},
        {"the Arabic interface goes forward to the left", C::Document, true,
         {press("ArrowLeft", true, true), press("ArrowRight", true, true)}, {K::Next, K::Previous}, 0},
        {"plain keys on a candidate", C::Candidate, false,
         {press("KeyS"), press("KeyN"), press("Escape"), press("ArrowUp")}, {K::Up, K::Next, K::Skip, K::Close}, 0},
        {"two presses report once", C::Candidate, false, {press("KeyN"), press("KeyN")}, {K::Next}, 0},
        {"an extra Shift still matches, Ctrl does not", C::Candidate, false,
         {press("KeyN", false, false, true), press("KeyP", true)}, {K::Next}, 1},
        {"Alt and the arrows in English", C::Candidate, false, {press("ArrowLeft", false, true)}, {K::Previous}, 0},
        {"Alt and the arrows in Arabic", C::Field, true,
         {press("ArrowLeft", false, true), press("ArrowRight", false, true)}, {K::Next, K::Previous}, 0},
        {"letters type in the field", C::Field, false, {press("KeyN"), press("KeyP"), press("KeyS")}, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call removes the events it binds from the vector it is given, so each case works on
        // a copy.
        std::vector<InputEvent> events = c.events;
        EXPECT_EQ(review_key_actions(events, c.context, c.rtl), c.want);
        // What is left goes on to others. In the field the plain letters have to remain, or they
        // could not be typed, while Alt with an arrow is taken there too.
        EXPECT_EQ(events.size(), c.left);
    }
}

TEST(OwnFormKeepsLetters, AcceptsOnlyOtherMarks)
{
    const std::string kataba = "\xd9\x83\xd8\xaa\xd8\xa8";                                          // كتب
    const std::string marked = "\xd9\x83\xd9\x8e\xd8\xaa\xd9\x8e\xd8\xa8\xd9\x8e";                  // كَتَبَ
    const std::string other_letter = "\xd9\x83\xd9\x8e\xd8\xb0\xd9\x8e\xd8\xa8\xd9\x8e";            // كَذَبَ
    // The marked form adds a fatha after each letter and changes no letter. The next form has a
    // different middle letter, and the blank one has no letters at all, so both are refused.
    EXPECT_TRUE(own_form_keeps_letters(kataba, marked));
    EXPECT_FALSE(own_form_keeps_letters(kataba, other_letter));
    EXPECT_FALSE(own_form_keeps_letters(kataba, "  "));
}

TEST(ReviewPanel, FoldsToItsStripAndHoldsItsWidth)
{
    // A folded panel ignores the stored width; 500 has no effect.
    EXPECT_EQ(review_panel_width(true, 500), kReviewPanelCollapsedWidth);
    // A width of 0 means none was stored and gives the default. Other widths are held between the
    // two limits, so 100 is raised, 900 lowered and 400 kept.
    EXPECT_EQ(review_panel_width(false, 0), kReviewPanelWidth);
    EXPECT_EQ(review_panel_width(false, 100), kReviewPanelMinWidth);
    EXPECT_EQ(review_panel_width(false, 900), kReviewPanelMaxWidth);
    EXPECT_EQ(review_panel_width(false, 400), 400);
    // The chevron points where the panel goes: to its edge to fold, away from it to open.
    EXPECT_EQ(review_panel_chevron(false, false), "\xc2\xbb");
    // The first flag is whether the panel is folded and the second mirrors the direction, so
    // changing either one turns the chevron round and changing both leaves it as it was.
    EXPECT_EQ(review_panel_chevron(true, false), "\xc2\xab");
    EXPECT_EQ(review_panel_chevron(false, true), "\xc2\xab");
    EXPECT_EQ(review_panel_chevron(true, true), "\xc2\xbb");
    ChromeState chrome;
    // The set holds the names of the folded panels; a panel that is not in it is open.
    chrome.collapsed_review_panels.insert(std::string(kTashkeelReviewPanel));
    EXPECT_TRUE(review_panel_collapsed(chrome, kTashkeelReviewPanel));
    EXPECT_FALSE(review_panel_collapsed(chrome, kSpellReviewPanel)) << "the two panels fold apart";
}

}
}
