#include "engines/dalilex-core/nouns/arabize_readings.h"
#include "engines/dalilex-core/nouns/template_indexes.h"
#include "engines/dalilex-core/noun_methods/vocalization_tests.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

Row text_row(std::initializer_list<std::pair<std::string_view, std::string_view>> members)
{
    Row r;
    for (const auto& [key, value] : members)
        r.set(std::string(key), json::Value(value));
    return r;
}

// Arabized nouns of the type 4 (فِعَال and its definite form), over the roots of كِتَاب, لِسَان
// and إِمَام; an "arabize:4" pattern names them.
void fill_arabize_data(NounDataSet& data)
{
    data.root_types = {{"كتب", {4}}, {"لسن", {4}}, {"أمم", {4}}, {"قول", {7}}};
    data.patterns = {text_row({{"pattern_id", "FIAAL"}, {"pattern_name", "فعال"}, {"pattern_ar", "فِعَال"},
                               {"template", "1A2Qا3"}, {"plural_template", "1E2E3"}})};
    data.pattern_index = {{"arabize:4", 0}};
    data.arabize_rows = {
        text_row({{"arabize_id", "A1"}, {"type_id", "4"}, {"original_template", "1ِ2َا3"}, {"suffix", "ٌ"},
                  {"gender", "masculine"}, {"number", "singular"}, {"state", "indef"}}),
        text_row({{"arabize_id", "A2"}, {"type_id", "4"}, {"prefix", "الْ"}, {"original_template", "1ِ2َا3"},
                  {"suffix", "ُ"}, {"state", "def"}, {"is_definite", "1"}}),
        text_row({{"arabize_id", "A3"}, {"type_id", "4"}, {"original_template", "1ِ2َا3"}, {"suffix", "ٌ"}}),
        text_row({{"arabize_id", "A4"}, {"type_id", "9"}, {"original_template", "1ِ2َا3"}, {"is_definite", ""}}),
    };
    data.arabize_rows[3].set("is_definite", json::Value(1));
    build_arabize_template_index(data);
}

TEST(ArabizeReadings, TemplatesRootsAndForms)
{
    NounDataSet data;
    fill_arabize_data(data);
    const auto readings = arabize_readings(data, "كتاب");
    // A1 and A3 both fit كتب (the same root under two template ids: two readings); A4's type
    // admits no root.
    ASSERT_EQ(readings.size(), 2u);
    const auto& first = readings[0];
    EXPECT_EQ(first.vocalized, "كِتَابٌ");
    EXPECT_EQ(first.root, "كتب");
    EXPECT_EQ(first.lemma, "كِتَاب");
    EXPECT_EQ(first.plural, "كُتُب");
    EXPECT_EQ(first.pattern, "فِعَال");
    EXPECT_EQ(first.type_id, 4);
    EXPECT_EQ(first.source, "arabize");
    EXPECT_EQ(first.extra.at("template_id").str(), "A1");
    EXPECT_EQ(first.extra.at("pattern_name").str(), "فعال");
    EXPECT_FALSE(*first.extra.at("is_definite").as_bool());
    EXPECT_EQ(first.extra.size(), 13u);
    EXPECT_EQ(readings[1].extra.at("template_id").str(), "A3");

    const auto definite = arabize_readings(data, "الكتاب");
    ASSERT_EQ(definite.size(), 1u);
    EXPECT_EQ(definite[0].vocalized, "الْكِتَابُ");
    EXPECT_TRUE(*definite[0].extra.at("is_definite").as_bool());

    // Typed marks must agree with the built form; marks it lacks are fine, other ones are not.
    EXPECT_EQ(arabize_readings(data, "كِتاب").size(), 2u);
    EXPECT_TRUE(arabize_readings(data, "كُتاب").empty());
    // A hamza seat in the word meets the folded template; the root keeps its own seat, and the hamza
    // rules write the kasra's seat below (إِمَام), which they do only when the data has rules at all.
    EXPECT_TRUE(arabize_readings(data, "إمام").empty());
    data.hamza_rules = {{"أَأْ", "آ"}};
    const auto imam = arabize_readings(data, "إمام");
    ASSERT_FALSE(imam.empty());
    EXPECT_EQ(imam[0].root, "أمم");
    EXPECT_EQ(imam[0].vocalized, "إِمَامٌ");
    // Longer than any template: nothing, without a walk.
    EXPECT_TRUE(arabize_readings(data, "الكتابات").empty());
}

TEST(ArabizeReadings, HamzaRulesAndMaddaVariants)
{
    NounDataSet data;
    data.root_types = {{"منن", {2}}};
    data.hamza_rules = {{"أَأْ", "آ"}, {"أِ", "إِ"}};
    data.arabize_rows = {text_row({{"arabize_id", "B1"}, {"type_id", "2"}, {"prefix", "أَأْ"}, {"original_template", "1َ2َ3"}})};
    build_arabize_template_index(data);
    // The template writes two hamzas (ءء), the word the alef madda they become: آمَن-like forms.
    const auto readings = arabize_readings(data, "آمنن");
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].vocalized, "آمَنَن");
    EXPECT_EQ(readings[0].extra.at("pattern_id").str(), "");  // no arabize:2 pattern
    EXPECT_EQ(readings[0].lemma, "");
    data.hamza_rules.clear();
    EXPECT_TRUE(arabize_readings(data, "آمنن").empty());  // without the rules the form keeps أَأْ
}

TEST(VocalizationTests, MarksAgreeAndNisbaFeminine)
{
    const auto c = [](std::string_view t) { return text::letter_clusters(t); };
    EXPECT_TRUE(clusters_agree_on_marks(c("كَتَبَ"), c("كتب")));
    EXPECT_FALSE(clusters_agree_on_marks(c("كَتَبَ"), c("كُتُبُ")));
    EXPECT_FALSE(clusters_agree_on_marks(c("عَلَّمَ"), c("عَلَمَ")));
    EXPECT_TRUE(clusters_agree_on_marks(c("عَلَّمَ"), c("علّم")));
    EXPECT_FALSE(clusters_agree_on_marks(c("كتب"), c("كتبت")));
    EXPECT_TRUE(ends_in_ya_shadda_ta_marbuta("عِلْمِيَّة"));
    EXPECT_FALSE(ends_in_ya_shadda_ta_marbuta("عِلْمِيَة"));
    EXPECT_FALSE(ends_in_ya_shadda_ta_marbuta("يَّة"));
    EXPECT_FALSE(ends_in_ya_shadda_ta_marbuta("\u064Eيَّة"));  // a mark before the first letter is no letter
    WordAnalysis a;
    EXPECT_EQ(evidence_tier_or_two(a), 2.0);
    a.evidence_tier = 0.5;
    EXPECT_EQ(evidence_tier_or_two(a), 0.5);
}

}
