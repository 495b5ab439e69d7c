// The diacritics review without a window: building the review from the engine's rows, writing one
// word at a time through the engine with the later words kept on their text, leaving, skipping,
// moving, undoing, and giving up a word that the writer changed.

#include "ui/panes/diacritics_review.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "support/env_value.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using A = TashkeelReviewAction;
using S = TashkeelWordStatus;

// "كتب محمد درسا": كتب at 0..6, محمد at 7..15, درسا at 16..24.
const std::string kText = "كتب محمد درسا";
const std::string kKataba = "كَتَبَ", kKutub = "كُتُب", kMuhammad = "مُحَمَّد", kDarsan = "دَرْسًا";

json::Value form(std::string text, bool learned = false)
{
    return json::Value::object({{"form", std::move(text)}, {"gloss", ""}, {"learned", learned}});
}

json::Value row(std::uint64_t start, std::string word, std::vector<json::Value> forms)
{
    const std::uint64_t end = start + word.size();
    return json::Value::object({{"story", "body"},
                                {"para", 0},
                                {"start", start},
                                {"end", end},
                                {"word", std::move(word)},
                                {"forms", json::Value(json::Array(forms.begin(), forms.end()))},
                                {"provenance", "CATT test"}});
}

json::Value answer(std::vector<json::Value> rows)
{
    return json::Value::object({{"mode", "full"}, {"rows", json::Value(json::Array(rows.begin(), rows.end()))}, {"version", "CATT test"}});
}

json::Value three_rows()
{
    return answer({row(0, "كتب", {form(kKataba), form(kKutub)}), row(7, "محمد", {form(kMuhammad)}), row(16, "درسا", {form(kDarsan)})});
}

// The learning store writes into a folder of the test's own.
class DiacriticsReview : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("calvera-diacritics-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_local = std::make_unique<testing_support::EnvValue>("LOCALAPPDATA", m_folder.string());
        engine::unload_tashkeel_learning_store();
        state = std::make_unique<AppState>(engine::session_new(doc::document_from_plain_text(kText)));
    }
    void TearDown() override
    {
        state.reset();
        engine::unload_tashkeel_learning_store();
        m_local.reset();
        fs::remove_all(m_folder);
    }

    void open(const json::Value& result)
    {
        open_review_from_result(*state, result, TashkeelReviewKind::Full);
        tashkeel_review_upkeep(*state);
    }
    void steps(std::vector<TashkeelReviewStep> list) { run_tashkeel_review_steps(*state, list); }
    TashkeelReview& review() { return *tashkeel_review_state(*state).review; }
    std::string text() const { return doc::paragraph_at(state->session.document, doc::StoryRef{}, doc::story_paragraph_paths(state->session.document, doc::StoryRef{}).front())->text(); }
    std::string selected() const
    {
        const auto& sel = state->session.selection;
        return text().substr(sel.anchor.off, sel.focus.off - sel.anchor.off);
    }

    std::unique_ptr<AppState> state;
    fs::path m_folder;
    std::unique_ptr<testing_support::EnvValue> m_local;
};

TEST_F(DiacriticsReview, ApplyingWritesOneWordAnUndoStepEachAndTheLaterWordsFollowTheLongerText)
{
    open(three_rows());
    ASSERT_TRUE(tashkeel_review_state(*state).review);
    ASSERT_EQ(review().words.size(), 3u);
    EXPECT_EQ(selected(), "كتب") << "the first word is selected when the review opens";
    const std::size_t depth = state->session.undo_stack.size();

    // Apply stays off until a reading is chosen; the second reading is written.
    steps({{A::Apply}});
    EXPECT_EQ(text(), kText) << "no choice, nothing written";
    steps({{A::ChooseReading, 1}, {A::Apply}});
    EXPECT_EQ(text(), kKutub + " محمد درسا");
    EXPECT_EQ(state->session.undo_stack.size(), depth + 1);
    EXPECT_EQ(review().words[0].status, S::Added);
    EXPECT_EQ(review().current, 1u);
    EXPECT_EQ(selected(), "محمد") << "the next word, at its place after the longer first word";

    // The third word moved twice; it is still written at its place.
    steps({{A::ChooseAndApply, 0}, {A::ChooseAndApply, 0}});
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
    steps({{A::ChooseAndApply, 0}});
    EXPECT_EQ(text(), kKutub + " " + kMuhammad + " " + kDarsan) << "written again at the right place";
}

TEST_F(DiacriticsReview, UndoIsOfferedOnlyWhileNothingElseChangedTheDocument)
{
    open(three_rows());
    steps({{A::ChooseAndApply, 0}});
    ASSERT_TRUE(review().last_apply);
    // The writer types elsewhere: the record no longer matches, Undo consumes it and does nothing.
    const doc::Pos end{doc::StoryRef{}, state->session.selection.focus.path, text().size()};
    state->session.selection = engine::Selection{end, end};
    ASSERT_TRUE(engine::execute(state->session, "text.insert", json::Value::object({{"text", "."}})));
    const std::string before = text();
    steps({{A::Undo}});
    EXPECT_EQ(text(), before);
    EXPECT_FALSE(review().last_apply) << "the record is used up";
}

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
    EXPECT_EQ(review().current, 2u) << "no word after the last";
    steps({{A::Previous}});
    EXPECT_EQ(review().current, 1u) << "a skipped word can be visited again";
    steps({{A::Previous}, {A::Skip}});
    EXPECT_EQ(review().words[0].status, S::Left) << "skipping a left word keeps it left";
    EXPECT_EQ(review().current, 1u);
    steps({{A::GoTo, 0}});
    EXPECT_EQ(review().current, 0u);
    EXPECT_EQ(selected(), "كتب");

    // The last pending word written: the review is finished, words left or skipped are counted.
    steps({{A::GoTo, 2}, {A::ChooseAndApply, 0}});
    EXPECT_EQ(tashkeel_summary_text(review().words),
              "Marks added: 1. Left unchanged: 1. Skipped: 1. Changed meanwhile and left alone: 0.");
    steps({{A::Close}});
    EXPECT_FALSE(tashkeel_review_state(*state).review);
}

TEST_F(DiacriticsReview, AWordTheWriterChangedIsGivenUpAndNeverWrittenWhileTheOthersFollowTheEdits)
{
    open(three_rows());
    // Typing before the current word moves it; the review finds it where it went.
    const doc::Pos start{doc::StoryRef{}, state->session.selection.anchor.path, 0};
    state->session.selection = engine::Selection{start, start};
    ASSERT_TRUE(engine::execute(state->session, "text.insert", json::Value::object({{"text", "و "}})));
    tashkeel_review_upkeep(*state);
    EXPECT_EQ(review().words[0].status, S::Pending);
    EXPECT_EQ(review().words[0].start, std::string("و ").size());

    steps({{A::Next}});
    ASSERT_EQ(selected(), "محمد");
    // The writer replaces the selected word.
    ASSERT_TRUE(engine::execute(state->session, "text.insert", json::Value::object({{"text", "أحمد"}})));
    tashkeel_review_upkeep(*state);
    EXPECT_EQ(review().words[1].status, S::Stale);
    ASSERT_TRUE(review().notice);
    EXPECT_EQ(*review().notice, "This word changed in the document, so nothing was written for it. Go on to the next word.");
    const std::string edited = text();
    steps({{A::ChooseAndApply, 0}, {A::Apply}});
    EXPECT_EQ(text(), edited) << "a stale word is never written";
    steps({{A::Next}, {A::ChooseAndApply, 0}});
    EXPECT_EQ(text(), "و كتب أحمد " + kDarsan);
    EXPECT_EQ(tashkeel_summary_text(review().words),
              "Marks added: 1. Left unchanged: 0. Skipped: 0. Changed meanwhile and left alone: 1.");
}

TEST_F(DiacriticsReview, RowsThatNoLongerMatchAreDroppedAndAnEmptyAnswerLeavesANotice)
{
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

TEST_F(DiacriticsReview, AJobWhoseDocumentChangedIsDroppedAndItsResultNeverShown)
{
    TashkeelReviewState& shared = tashkeel_review_state(*state);
    shared.job = TashkeelFullJob{424242, {state->workspace.active_tab, state->session.generation}, state->session.revision,
                                 state->session.selection, 0};
    ASSERT_TRUE(engine::execute(state->session, "text.insert", json::Value::object({{"text", "x"}})));
    tashkeel_review_upkeep(*state);
    EXPECT_FALSE(shared.job) << "typing while the network reads ends the job";
    EXPECT_FALSE(shared.review);
    EXPECT_FALSE(shared.notice);

    // A job the engine no longer knows ends with the engine's word for it, and no review.
    shared.job = TashkeelFullJob{424242, {state->workspace.active_tab, state->session.generation}, state->session.revision,
                                 state->session.selection, 0};
    tashkeel_review_upkeep(*state);
    EXPECT_FALSE(shared.job);
    EXPECT_FALSE(shared.review);
    ASSERT_FALSE(state->notices.empty());
    EXPECT_EQ(state->notices.back(), "The CATT review job is no longer available.");
}

TEST_F(DiacriticsReview, RowsReadTheirFormsAndSkipProtectedWords)
{
    json::Value odd = row(0, "كتب", {form(kKataba), json::Value::object({{"gloss", "no form"}}),
                                    json::Value::object({{"form", kKutub}, {"prior", 2}, {"learned", true}}),
                                    json::Value::object({{"form", "كِتَب"}, {"prior", "high"}, {"gloss", 3}})});
    json::Value no_forms = row(7, "محمد", {});
    no_forms.set("forms", json::Value("none"));
    open(answer({odd, no_forms}));
    ASSERT_TRUE(tashkeel_review_state(*state).review);
    ASSERT_EQ(review().words.size(), 1u) << "a row without a list of forms is dropped";
    const std::vector<TashkeelReading> want = {{kKataba, "", 0, false}, {kKutub, "", 2, true}, {"كِتَب", "", 0, false}};
    EXPECT_EQ(review().words[0].readings, want) << "a form entry without a form is skipped, bad values read as defaults";
    EXPECT_EQ(review().words[0].provenance.value_or(""), "CATT test");

    // The divine name is left as written, whatever the engine proposes.
    state = std::make_unique<AppState>(engine::session_new(doc::document_from_plain_text("بسم الله")));
    open(answer({row(std::string("بسم ").size(), "الله", {form("اللَّه")})}));
    EXPECT_FALSE(tashkeel_review_state(*state).review);
    EXPECT_EQ(tashkeel_review_state(*state).notice.value_or(""), "No words need a choice here.");
}

TEST_F(DiacriticsReview, AnotherDocumentEndsTheReview)
{
    open(three_rows());
    ++state->session.generation;
    tashkeel_review_upkeep(*state);
    EXPECT_FALSE(tashkeel_review_state(*state).review);
}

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
    review().words[0].own_form = "كُتِبَ";
    steps({{A::ChooseOwnForm}, {A::Apply}});
    EXPECT_EQ(text(), "كُتِبَ محمد درسا");
    EXPECT_EQ(review().words[0].status, S::Added);
    EXPECT_TRUE(fs::exists(m_folder / "Norvel" / "NorvelCalvera" / "tashkeel-learning.json")) << "the choice is kept";
}

}
}

namespace calvera::ui {
namespace {

TEST(DiacriticsFormField, TheCaretStaysOffTheMarksAndDeletingTakesTheWholeCluster)
{
    // كُتُبٌ: ك U+064F ت U+064F ب U+064C, two bytes each.
    const std::string form = "كُتُبٌ";
    // شَدَّ: ش, a fatha, د with a shadda and a fatha.
    const std::string shadda = "\u0634\u064E\u062F\u0651\u064E";
    const auto at = [](std::size_t chars) { return chars * 2; };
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

namespace calvera::ui {
namespace {

TEST(DiacriticsPreview, TheExcerptIsTheWordsSentenceCutTo400CharactersAtWhiteSpace)
{
    const auto excerpt_of = [](const std::string& text, const std::string& word) {
        const std::size_t at = text.find(word);
        const TextSpan span = tashkeel_preview_excerpt(text, at + word.size(), at);
        return text.substr(span.start, span.end - span.start);
    };
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "كلمة ";  // five characters a word with its space
    const struct {
        const char* name;
        std::string text;
        std::string word;
        std::string want;
    } cases[] = {
        {"the sentence without its spaces", "قبل.  كتب محمد الدرس  .بعد", "محمد", "كتب محمد الدرس  ."},
        {"a run of marks ends it after all of them", "هل كتب محمد؟! نعم", "محمد", "هل كتب محمد؟!"},
        {"a line break ends it before", "أول\nكتب محمد\nآخر", "محمد", "كتب محمد"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(excerpt_of(c.text, c.word), c.want) << c.name;

    // A long sentence: at most 400 characters, cut at white space, the word kept; with little after
    // the word, the text before it takes the rest of the budget.
    const std::string long_text = words + words + "هدف نهاية";
    const std::string cut = excerpt_of(long_text, "هدف");
    EXPECT_LE(base::utf8::scalar_count(cut), 400u);
    EXPECT_GE(base::utf8::scalar_count(cut), 380u);
    EXPECT_EQ(cut.substr(cut.size() - std::string("هدف نهاية").size()), "هدف نهاية");
    EXPECT_EQ(cut.substr(0, std::string("كلمة").size()), "كلمة") << "it starts at a whole word";

    EXPECT_EQ(splice_form("كتب محمد", 7, 15, "مُحَمَّد"), "كتب مُحَمَّد");
    EXPECT_EQ(splice_form("كتب", 6, 0, "كَتَبَ"), "كَتَبَ") << "offsets in either order";
}

// The large window's keys: the arrows go round the readings (one press each, the second from the
// first's result), Enter applies only a chosen reading, and a finished review keeps only the keys
// that move, close and undo.
TEST(TashkeelWindowKeys, TheArrowsGoRoundAndAFinishedReviewTakesOnlyMovesCloseAndUndo)
{
    using Steps = std::vector<TashkeelReviewStep>;
    const auto steps = [](TashkeelWindowKeys keys, std::size_t n, std::optional<std::size_t> sel, bool finished = false,
                          bool next = true, bool previous = true, bool undo = true) {
        return tashkeel_window_key_steps(keys, n, sel, finished, next, previous, undo);
    };
    EXPECT_EQ(steps({.down = true}, 3, 2), (Steps{{TashkeelReviewAction::ChooseReading, 0}}));
    EXPECT_EQ(steps({.up = true}, 3, std::nullopt), (Steps{{TashkeelReviewAction::ChooseReading, 2}}));
    EXPECT_EQ(steps({.down = true}, 3, std::nullopt), (Steps{{TashkeelReviewAction::ChooseReading, 0}}));
    EXPECT_EQ(steps({.down = true, .up = true}, 3, 1),
              (Steps{{TashkeelReviewAction::ChooseReading, 2}, {TashkeelReviewAction::ChooseReading, 1}}));
    EXPECT_EQ(steps({.down = true, .enter = true}, 3, std::nullopt),
              (Steps{{TashkeelReviewAction::ChooseReading, 0}, {TashkeelReviewAction::ChooseAndApply, 0}}));
    EXPECT_TRUE(steps({.enter = true}, 3, std::nullopt).empty()) << "nothing chosen, nothing applied";
    EXPECT_TRUE(steps({.enter = true}, 3, 5).empty()) << "a choice past the list counts as none";
    EXPECT_TRUE(steps({.down = true, .up = true, .enter = true}, 0, std::nullopt).empty());
    EXPECT_EQ(steps({.next = true, .previous = true}, 3, 0, false, false, true), (Steps{{TashkeelReviewAction::Previous, 0}}));
    EXPECT_TRUE(steps({.undo = true}, 3, 0, false, true, true, false).empty());

    const TashkeelWindowKeys all{true, true, true, true, true, true, true, true};
    EXPECT_EQ(steps(all, 3, 0, true),
              (Steps{{TashkeelReviewAction::Next, 0}, {TashkeelReviewAction::Previous, 0}, {TashkeelReviewAction::Close, 0},
                     {TashkeelReviewAction::Undo, 0}}));
}

// The page keys need Ctrl and Alt together and no Shift; forward follows the interface's reading
// order, so the two arrows swap in the Arabic interface while Up and Down stay.
TEST(TashkeelPageKeys, CtrlAltWithoutShiftAndTheForwardArrowFollowsTheInterface)
{
    using K = TashkeelPageKey;
    struct Case {
        std::string_view key;
        Modifiers modifiers;
        bool arabic;
        std::optional<K> expected;
    };
    const Modifiers ctrl_alt{.alt = true, .ctrl = true, .command = true};
    const Case cases[] = {
        {"ArrowRight", ctrl_alt, false, K::NextWord},
        {"ArrowLeft", ctrl_alt, false, K::PreviousWord},
        {"ArrowLeft", ctrl_alt, true, K::NextWord},
        {"ArrowRight", ctrl_alt, true, K::PreviousWord},
        {"ArrowUp", ctrl_alt, true, K::PreviousReading},
        {"ArrowDown", ctrl_alt, false, K::NextReading},
        {"Enter", ctrl_alt, false, K::Apply},
        {"KeyN", ctrl_alt, false, std::nullopt},
        {"ArrowRight", {.alt = true, .ctrl = true, .shift = true, .command = true}, false, std::nullopt},
        {"ArrowRight", {.ctrl = true, .command = true}, false, std::nullopt},
        {"ArrowRight", {.alt = true}, false, std::nullopt},
        {"Enter", {}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.arabic ? " arabic" : "") + (c.modifiers.shift ? " shift" : ""));
        EXPECT_EQ(tashkeel_page_key(KeyEvent{Key{std::string(c.key)}, true, false, c.modifiers}, c.arabic), c.expected);
    }
    EXPECT_FALSE(tashkeel_page_key(KeyEvent{Key{"Enter"}, false, false, ctrl_alt}, false)) << "a release is no key";
}

// Down from no choice takes the first reading and Up the last; from a choice they step one and
// stop at the ends instead of going round. A word already decided takes no reading key.
TEST(TashkeelPageKeys, TheReadingKeysStepAndStopAtTheEnds)
{
    using K = TashkeelPageKey;
    TashkeelReviewWord w;
    w.readings = {{"a"}, {"b"}, {"c"}};
    const auto step = [&](std::optional<std::size_t> chosen, K key) -> std::optional<std::size_t> {
        w.choice = chosen ? TashkeelChoiceKind::Reading : TashkeelChoiceKind::None;
        w.reading = chosen.value_or(0);
        const auto s = tashkeel_reading_key_step(w, key);
        if (s) {
            EXPECT_EQ(s->action, A::ChooseReading);
        }
        return s ? std::optional(s->payload) : std::nullopt;
    };
    EXPECT_EQ(step(std::nullopt, K::NextReading), 0u);
    EXPECT_EQ(step(std::nullopt, K::PreviousReading), 2u);
    EXPECT_EQ(step(0, K::NextReading), 1u);
    EXPECT_EQ(step(2, K::NextReading), 2u);
    EXPECT_EQ(step(0, K::PreviousReading), 0u);
    EXPECT_EQ(step(7, K::NextReading), 0u) << "a choice past the list counts as none";
    EXPECT_EQ(step(std::nullopt, K::Apply), std::nullopt);
    w.status = S::Added;
    EXPECT_EQ(step(std::nullopt, K::NextReading), std::nullopt);
    w.status = S::Pending;
    w.readings.clear();
    EXPECT_EQ(step(std::nullopt, K::NextReading), std::nullopt);
}

// The page keys walk the open review; Escape on the page ends it, and with no review the keys
// stay the page's.
TEST_F(DiacriticsReview, ThePageKeysWalkTheReviewAndEscapeEndsIt)
{
    const auto press = [&](std::string name, Modifiers m) { return tashkeel_review_page_key(*state, KeyEvent{Key{name}, true, false, m}); };
    const Modifiers ctrl_alt{.alt = true, .ctrl = true, .command = true};
    EXPECT_FALSE(press("ArrowDown", ctrl_alt)) << "no review: the page's own key";
    EXPECT_FALSE(press("Escape", {}));
    open(three_rows());
    EXPECT_TRUE(press("ArrowUp", ctrl_alt));
    EXPECT_EQ(review().words[0].reading, 1u) << "Up from no choice takes the last reading";
    EXPECT_TRUE(press("Enter", ctrl_alt));
    EXPECT_EQ(text(), kKutub + " محمد درسا");
    EXPECT_EQ(selected(), "محمد");
    EXPECT_TRUE(press("ArrowRight", ctrl_alt));
    EXPECT_EQ(selected(), "درسا");
    EXPECT_TRUE(press("ArrowLeft", ctrl_alt));
    EXPECT_EQ(selected(), "محمد");
    EXPECT_FALSE(press("ArrowLeft", {.alt = true, .ctrl = true, .shift = true, .command = true}));
    EXPECT_TRUE(press("Escape", {}));
    EXPECT_FALSE(tashkeel_review_state(*state).review);
    EXPECT_TRUE(state->canvas_focus_request);
}

// The entry is offered for a selection with at least one Arabic letter; marks alone are not one.
TEST(VowelizeEntry, IsOfferedForASelectionHoldingAnArabicLetter)
{
    struct Case {
        std::string text;
        std::size_t from, to;
        bool shown;
    };
    const Case cases[] = {
        {"hello world", 0, 11, false},
        {"كتب الدرس", 3, 3, false},  // a caret
        {"abc ب def", 0, 10, true},
        {"abc \u064E def", 0, 10, false},
        {"كتب", 0, 6, true},
        {"\u0671bc", 0, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::Session session = engine::session_new(doc::document_from_plain_text(c.text));
        session.selection = engine::Selection{doc::body_pos(0, c.from), doc::body_pos(0, c.to)};
        EXPECT_EQ(vowelize_entry_shown(session), c.shown);
    }
}

// An ending row is read only when the engine is sure of it; the tester's own spelling of the
// status and of the label counts as well.
TEST(TashkeelEndingRows, OnlySureRowsWithACaseAGovernorAndAWordAreRead)
{
    const auto element = [](std::string status, std::string label, std::string governor, std::string word) {
        return json::Value::object({{"status", std::move(status)}, {"caseLabel", std::move(label)},
                                    {"governorWord", std::move(governor)}, {"word", std::move(word)}});
    };
    struct Case {
        const char* name;
        json::Value value;
        std::optional<std::string> label;  // none: no row
    };
    const Case cases[] = {
        {"certain", element("certain", "منصوب", "إنّ", "الرجل"), "منصوب"},
        {"the tester's governed word", element("governed", "منصوب (accusative)", "إنّ", "الرجل"), "منصوب"},
        {"built", element("certain", "مبني", "في", "هذا"), "مبني"},
        {"jussive", element("certain", "مجزوم", "لم", "يكتب"), "مجزوم"},
        {"no governor found", element("not-governed", "مرفوع (nominative)", "x", "الرجل"), std::nullopt},
        {"an unknown case", element("certain", "accusative", "إنّ", "الرجل"), std::nullopt},
        {"an empty governor", element("certain", "منصوب", "", "الرجل"), std::nullopt},
        {"an empty word", element("certain", "منصوب", "إنّ", ""), std::nullopt},
        {"not an object", json::Value("certain"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TashkeelEndingRow> row = ending_row_from_json(c.value);
        ASSERT_EQ(row.has_value(), c.label.has_value());
        if (row) {
            EXPECT_EQ(row->case_label, *c.label);
        }
    }

    json::Value full = element("governed", "منصوب (accusative)", "إِنَّ", "الرجل");
    full.set("proposedMark", "الرجلَ");
    full.set("lessCertainNoVowels", true);
    full.set("enginesTag", "engines-cv-tester-20261118c");
    EXPECT_EQ(ending_row_from_json(full),
              (TashkeelEndingRow{"الرجل", "منصوب", "إِنَّ", "الرجلَ", "engines-cv-tester-20261118c", true}));
    full.set("engineName", "orq");
    full.set("engineVersion", "0.1.0");
    full.set("lessCertainNoVowels", "yes");
    const auto named = ending_row_from_json(full);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->engine_id, "orq 0.1.0");
    EXPECT_FALSE(named->less_certain_no_vowels) << "a flag that is no bool reads false";
}

// The answer's ending rows stay with the review start: the first 256 elements are looked at, an
// answer of endings only shows no "nothing to choose" notice, and a reset drops them.
TEST_F(DiacriticsReview, TheEndingRowsOfAnAnswerAreKeptForItsDocumentUntilAReset)
{
    const json::Value sure = json::Value::object(
        {{"status", "certain"}, {"caseLabel", "منصوب"}, {"governorWord", "كتب"}, {"word", "درسا"}});
    json::Array elements(255, json::Value("not a row"));
    elements.push_back(sure);
    elements.push_back(sure);  // the 257th is never read
    json::Value result = json::Value::object({{"rows", json::Value(json::Array{})}, {"endingRows", json::Value(std::move(elements))}});
    open_review_from_result(*state, result, TashkeelReviewKind::Full);
    TashkeelReviewState& shared = tashkeel_review_state(*state);
    EXPECT_FALSE(shared.review);
    EXPECT_FALSE(shared.notice) << "the endings are what this start found";
    ASSERT_EQ(shared.ending_rows.size(), 1u);
    EXPECT_EQ(shared.ending_rows[0].word, "درسا");
    ASSERT_TRUE(shared.ending_rows_doc);
    EXPECT_EQ(shared.ending_rows_doc->revision, state->session.revision);

    // With words to review as well, both are kept.
    json::Value both = three_rows();
    both.set("endingRows", json::Value(json::Array{sure}));
    open(both);
    EXPECT_TRUE(shared.review);
    EXPECT_EQ(shared.ending_rows.size(), 1u);
    reset_tashkeel_review(*state);
    EXPECT_TRUE(shared.ending_rows.empty());

    open_review_from_result(*state, json::Value::object({{"rows", json::Value(json::Array{})}}), TashkeelReviewKind::Full);
    EXPECT_TRUE(shared.notice) << "nothing at all: the notice says so";
}
// The own-form field's word as it reads: the visual order of its characters, the text a shaping
// layer draws, and where each character and the caret stand.
TEST(BidiWordOrder, ArabicReadsFromTheRightWithDigitsLeftToRightInside)
{
    using Order = std::vector<std::size_t>;
    const auto three = bidi_word_order("كتب");
    ASSERT_TRUE(three);
    EXPECT_EQ(three->visual_order, (Order{2, 1, 0}));
    EXPECT_EQ(three->display, "كتب") << "one stretch, written back in logical order";
    EXPECT_EQ(three->right_to_left, (std::vector<bool>{true, true, true}));

    const auto digits = bidi_word_order("س12ص");
    ASSERT_TRUE(digits);
    EXPECT_EQ(digits->visual_order, (Order{3, 1, 2, 0}));
    EXPECT_EQ(digits->display, "ص12س");
    EXPECT_EQ(digits->right_to_left, (std::vector<bool>{true, false, false, true}));

    const auto marked = bidi_word_order("كَتب");
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->mark, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(marked->display, "كَتب");

    std::string long_word;
    for (int i = 0; i < 57; ++i)
        long_word += "ب";
    for (const std::string& refused : {long_word, std::string("word"), std::string("كتب\u200F"), std::string("كت\nب"), std::string()}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(bidi_word_order(refused));
    }
    EXPECT_TRUE(bidi_word_order(long_word.substr(0, 56 * std::string("ب").size())));
}

TEST(BidiWordOrder, EachCharacterTakesItsShareOfItsStretchAndAMarkStandsAtItsLettersLeftEdge)
{
    // Ten points a character alone, nine a letter shaped with others; marks take no room.
    const TextWidth width = [](std::string_view text, bool, const void*) {
        float letters = 0;
        for (std::size_t at = 0; at < text.size();) {
            const auto d = base::utf8::decode(text, at);
            letters += (d.scalar >= 0x064B && d.scalar <= 0x065F) ? 0 : 1;
            at += d.length;
        }
        return letters == 1 ? 10.0f : 9.0f * letters;
    };
    using Spans = std::vector<CharSpan>;
    const std::string word = "كَتب";
    const auto order = bidi_word_order(word);
    ASSERT_TRUE(order);
    const auto spans = bidi_word_spans(*order, word, width, nullptr);
    ASSERT_TRUE(spans);
    EXPECT_EQ(*spans, (Spans{{18, 27}, {18, 18}, {9, 18}, {0, 9}}));
    EXPECT_EQ(bidi_caret_x(*order, *spans, 0), 27) << "before the first letter: its right edge";
    EXPECT_EQ(bidi_caret_x(*order, *spans, 2), 18) << "after the fatha: the left edge of its letter";
    EXPECT_EQ(bidi_caret_x(*order, *spans, 4), 0);

    const std::string digits = "س12ص";
    const auto mixed = bidi_word_order(digits);
    ASSERT_TRUE(mixed);
    const auto mixed_spans = bidi_word_spans(*mixed, digits, width, nullptr);
    ASSERT_TRUE(mixed_spans);
    EXPECT_EQ(*mixed_spans, (Spans{{30, 40}, {10, 20}, {20, 30}, {0, 10}}));
    EXPECT_EQ(bidi_caret_x(*mixed, *mixed_spans, 2), 20) << "after the 1, at its right";

    const auto marks = bidi_word_order("\u064E\u064F");
    ASSERT_TRUE(marks);
    EXPECT_FALSE(bidi_word_spans(*marks, "\u064E\u064F", width, nullptr)) << "marks alone have nothing to stand on";
}
}
}
