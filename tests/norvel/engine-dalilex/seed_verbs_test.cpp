/*
 * Checks a dictionary engine loaded from the seed verbs database, first by its unranked readings
 * and then by its ranking. The stored verbs are looked up by their own past and present, and words
 * from sentences must give an exact list of readings. The last test opens a ranking context on the
 * same engine and looks at the front reading. The tests share one engine and only read from it.
 */
#include "engines/engine-dalilex/engine/dictionary_engine.h"
#include "engines/engine-dalilex/engine/ranking.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace calvera::dalilex;
using namespace calvera::dalilex::engine;

const std::string kSeedVerbs = std::string(CALVERA_BINARY_DIR) + "/data/arabic/engine/db/verbs.db";

// The static local is set up on the first call, so the database is loaded once, and the reference
// stays valid for every later test.
const DictionaryEngine& seed()
{
    static const std::unique_ptr<DictionaryEngine> engine = [] {
        EngineOptions options;
        options.main_db_path = kSeedVerbs;
        options.sources = {"arabize"};
        auto loaded = load_dictionary_engine(options);
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message());
        return loaded ? std::move(*loaded) : nullptr;
    }();
    return *engine;
}

// Keeps order and repeats, so comparing the result with a list checks both: يكتبن must give the
// same spelling three times, once for each mood.
std::vector<std::string> vocalized(const std::vector<EngineReading>& readings)
{
    std::vector<std::string> out;
    for (const auto& r : readings)
        out.push_back(r.vocalized);
    return out;
}

bool has(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

TEST(SeedVerbs, EveryVerbIsFoundByItsPastAndPresent)
{
    const DictionaryEngine& engine = seed();
    // Stops the test here if the count is off; with an empty table the loop below would pass
    // without checking anything.
    ASSERT_EQ(engine.verbs.size(), 150u);
    for (const Row& verb : engine.verbs) {
        const std::string past(json_field_str(verb, "lemma_past"));
        const std::string present(json_field_str(verb, "present"));
        // Without its marks a form may fit other readings too, so it need only be among them.
        EXPECT_TRUE(has(vocalized(template_readings(engine, text::strip_diacritics(past))), past)) << past;
        EXPECT_TRUE(has(vocalized(template_readings(engine, text::strip_diacritics(present))), present)) << present;
        // Written in full, each form is its own only reading.
        EXPECT_EQ(vocalized(template_readings(engine, present)), std::vector<std::string>{present}) << present;
    }
}

TEST(SeedVerbs, ConjugatedWordsOfRealSentences)
{
    const DictionaryEngine& engine = seed();
    struct Case {
        const char* sentence;
        const char* word;
        std::vector<std::string> readings;  // all of them, as a grammarian lists the word out of context
    };
    // Marks in the word narrow the list: bare يذهب has three moods, while يذهبْ, with its sukun,
    // keeps only يَذْهَبْ.
    const Case cases[] = {
        {"كتبتُ الرسالةَ أمس", "كتبت", {"كَتَبَتْ", "كَتَبْتَ", "كَتَبْتِ", "كَتَبْتُ"}},
        {"الطلابُ يدرسون في المكتبة", "يدرسون", {"يَدْرُسُونَ"}},
        {"ذهبوا إلى السوق", "ذهبوا", {"ذَهَبُوا"}},
        {"لم يذهبْ إلى المدرسة", "يذهبْ", {"يَذْهَبْ"}},
        {"لن يذهبَ", "يذهب", {"يَذْهَبُ", "يَذْهَبَ", "يَذْهَبْ"}},
        {"فهمنا الدرسَ", "فهمنا", {"فَهِمْنَا"}},
        {"كرُمَ الرجلُ", "كرم", {"كَرُمَ"}},
        {"سنكتب الواجب", "سنكتب", {"سَنَكْتُبُ"}},
        {"جاء ليكتبَ", "ليكتب", {"لِيَكْتُبَ", "لِيَكْتُبْ"}},
        // The feminine plural is spelt alike in the three moods: one reading each.
        {"والطالباتُ يكتبْنَ", "يكتبن", {"يَكْتُبْنَ", "يَكْتُبْنَ", "يَكْتُبْنَ"}},
        {"أنتم تكتبون", "تكتبون", {"تَكْتُبُونَ"}},
        {"فضربه", "فضربه", {"فَضَرَبَه"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vocalized(template_readings(engine, c.word)), c.readings) << c.sentence;
}

TEST(SeedVerbs, RankedWithTheSeedBasesDatabase)
{
    const DictionaryEngine& engine = seed();
    auto context = open_ranking_context(engine);
    ASSERT_TRUE(context) << context.error().message();
    // ذهب الولدُ إلى المدرسة: a held verb, then a closed-class word.
    auto went = rank_word_readings(*context, engine, "ذهب", false);
    ASSERT_TRUE(went);
    // Must stop the test when the list is empty, because front() on an empty list is undefined.
    ASSERT_FALSE(went->empty());
    EXPECT_EQ(went->front().tier, "held_lexical");
    EXPECT_EQ(went->front().pos, "verb");
    auto to = rank_word_readings(*context, engine, "إلى", false);
    ASSERT_TRUE(to);
    ASSERT_FALSE(to->empty());
    EXPECT_EQ(to->front().tier, "held_closed");
}

}
