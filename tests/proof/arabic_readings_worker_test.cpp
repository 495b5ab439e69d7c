// The Arabic readings worker over the real `hunspell` program and the system's Arabic dictionary,
// with the readings dictionary stood in for by a table.

#include "proof/hunspell/arabic_readings_worker.h"
#include "proof/paragraph_spelling.h"
#include "proof/personal_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace calvera::proof::hunspell {
namespace {

using Strings = std::vector<std::string>;

const std::string kSchool = "\xd9\x85\xd8\xaf\xd8\xb1\xd8\xb3\xd8\xa9";             // مدرسة
const std::string kMarked = "\xd9\x85\xd8\xaf\xd9\x8b\xd8\xb1\xd8\xb3\xd8\xa9";     // مدًرسة: bare form known
const std::string kNonsense = "\xd8\xb2\xd8\xae\xd9\x82\xd8\xab\xd9\x81";          // زخقثف
const std::string kRescued = "\xd8\xb2\xd8\xae\xd9\x82\xd8\xab\xd9\x83";           // زخقثك, known to the table
const std::string kVariant = "\xd8\xb2\xd8\xae\xd9\x82\xd8\xab\xd9\x84";           // زخقثل, a variant
const std::string kPreferred = "\xd9\x85\xd9\x8e\xd8\xaf\xd9\x92\xd8\xb1\xd9\x8e\xd8\xb3\xd9\x8e\xd8\xa9";  // مَدْرَسَة
const std::string kPersonal = "\xd8\xb2\xd8\xae\xd9\x82\xd8\xab\xd9\x85";          // زخقثم

bool hunspell_usable()
{
    static const bool usable = TesterSpellingUnion::open().has_processes();
    return usable;
}

ReadingsSource table_readings()
{
    auto knowledge = std::make_shared<std::map<std::string, WordKnowledge>>();
    (*knowledge)[kRescued] = {true, false, false};
    (*knowledge)[kVariant] = {true, true, false};
    ReadingsSource source;
    source.digest = std::string(64, 'a');
    source.queries.knowledge = [knowledge](std::string_view word) -> std::optional<WordKnowledge> {
        const auto found = knowledge->find(std::string(word));
        return found == knowledge->end() ? WordKnowledge{} : found->second;
    };
    source.queries.attested = [](std::string_view word) -> std::optional<bool> { return word == kRescued; };
    source.variant_form = [](std::string_view word) -> std::optional<std::string> {
        return word == kVariant ? std::optional(kPreferred) : std::nullopt;
    };
    return source;
}

// A guard against a worker that never answers, not a speed target.
bool wait_until(const std::function<bool()>& done)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(ArabicReadingsWorker, GivesUpWithoutReadingsOrHunspellAndCountsEveryRequestOut)
{
    struct Case {
        const char* name;
        ReadingsOpener readings;
        UnionOpener tester;
    };
    const Case cases[] = {
        {"no readings dictionary", [] { return std::nullopt; }, &TesterSpellingUnion::open},
        {"no hunspell", [] { return std::optional(table_readings()); },
         [] { return TesterSpellingUnion(std::nullopt, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArabicReadingsWorker worker(c.readings, c.tester);
        EXPECT_TRUE(worker.idle());
        EXPECT_TRUE(worker.queue_proof_request(kSchool, kNonsense));
        ASSERT_TRUE(wait_until([&] { return worker.unavailable(); }));
        EXPECT_TRUE(worker.idle());
        EXPECT_EQ(worker.requests_in_flight(), 0u);
        // Later requests find the worker gone, are not counted and are not refused as busy.
        EXPECT_TRUE(worker.queue_proof_request(kSchool, {}));
        EXPECT_TRUE(worker.set_pending_text(kSchool));
        EXPECT_EQ(worker.requests_in_flight(), 0u);
        EXPECT_FALSE(worker.verdict_known(kSchool));
        EXPECT_EQ(worker.cached_word_verdict(kSchool), std::make_pair(kTesterUnknown, kTesterUnknown));
    }
}

TEST(ArabicReadingsWorker, DecidesBothFormsAndPreparesSuggestionsOnlyWhenBothAreRejected)
{
    if (!hunspell_usable())
        GTEST_SKIP() << "no hunspell or no Arabic dictionary";
    add_user_dictionary_word(kPersonal);
    ArabicReadingsWorker worker([] { return std::optional(table_readings()); });
    const std::string text = kSchool + " " + kMarked + " " + kNonsense + ", " + kRescued + " hello " + kPersonal;
    EXPECT_TRUE(worker.queue_proof_request(text, kVariant));
    ASSERT_TRUE(wait_until([&] { return worker.idle(); }));
    EXPECT_FALSE(worker.unavailable());

    struct Case {
        std::string word;
        std::pair<std::uint8_t, std::uint8_t> verdicts;
        std::uint8_t combined;
        bool may_suggest;  // the rule and split searches may still find nothing
    };
    const Case cases[] = {
        {kSchool, {1, 1}, 1, false},
        {kMarked, {0, 1}, 1, false},  // the marks make Hunspell reject it; its bare form is right
        {kNonsense, {0, 0}, 0, true},
        {kRescued, {1, 1}, 1, false},  // rejected by Hunspell, known with an attested reading
        {kVariant, {0, 0}, 0, true},
        {kPersonal, {2, 2}, 2, false},  // never checked: the readers look at personal words themselves
        {"hello", {2, 2}, 2, false},    // not Arabic
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(worker.cached_word_verdict(c.word), c.verdicts);
        EXPECT_EQ(worker.combined_word_verdict(c.word), c.combined);
        EXPECT_EQ(worker.verdict_known(c.word), c.verdicts.first != kTesterUnknown);
        const Strings suggestions = worker.cached_word_suggestions(c.word, 10);
        EXPECT_LE(suggestions.size(), kMaxReadingsSuggestions);
        if (!c.may_suggest) {
            EXPECT_TRUE(suggestions.empty());
        }
    }
    // The variant's preferred form, without its marks, is its correction and among its suggestions.
    EXPECT_EQ(worker.cached_word_correction(kVariant), kSchool);
    const Strings variant = worker.cached_word_suggestions(kVariant, 3);
    EXPECT_NE(std::find(variant.begin(), variant.end(), kSchool), variant.end());
    EXPECT_EQ(worker.cached_word_suggestions(kVariant, 1).size(), 1u);
    EXPECT_EQ(worker.cached_word_correction(kNonsense), std::nullopt);
    (void)remove_user_dictionary_word(kPersonal);
}

TEST(ArabicReadingsWorker, TheNewestPendingTextReplacesTheOlderAndAFullChannelRefuses)
{
    if (!hunspell_usable())
        GTEST_SKIP() << "no hunspell or no Arabic dictionary";
    // The worker is held while it opens its data, so the channel stays as the test fills it.
    std::mutex lock;
    std::condition_variable opened;
    bool go = false;
    ArabicReadingsWorker worker([&] {
        std::unique_lock guard(lock);
        opened.wait(guard, [&] { return go; });
        return std::optional(table_readings());
    });
    // Exactly the size limit is queued; one byte more is refused but not reported as busy.
    const std::string half(kMaxReadingsRequestBytes / 2, 'x');
    EXPECT_TRUE(worker.queue_proof_request(half + " ", half.substr(1)));
    EXPECT_EQ(worker.requests_in_flight(), 1u);
    EXPECT_TRUE(worker.queue_proof_request(half + " ", half));
    EXPECT_EQ(worker.requests_in_flight(), 1u);
    EXPECT_FALSE(worker.idle());

    EXPECT_FALSE(worker.set_pending_text(kNonsense));
    EXPECT_FALSE(worker.set_pending_text(kRescued));
    EXPECT_EQ(worker.requests_in_flight(), 1u);
    {
        std::lock_guard guard(lock);
        go = true;
    }
    opened.notify_all();
    ASSERT_TRUE(wait_until([&] { return worker.idle(); }));
    EXPECT_TRUE(worker.verdict_known(kRescued));
    EXPECT_FALSE(worker.verdict_known(kNonsense));  // replaced before the worker took the slot
}

TEST(ArabicReadingsWorker, AVariantFormGoesFirstOnlyWhenTheDictionaryKnowsTheWordAsAVariant)
{
    const ReadingsSource readings = table_readings();
    const Strings candidates = {"a", kSchool, "b"};
    struct Case {
        const char* name;
        std::optional<WordKnowledge> knowledge;
        std::string word;
        Strings expected;
        std::optional<std::string> correction;
    };
    const Case cases[] = {
        {"query failed", std::nullopt, kVariant, candidates, std::nullopt},
        {"known directly", WordKnowledge{true, false, false}, kVariant, candidates, std::nullopt},
        {"no variant reading", WordKnowledge{true, true, false}, kNonsense, candidates, std::nullopt},
        {"variant", WordKnowledge{true, true, false}, kVariant, {kSchool, "a", "b"}, kSchool},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> correction = "stale";
        EXPECT_EQ(variant_candidate_first(candidates, c.knowledge, readings, c.word, correction), c.expected);
        EXPECT_EQ(correction, c.correction);
    }
}

// The background pass and the suggestions of an Arabic paragraph go through the process's worker.
TEST(ArabicReadingsWorker, ThePassWaitsForTheWorkerThenMarksWhatItRejected)
{
    if (!hunspell_usable())
        GTEST_SKIP() << "no hunspell or no Arabic dictionary";
    set_arabic_readings_opener([] { return std::optional(table_readings()); });
    // The pass asks about a hyphenated compound piece by piece, and so does the worker.
    const std::string text = kSchool + " " + kRescued + "-" + kSchool + " " + kNonsense;
    const ParagraphSpelling first = proof_paragraph_spelling(text, {}, "ar", {});
    EXPECT_TRUE(first.pending);
    EXPECT_EQ(first.pending_lang, "ar");
    EXPECT_TRUE(first.findings.empty());
    EXPECT_TRUE(suggestions_for_word(kNonsense, "ar", 6).empty());
    ASSERT_TRUE(wait_until([] { return arabic_readings_worker().idle(); }));

    const ParagraphSpelling second = proof_paragraph_spelling(text, {}, "ar", {});
    EXPECT_FALSE(second.pending);
    ASSERT_EQ(second.findings.size(), 1u);
    EXPECT_EQ(text.substr(second.findings[0].start, second.findings[0].end - second.findings[0].start), kNonsense);
    EXPECT_EQ(second.findings[0].lang, "ar");
    EXPECT_EQ(suggestions_for_word(kNonsense, "ar", 6), arabic_readings_worker().cached_word_suggestions(kNonsense, 6));

    // A personal word is right at once, without a verdict.
    add_user_dictionary_word(kNonsense);
    EXPECT_TRUE(proof_paragraph_spelling(text, {}, "ar", {}).findings.empty());
    (void)remove_user_dictionary_word(kNonsense);
}

}
}
