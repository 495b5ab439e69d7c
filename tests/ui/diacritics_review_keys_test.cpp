// The diacritics review without a window: its preview excerpt, the window's and the page's keys, the
// Vowelize entry, the ending rows of an answer and the order of Arabic words with digits and marks.

#include "diacritics_review_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace diacritics_review_fixtures;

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
