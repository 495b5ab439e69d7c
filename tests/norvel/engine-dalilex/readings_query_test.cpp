#include "readings_query_fixtures.h"

#include "engines/engine-dalilex/readings/readings_query.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include <gtest/gtest.h>

#include "base/sha256.h"

#include <set>

namespace calvera::dalilex::readings_test {
namespace {

TEST(ReadingsQuery, AnswerOfAVerb)
{
    const json::Value answer = query("كَتَبْتُ");
    EXPECT_EQ(text(answer, "schema"), "readings-v1");
    EXPECT_EQ(text(answer, "manifest").size(), 64u);
    EXPECT_EQ(text(answer, "result_kind"), "exact");
    EXPECT_EQ(*answer.get("normalised"), json::Value(false));
    EXPECT_EQ(*answer.get("trusted_pair"), json::Value(false));
    EXPECT_EQ(answer.get("decision")->to_compact(), R"({"ambiguous":false,"best_tier":"held_lexical","class":"verb","decided":true})");
    const json::Array& readings = *answer.get("readings")->as_array();
    ASSERT_EQ(readings.size(), 1u);
    const json::Value& r = readings[0];
    EXPECT_EQ(r.as_object()->size(), 37u);
    const std::pair<const char*, const char*> fields[] = {
        {"vocalized", "كَتَبْتُ"}, {"lemma", "كَتَبَ"}, {"root", "كتب"}, {"pos", "verb"}, {"pos_fine", "n/a"},
        {"pattern_id", "cell:1:1:11:41"}, {"person", "1s"}, {"tense", "past"}, {"mood", "n/a"}, {"state", "n/a"},
        {"case_forms", "n/a"}, {"declension", "n/a"}, {"verb_form", "form1_u"}, {"weak_class", "sound_fa3ala"},
        {"rank_tier", "held_lexical"}, {"source", "arabize"}, {"row_status", "source"}, {"stem", "كَتَبْتُ"}};
    for (const auto& [key, value] : fields)
        EXPECT_EQ(text(r, key), value) << key;
    EXPECT_EQ(r.get("gender")->to_compact(), R"(["m","f"])");
    EXPECT_EQ(r.get("number")->to_compact(), R"("singular")");
    EXPECT_EQ(r.get("rank")->to_compact(), "0");
    EXPECT_EQ(r.get("extras")->to_compact(), R"({"arabize":{"person_id":41,"present_id":1,"tense_id":11,"type_id":1},)"
                                           R"("basis":{"gender":"cell_label","number":"cell_label"},"voice":"active"})");
    EXPECT_TRUE(text(r, "reading_id").starts_with("rd_") && text(r, "reading_id").size() == 19);
    EXPECT_TRUE(text(r, "lexeme_id").starts_with("lx_") && text(r, "lexeme_id").size() == 19);
    EXPECT_EQ(r.get("pieces")->to_compact(),
              R"([{"end":12,"kind":"stem","start":0,"text":"كَتَبْ","unlocated":false},)"
              R"({"affix_id":"afx_subj_1s","end":16,"kind":"pronoun_subject","start":12,"text":"تُ"}])");

    // The identity is the reading's, not the spelling's: the bare word has the same reading among its
    // four, and another cell of the verb is another reading.
    bool same = false;
    const json::Value four = query("كتبت");
    for (const json::Value& o : *four.get("readings")->as_array())
        same = same || (text(o, "reading_id") == text(r, "reading_id") && text(o, "lexeme_id") == text(r, "lexeme_id"));
    EXPECT_TRUE(same);
    const json::Value present = query("يكتبون");
    const json::Value& o = present.get("readings")->as_array()->at(0);
    EXPECT_NE(text(o, "reading_id"), text(r, "reading_id"));
    EXPECT_EQ(text(o, "mood"), "indicative");
}

TEST(ReadingsQuery, EmptyWordsAndNormalisation)
{
    for (const char* word : {"", "   ", "\xEF\xBB\xBF", "\u0640", "\u064E\u0650", "\u200F"}) {
        const json::Value answer = query(word);
        if (std::string_view(word) == "\u200F") {
            // A direction mark is a character, not a mark: the word is unknown, not empty.
            EXPECT_EQ(text(answer, "bare"), "\u200F");
            continue;
        }
        EXPECT_EQ(answer.get("readings")->to_compact(), "[]") << word;
        EXPECT_EQ(text(answer, "result_kind"), "none");
        EXPECT_EQ(text(answer, "bare"), "");
        EXPECT_EQ(answer.get("decision")->to_compact(), R"({"ambiguous":false,"best_tier":"unknown","class":"unknown","decided":false})");
    }
    // A byte order mark and tatweel are dropped from the word, kept in the query and the pieces.
    const json::Value answer = query("\xEF\xBB\xBF" "كتـب");
    EXPECT_EQ(*answer.get("normalised"), json::Value(true));
    EXPECT_EQ(text(answer, "word"), "كتب");
    EXPECT_EQ(text(answer, "query"), "\xEF\xBB\xBF" "كتـب");
    const json::Value& r = answer.get("readings")->as_array()->at(0);
    EXPECT_EQ(r.get("pieces")->to_compact(), R"([{"end":11,"kind":"stem","start":0,"text":")" "\xEF\xBB\xBF" R"(كتـب","unlocated":false}])");
    EXPECT_EQ(text(query("كتب"), "manifest"), text(answer, "manifest"));
}

TEST(ReadingsQuery, CandidatesInTierOrderAndNamesOnRequest)
{
    // حسن is the verbs حَسُنَ and حَسَّنَ (held verbs), the name حَسَن, and then the nouns the
    // templates derive from حَسُنَ (among them the adjective حَسَن and the verbal noun حُسْن); without
    // the names list the name goes.
    const json::Value with = query("حسن");
    const json::Array& readings = *with.get("readings")->as_array();
    ASSERT_EQ(readings.size(), 7u);
    EXPECT_EQ(text(readings[0], "lemma"), "حَسُنَ");
    EXPECT_EQ(dalilex::text::normalize_arabic_marks(text(readings[1], "lemma")), dalilex::text::normalize_arabic_marks("حَسَّنَ"));
    EXPECT_EQ(text(readings[1], "verb_form"), "form2");
    EXPECT_EQ(text(*with.get("decision"), "class"), "verb");
    const json::Value& name = readings[2];
    EXPECT_EQ(text(name, "pos"), "name");
    EXPECT_EQ(text(name, "pos_fine"), "proper_name");
    EXPECT_EQ(text(name, "source"), "names");
    EXPECT_EQ(text(name, "row_status"), "unknown");
    EXPECT_EQ(text(name, "tense"), "n/a");
    EXPECT_EQ(text(name, "gender"), "m");
    EXPECT_EQ(name.get("evidence_tier")->to_compact(), "2");
    std::set<std::string> nouns;
    for (std::size_t i = 3; i < readings.size(); ++i) {
        EXPECT_EQ(text(readings[i], "rank_tier"), "generated");
        nouns.insert(text(readings[i], "pos_fine") + " " + dalilex::text::normalize_arabic_marks(text(readings[i], "vocalized")));
    }
    EXPECT_TRUE(nouns.contains("adjective " + dalilex::text::normalize_arabic_marks("حَسَن")));
    EXPECT_TRUE(nouns.contains("masdar " + dalilex::text::normalize_arabic_marks("حُسْن")));
    const json::Value without = query("حسن", {.names_table = kSeedNames, .skip_names = true});
    EXPECT_EQ(without.get("readings")->as_array()->size(), 6u);
    EXPECT_NE(text(with, "manifest"), text(without, "manifest"));

    // A closed word with an attached pronoun keeps its table and id.
    const json::Value to_you = query("إليك");
    const json::Value& r = to_you.get("readings")->as_array()->at(0);
    EXPECT_EQ(r.get("extras")->to_compact(), R"({"closed_id":"prt_ila","closed_table":"particles"})");
    EXPECT_EQ(r.get("suffix")->to_compact(), R"([{"affix_id":"afx_pag_2ms","text":"كَ"}])");
    EXPECT_EQ(text(r, "stem"), "إِلَيْ");
    EXPECT_EQ(text(r, "source"), "bases");
}

TEST(ReadingsQuery, VariantSpellingAndWordKnowledge)
{
    const auto knowledge = [](std::string_view word) {
        auto k = readings::query_word_knowledge(*seed().context, *seed().engine, word, {.names_table = kSeedNames});
        EXPECT_TRUE(k);
        return k ? k->to_compact() : std::string();
    };
    EXPECT_EQ(knowledge("كتب"), R"({"candidate_only":false,"known":true,"via_variant":false})");
    EXPECT_EQ(knowledge("\xEF\xBB\xBF" "كتـب"), knowledge("كتب"));
    EXPECT_EQ(knowledge("قرطاس"), R"({"candidate_only":false,"known":false,"via_variant":false})");
    for (const char* empty : {"", "  ", "\xEF\xBB\xBF", "\u0640", "\u064B"})
        EXPECT_EQ(knowledge(empty), R"({"candidate_only":false,"known":false,"via_variant":false})");
    // احمد, written without the hamza, is the name أحمد through the spelling variant; حتي with a
    // dotted final yeh is حتى.
    EXPECT_EQ(knowledge("احمد"), R"({"candidate_only":false,"known":true,"via_variant":true})");
    const json::Value answer = query("احمد");
    EXPECT_EQ(text(answer, "result_kind"), "via_variant");
    const json::Value& r = answer.get("readings")->as_array()->at(0);
    EXPECT_EQ(*r.get("via_variant"), json::Value(true));
    EXPECT_EQ(text(r, "vocalized"), "أَحْمَد");
    EXPECT_EQ(r.get("extras")->to_compact(), R"({"basis":{"gender":"stored"},"surface_cases":[],"variant":"أحمد","variant_rule":"hamza_seat_alif"})");
    const json::Value until = query("حتي");
    EXPECT_EQ(text(until, "result_kind"), "via_variant");
    EXPECT_EQ(text(until.get("readings")->as_array()->at(0), "vocalized"), "حَتَّى");
}

// The answers for a fixed list of words, each one's compact JSON on its own line, digested: the ids
// are digests of the records' fields and the editor keeps them, so any change to a record's bytes,
// its id or the order of readings shows here. Should the answers be meant to change, compare the
// new answers by eye before pinning their digest.
TEST(ReadingsQuery, AnswersOfAFixedWordListStayTheSame)
{
    const char* words[] = {
        "كَتَبْتُ", "كتبت", "يكتبون", "وكتبت", "فذهبوا", "سيكتبون", "ليكتب", "فضربه", "يفهموا", "رجعنا",
        "تَكْتُبِينَ", "اُكْتُبْ", "كُتِبَ", "مَدَدْتُ", "كأن", "كان", "إليك", "عليهم", "منهم", "الذي",
        "في", "على", "إلى", "هذا", "هو", "إن", "إِنَّ", "مَنْ", "مِنْ", "لم",
        "الكتاب", "الْكَاتِبُ", "بِالْكَاتِبِ", "كَاتِبًا", "مَكْتَبًا", "وَمَكْتَبًا", "مَدْرَسَةُ", "بِمَدْرَسَةِ", "مدرسة",
        "المدرسة", "الطالب", "الطلاب", "مكتبة", "جميل", "كاتب", "مكتوب", "كتابة", "مكاتب", "النَّاصِرُ",
        "محمد", "وأحمد", "بمحمد", "فاطمة", "حتي", "ﻻ", "  كتب\u0640  ", "\xEF\xBB\xBFكتب", "qwerty", "", "ززززز",
    };
    std::string all;
    for (const char* word : words) {
        for (bool skip_names : {false, true}) {
            all += query(word, {.names_table = kSeedNames, .skip_names = skip_names}).to_compact();
            all += '\n';
        }
    }
    const std::string digest = base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(all.data()), all.size()));
    EXPECT_EQ(digest, "294d8c010a6d61f030a502da9aedb00edef1233765b8da7d3a40f421aa5ab41e") << all.size() << " bytes of answers";
}

}
}
