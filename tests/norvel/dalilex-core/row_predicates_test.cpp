/*
 * Checks the row predicates and filters, the declension label and vocalized lemma of an entry, and
 * the one-line timing report. Rows are mostly built in place so that each differs from its
 * neighbour in a single member; the seed data serves where patterns or real entries are needed.
 * Many checks settle what an absent or empty member means, which differs from function to
 * function.
 */
#include "engines/dalilex-core/api/presence_profile.h"
#include "engines/dalilex-core/api/row_predicates.h"
#include "engines/dalilex-core/nouns/entry_lemma.h"

#include "seed_data.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera;
using namespace calvera::dalilex;

TEST(RowPredicates, DraftsRootsAndSources)
{
    // The three rows share a root and differ only in evidence: the exact text, a longer text that
    // begins the same, and a number. Only the exact text makes a draft.
    const Row draft{{"_lexicon_evidence", json::Value("lexicon-draft")}, {"root", json::Value("كتب")}};
    const Row near{{"_lexicon_evidence", json::Value("lexicon-draft-x")}, {"root", json::Value("كتب")}};
    const Row number{{"_lexicon_evidence", json::Value(3)}, {"root", json::Value("كتب")}};
    EXPECT_TRUE(row_is_draft(draft));
    EXPECT_FALSE(row_is_draft(near));
    EXPECT_FALSE(row_is_draft(number));
    // The root is equal, yet a draft row is refused; the row with the near-miss evidence passes.
    EXPECT_FALSE(row_matches_root(draft, "كتب"));
    EXPECT_TRUE(row_matches_root(near, "كتب"));
    // An empty root matches nothing here, whereas the next check accepts empty lemma and root as
    // equal to absent ones.
    EXPECT_FALSE(row_matches_root(Row{}, ""));
    EXPECT_TRUE(row_matches_lemma_and_root(Row{}, "", Row{}));
    const Row entry{{"lemma_vocalized", json::Value("كِتَاب")}, {"root", json::Value("كتب")}};
    // The added tanween does not contradict the lemma, while the fatha in the next check clashes
    // with its kasra. A bare lemma accepts a marked form.
    EXPECT_TRUE(row_matches_root_and_form(entry, "كتب", Row{{"form", json::Value("كِتَابٌ")}}));
    EXPECT_FALSE(row_matches_root_and_form(entry, "كتب", Row{{"form", json::Value("كَتَاب")}}));
    EXPECT_TRUE(row_matches_root_and_form(Row{{"lemma_vocalized", json::Value("كتاب")}, {"root", json::Value("كتب")}}, "كتب",
                                          Row{{"form", json::Value("كِتَاب")}}));
    // Final alef maqsura counts as weak; an empty root has no last letter and is not weak.
    EXPECT_TRUE(row_root_ends_weak(Row{{"root", json::Value("رمى")}}));
    EXPECT_FALSE(row_root_ends_weak(Row{{"root", json::Value("")}}));
    // A type_id of 0 is treated like no id, so it matches nullopt; 5 does not.
    const Row arabize{{"source", json::Value("arabize")}, {"type_id", json::Value(0)}};
    EXPECT_TRUE(row_is_arabize_with_ids(arabize, std::nullopt, std::nullopt));
    EXPECT_FALSE(row_is_arabize_with_ids(Row{{"source", json::Value("arabize")}, {"type_id", json::Value(5)}}, std::nullopt,
                                         std::nullopt));
    // Only the first row passes: the second has an empty arabize_id and the third comes from
    // another source.
    const auto kept = keep_arabize_rows({Row{{"source", json::Value("arabize")}, {"arabize_id", json::Value("A1")}},
                                         Row{{"source", json::Value("arabize")}, {"arabize_id", json::Value("")}},
                                         Row{{"source", json::Value("core")}, {"arabize_id", json::Value("A2")}}});
    EXPECT_EQ(kept.size(), 1u);
    // The "" in the source list admits the row without a source, so two of three rows stay.
    const auto sources = nouns::keep_rows_of_sources(
        {Row{{"source", json::Value("core")}}, Row{}, Row{{"source", json::Value("other")}}}, {"core", ""});
    EXPECT_EQ(sources.size(), 2u);
    // An empty source list keeps nothing; it does not mean "no filter".
    EXPECT_TRUE(nouns::keep_rows_of_sources({Row{}}, {}).empty());
    EXPECT_EQ(json_field_str(lemma_row("كِتَاب"), "lemma_vocalized"), "كِتَاب");
}

TEST(EntryLemma, DeclensionLabelAndVocalizedLemma)
{
    const auto& data = testing_support::seed();
    nouns::NounDataSet empty;
    // With an empty data set the label can come only from the row. "DECL.DIPTOTE" alone is not
    // enough and falls back to "triptote"; the longer id in the next check counts.
    EXPECT_EQ(nouns::declension_label(empty, Row{{"type_ids", json::Value("X|DECL.DIPTOTE")}}), "triptote");
    EXPECT_EQ(nouns::declension_label(empty, Row{{"type_ids", json::Value("X|DECL.DIPTOTE.NAME")}}), "diptote");
    EXPECT_EQ(nouns::declension_label(empty, Row{{"_lemma_diptote", json::Value(true)}}), "diptote");
    EXPECT_EQ(nouns::declension_label(empty, Row{{"_declension", json::Value("indeclinable")}}), "indeclinable");
    EXPECT_EQ(nouns::declension_label(data, *testing_support::seed_entry("صَحْرَاء")), "diptote");
    EXPECT_EQ(nouns::declension_label(data, *testing_support::seed_entry("كِتَاب")), "triptote");

    // A "_vocalized" member wins even when it is empty, so lemma_vocalized is not consulted.
    EXPECT_EQ(nouns::entry_vocalized_lemma(data, Row{{"_vocalized", json::Value("")}, {"lemma_vocalized", json::Value("x")}}),
              "");
    // Without "_vocalized", a bare lemma takes the marks of its pattern filled with its root.
    const Row bare{{"lemma_vocalized", json::Value("مكتب")}, {"root", json::Value("كتب")}, {"pattern_id", json::Value("MAFAL")}};
    EXPECT_EQ(nouns::entry_vocalized_lemma(data, bare), "مَكْتَب");
    // The typed damma clashes with the fatha of مَكْتَب, so the lemma is returned as written
    // instead of being overwritten by the pattern.
    const Row contradicts{{"lemma_vocalized", json::Value("مُكتب")}, {"root", json::Value("كتب")}, {"pattern_id", json::Value("MAFAL")}};
    EXPECT_EQ(nouns::entry_vocalized_lemma(data, contradicts), "مُكتب");
}

TEST(PresenceProfile, LineShape)
{
    PresenceProfile profile("كتب");
    profile.record("split");
    profile.record("lookup");
    profile.record("split");
    const std::string line = profile.line();
    // Timings vary between runs, so only the shape of the line is checked. rfind with position 0
    // is a starts-with test.
    ASSERT_EQ(line.rfind("PRESENCE_PROFILE {\"stages_ms\":{", 0), 0u);
    EXPECT_NE(line.find("\"lookup\":"), std::string::npos);
    EXPECT_NE(line.find(",\"total_ms\":"), std::string::npos);
    EXPECT_EQ(line.substr(line.size() - std::string("\"word\":\"كتب\"}").size()), "\"word\":\"كتب\"}");
    // The tag takes 16 characters and the separating space is at index 16, so from 17 on the JSON
    // must contain no space.
    EXPECT_EQ(line.find(' ', 17), std::string::npos);
    ::testing::internal::CaptureStderr();
    // finish is called twice, but only one line may reach stderr.
    profile.finish();
    profile.finish();
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1);
}

}
