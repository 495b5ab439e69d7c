/*
 * Checks that a relative adjective (nisba) is traced back to its base noun by the expected rule,
 * and that feminine and abstract records can be built from such a reading. The helper flattens
 * each reading into one string, so a single vector comparison covers the vocalised form, the base,
 * the rule, the order and the number of readings. The later tests read record fields directly and
 * follow a chain: a masculine reading goes into feminine_nisba_record, and its result goes into
 * abstract_noun_record.
 */
#include "engines/dalilex-core/noun_nisba/nisba.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "seed_data.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;
using testing_support::seed;

// Each string has the shape "form <base rule>". The callback finds possible bases among the seed
// entries by their bare spelling.
std::vector<std::string> nisbas(std::string_view word)
{
    const auto& data = seed();
    std::vector<std::string> out;
    for (const auto& r : nisba_readings(data, word, [&](std::string_view base) { return entries_by_lemma_bare(data, base); },
                                        "rule"))
        out.push_back(std::string(json_field_str(r, "lemma_vocalized")) + " <" + std::string(json_field_str(r, "_nisba_base")) +
                      " " + std::string(json_field_str(r, "_nisba_rule")) + ">");
    return out;
}

// Expected adjectives pass through this, but bases do not: a base has to match the spelling in the
// record byte for byte.
std::string canon(std::string_view t) { return text::normalize_arabic_marks(t); }

TEST(NisbaReadings, BasesFoundThroughTheRules)
{
    EXPECT_EQ(nisbas("مدرسي"), std::vector<std::string>{canon("مَدْرَسِيّ") + " <مَدْرَسَة NB-TA>"});
    // مَدِينَة loses its yeh (مَدَنِيّ) and, by the plain rule of ta marbuta, keeps it (مَدِينِيّ).
    EXPECT_EQ(nisbas("مدني"), std::vector<std::string>{canon("مَدَنِيّ") + " <مَدِينَة NB-FAIILA>"});
    EXPECT_EQ(nisbas("مديني"), std::vector<std::string>{canon("مَدِينِيّ") + " <مَدِينَة NB-TA>"});
    // فَعِل takes fatha: مَلَكِيّ, never مَلِكِيّ.
    EXPECT_EQ(nisbas("ملكي"), std::vector<std::string>{canon("مَلَكِيّ") + " <مَلِك NB-FAIL>"});
    // The weak endings turn into waw before the yeh of the nisba: first an alef maqsura, then the
    // hamza of a feminine ending.
    EXPECT_EQ(nisbas("معنوي"), std::vector<std::string>{canon("مَعْنَوِيّ") + " <مَعْنًى NB-MAQSURA>"});
    EXPECT_EQ(nisbas("صحراوي"), std::vector<std::string>{canon("صَحْرَاوِيّ") + " <صَحْرَاء NB-MAMDUD>"});
    // Both nouns spelt علم are bases; typed marks choose between them.
    EXPECT_EQ(nisbas("علمي"), (std::vector<std::string>{canon("عِلْمِيّ") + " <عِلْم NB-KEEP>",
                                                        canon("عَلَمِيّ") + " <عَلَم NB-KEEP>"}));
    EXPECT_EQ(nisbas("عِلْمِيّ"), std::vector<std::string>{canon("عِلْمِيّ") + " <عِلْم NB-KEEP>"});
    // The typed fatha stands on the letter before the yeh, where a nisba has kasra, so both bases
    // drop out.
    EXPECT_TRUE(nisbas("علمَي").empty());
}

TEST(NisbaReadings, WordsThatAreNoNisba)
{
    EXPECT_TRUE(nisbas("فتي").empty());    // three letters
    EXPECT_TRUE(nisbas("مدرسة").empty());  // no final yeh
    EXPECT_TRUE(nisbas("مستشفى").empty());
    EXPECT_TRUE(nisbas("كاتبي").empty());  // a participle is no base
    EXPECT_TRUE(nisbas("").empty());
}

TEST(NisbaReadings, ReadingRecordShape)
{
    const auto& data = seed();
    // The last argument is now "lexicon". It comes back in _lexicon_evidence, while source stays
    // "rule-draft".
    const auto readings =
        nisba_readings(data, "مدرسي", [&](std::string_view base) { return entries_by_lemma_bare(data, base); }, "lexicon");
    ASSERT_EQ(readings.size(), 1u);
    const Row& r = readings[0];
    EXPECT_EQ(json_field_str(r, "lemma_bare"), "مدرسي");
    EXPECT_EQ(json_field_str(r, "root"), "درس");
    EXPECT_EQ(json_field_str(r, "pattern_id"), "NIS_RULE");
    EXPECT_EQ(json_field_str(r, "type_ids"), "منسوب");
    EXPECT_EQ(json_field_str(r, "source"), "rule-draft");
    EXPECT_EQ(json_field_str(r, "_lexicon_evidence"), "lexicon");
    EXPECT_TRUE(r.get("_draft_evidence")->is_array());
    EXPECT_EQ(r.get("_verb_attested")->as_bool(), false);
}

}

namespace {

TEST(FeminineNisba, FeminineAndAbstractRecords)
{
    const auto& data = seed();
    auto readings = nisba_readings(data, "مدرسي", [&](std::string_view base) { return entries_by_lemma_bare(data, base); },
                                   "rule");
    ASSERT_EQ(readings.size(), 1u);
    const Row& masculine = readings[0];
    EXPECT_TRUE(is_nisba_entry(data, masculine));
    // The vocalised result is compared without canon, with shadda, fatha and teh marbuta written
    // as escapes, because the order of the marks is itself under test.
    const Row fem = feminine_nisba_record(data, masculine);
    // The shadda is written before the fatha of the ending, as the record writes it.
    EXPECT_EQ(json_field_str(fem, "lemma_vocalized"), "مَدْرَسِي\u0651\u064E\u0629");
    EXPECT_EQ(json_field_str(fem, "lemma_bare"), "مدرسية");
    EXPECT_EQ(json_field_str(fem, "gender"), "feminine");
    EXPECT_EQ(json_field_str(fem, "_nisba_masculine"), json_field_str(masculine, "lemma_vocalized"));
    EXPECT_EQ(json_field_str(fem, "_nisba_rule"), "NB-TA");
    EXPECT_EQ(json_field_str(fem, "_lexicon_evidence"), "rule");
    // The abstract noun is made from the feminine record, not from the masculine one, as it shares
    // the feminine's ending.
    const Row abstract = abstract_noun_record(fem);
    EXPECT_EQ(json_field_str(abstract, "pattern_id"), "NIS_ABSTRACT");
    EXPECT_EQ(json_field_str(abstract, "type_ids"), "مصدر صناعي");
    EXPECT_EQ(canon(json_field_str(abstract, "_rule_plurals")), canon("مَدْرَسِيَّات"));
    EXPECT_EQ(json_field_str(abstract, "_nisba_kind"), "abstract");

    // A form with tanween on the shadda-bearing yeh keeps one shadda.
    Row tanween = masculine;
    // The row is a copy, so changing _vocalized here leaves the masculine reading as it was.
    tanween.set("_vocalized", calvera::json::Value(canon("مَدْرَسِيٌّ")));
    EXPECT_EQ(json_field_str(feminine_nisba_record(data, tanween), "lemma_vocalized"), "مَدْرَسِي\u0651\u064E\u0629");
    // Neither the entry nor an analysis gives a rule.
    Row held;
    held.set("_nisba_base", calvera::json::Value("x"));
    held.set("_vocalized", calvera::json::Value("قرطاسيّ"));
    EXPECT_EQ(json_field_str(feminine_nisba_record(data, held), "_nisba_rule"), "held_nisba");
    // "ab" does not have the ending the plural is built on, so the plural field reads as empty.
    EXPECT_EQ(json_field_str(abstract_noun_record(Row{{"_vocalized", calvera::json::Value("ab")}}), "_rule_plurals"), "");
    // A plain noun of the lexicon is no nisba.
    EXPECT_FALSE(is_nisba_entry(data, *testing_support::seed_entry("كِتَاب")));
}

}
