/*
 * Checks which nouns of an analysed paragraph become an open question and how a learnt pick
 * settles it. Rows written in a short notation are built into an analysis, irab_open_pairs draws
 * pairs from it, and settle_irab_analysis applies a learning store to both and reports one answer
 * for each pair. Pairs point at rows by index, so an analysis and its pairs belong together. The
 * last test puts the real grammar's analysis in place of the made-up rows.
 */
#include "engine/cmd/view/irab_pairs.h"

#include "engine/cmd/view/irab_learning.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

namespace irab = cvgrammar::irab;

// A row as the analysis gives it: "verb", a decided word ("noun:Fail") or a noun the rules leave
// open with a code ("noun?A4").
IrabWordRow row(std::string_view shape, std::size_t sentence = 0)
{
    IrabWordRow out;
    out.sentence = sentence;
    const std::size_t open = shape.find('?');
    const std::size_t role = shape.find(':');
    // A marker that is absent gives npos, the largest value, so min() picks the one that is there.
    // "noun?A4" is cut at 4 and gives "noun"; "verb" has neither marker and is kept whole.
    out.part = std::string(shape.substr(0, std::min(open, role)));
    if (open != std::string_view::npos) {
        // An open row gets a code and a reason but no role, and a decided row the reverse. A bare
        // "verb" gets none of them.
        out.abstain = std::string(shape.substr(open + 1));
        out.reason = out.abstain + " no cue";
    } else if (role != std::string_view::npos) {
        out.role = std::string(shape.substr(role + 1));
    }
    out.text = "w" + std::to_string(sentence) + out.part;
    return out;
}

IrabAnalysis analysis_of(std::vector<IrabWordRow> rows)
{
    IrabAnalysis out;
    out.rows = std::move(rows);
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        // The row's index makes repeated shapes into different words: the second row of "verb",
        // "noun?A4" reads "w0noun1".
        out.rows[i].text += std::to_string(i);
        // Grows the list until the row's sentence number is a valid index, so a number that is
        // skipped gets an empty sentence.
        while (out.sentences.size() <= out.rows[i].sentence)
            out.sentences.push_back({});
        ++out.sentences[out.rows[i].sentence].words;
        // Only rows with a role count as decided; a bare "verb" adds to the words alone.
        out.sentences[out.rows[i].sentence].decided += out.rows[i].role ? 1 : 0;
    }
    return out;
}

// "verb>a,b" for each pair.
std::vector<std::string> shown(const std::vector<irab::IrabOpenPair>& pairs)
{
    std::vector<std::string> out;
    for (const auto& p : pairs)
        out.push_back(std::to_string(p.verb) + ">" + std::to_string(p.candidates[0]) + "," + std::to_string(p.candidates[1]));
    return out;
}

TEST(IrabOpenPairs, TwoNounsLeftOpenAfterOneVerbMakeAQuestion)
{
    struct Case {
        const char* what;
        std::vector<IrabWordRow> rows;
        std::vector<std::string> pairs;
    };
    // A question needs exactly two rows left open with A4 after a verb of their own sentence. The
    // last case also shows that an open adjective can be one of the two, and that a new verb
    // starts a new question.
    const Case cases[] = {
        {"verb, two open nouns", {row("verb"), row("noun?A4"), row("noun?A4")}, {"0>1,2"}},
        {"a decided word between them", {row("verb"), row("noun?A4"), row("particle:Other"), row("noun?A4")}, {"0>1,3"}},
        {"one open noun has nothing to swap", {row("verb"), row("noun?A4"), row("noun:MafulBihi")}, {}},
        {"three open nouns are more than two readings", {row("verb"), row("noun?A4"), row("noun?A4"), row("noun?A4")}, {}},
        {"open for another reason", {row("verb"), row("noun?A16"), row("noun?A16")}, {}},
        {"no verb before them", {row("noun?A4"), row("noun?A4")}, {}},
        {"the verb in the sentence before",
         {row("verb", 0), row("noun:Fail", 0), row("noun?A4", 1), row("noun?A4", 1)},
         {}},
        {"each verb its own question",
         {row("verb"), row("noun?A4"), row("noun?A4"), row("verb"), row("noun?A4"), row("adjective?A4")},
         {"0>1,2", "3>4,5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<irab::IrabOpenPair> pairs = irab_open_pairs(analysis_of(c.rows), "text");
        EXPECT_EQ(shown(pairs), c.pairs);
        for (const auto& pair : pairs) {
            // Every pair is one the learning commands accept.
            EXPECT_EQ(irab::validate_open_pair(pair), std::nullopt);
            EXPECT_EQ(pair.sentence_key, sentence_key_of("text"));
            ASSERT_TRUE(pair.texts);
            // Slot 0 of texts is the verb, so slot 1 is the first candidate. analysis_of worked on
            // a copy of the rows, so the index it appended has to be added here again.
            EXPECT_EQ((*pair.texts)[1], c.rows[pair.candidates[0]].text + std::to_string(pair.candidates[0]));
            // Reading 0 makes the first candidate the Fail and reading 1 the second, so a
            // candidate's index is also the index of its reading.
            EXPECT_EQ(pair.assignments[0].at(pair.candidates[0]), "Fail");
            EXPECT_EQ(pair.assignments[1].at(pair.candidates[0]), "MafulBihi");
        }
    }
}

TEST(IrabOpenPairs, OnlyThisSentencesOwnPickChangesTheAnalysis)
{
    const IrabAnalysis raw = analysis_of({row("verb"), row("noun?A4"), row("noun?A4")});
    const std::vector<irab::IrabOpenPair> pairs = irab_open_pairs(raw, "text");
    ASSERT_EQ(pairs.size(), 1u);

    // Nothing learnt: the analysis as the rules gave it.
    std::vector<IrabPairAnswer> answers;
    EXPECT_EQ(settle_irab_analysis(raw, pairs, irab::IrabLearningStore{}, &answers), raw);
    // A pair with no match still gets its answer, so answers can be read by the pair's index.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].lookup.match, irab::IrabLearningMatch::None);

    // The second noun picked as the subject of this very sentence.
    irab::IrabLearningStore store;
    // Index 1 is the second candidate, row 2, so row 1 has to become the MafulBihi.
    ASSERT_TRUE(irab::learn_irab_choice(store, pairs[0], 1));
    const IrabAnalysis settled = settle_irab_analysis(raw, pairs, store, &answers);
    // The vector from the call before is passed in again, and its first entry now belongs to this
    // call: the answers are replaced, not appended.
    EXPECT_EQ(answers[0].lookup.match, irab::IrabLearningMatch::Exact);
    EXPECT_EQ(settled.rows[1].role, "MafulBihi");
    EXPECT_EQ(settled.rows[1].case_name, "accusative");
    EXPECT_EQ(settled.rows[2].role, "Fail");
    EXPECT_EQ(settled.rows[2].case_name, "nominative");
    EXPECT_TRUE(settled.rows[2].reason.empty());
    EXPECT_EQ(settled.rows[0], raw.rows[0]);
    // The verb carries no role here, so the count rises from 0 to 2, one for each noun.
    EXPECT_EQ(settled.sentences[0].decided, raw.sentences[0].decided + 2);

    // The same verb and nouns in another sentence: a suggestion only, nothing decided.
    const IrabAnalysis other = analysis_of({row("particle:Other"), row("verb"), row("noun?A4"), row("noun?A4")});
    std::vector<irab::IrabOpenPair> elsewhere = irab_open_pairs(other, "another text");
    ASSERT_EQ(elsewhere.size(), 1u);
    // The made-up words contain their row index, so the shifted rows read differently. Copying the
    // texts makes them the same verb and nouns under another sentence key.
    elsewhere[0].texts = pairs[0].texts;
    EXPECT_EQ(settle_irab_analysis(other, elsewhere, store, &answers), other);
    EXPECT_EQ(answers[0].lookup.match, irab::IrabLearningMatch::Lemma);
}

// The grammar leaves a verb's two unmarked nouns open, and that is the question asked.
TEST(IrabOpenPairs, TheGrammarAsksAboutUnmarkedNounsAndNotAboutMarkedOnes)
{
    // The seed pack is read from the build folder, so it has to be built before this test can run.
    auto grammar = IrabGrammar::open(std::string(CALVERA_BINARY_DIR) + "/data/arabic/orq/seed.orqpack");
    ASSERT_TRUE(grammar) << grammar.error();
    // The verb is vowelled, but neither noun has a case ending, so nothing in the spelling tells
    // the subject from the object.
    const std::string open = "\u0643\u064E\u062A\u064E\u0628\u064E \u0627\u0644\u0637\u0627\u0644\u0628 \u0627\u0644\u062F\u0631\u0633";
    const IrabAnalysis unmarked = analyse_irab_paragraph(**grammar, open);
    EXPECT_EQ(shown(irab_open_pairs(unmarked, open)), (std::vector<std::string>{"0>1,2"}));
    // The same words with a damma ending the first noun and a fatha ending the second. The endings
    // decide both roles and leave no question.
    const std::string marked = "\u0643\u064E\u062A\u064E\u0628\u064E \u0627\u0644\u0637\u0651\u064E\u0627\u0644\u0650\u0628\u064F "
                               "\u0627\u0644\u062F\u0651\u064E\u0631\u0652\u0633\u064E";
    EXPECT_TRUE(irab_open_pairs(analyse_irab_paragraph(**grammar, marked), marked).empty());
}

}
}
