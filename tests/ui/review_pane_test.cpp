// The review pane's pieces that need no window: the sentence shown around a flagged word, the
// review's bookkeeping around its own changes and others', and the proofing section the context
// menu builds from a finding.

#include "ui/canvas/context_menu_proofing.h"
#include "ui/panes/review_pane.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// Each case gives the text before the word, the word, the text after it, and two flags telling
// whether words were left out before and after. The flags concern the word limit only: a
// neighbouring sentence that is not shown does not set them.
TEST(ReviewItemText, KeepsTheSentenceAroundTheWordUpToEightWordsEachSide)
{
    struct Case {
        std::string text;
        std::string word;  // found in the text; its first occurrence is the item
        std::optional<ReviewExcerpt> expected;
    };
    // Ten words stand before the flagged one, two more than the limit of eight, so "one" and "two"
    // are dropped and the first flag is set.
    const std::string long_before = "one two three four five six seven eight nine ten ";
    // The space after a sentence mark belongs to the next sentence, which is why the second case
    // starts with " Then ". A line break ends the sentence as well but is not kept itself, so
    // "wrld" at the start of its line has nothing before it.
    const std::vector<Case> cases = {
        {"I recieve mail.", "recieve", ReviewExcerpt{"I ", "recieve", " mail.", false, false}},
        // The sentence ends at its marks, the run of them kept; the next sentence is not shown.
        {"First one. Then teh end?! And more.", "teh", ReviewExcerpt{" Then ", "teh", " end?!", false, false}},
        {"Line one\nwrld here\nnext", "wrld", ReviewExcerpt{"", "wrld", " here", false, false}},
        {long_before + "wrld after", "wrld",
         ReviewExcerpt{"three four five six seven eight nine ten ", "wrld", " after", true, false}},
        {"wrld a b c d e f g h i j", "wrld", ReviewExcerpt{"", "wrld", " a b c d e f g h", false, true}},
        // Arabic sentence marks end the sentence too.
        {"\u0647\u0644 \u0643\u062a\u0628\u061f \u0646\u0639\u0645", "\u0646\u0639\u0645",
         ReviewExcerpt{" ", "\u0646\u0639\u0645", "", false, false}},
    };
    for (const Case& c : cases) {
        // The range is in bytes, as find gives it, so the Arabic case also checks that offsets are
        // not taken for character counts.
        const std::size_t at = c.text.find(c.word);
        ASSERT_NE(at, std::string::npos) << c.text;
        EXPECT_EQ(review_item_text(c.text, at, at + c.word.size(), 8), c.expected) << c.text;
    }
    // Three letters in six bytes. The range 1 to 4 used below lies within the text but starts in
    // the middle of the first letter, so only the check for character boundaries can refuse it.
    const std::string arabic = "\u0643\u062a\u0628";
    EXPECT_FALSE(review_item_text("abc", 2, 2, 8)) << "an empty range";
    EXPECT_FALSE(review_item_text("abc", 2, 1, 8)) << "a reversed range";
    EXPECT_FALSE(review_item_text("abc", 1, 4, 8)) << "past the text";
    EXPECT_FALSE(review_item_text(arabic, 1, 4, 8)) << "inside a character";
}

// Flattens a menu to its visible texts, with "---" for a separator, so that one comparison covers
// the entries, their order and where the section ends. Commands, parameters and submenus are not
// shown here and are checked on the entries themselves.
std::vector<std::string> shown(const std::vector<ProofingMenuEntry>& entries)
{
    std::vector<std::string> out;
    for (const ProofingMenuEntry& e : entries)
        out.push_back(e.kind == ProofingMenuEntry::Kind::Separator ? "---" : e.text);
    return out;
}

TEST(ProofingMenu, ASpellingFindingOffersItsSuggestionsThenTheDictionaryEntries)
{
    // The number 3 among the suggestions is there to be passed over: only texts become entries.
    // The empty message likewise adds no line at the top.
    const json::Value issue = json::Value::object({{"kind", "spelling"}, {"text", "recieve"}, {"message", ""},
                                                   {"suggestions", json::Value::array({"receive", "relieve", 3})}});
    const auto entries = proofing_menu_entries(issue);
    EXPECT_EQ(shown(entries), (std::vector<std::string>{"receive", "relieve", "Ignore All", "Add to Dictionary",
                                                        "Spelling & Grammar", "---"}));
    // A suggestion's entry carries its own text as the replacement, while Ignore All at index 2
    // carries the flagged word, "recieve". Mixing up the two would ignore or insert the wrong
    // word.
    EXPECT_EQ(entries[0].command, "review.applySuggestion");
    EXPECT_EQ(entries[0].params.to_compact(), R"({"text":"receive"})");
    EXPECT_EQ(entries[2].params.to_compact(), R"({"word":"recieve"})");
    EXPECT_EQ(entries[3].command, "review.addToDictionary");
    EXPECT_EQ(entries[4].command, "review.spelling");
    // Opening the review needs nothing from the finding, so its parameters are an empty object.
    EXPECT_EQ(entries[4].params.to_compact(), "{}");

    // The opposite case: a message to show and no suggestions. The message becomes the first line,
    // and a placeholder stands where the suggestions would be.
    const json::Value bare = json::Value::object({{"kind", "spelling"}, {"text", "zzqxw"}, {"message", "Not a word"},
                                                  {"suggestions", json::Value::array()}});
    EXPECT_EQ(shown(proofing_menu_entries(bare)), (std::vector<std::string>{"Not a word", "(no suggestions)",
                                                                            "Ignore All", "Add to Dictionary",
                                                                            "Spelling & Grammar", "---"}));
    EXPECT_TRUE(proofing_menu_entries(json::Value()).empty()) << "no finding, no section";
}

TEST(ProofingMenu, GrammarRulesAndAmbiguousWordsGetTheirOwnEntries)
{
    const json::Value grammar =
        json::Value::object({{"kind", "grammar"}, {"text", "is is"}, {"message", "Repeated word"},
                             {"rule", "en.repeat"}, {"suggestions", json::Value::array({"is"})}});
    // A finding with a rule offers to turn that rule off in place of the two dictionary entries.
    // The closing entry and the separator stay the same.
    const auto entries = proofing_menu_entries(grammar);
    EXPECT_EQ(shown(entries), (std::vector<std::string>{"Repeated word", "is", "Turn off this rule",
                                                        "Spelling & Grammar", "---"}));
    // The rule's id becomes a key under grammarRules with the value false, so the command names
    // just the one rule to change. Index 2 follows the message and the single suggestion.
    EXPECT_EQ(entries[2].params.to_compact(), R"({"grammarRules":{"en.repeat":false}})");

    // Two readings of the same three letters that differ only in their vowel marks. The first is
    // listed twice in the finding, to check that repeats are dropped.
    const std::string a = "\u0643\u064e\u062a\u064e\u0628\u064e", b = "\u0643\u064f\u062a\u064f\u0628";
    const json::Value ambiguous = json::Value::object({{"kind", "grammar"}, {"ambiguous", true},
                                                       {"text", "\u0643\u062a\u0628"}, {"message", ""},
                                                       {"suggestions", json::Value::array({a, b, a})}});
    const auto arabic = proofing_menu_entries(ambiguous);
    // An assertion that stops the test, because the lines after it read the submenu of this first
    // entry. The readings go into that submenu instead of standing in the menu itself.
    ASSERT_EQ(arabic.front().kind, ProofingMenuEntry::Kind::Submenu);
    EXPECT_EQ(arabic.front().text, "Tashkeel");
    EXPECT_EQ(shown(arabic.front().submenu), (std::vector<std::string>{"\u0643\u062a\u0628", a, b}))
        << "the word, then each reading once";
    // Index 1 is the first reading, since index 0 holds the word as it was written.
    EXPECT_TRUE(arabic.front().submenu[1].right_to_left);

    // A Latin suggestion with one Arabic letter reads right to left; Arabic digits alone do not.
    const json::Value mixed = json::Value::object(
        {{"kind", "spelling"}, {"text", "x"}, {"suggestions", json::Value::array({"ab\u0628c", "\u0661\u0662", "abc"})}});
    // This finding has no message member at all, which adds no line either, so indexes 0 to 2 are
    // the three suggestions in their given order.
    const auto mixed_entries = proofing_menu_entries(mixed);
    EXPECT_TRUE(mixed_entries[0].right_to_left);
    EXPECT_FALSE(mixed_entries[1].right_to_left);
    EXPECT_FALSE(mixed_entries[2].right_to_left);
}

// A position in the first block of the body. Every position in the review tests below lies there,
// so an offset is all that differs.
doc::Pos at(std::uint64_t off) { return doc::Pos{doc::StoryRef::body(), {0}, off}; }

// A review of "I recieve teh mail." inside the range of its first 19 bytes, showing "recieve".
AppState reviewing()
{
    // The text is put in by the engine's own command, so the session's revision is the one that
    // command left. The review must be filled in after it: a revision copied earlier would make
    // the review out of date from the start.
    AppState state{engine::session_new(doc::new_document())};
    EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "I recieve teh mail."}})));
    SpellReview review;
    review.start = at(0);
    review.scope = std::pair{at(0), at(19)};
    review.document_generation = state.session.generation;
    review.step_revision = state.session.revision;
    review.display.kind = ReviewDisplayKind::Showing;
    // The item carries its own text and revision as well as its range. All of them have to agree
    // with the session before the item may be acted on, which the stale case further down depends
    // on.
    review.display.item = SpellReviewItem{at(2), at(9), "recieve", "en", "", {"receive"}, std::nullopt,
                                          state.session.revision, false, false};
    proofing_ui(state).review = std::move(review);
    return state;
}

TEST(SpellReview, ItsOwnChangeKeepsItAndTheRangeFollowsTheNewLength)
{
    AppState state = reviewing();
    ASSERT_TRUE(spell_review_item_valid(state, spell_review(state)->display.item));
    // Taking the item selects bytes 2 to 9, so the insert that follows replaces the word instead
    // of adding to it.
    const auto taken = spell_review_take_item(state);
    ASSERT_TRUE(taken);
    EXPECT_EQ(engine::selected_text(state.session), "recieve") << "the item is selected to be acted on";
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "received"}})));
    // Must come after the change and before any upkeep: it takes the new revision as the review's
    // own. Without this call the same edit would look like someone else's, and upkeep would drop
    // the review.
    spell_review_after_change(state);
    const SpellReview* review = spell_review(state);
    ASSERT_TRUE(review);
    // "received" has eight bytes and "recieve" seven, so the end of the range moves from 19 to 20.
    EXPECT_EQ(review->scope->second.off, 20u) << "one byte longer, the range covers the same text";
    EXPECT_EQ(review->step_revision, state.session.revision);
    ASSERT_TRUE(review->restore_point);
    // The replacement starts at 2 and is eight bytes long, so the point just after it is 10.
    EXPECT_EQ(review->restore_point->pos, at(10));

    // Closing puts the caret after that change while nothing else changed.
    state.session.selection = engine::Selection{at(0), at(0)};
    // The selection was set to 0 by hand, which leaves the revision alone. A caret at 10
    // afterwards can therefore only come from the restore point.
    close_spell_review(state);
    EXPECT_FALSE(spell_review(state));
    EXPECT_EQ(state.session.selection, (engine::Selection{at(10), at(10)}));
}

TEST(SpellReview, AChangeBehindItsBackDropsItAndAStaleItemIsNeverActedOn)
{
    AppState edited = reviewing();
    // The same kind of edit as in the test above, but without spell_review_after_change. The
    // session's revision moves on while step_revision stays behind, and upkeep drops the review on
    // that difference.
    ASSERT_TRUE(engine::execute(edited.session, "text.insert", json::Value::object({{"text", "x"}})));
    spell_review_upkeep(edited, 0);
    EXPECT_FALSE(spell_review(edited)) << "the document changed since the review looked";

    // An item whose text no longer reads the same is stale even at the same revision.
    AppState moved = reviewing();
    // Bytes 2 to 9 still read "recieve" and the revision still matches, so only comparing the
    // item's text with the document can show that it is stale.
    proofing_ui(moved).review->display.item.text = "teh";
    const engine::Selection before = moved.session.selection;
    EXPECT_FALSE(spell_review_take_item(moved));
    EXPECT_FALSE(spell_review(moved)) << "the action closes the review instead";
    EXPECT_EQ(moved.session.selection, before) << "and leaves the selection alone";

    // Closing after someone else's change leaves the caret where that change put it.
    AppState other = reviewing();
    // The restore point is tied to the revision before the insert below. Once the insert has
    // raised the revision, the point no longer applies, and closing must not pull the caret back
    // to 9.
    proofing_ui(other).review->restore_point = RestorePoint{at(9), other.session.revision};
    ASSERT_TRUE(engine::execute(other.session, "text.insert", json::Value::object({{"text", "y"}})));
    const engine::Selection typed = other.session.selection;
    close_spell_review(other);
    EXPECT_EQ(other.session.selection, typed);
}

}
}
