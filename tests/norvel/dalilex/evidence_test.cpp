/*
 * Checks how strongly a word reading is supported, and the filters and letter tests that go with
 * it. Readings are mostly built by hand and given a numeric tier, where a lower number means
 * better evidence. The tier rules are tried in order, so many rows exist to show which rule wins
 * when two could apply. One test runs the same function over readings from the built noun
 * database, where the engine calls it through a callback. The filter tests then use the tier as an
 * upper limit.
 */
#include "engines/dalilex/analysis/evidence.h"
#include "engines/dalilex/analysis/filters.h"
#include "engines/dalilex/analysis/letters.h"

#include "engines/dalilex-core/nouns/loader.h"
#include "engines/dalilex-core/nouns/noun_readings_entry.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::analysis;

// Builds a reading with just the fields the tier rules need. Everything else keeps its default, so
// a row's result depends only on what the row shows.
WordAnalysis reading(std::string pos, std::string source, std::initializer_list<std::pair<const char*, json::Value>> extras)
{
    WordAnalysis a;
    a.pos = std::move(pos);
    a.source = std::move(source);
    for (const auto& [k, v] : extras)
        a.extra[k] = v;
    return a;
}

TEST(EvidenceTier, TheRulesInTheirOrder)
{
    VerbRows verbs;
    // The type id is stored as text and the present id as a number, while the reading holds 3 and
    // 7 as integers, so the comparison has to accept both kinds of cell.
    Row arabized;
    arabized.set("source", json::Value("arabize"));
    arabized.set("type_id", json::Value("3"));
    arabized.set("present_id", json::Value(7));
    verbs.rows = {arabized};
    // by_root maps a root to positions in rows; the 0 refers to the single row above and must be
    // kept in step with it.
    verbs.by_root = {{"تلفز", {0}}};
    struct Case {
        WordAnalysis a;
        double tier;
    };
    // This noun has no evidence of its own. It gets tier 1 because its root, type id and present
    // id all agree with the verb row whose source is arabize.
    WordAnalysis noun_of_arabized_verb = reading("noun", "", {});
    noun_of_arabized_verb.root = "تلفز";
    noun_of_arabized_verb.type_id = 3;
    noun_of_arabized_verb.present_id = 7;
    WordAnalysis without_present = noun_of_arabized_verb;
    // With the present id missing, the verb row no longer matches and the noun drops to the
    // default tier 2.
    without_present.present_id.reset();
    const Case cases[] = {
        {reading("noun", "", {{"template_candidate", json::Value(true)}}), 3},
        {reading("noun", "", {{"template_candidate", json::Value("true")}}), 2},  // a text is not the boolean
        {reading("noun", "", {{"lexicon_evidence", json::Value("candidate")}}), 3},
        {reading("noun", "", {{"lexicon_evidence", json::Value("user")}}), 0.25},
        {reading("noun", "user", {}), 0.25},
        {reading("noun", "", {{"plural_rule_id", json::Value("lexicon-draft")}}), 0.5},
        {reading("noun", "", {{"lexicon_evidence", json::Value("lexicon-draft")}, {"lexicon_attested", json::Value(true)}}), 0.5},
        {reading("noun", "", {{"lexicon_attested", json::Value(true)}}), 0},
        // A rule-made plural falls through to the later rules.
        {reading("noun", "", {{"lexicon_attested", json::Value(true)}, {"candidate", json::Value(true)}, {"plural_rule_id", json::Value("x")}}), 2},
        {reading("noun", "", {{"verb_attested", json::Value(true)}}), 1},
        {reading("verb", "arabize", {}), 1},
        {reading("verb", "core", {}), 2},
        {noun_of_arabized_verb, 1},
        {without_present, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tier);
        // Exact comparison of doubles is fine here, since 0.25, 0.5 and the whole numbers are
        // represented exactly.
        EXPECT_EQ(evidence_tier_of(verbs, c.a), c.tier);
    }
}

TEST(WordPresence, KnownAndCandidateOnly)
{
    // The first member says that there is a reading at all, the second that none of the readings
    // is firm. No readings gives false for both, and one firm reading beside a candidate is enough
    // to clear the second.
    EXPECT_EQ(word_presence_of({}), (WordPresence{false, false}));
    const auto candidate = reading("noun", "", {{"template_candidate", json::Value(true)}});
    const auto firm = reading("noun", "core", {});
    EXPECT_EQ(word_presence_of({candidate}), (WordPresence{true, true}));
    EXPECT_EQ(word_presence_of({candidate, firm}), (WordPresence{true, false}));
    EXPECT_TRUE(is_firm_reading(firm));
    // An abstract nisba is not firm even though it has no candidate mark.
    EXPECT_FALSE(is_firm_reading(reading("noun", "", {{"nisba_kind", json::Value("abstract")}})));
}

TEST(EvidenceTier, SeedNounReadings)
{
    nouns::EngineLoadOptions options;
    const std::string root = std::string(CALVERA_BINARY_DIR) + "/data/arabic/engine";
    options.main_db = root + "/db/dalilex.db";
    options.nouns_db = root + "/db/nouns.db";
    options.sources = {"core", "rule-draft"};
    auto data = nouns::load_noun_data_set(options.nouns_db, options, {});
    ASSERT_TRUE(data) << data.error().message();
    // The verb table is left empty, so no noun can gain its tier from a verb in this test. The
    // callback below holds it by reference, so it must outlive the engine.
    const VerbRows verbs;
    nouns::NounLookupEngine engine;
    engine.evidence_tier_of = [&](const WordAnalysis& a) { return evidence_tier_of(verbs, a); };
    // The lexicon's كِتَاب is attested; the nisba the rules make of عِلْم is not.
    bool attested = false;
    // One matching reading is enough, as the word may have others. The lemma is compared without
    // the article that the looked-up word carries.
    for (const auto& a : nouns::noun_readings_of_word(**data, "الكتاب", engine))
        attested = attested || (a.lemma == "كِتَاب" && evidence_tier_of(verbs, a) == 0);
    EXPECT_TRUE(attested);
    for (const auto& a : nouns::noun_readings_of_word(**data, "علمي", engine)) {
        // Readings not made by a nisba rule are skipped, because the word can also have readings
        // that are attested.
        if (a.extra.contains("nisba_rule")) {
            EXPECT_GT(evidence_tier_of(verbs, a), 0) << a.vocalized;
        }
    }
}

}

namespace {

using namespace calvera::dalilex;
using namespace calvera::dalilex::analysis;

// Options that are not set do not restrict anything, so the default options accept the reading.
TEST(AnalysisFilters, OptionsInTheirOrder)
{
    const VerbRows verbs;
    WordAnalysis a;
    a.pos = "noun";
    a.root = "سءل";
    a.root_norm = "سأل";
    a.evidence_tier = 0.5;
    EXPECT_TRUE(analysis_matches_options({}, a, verbs));
    EXPECT_TRUE(analysis_matches_options({.pos = "noun"}, a, verbs));
    EXPECT_FALSE(analysis_matches_options({.pos = "verb"}, a, verbs));
    // The stored root is سءل, so the match comes from root_norm. The next line, with a plain alif,
    // fits neither spelling.
    EXPECT_TRUE(analysis_matches_options({.root = "سأل"}, a, verbs));  // the normalised root
    EXPECT_FALSE(analysis_matches_options({.root = "سال"}, a, verbs));
    EXPECT_FALSE(analysis_matches_options({.tense_id = 101}, a, verbs));  // no tense at all
    EXPECT_TRUE(analysis_matches_options({.max_evidence_tier = 1.0}, a, verbs));
    EXPECT_FALSE(analysis_matches_options({.max_evidence_tier = 0.25}, a, verbs));
    // Every ordered comparison with NaN is false, so the limit must be tested in a way that turns
    // this into a refusal.
    EXPECT_FALSE(analysis_matches_options({.max_evidence_tier = std::nan("")}, a, verbs));
    a.evidence_tier.reset();  // measured: nothing particular, tier 2
    EXPECT_FALSE(analysis_matches_options({.max_evidence_tier = 1.0}, a, verbs));
    // The limit is inclusive: tier 2 passes a maximum of 2.0.
    EXPECT_TRUE(analysis_matches_options({.max_evidence_tier = 2.0}, a, verbs));
}

}

namespace {

using namespace calvera::dalilex::analysis;

TEST(LetterPredicates, EndsRootsAndSlots)
{
    // The count is in letters, not bytes: the word has 5 letters, so removing 2 leaves 3, and
    // removing 5 or 9 leaves nothing.
    EXPECT_EQ(without_last_chars("مدرسة", 2), "مدر");
    EXPECT_EQ(without_last_chars("مدرسة", 0), "مدرسة");
    EXPECT_EQ(without_last_chars("مدرسة", 5), "");
    EXPECT_EQ(without_last_chars("مدرسة", 9), "");
    const auto root = [](const char* r) {
        calvera::dalilex::Row row;
        row.set("root", calvera::json::Value(r));
        return row;
    };
    // Only the first root meets both conditions, four letters and a weak last one. The others end
    // in a strong letter, have three letters, have more than four, or have no root at all.
    const std::vector<calvera::dalilex::Row> rows = {root("سلقى"), root("دحرج"), root("رمي"), root("اطمأنا"), calvera::dalilex::Row{}};
    EXPECT_TRUE(is_weak_final_quadriliteral(rows, 0));
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_FALSE(is_weak_final_quadriliteral(rows, i)) << i;
    EXPECT_TRUE(is_root_slot_digit(U'1'));
    EXPECT_TRUE(is_root_slot_digit(U'5'));
    EXPECT_FALSE(is_root_slot_digit(U'0'));
    EXPECT_FALSE(is_root_slot_digit(U'6'));
    // U+0661 is the Arabic-Indic digit one; only the ASCII digits 1 to 5 name a root slot.
    EXPECT_FALSE(is_root_slot_digit(U'\u0661'));
    EXPECT_TRUE(ends_with_waw_or_ya("يدعو"));
    EXPECT_TRUE(ends_with_waw_or_ya("يرمي"));
    // The last letter here is alif maqsura, which looks like ya but is a different character.
    EXPECT_FALSE(ends_with_waw_or_ya("رمى"));
    EXPECT_FALSE(ends_with_waw_or_ya(""));
}

}
