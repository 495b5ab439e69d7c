// The readings worker's spelling union through the real `hunspell` program and the system's
// Arabic dictionary, with the readings dictionary stood in for by a table.

#include "proof/hunspell/arabic_worker_suggestions.h"
#include "proof/hunspell/tester_spelling_union.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace calvera::proof::hunspell {
namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// "مدًرسة": a fathatan (which the dictionary does not ignore) inside a word the dictionary knows.
const std::string kMarked = "\xd9\x85\xd8\xaf\xd9\x8b\xd8\xb1\xd8\xb3\xd8\xa9";
const std::string kSchool = "\xd9\x85\xd8\xaf\xd8\xb1\xd8\xb3\xd8\xa9";  // مدرسة
const std::string kNonsense = "\xd8\xb2\xd8\xae\xd9\x82\xd8\xab\xd9\x81";  // زخقثف, rejected
const std::string kOther = "\xd8\xb2\xd8\xae\xd9\x82\xd8\xab\xd9\x83";  // زخقثك, rejected

// The readings dictionary as a table; a word missing from it makes the query fail.
struct TableReadings {
    std::map<std::string, WordKnowledge> knowledge;
    std::map<std::string, bool> attested;
    std::shared_ptr<int> asked = std::make_shared<int>(0);

    ReadingsQueries queries() const
    {
        return {[this](std::string_view word) -> std::optional<WordKnowledge> {
                    ++*asked;
                    const auto found = knowledge.find(std::string(word));
                    return found == knowledge.end() ? std::nullopt : std::optional(found->second);
                },
                [this](std::string_view word) -> std::optional<bool> {
                    const auto found = attested.find(std::string(word));
                    return found == attested.end() ? std::nullopt : std::optional(found->second);
                }};
    }
};

std::optional<TesterSpellingUnion> real_union()
{
    TesterSpellingUnion tester = TesterSpellingUnion::open();
    if (!tester.has_processes())
        return std::nullopt;
    return tester;
}

TEST(TesterSpellingUnion, WithoutHunspellNothingIsKnownAndTheReadingsAreNotAsked)
{
    TableReadings readings;
    readings.knowledge[kNonsense] = {true, false, false};
    readings.attested[kNonsense] = true;
    TesterSpellingUnion tester(std::nullopt, {});
    EXPECT_TRUE(tester.verdicts(readings.queries(), {}).empty());
    EXPECT_EQ(tester.verdicts(readings.queries(), Strings{kNonsense, kSchool}), (Bytes{2, 2}));
    EXPECT_EQ(*readings.asked, 0);
    EXPECT_EQ(tester.verdicts_any_form(readings.queries(), Strings{kSchool}), std::vector<bool>{false});
}

TEST(TesterSpellingUnion, TheReadingsRescueOnlyWordsKnownDirectlyWithAnAttestedReading)
{
    auto tester = real_union();
    if (!tester)
        GTEST_SKIP() << "no hunspell or no Arabic dictionary";
    ASSERT_TRUE(tester->has_list_process());
    const std::string direct = kNonsense;
    const std::string variant = kOther;
    const std::string unattested = "\xd8\xb2\xd8\xae\xd9\x82\xd8\xab\xd9\x84";  // زخقثل
    const std::string failing = "\xd8\xb2\xd8\xae\xd9\x82\xd8\xab\xd9\x85";     // زخقثم
    const std::string candidate = "\xd8\xb2\xd8\xae\xd9\x82\xd8\xab\xd9\x86";   // زخقثن
    TableReadings readings;
    readings.knowledge[direct] = {true, false, false};
    readings.attested[direct] = true;
    readings.knowledge[variant] = {true, true, false};
    readings.attested[variant] = true;
    readings.knowledge[unattested] = {true, false, false};
    readings.attested[unattested] = false;
    readings.knowledge[candidate] = {true, false, true};
    readings.attested[candidate] = true;
    readings.knowledge[kMarked] = {};  // unknown to the readings too
    struct Case {
        std::string word;
        std::uint8_t verdict;
    };
    const Case cases[] = {
        {kSchool, 1},     // Hunspell accepts it; the readings are not asked
        {direct, 1},      // rejected, but known with an attested reading
        {variant, 0},     // known only as a variant
        {candidate, 0},   // known only as a candidate
        {unattested, 0},  // known, no attested reading
        {failing, 2},     // the readings query failed
        {"\xd8\xa8", 1},  // one letter: not batched, asked through the pipe mode ("ب")
        {kMarked, 0},     // a mark is never batched; the pipe mode rejects it
    };
    Strings words;
    for (const Case& c : cases)
        words.push_back(c.word);
    const Bytes got = tester->verdicts(readings.queries(), words);
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i], cases[i].verdict);
    }
    // Each rejected word is asked about once, failures included: the second round asks nothing.
    const int asked = *readings.asked;
    EXPECT_EQ(tester->verdicts(readings.queries(), words), got);
    EXPECT_EQ(*readings.asked, asked);
}

TEST(TesterSpellingUnion, AnyFormAcceptsAWordWhoseBareFormIsCorrect)
{
    auto tester = real_union();
    if (!tester)
        GTEST_SKIP() << "no hunspell or no Arabic dictionary";
    TableReadings readings;
    readings.knowledge[kMarked] = {};
    readings.knowledge[kNonsense] = {};
    EXPECT_EQ(strip_arabic_diacritics(kMarked), kSchool);
    EXPECT_EQ(tester->verdicts(readings.queries(), Strings{kMarked}), Bytes{0});
    EXPECT_EQ(tester->verdicts_any_form(readings.queries(), Strings{kMarked, kNonsense, kSchool}),
              (std::vector<bool>{true, false, true}));
}

TEST(TesterSpellingUnion, ABrokenListChildIsDroppedAndThePipeModeAnswers)
{
    auto tester = real_union();
    if (!tester)
        GTEST_SKIP() << "no hunspell or no Arabic dictionary";
    ASSERT_TRUE(tester->has_list_process());
    ::kill(tester->list_process()->pid(), SIGKILL);
    const TableReadings readings;
    // Two hundred words make three batches; the first one fails, and all are answered one by one.
    Strings words;
    for (int i = 0; i < 200; ++i)
        words.push_back(i % 2 ? kSchool : kNonsense);
    const Bytes got = tester->verdicts(readings.queries(), words);
    EXPECT_FALSE(tester->has_list_process());
    ASSERT_EQ(got.size(), words.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], i % 2 ? 1 : 2) << i;  // a rejected word the readings cannot place is unknown
}

TEST(TesterSpellingUnion, BatchWordsAreArabicLettersOfSensibleLength)
{
    struct Case {
        std::string word;
        bool batched;
    };
    const Case cases[] = {
        {kSchool, true},
        {"\xd8\xa8", false},                  // one letter
        {"\xd8\xa1\xd8\xa1", false},          // hamza alone
        {kMarked, false},                     // a mark
        {"ab", false},                        // Latin
        {std::string(48, 'x'), false},
        {[] { std::string w; for (int i = 0; i < 48; ++i) w += "\xd8\xa8"; return w; }(), true},
        {[] { std::string w; for (int i = 0; i < 49; ++i) w += "\xd8\xa8"; return w; }(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(is_arabic_batch_word(c.word), c.batched);
    }
}

TEST(ArabicWorkerSuggestions, SplitsARunTogetherWordThroughTheUnion)
{
    auto tester = real_union();
    if (!tester)
        GTEST_SKIP() << "no hunspell or no Arabic dictionary";
    const TableReadings readings;
    const std::string run_together = "\xd9\x81\xd9\x8a\xd8\xa7\xd9\x84\xd8\xa8\xd9\x8a\xd8\xaa";  // فيالبيت
    const Strings got = arabic_worker_suggestions(*tester, run_together, readings.queries(),
                                                  std::chrono::steady_clock::now());
    ASSERT_FALSE(got.empty());
    EXPECT_LE(got.size(), 3u);
    EXPECT_NE(std::find(got.begin(), got.end(), "\xd9\x81\xd9\x8a \xd8\xa7\xd9\x84\xd8\xa8\xd9\x8a\xd8\xaa"), got.end());

    // The list child gone, the second search finds the same split piece by piece.
    tester->drop_list_process();
    const Strings again = arabic_worker_suggestions(*tester, run_together, readings.queries(),
                                                    std::chrono::steady_clock::now());
    EXPECT_NE(std::find(again.begin(), again.end(), "\xd9\x81\xd9\x8a \xd8\xa7\xd9\x84\xd8\xa8\xd9\x8a\xd8\xaa"),
              again.end());

    // Out of time from the start: no work and no texts.
    const auto long_ago = std::chrono::steady_clock::now() - std::chrono::seconds(5);
    EXPECT_TRUE(arabic_worker_suggestions(*tester, run_together, readings.queries(), long_ago).empty());
}

}
}
