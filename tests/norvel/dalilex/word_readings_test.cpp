/*
 * Looks up single words in the built dictionary data and checks which readings rank first. The
 * ranking resources and the noun data are each loaded once, on first use, and shared by the tests.
 * A table pairs words with the reading expected of them, and small helpers pull the lemma, table,
 * id and prefix out of a reading's JSON cells for the comparison. The ranker receives only the
 * bare word; the sentence around it appears just in the failure trace.
 */
#include "engines/dalilex/ranking/word_readings.h"

#include "engines/dalilex-core/nouns/loader.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace calvera::dalilex::ranking {
namespace {

// The databases are looked up under the build directory, so they must have been put there before
// these tests run.
std::string seed_root() { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/engine"; }

// The static local is initialised on the first call only. If loading fails, that failure is
// recorded once, in whichever test asked first, and later calls get the same empty resources.
const RankingResources& resources()
{
    static const RankingResources loaded = [] {
        auto r = load_ranking_resources(seed_root() + "/db");
        if (!r) {
            // ADD_FAILURE is used because the fatal assertions return without a value and cannot
            // stand in a lambda that returns one.
            ADD_FAILURE() << r.error().message();
            return RankingResources{};
        }
        return std::move(*r);
    }();
    return loaded;
}

// Works like resources(), but keeps the data set behind a pointer that lives until the program
// ends, so the address the tests hand to the ranker stays valid.
const nouns::NounDataSet& noun_data()
{
    static const std::unique_ptr<nouns::NounDataSet> data = [] {
        nouns::EngineLoadOptions options;
        options.main_db = seed_root() + "/db/dalilex.db";
        options.sources = {"core"};
        options.nouns_db = seed_root() + "/db/nouns.db";
        // The nouns path is given twice, as the first argument and inside the options, and both
        // must name the same database.
        auto loaded = nouns::load_noun_data_set(options.nouns_db, options, {});
        if (!loaded) {
            ADD_FAILURE() << loaded.error().message();
            return std::make_unique<nouns::NounDataSet>();
        }
        return std::move(*loaded);
    }();
    return *data;
}

// A missing key and a value that is not a string both read as empty text. An expected empty prefix
// therefore also matches a reading that has no prefix cell.
std::string text_of(const json::Value& cells, std::string_view key)
{
    const json::Value* v = cells.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// The lexeme of a reading: the noun's lemma, or the closed word's table and id.
std::string lexeme(const RankedReading& r)
{
    // Other parts of speech give table and id joined by a colon, as in "particles:prt_fi", which
    // is the form kWords uses for closed words.
    if (r.pos == "noun")
        return text_of(r.cells, "lemma");
    return text_of(r.cells, "table") + ":" + text_of(r.cells, "id");
}

// Builds the failure text by listing each reading that shares the first one's rank. The call to
// front() sits inside the loop, so an empty list gives an empty string.
std::string first_tier(const std::vector<RankedReading>& readings)
{
    std::string out;
    for (const auto& r : readings)
        if (r.tier_rank == readings.front().tier_rank)
            out += (out.empty() ? "" : ", ") + r.pos + " " + lexeme(r) + " [" + text_of(r.cells, "prefix") + "]";
    return out;
}

// One expectation per word. The prefix is compared for nouns only, so a closed word such as ولم
// can leave it empty although it begins with a proclitic.
struct WordInContext {
    const char* sentence;
    const char* word;
    const char* pos;
    const char* lexeme;
    const char* prefix;  // the bare proclitics a noun reading must have
};

// Words of real sentences; the reading a grammarian gives the word in its sentence must be in the
// first tier of the ranked readings.
const WordInContext kWords[] = {
    {"قَرَأْتُ الْكِتَابَ", "الكتاب", "noun", "كِتَاب", "ال"},
    {"الْكُتُبُ عَلَى الرَّفِّ", "الكتب", "noun", "كِتَاب", "ال"},
    {"كَتَبْتُ بِالْقَلَمِ", "بالقلم", "noun", "قَلَم", "بال"},
    {"ذَهَبْتُ إِلَى الْمَدْرَسَةِ", "المدرسة", "noun", "مَدْرَسَة", "ال"},
    {"جَلَسْتُ فِي الْبَيْتِ", "البيت", "noun", "بَيْت", "ال"},
    {"طَرَقَ الْبَابَ", "الباب", "noun", "بَاب", "ال"},
    {"لَعِبَ الْأَوْلَادُ", "الأولاد", "noun", "وَلَد", "ال"},
    {"صَعِدْنَا الْجَبَلَ", "الجبل", "noun", "جَبَل", "ال"},
    {"وَالشَّمْسِ وَضُحَاهَا", "والشمس", "noun", "شَمْس", "وال"},
    {"وَالْقَمَرِ إِذَا تَلَاهَا", "والقمر", "noun", "قَمَر", "وال"},
    {"ذَهَبْتُ إِلَى السُّوقِ", "السوق", "noun", "سُوق", "ال"},
    {"الْعِلْمُ نُورٌ", "العلم", "noun", "عِلْم", "ال"},
    {"الْعِلْمُ نُورٌ", "نور", "noun", "نُور", ""},
    {"سَبَحَ فِي الْبَحْرِ", "البحر", "noun", "بَحْر", "ال"},
    {"عَبَرْنَا النَّهْرَ", "النهر", "noun", "نَهْر", "ال"},
    {"هَؤُلَاءِ أَصْدِقَاءُ مُخْلِصُونَ", "أصدقاء", "noun", "صَدِيق", ""},
    {"صَلَّيْنَا فِي الْمَسْجِدِ", "المسجد", "noun", "مَسْجِد", "ال"},
    {"أَكَلْنَا فِي الْمَطْعَمِ", "المطعم", "noun", "مَطْعَم", "ال"},
    {"اسْتَعَرْتُ كِتَابًا مِنَ الْمَكْتَبَةِ", "المكتبة", "noun", "مَكْتَبَة", "ال"},
    {"سَلَكْنَا الطَّرِيقَ", "الطريق", "noun", "طَرِيق", "ال"},
    {"الْمَالُ وَالْبَنُونَ زِينَةُ الْحَيَاةِ", "المال", "noun", "مَال", "ال"},
    {"لِلْبَيْتِ رَبٌّ يَحْمِيهِ", "للبيت", "noun", "بَيْت", "لل"},
    {"وَبِالْقَلَمِ كَتَبَ الدَّرْسَ", "وبالقلم", "noun", "قَلَم", "وبال"},
    {"جَاءَ الرَّسُولُ", "الرسول", "noun", "رَسُول", "ال"},
    {"بَعَثَ اللَّهُ الرُّسُلَ", "الرسل", "noun", "رَسُول", "ال"},
    {"جَاءَ الطَّبِيبُ", "الطبيب", "noun", "طَبِيب", "ال"},
    {"نَامَ الطِّفْلُ", "الطفل", "noun", "طِفْل", "ال"},
    {"فِي الشَّهْرِ الْقَادِمِ", "الشهر", "noun", "شَهْر", "ال"},
    {"كَالْبَحْرِ فِي عَطَائِهِ", "كالبحر", "noun", "بَحْر", "كال"},
    {"هُوَ مَلِكُ الْبِلَادِ", "البلاد", "noun", "بَلَد", "ال"},
    // Closed words keep the closed tier ahead of any noun reading.
    {"الْكِتَابُ فِي الْحَقِيبَةِ", "في", "closed_class", "particles:prt_fi", ""},
    {"السَّلَامُ عَلَيْكُمْ", "عليكم", "closed_class", "particles:prt_ala", ""},
    {"جَلَسَ بَيْنَ الْأَشْجَارِ", "بين", "closed_class", "zarf:zrf_bayna", ""},
    {"وَلَمْ يَحْضُرْ", "ولم", "closed_class", "particles:prt_lam", ""},
    {"هَذَا كِتَابٌ", "هذا", "closed_class", "pronouns_demonstratives_relatives:dem_hadha", ""},
};

TEST(WordReadings, TheSentencesReadingIsInTheFirstTier)
{
    for (const auto& item : kWords) {
        // Names the sentence and word in any failure below, since the whole table runs inside one
        // test.
        SCOPED_TRACE(std::string(item.sentence) + " / " + item.word);
        const auto readings = rank_word_readings(resources(), &noun_data(), item.word);
        // This ends the whole test at the first word without readings, because front() below needs
        // at least one. The check at the end of the loop body only records a failure and goes on
        // to the next word.
        ASSERT_FALSE(readings.empty());
        bool found = false;
        for (const auto& r : readings) {
            // Stopping here relies on the readings being sorted by rank, so that the first change
            // of rank ends the first tier.
            if (r.tier_rank != readings.front().tier_rank)
                break;
            // One reading must match on all counts at once. For الكتب that means a noun with the
            // singular lemma كِتَاب and the prefix ال; a match spread over two readings does not
            // count.
            if (r.pos == item.pos && lexeme(r) == item.lexeme &&
                (r.pos != "noun" || text_of(r.cells, "prefix") == item.prefix))
                found = true;
        }
        EXPECT_TRUE(found) << first_tier(readings);
    }
}

TEST(WordReadings, TiersAndFinePartOfSpeech)
{
    // This word stacks a conjunction and the article on a broken plural, so the lookup has to
    // strip both and still find the stored noun with its number.
    const auto readings = rank_word_readings(resources(), &noun_data(), "والكتب");
    ASSERT_FALSE(readings.empty());
    EXPECT_EQ(readings.front().tier, "held_lexical");
    EXPECT_EQ(text_of(readings.front().cells, "number"), "plural");
    EXPECT_EQ(readings.front().pos_fine, "noun");
    const auto summary = rank_summary(readings);
    EXPECT_EQ(summary.top_pos, std::vector<std::string>{"noun"});
    EXPECT_TRUE(summary.unique);

    // A word that is no noun and no closed word has no reading; without nouns only closed words count.
    EXPECT_TRUE(rank_word_readings(resources(), &noun_data(), "ككككك").empty());
    // Passing null for the noun data switches noun lookup off: the table above expects a noun for
    // this same word, and here nothing is found.
    EXPECT_TRUE(rank_word_readings(resources(), nullptr, "الكتاب").empty());
    // A particle with an attached pronoun is still recognised without any noun data.
    const auto closed = rank_word_readings(resources(), nullptr, "عليه");
    ASSERT_FALSE(closed.empty());
    EXPECT_EQ(closed.front().tier, "held_closed");
}

}
}
