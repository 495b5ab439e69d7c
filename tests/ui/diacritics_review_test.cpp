// The diacritics review without a window: building the review from the engine's rows, writing one word
// at a time through the engine with the later words kept on their text, leaving, skipping, moving,
// undoing, and giving up a word that the writer changed.

#include "diacritics_review_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace diacritics_review_fixtures;

// The first word grows from 6 to 10 bytes and the second from 8 to 16, so the third word starts at
// 16, then 20, then 28. Writing at the offsets of the engine's rows would hit the wrong bytes,
// which is why the whole sentence is compared after each write.
TEST_F(DiacriticsReview, ApplyingWritesOneWordAnUndoStepEachAndTheLaterWordsFollowTheLongerText)
{
    open(three_rows());
    ASSERT_TRUE(tashkeel_review_state(*state).review);
    ASSERT_EQ(review().words.size(), 3u);
    EXPECT_EQ(selected(), "كتب") << "the first word is selected when the review opens";
    // Kept as a baseline, so the test counts the steps the review adds and not the size of the
    // stack.
    const std::size_t depth = state->session.undo_stack.size();

    // Apply stays off until a reading is chosen; the second reading is written.
    steps({{A::Apply}});
    EXPECT_EQ(text(), kText) << "no choice, nothing written";
    // The payload counts readings from 0, so 1 is kKutub. Choosing marks the reading, and Apply
    // writes it.
    steps({{A::ChooseReading, 1}, {A::Apply}});
    EXPECT_EQ(text(), kKutub + " محمد درسا");
    EXPECT_EQ(state->session.undo_stack.size(), depth + 1);
    EXPECT_EQ(review().words[0].status, S::Added);
    EXPECT_EQ(review().current, 1u);
    EXPECT_EQ(selected(), "محمد") << "the next word, at its place after the longer first word";

    // The third word moved twice; it is still written at its place.
    steps({{A::ChooseAndApply, 0}, {A::ChooseAndApply, 0}});
    // Both steps name reading 0, but the first also moves the review on, so the second acts on the
    // third word.
    EXPECT_EQ(text(), kKutub + " " + kMuhammad + " " + kDarsan);
    EXPECT_EQ(state->session.undo_stack.size(), depth + 3) << "one undo step a word";
    EXPECT_EQ(tashkeel_summary_text(review().words),
              "Marks added: 3. Left unchanged: 0. Skipped: 0. Changed meanwhile and left alone: 0.");

    // Undo takes back the last word only, and the review offers it again.
    steps({{A::Undo}});
    EXPECT_EQ(text(), kKutub + " " + kMuhammad + " درسا");
    EXPECT_EQ(review().current, 2u);
    EXPECT_EQ(review().words[2].status, S::Pending);
    EXPECT_EQ(selected(), "درسا");
    // Undo left the bare word at byte 28, after 10 + 1 + 16 + 1 bytes. The review must still hold
    // that start, not the 16 of the engine's row, for this write to land.
    steps({{A::ChooseAndApply, 0}});
    EXPECT_EQ(text(), kKutub + " " + kMuhammad + " " + kDarsan) << "written again at the right place";
}

// The undo record belongs to one write in one state of the document. Once the writer has typed,
// Undo must not take back that typing in place of the marks.
TEST_F(DiacriticsReview, UndoIsOfferedOnlyWhileNothingElseChangedTheDocument)
{
    open(three_rows());
    steps({{A::ChooseAndApply, 0}});
    ASSERT_TRUE(review().last_apply);
    // The writer types elsewhere: the record no longer matches, Undo consumes it and does nothing.
    const doc::Pos end{doc::StoryRef{}, state->session.selection.focus.path, text().size()};
    // Applying selected the next word, so the selection is collapsed to a caret at the end first;
    // otherwise the insert would replace that word.
    state->session.selection = engine::Selection{end, end};
    // Goes straight to the engine, past the review, as the writer's own typing does.
    ASSERT_TRUE(engine::execute(state->session, "text.insert", json::Value::object({{"text", "."}})));
    const std::string before = text();
    steps({{A::Undo}});
    EXPECT_EQ(text(), before);
    EXPECT_FALSE(review().last_apply) << "the record is used up";
}

// Leave, Skip and the moves change a word's status or the current index and never the text. A word
// already left or skipped can still become the current one.
TEST_F(DiacriticsReview, LeavingSkippingAndMovingKeepTheDocumentAndWalkTheEligibleWords)
{
    open(three_rows());
    steps({{A::LeaveUnchanged}});
    EXPECT_EQ(review().words[0].status, S::Left);
    EXPECT_EQ(text(), kText) << "leaving a word writes nothing";
    EXPECT_FALSE(review().last_apply) << "nothing to undo after a word left as it was";
    EXPECT_EQ(review().current, 1u);

    steps({{A::Skip}});
    EXPECT_EQ(review().words[1].status, S::Skipped);
    EXPECT_EQ(review().current, 2u);
    steps({{A::Next}});
    // Next on the last word stays there and does not go round to the first.
    EXPECT_EQ(review().current, 2u) << "no word after the last";
    steps({{A::Previous}});
    EXPECT_EQ(review().current, 1u) << "a skipped word can be visited again";
    // Previous goes from word 1 to word 0, and Skip there moves on to word 1 although that one is
    // already skipped, so the walk does not look for pending words alone.
    steps({{A::Previous}, {A::Skip}});
    EXPECT_EQ(review().words[0].status, S::Left) << "skipping a left word keeps it left";
    EXPECT_EQ(review().current, 1u);
    // For GoTo the payload is the index of a word, while for the choosing actions it is the index
    // of a reading.
    steps({{A::GoTo, 0}});
    EXPECT_EQ(review().current, 0u);
    EXPECT_EQ(selected(), "كتب");

    // The last pending word written: the review is finished, words left or skipped are counted.
    steps({{A::GoTo, 2}, {A::ChooseAndApply, 0}});
    // Word 0 was left, word 1 skipped and word 2 written, so the counts add up to the three words.
    EXPECT_EQ(tashkeel_summary_text(review().words),
              "Marks added: 1. Left unchanged: 1. Skipped: 1. Changed meanwhile and left alone: 0.");
    steps({{A::Close}});
    // Read from the state, because review() needs an open review.
    EXPECT_FALSE(tashkeel_review_state(*state).review);
}

// An edit outside a word moves its start, and an edit of the word itself makes it stale. Both
// edits go to the engine directly, and the upkeep call after each is where the review is brought
// in line with the document.
TEST_F(DiacriticsReview, AWordTheWriterChangedIsGivenUpAndNeverWrittenWhileTheOthersFollowTheEdits)
{
    open(three_rows());
    // Typing before the current word moves it; the review finds it where it went.
    const doc::Pos start{doc::StoryRef{}, state->session.selection.anchor.path, 0};
    // The review had selected the first word; without this caret the insert would replace it
    // instead of pushing it along.
    state->session.selection = engine::Selection{start, start};
    ASSERT_TRUE(engine::execute(state->session, "text.insert", json::Value::object({{"text", "و "}})));
    tashkeel_review_upkeep(*state);
    EXPECT_EQ(review().words[0].status, S::Pending);
    // The letter takes two bytes and the space one, so the word's start goes from 0 to 3.
    EXPECT_EQ(review().words[0].start, std::string("و ").size());

    steps({{A::Next}});
    // Asserted, because the next insert replaces whatever is selected.
    ASSERT_EQ(selected(), "محمد");
    // The writer replaces the selected word.
    ASSERT_TRUE(engine::execute(state->session, "text.insert", json::Value::object({{"text", "أحمد"}})));
    tashkeel_review_upkeep(*state);
    // The new word has 8 bytes just like the old one, so comparing lengths would not notice the
    // change; the text itself has to be compared.
    EXPECT_EQ(review().words[1].status, S::Stale);
    ASSERT_TRUE(review().notice);
    EXPECT_EQ(*review().notice, "This word changed in the document, so nothing was written for it. Go on to the next word.");
    const std::string edited = text();
    // Tries both ways of writing. The review stays on the stale word meanwhile, so the Next below
    // leads to the third word.
    steps({{A::ChooseAndApply, 0}, {A::Apply}});
    EXPECT_EQ(text(), edited) << "a stale word is never written";
    steps({{A::Next}, {A::ChooseAndApply, 0}});
    EXPECT_EQ(text(), "و كتب أحمد " + kDarsan);
    // The counts add up to two of three words: the first is still pending, and a pending word is
    // in none of them.
    EXPECT_EQ(tashkeel_summary_text(review().words),
              "Marks added: 1. Left unchanged: 0. Skipped: 0. Changed meanwhile and left alone: 1.");
}

// Rows are checked one by one against the paragraph, so a bad row is dropped without taking a good
// one with it. The notice appears when no word is left.
TEST_F(DiacriticsReview, RowsThatNoLongerMatchAreDroppedAndAnEmptyAnswerLeavesANotice)
{
    // The sentence has 24 bytes. A row for محمد at 0 would cover 0..8, which is the first word,
    // the space and half a letter; 40 lies past the end; 1 is the second byte of the first letter.
    const struct {
        const char* name;
        json::Value result;
        std::size_t words;
    } cases[] = {
        {"no rows", answer({}), 0},
        {"a word that is not at its place", answer({row(0, "محمد", {form(kMuhammad)})}), 0},
        {"offsets past the paragraph", answer({row(40, "كتب", {form(kKataba)})}), 0},
        {"a row inside a character", answer({row(1, "كتب", {form(kKataba)})}), 0},
        {"one good row among bad ones", answer({row(1, "كتب", {form(kKataba)}), row(7, "محمد", {form(kMuhammad)})}), 1},
    };
    for (const auto& c : cases) {
        // All cases share one AppState, so the review or notice of the case before has to be
        // cleared.
        tashkeel_review_state(*state) = {};
        open(c.result);
        const TashkeelReviewState& shared = tashkeel_review_state(*state);
        if (c.words == 0) {
            EXPECT_FALSE(shared.review) << c.name;
            EXPECT_EQ(shared.notice.value_or(""), "No words need a choice here.") << c.name;
        } else {
            ASSERT_TRUE(shared.review) << c.name;
            EXPECT_EQ(shared.review->words.size(), c.words) << c.name;
            EXPECT_FALSE(shared.notice) << c.name;
        }
    }
}

// Shows two ways a job ends in upkeep without a review: the document moved on since it started, or
// the engine does not know its id.
TEST_F(DiacriticsReview, AJobWhoseDocumentChangedIsDroppedAndItsResultNeverShown)
{
    TashkeelReviewState& shared = tashkeel_review_state(*state);
    // The job is put into the state by hand with the generation, revision and selection of this
    // moment. The insert that follows makes them out of date.
    shared.job = TashkeelFullJob{424242, {state->workspace.active_tab, state->session.generation}, state->session.revision,
                                 state->session.selection, 0};
    ASSERT_TRUE(engine::execute(state->session, "text.insert", json::Value::object({{"text", "x"}})));
    tashkeel_review_upkeep(*state);
    EXPECT_FALSE(shared.job) << "typing while the network reads ends the job";
    EXPECT_FALSE(shared.review);
    // The drop is silent: the writer's own typing caused it.
    EXPECT_FALSE(shared.notice);

    // A job the engine no longer knows ends with the engine's word for it, and no review.
    shared.job = TashkeelFullJob{424242, {state->workspace.active_tab, state->session.generation}, state->session.revision,
                                 state->session.selection, 0};
    // The job was recorded again after the edit, so it matches the document this time, and it is
    // the unknown id that ends it.
    tashkeel_review_upkeep(*state);
    EXPECT_FALSE(shared.job);
    EXPECT_FALSE(shared.review);
    ASSERT_FALSE(state->notices.empty());
    // The message goes to the application's notices and not to the review's own notice.
    EXPECT_EQ(state->notices.back(), "The CATT review job is no longer available.");
}

TEST_F(DiacriticsReview, RowsReadTheirFormsAndSkipProtectedWords)
{
    // Four entries give three readings: the second has no form and is skipped, so kKutub becomes
    // reading 1. In the last one a prior that is text reads as 0 and a gloss that is a number
    // reads as empty.
    json::Value odd = row(0, "كتب", {form(kKataba), json::Value::object({{"gloss", "no form"}}),
                                    json::Value::object({{"form", kKutub}, {"prior", 2}, {"learned", true}}),
                                    json::Value::object({{"form", "كِتَب"}, {"prior", "high"}, {"gloss", 3}})});
    json::Value no_forms = row(7, "محمد", {});
    // row() always writes a list, so the field is overwritten to get one of another type.
    no_forms.set("forms", json::Value("none"));
    open(answer({odd, no_forms}));
    ASSERT_TRUE(tashkeel_review_state(*state).review);
    ASSERT_EQ(review().words.size(), 1u) << "a row without a list of forms is dropped";
    const std::vector<TashkeelReading> want = {{kKataba, "", 0, false}, {kKutub, "", 2, true}, {"كِتَب", "", 0, false}};
    EXPECT_EQ(review().words[0].readings, want) << "a form entry without a form is skipped, bad values read as defaults";
    EXPECT_EQ(review().words[0].provenance.value_or(""), "CATT test");

    // The divine name is left as written, whatever the engine proposes.
    state = std::make_unique<AppState>(engine::session_new(doc::document_from_plain_text("بسم الله")));
    // The start is 7, three letters of two bytes and a space. The row does match the text, so it
    // is the word itself that keeps it out.
    open(answer({row(std::string("بسم ").size(), "الله", {form("اللَّه")})}));
    EXPECT_FALSE(tashkeel_review_state(*state).review);
    EXPECT_EQ(tashkeel_review_state(*state).notice.value_or(""), "No words need a choice here.");
}

TEST_F(DiacriticsReview, AnotherDocumentEndsTheReview)
{
    open(three_rows());
    // The text stays as it was, so the generation number alone must end the review.
    ++state->session.generation;
    tashkeel_review_upkeep(*state);
    EXPECT_FALSE(tashkeel_review_state(*state).review);
}

// A reading is sent as accepted. An own form is sent as corrected when it adds marks and as
// rejected when it is the bare word; without a usable choice there is no decision.
TEST(DiacriticsChoice, TheChoiceBecomesTheDecisionTheEngineIsSent)
{
    const auto word = [](TashkeelChoiceKind kind, std::size_t reading, std::string own) {
        TashkeelReviewWord w;
        w.word = "كتب";
        w.readings = {{kKataba, "", 0, false}};
        w.choice = kind;
        w.reading = reading;
        w.own_form = std::move(own);
        return w;
    };
    // An own form is trimmed first, so blanks alone count as empty. Its letters without marks must
    // then equal the word: one more letter at the end gives no decision. Reading 3 is past a list
    // of one.
    const struct {
        const char* name;
        TashkeelReviewWord w;
        std::optional<TashkeelDecision> want;
    } cases[] = {
        {"no choice", word(TashkeelChoiceKind::None, 0, ""), std::nullopt},
        {"a reading", word(TashkeelChoiceKind::Reading, 0, ""), TashkeelDecision{kKataba, "accepted"}},
        {"a reading past the list", word(TashkeelChoiceKind::Reading, 3, ""), std::nullopt},
        {"an own form with marks", word(TashkeelChoiceKind::OwnForm, 0, " كُتِبَ "), TashkeelDecision{"كُتِبَ", "corrected"}},
        {"an own form without marks", word(TashkeelChoiceKind::OwnForm, 0, "كتب"), TashkeelDecision{"كتب", "rejected"}},
        {"an own form with other letters", word(TashkeelChoiceKind::OwnForm, 0, "كَتَبَتْ"), std::nullopt},
        {"an empty own form", word(TashkeelChoiceKind::OwnForm, 0, "  "), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(word_choice_decision(c.w), c.want) << c.name;
}

TEST_F(DiacriticsReview, AnOwnFormIsWrittenAsACorrectionAndLearntForTheNextReview)
{
    open(three_rows());
    // Set directly, as no window fills the field here. ChooseOwnForm carries no text, so the form
    // must be in place before it.
    review().words[0].own_form = "كُتِبَ";
    steps({{A::ChooseOwnForm}, {A::Apply}});
    EXPECT_EQ(text(), "كُتِبَ محمد درسا");
    EXPECT_EQ(review().words[0].status, S::Added);
    // Looked for before TearDown unloads the store, so applying must already have written the
    // file.
    EXPECT_TRUE(fs::exists(m_folder / "Norvel" / "NorvelCalvera" / "tashkeel-learning.json")) << "the choice is kept";
}
// settle_form_field gets the text and caret before a key, what the plain field made of that key,
// and the key. It returns the text and caret with whole clusters, a cluster being a letter with
// its marks.
TEST(DiacriticsFormField, TheCaretStaysOffTheMarksAndDeletingTakesTheWholeCluster)
{
    // كُتُبٌ: ك U+064F ت U+064F ب U+064C, two bytes each.
    const std::string form = "كُتُبٌ";
    // شَدَّ: ش, a fatha, د with a shadda and a fatha.
    const std::string shadda = "\u0634\u064E\u062F\u0651\u064E";
    // Turns a count of characters into a byte offset. It fits these two strings, where each
    // character takes two bytes; the typed x takes one, hence at(6) + 1.
    const auto at = [](std::size_t chars) { return chars * 2; };
    // In the middle Backspace case the caret is at byte 8. The plain field removes the mark before
    // it and stops at 6, leaving a bare letter; settling removes that letter too and puts the
    // caret at 4. For Delete it is the other way round: the letter is gone, and its mark would
    // otherwise join the letter before.
    const struct {
        const char* name;
        std::string before;
        std::size_t caret_before;
        FormFieldText after;
        FormFieldKey key;
        FormFieldText want;
    } cases[] = {
        {"a caret between a letter and its mark moves past the mark", form, at(4), {form, at(3)}, FormFieldKey::None, {form, at(4)}},
        {"a caret on a cluster's start stays", form, at(2), {form, at(2)}, FormFieldKey::None, {form, at(2)}},
        {"Backspace after a letter and its mark takes both", form, at(6),
         {form.substr(0, at(5)), at(5)}, FormFieldKey::Backspace, {form.substr(0, at(4)), at(4)}},
        {"Backspace in the middle takes the cluster before the caret", form, at(4),
         {form.substr(0, at(3)) + form.substr(at(4)), at(3)}, FormFieldKey::Backspace, {form.substr(0, at(2)) + form.substr(at(4)), at(2)}},
        {"Delete takes the letter and its mark", form, at(2),
         {form.substr(0, at(2)) + form.substr(at(3)), at(2)}, FormFieldKey::Delete, {form.substr(0, at(2)) + form.substr(at(4)), at(2)}},
        {"a letter with two marks goes whole", shadda, at(5), {shadda.substr(0, at(4)), at(4)}, FormFieldKey::Backspace,
         {shadda.substr(0, at(2)), at(2)}},
        {"typing is kept as typed", form, at(6), {form + "x", at(6) + 1}, FormFieldKey::None, {form + "x", at(6) + 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settle_form_field(c.before, c.caret_before, c.after, c.key), c.want) << c.name;
}

}
}
