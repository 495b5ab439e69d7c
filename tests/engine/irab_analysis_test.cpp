/*
 * Checks the analysis that gives Arabic words their grammatical role and case, using a grammar
 * opened from the seed pack in the build directory. The pack has to be built before these tests
 * run. `analyse_irab_paragraph` splits a paragraph into sentences and returns one list of rows for
 * all of them, each row pointing back to its sentence and its bytes.
 */
#include "engine/cmd/view/irab_analysis.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

std::string seed_pack() { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/orq/seed.orqpack"; }

// Opens the pack once and shares it between the tests. The static pointer keeps the grammar alive
// for as long as the returned reference may be used.
const IrabGrammar& grammar()
{
    static const std::shared_ptr<const IrabGrammar> opened = [] {
        auto g = IrabGrammar::open(seed_pack());
        if (!g) {
            ADD_FAILURE() << g.error();
            return std::shared_ptr<const IrabGrammar>();
        }
        return *g;
    }();
    return *opened;
}

// "word role.case" for each analysed word; a word without a role shows "-".
std::vector<std::string> summary(const IrabAnalysis& analysis)
{
    std::vector<std::string> out;
    for (const IrabWordRow& row : analysis.rows) {
        std::string line = row.text + " " + row.role.value_or("-");
        // A word can have a role without a case, as the verbs below do: they read "Other" with
        // nothing after it.
        if (row.case_name)
            line += "." + *row.case_name;
        out.push_back(line);
    }
    return out;
}

TEST(IrabAnalysis, WordsGetTheRolesAndCasesOfTheirSentence)
{
    struct Case {
        std::string_view text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"كَتَبَ الطَّالِبُ الدَّرْسَ",
         {"كَتَبَ Other", "الطَّالِبُ Fail.nominative", "الدَّرْسَ MafulBihi.accusative"}},
        // Each sentence is analysed on its own: the second verb starts a sentence of its own.
        {"جَلَسَ الطَّالِبُ. كَتَبَ الطَّالِبُ الدَّرْسَ",
         {"جَلَسَ Other", "الطَّالِبُ Fail.nominative", "كَتَبَ Other", "الطَّالِبُ Fail.nominative",
          "الدَّرْسَ MafulBihi.accusative"}},
        // Latin words and digits stay out of the rows; the Arabic ones keep their places.
        {"Calvera 12", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(summary(analyse_irab_paragraph(grammar(), c.text)), c.words);
    }
}

TEST(IrabAnalysis, RowsCarryTheirByteRangesAndSentences)
{
    const std::string text = "جَلَسَ الطَّالِبُ. كَتَبَ الطَّالِبُ الدَّرْسَ";
    const IrabAnalysis analysis = analyse_irab_paragraph(grammar(), text);
    ASSERT_EQ(analysis.rows.size(), 5U);
    ASSERT_EQ(analysis.sentences.size(), 2U);
    for (const IrabWordRow& row : analysis.rows) {
        SCOPED_TRACE(row.text);
        // Ranges are bytes counted from the start of the paragraph, not of the sentence, so the
        // same slice works for words of the second sentence.
        EXPECT_EQ(text.substr(row.start, row.end - row.start), row.text);
    }
    // Rows run on across sentences: the first has two words, rows 0 and 1, so row 2 opens the
    // second.
    EXPECT_EQ(analysis.rows[1].sentence, 0U);
    EXPECT_EQ(analysis.rows[2].sentence, 1U);
    EXPECT_EQ(analysis.sentences[1].words, 3U);
    EXPECT_EQ(analysis.sentences[1].decided, 3U);
    EXPECT_EQ(analysis.rows[0].part, "verb");
    EXPECT_EQ(analysis.rows[1].part, "noun");
}

TEST(IrabAnalysis, AWordTheRulesCannotDecideSaysWhy)
{
    // Without marks the object and the subject cannot be told apart by their endings.
    const IrabAnalysis analysis = analyse_irab_paragraph(grammar(), "كتب الطالب الدرس");
    ASSERT_EQ(analysis.rows.size(), 3U);
    bool undecided = false;
    for (const IrabWordRow& row : analysis.rows) {
        // A row has either a role or a reason, never both and never neither. Which word stays
        // undecided is left open; the test only asks for at least one.
        if (!row.role) {
            undecided = true;
            EXPECT_FALSE(row.reason.empty()) << row.text;
        } else {
            EXPECT_TRUE(row.reason.empty()) << row.text;
        }
    }
    EXPECT_TRUE(undecided);
}

TEST(IrabAnalysis, AMissingOrBrokenPackFailsToOpen)
{
    // The first path doesn't exist. The second is a real file with other contents, so opening has
    // to look at what it reads.
    EXPECT_FALSE(IrabGrammar::open(std::string(CALVERA_BINARY_DIR) + "/no-such.orqpack").has_value());
    EXPECT_FALSE(IrabGrammar::open(std::string(CALVERA_SOURCE_DIR) + "/CMakeLists.txt").has_value());
}

}
}
