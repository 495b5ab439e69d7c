#include "engines/dalilex-core/noun_nisba/held_nisba.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

Row row(std::initializer_list<std::pair<std::string_view, std::string_view>> members)
{
    Row r;
    for (const auto& [key, value] : members)
        r.set(std::string(key), json::Value(value));
    return r;
}

// The verbal noun رُقِيّ (rising) beside two nouns a nisba rule could take as the base of the
// same letters.
void fill_masdar_data(NounDataSet& data)
{
    data.entries = {
        row({{"lemma_bare", "رقي"}, {"lemma_vocalized", "رُقِيّ"}, {"root", "رقي"}, {"type_ids", "مصدر"}}),
        row({{"lemma_bare", "رقية"}, {"lemma_vocalized", "رُقْيَة"}, {"root", "رقي"}, {"type_ids", "اسم"}}),
        row({{"lemma_bare", "راق"}, {"lemma_vocalized", "رَاقٍ"}, {"root", "رقي"}, {"type_ids", "اسم فاعل"}}),
    };
    data.lemma_bare_index = {{"رقي", {0}}, {"رقية", {1}}, {"راق", {2}}};
}

Row candidate(std::string_view base, std::string_view rule)
{
    return row({{"lemma_bare", "رقي"}, {"_vocalized", "رُقِيّ"}, {"root", "رقي"}, {"_nisba_base", base}, {"_nisba_rule", rule}});
}

TEST(HeldNisba, AVerbalNounHoldsTheNisbaBackAndRecordsIt)
{
    NounDataSet data;
    fill_masdar_data(data);
    EXPECT_FALSE(hold_nisba_for_masdar(data, candidate("رُقْيَة", "drop_ta"), {}, "رقي"));
    EXPECT_TRUE(data.held_nisbas.empty());

    const std::vector<Row> readings = {data.entries[0]};
    EXPECT_TRUE(hold_nisba_for_masdar(data, candidate("رُقْيَة", "drop_ta"), readings, "رقي"));
    EXPECT_TRUE(hold_nisba_for_masdar(data, candidate("رُقْيَة", "drop_ta"), readings, "رقي"));  // once only
    EXPECT_TRUE(hold_nisba_for_masdar(data, candidate("رَاقٍ", ""), readings, "رقي"));
    const auto key = std::make_pair(std::string("رقي"), masdar_key(data.entries[0]));
    ASSERT_EQ(data.held_nisbas.count(key), 1u);
    // A base known only as a participle is "only derived", and sorts after the other.
    EXPECT_EQ(data.held_nisbas.at(key),
              (std::set<HeldNisba>{{"رُقْيَة", "drop_ta", false}, {"رَاقٍ", "held_nisba", true}}));

    // Held without a record: the evidence is a mere candidate, or the base has no entry.
    Row weak = candidate("رُقْيَة", "other");
    weak.set("_lexicon_evidence", json::Value("candidate"));
    EXPECT_TRUE(hold_nisba_for_masdar(data, weak, readings, "رُقِيّ"));
    EXPECT_TRUE(hold_nisba_for_masdar(data, candidate("سَمَاء", "x"), readings, "رُقِيّ"));
    EXPECT_EQ(data.held_nisbas.size(), 1u);
}

TEST(HeldNisba, WhatDoesNotHoldBack)
{
    NounDataSet data;
    fill_masdar_data(data);
    // Not a dictionary entry as it stands (a drafted reading), or a nisba reading itself.
    Row drafted = data.entries[0];
    drafted.set("_lexicon_evidence", json::Value("rule"));
    Row nisba_kind = data.entries[0];
    nisba_kind.set("_nisba_kind", json::Value("feminine"));
    // A verbal noun with a vowel the candidate lacks on the same letter.
    NounDataSet other;
    fill_masdar_data(other);
    other.entries[0].set("lemma_vocalized", json::Value("رَقِيّ"));
    for (const auto& reading : {drafted, nisba_kind}) {
        EXPECT_FALSE(hold_nisba_for_masdar(data, candidate("رُقْيَة", "r"), {reading}, "رقي"));
    }
    EXPECT_FALSE(hold_nisba_for_masdar(other, candidate("رُقْيَة", "r"), {other.entries[0]}, "رقي"));

    // An abstract reading of the same word drops the candidate without a record; one that differs
    // in its vocalised form does not.
    Row abstract = candidate("رُقْيَة", "r");
    abstract.set("_nisba_kind", json::Value("abstract"));
    EXPECT_TRUE(hold_nisba_for_masdar(data, candidate("رُقْيَة", "r"), {abstract}, "رقي"));
    abstract.set("_vocalized", json::Value("رُقِيَّة"));
    EXPECT_FALSE(hold_nisba_for_masdar(data, candidate("رُقْيَة", "r"), {abstract}, "رقي"));
    EXPECT_TRUE(data.held_nisbas.empty());
}

TEST(HeldNisba, HeldNisbaOfTakesTheLeastRecordOverBothForms)
{
    NounDataSet data;
    fill_masdar_data(data);
    data.nisba_base_rules = {{"drop_ta", "", "", "", "", 0}};
    data.entries[0].set("_vocalized", json::Value("رُقِيّ"));
    data.entries[0].set("lemma_vocalized", json::Value("رقي"));
    const Row& masdar = data.entries[0];
    std::vector<std::string> asked;
    const auto analyse = [&](std::string_view form) {
        asked.emplace_back(form);
        const std::lock_guard lock(data.held_nisbas_lock);
        if (form == "رقي")
            data.held_nisbas[{std::string(form), masdar_key(masdar)}].insert({"رَاقٍ", "held_nisba", true});
        else
            data.held_nisbas[{std::string(form), masdar_key(masdar)}].insert({"رُقْيَة", "drop_ta", false});
    };
    const auto held = held_nisba_of(data, masdar, analyse);
    EXPECT_EQ(asked, (std::vector<std::string>{"رُقِيّ", "رقي"}));
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, (HeldNisbaChoice{"رُقْيَة", "drop_ta"}));
    NounDataSet fresh;
    fill_masdar_data(fresh);
    EXPECT_FALSE(held_nisba_of(fresh, fresh.entries[1], [](std::string_view) {}));
}

TEST(HeldNisba, VowelSourceHomograph)
{
    NounDataSet data;
    data.entries = {
        row({{"v", "علم"}, {"source", "lexicon"}}),
        row({{"v", "عِلْم"}, {"source", "lexicon"}}),
        row({{"v", "عِلْمٌ"}, {"source", "lexicon"}}),   // tanween: never a lemma's spelling
        row({{"v", "عِلَم"}, {"source", "arabize"}}),
        row({{"v", "عَلَم"}, {"source", "lexicon"}}),
    };
    const auto form = [](const Row& r) { return std::string(json_field_str(r, "v")); };
    EXPECT_EQ(&vowel_source_homograph(data, data.entries[0], {0}, form), &data.entries[0]);
    EXPECT_EQ(&vowel_source_homograph(data, data.entries[0], {0, 1, 2}, form), &data.entries[1]);
    // Two candidates that disagree with each other: no choice is safe.
    EXPECT_EQ(&vowel_source_homograph(data, data.entries[0], {1, 4}, form), &data.entries[0]);
    // A lexicon noun takes no vowels from an arabized homograph; an arabized one may.
    EXPECT_EQ(&vowel_source_homograph(data, data.entries[0], {3}, form), &data.entries[0]);
    Row arabized = data.entries[0];
    arabized.set("source", json::Value("arabize"));
    EXPECT_EQ(&vowel_source_homograph(data, arabized, {3}, form), &data.entries[3]);
}

TEST(HeldNisba, PruneAbstractReadings)
{
    NounDataSet data;
    fill_masdar_data(data);
    const auto reading = [](std::string pos, std::string kind, std::string evidence, std::string prefix) {
        WordAnalysis a;
        a.pos = std::move(pos);
        a.lemma = "رُقِيَّة";
        a.prefix = std::move(prefix);
        if (!kind.empty())
            a.extra["nisba_kind"] = json::Value(kind);
        if (!evidence.empty())
            a.extra["lexicon_evidence"] = json::Value(evidence);
        return a;
    };
    const auto score = [](double s) { return [s](const WordAnalysis&) { return s; }; };
    // A candidate abstract reading after a proclitic goes even alone.
    std::vector<WordAnalysis> alone = {reading("noun", "abstract", "candidate", "و")};
    prune_abstract_nisba_readings(data, alone, {}, score(0.5));
    EXPECT_TRUE(alone.empty());

    // A plain noun of score exactly 1: the weak test only, so non-candidate abstract readings stay.
    std::vector<WordAnalysis> weak = {reading("noun", "", "", ""), reading("noun", "abstract", "rule", ""),
                                      reading("noun", "abstract", "candidate", "")};
    prune_abstract_nisba_readings(data, weak, {}, score(1.0));
    ASSERT_EQ(weak.size(), 2u);
    EXPECT_EQ(weak[1].extra.at("lexicon_evidence").str(), "rule");

    // A strong plain reading: abstract readings stay only with a listed base.
    std::vector<WordAnalysis> strong = {reading("noun", "", "", ""), reading("noun", "abstract", "rule", ""),
                                        reading("noun", "abstract", "rule", "")};
    strong[2].extra["base_lemma"] = json::Value("رُقْيَة");
    prune_abstract_nisba_readings(data, strong, {}, score(0.5));
    ASSERT_EQ(strong.size(), 2u);
    EXPECT_EQ(strong[1].extra.at("base_lemma").str(), "رُقْيَة");

    // No plain reading anywhere: nothing more goes.
    std::vector<WordAnalysis> none = {reading("noun", "abstract", "candidate", "")};
    prune_abstract_nisba_readings(data, none, {}, score(0.0));
    EXPECT_EQ(none.size(), 1u);
}

}
