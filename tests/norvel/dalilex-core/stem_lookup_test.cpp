#include "engines/dalilex-core/nouns/stem_lookup.h"

#include "seed_data.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

TEST(StemSpellingVariants, EndingsOpenTehAndWeakLetters)
{
    struct Case {
        const char* stem;
        std::set<std::string> variants;
    };
    const Case cases[] = {
        {"معلمون", {"معلم", "معلمون", "معلمونى", "معلموني", "معلمى", "معلمي"}},
        {"طالبات", {"طالب", "طالباة", "طالبات", "طالباتى", "طالباتي", "طالبة", "طالبةى", "طالبةي", "طالبى", "طالبي"}},
        {"عصا", {"عص", "عصا", "عصاى", "عصاي", "عصى", "عصي"}},
        {"قاضي", {"قاض", "قاضا", "قاضى", "قاضي", "قاضيى", "قاضيي"}},
        {"هدى", {"هدى", "هدىى", "هدىي"}},
        {"ا", {"", "ا", "اى", "اي", "ى", "ي"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        EXPECT_EQ(stem_spelling_variants(c.stem), c.variants);
    }
    EXPECT_TRUE(stem_spelling_variants("ان").contains(""));
}

TEST(ProductivePatternFills, SeedPatternsWithKnownRoots)
{
    const auto& data = testing_support::seed();
    const auto fills = [&](std::string_view variant) {
        std::vector<std::string> out;
        for (const auto& f : productive_pattern_fills(data, variant))
            out.push_back(std::string(json_field_str(f, "lemma_vocalized")) + " " + std::string(json_field_str(f, "pattern_id")));
        return out;
    };
    EXPECT_EQ(fills("كاتب"), std::vector<std::string>{"كَاتِب FAAIL"});
    EXPECT_EQ(fills("مكتوب"), std::vector<std::string>{"مَكْتُوب MAFUUL"});
    EXPECT_EQ(fills("كتاب"), std::vector<std::string>{"كَتَّاب FAAAL"});  // كِتَاب itself is no productive pattern
    EXPECT_TRUE(fills("ستاب").empty());                                  // no such root
    EXPECT_TRUE(fills("كاتبة").size() == 1);
    const auto row = productive_pattern_fills(data, "كاتب").front();
    EXPECT_EQ(json_field_str(row, "root"), "كتب");
    EXPECT_EQ(json_field_str(row, "lemma_bare"), "كاتب");
    ASSERT_NE(row.get("plurals"), nullptr);
    EXPECT_TRUE(row.get("plurals")->is_string());
}

TEST(ProductivePatternFills, FlagsAndSlots)
{
    NounDataSet data;
    data.root_types = {{"كتب", {}}, {"مدد", {}}};
    const auto pattern = [](std::string_view templ, std::string_view flag) {
        Row r;
        r.set("template", json::Value(templ));
        r.set("productive", json::Value(flag));
        return r;
    };
    data.patterns = {pattern("1Qا2A3", "TRUE"), pattern("1Qا2A3", " yes"), pattern("1Qا2A3", "0"),
                     pattern("1Qا3", "yes"),    // digits 1 and 3 only: never fits
                     pattern("1Q2Q2", "yes")};  // a doubled root letter
    EXPECT_EQ(productive_pattern_fills(data, "كاتب").size(), 1u);
    EXPECT_TRUE(productive_pattern_fills(data, "كاب").empty());
    EXPECT_EQ(productive_pattern_fills(data, "مدد").size(), 0u);  // binds slots 0 and 1 only: root مد is unknown
    data.root_types["مد"] = {};
    EXPECT_EQ(productive_pattern_fills(data, "مدد").size(), 1u);
    EXPECT_TRUE(productive_pattern_fills(data, "مدر").empty());
}

TEST(RuleTemplateSingulars, SeedRulesFindTheSingularPatterns)
{
    const auto& data = testing_support::seed();
    const auto singulars = [&](std::string_view rule_id, std::string_view word) {
        std::vector<std::string> out;
        for (const auto& c : data.plural_template_candidates) {
            if (json_field_str(data.plural_rules[c.rule], "rule_id") != rule_id)
                continue;
            for (auto& s : rule_template_singulars(data, c, word))
                out.push_back(std::move(s));
        }
        return out;
    };
    // كُتُب is the plural of كِتَاب; the rule offers every singular pattern it applies to, in byte order of
    // their ids (FAIIL, FAIILA, FAUUL, FIAAL).
    EXPECT_EQ(singulars("PL-BR-FUEL", "كتب"), (std::vector<std::string>{"كتيب", "كتيبة", "كتوب", "كتاب"}));
    // A hamza seat in the word meets the bare hamza of the template.
    const auto aqlam = singulars("PL-BR-AFAAL", "أقلام");
    ASSERT_FALSE(aqlam.empty());
    EXPECT_EQ(aqlam.front(), "قلم");
    EXPECT_TRUE(singulars("PL-BR-AFAAL", "قلام").empty());  // one letter short
}

TEST(RuleTemplateSingulars, LexicalGapsAndGeminates)
{
    NounDataSet data;
    const auto rule = [](std::string_view id, std::string_view applies, std::string_view singular, std::string_view condition) {
        Row r;
        r.set("rule_id", json::Value(id));
        r.set("applies_to", json::Value(applies));
        r.set("singular_template", json::Value(singular));
        r.set("condition", json::Value(condition));
        return r;
    };
    data.plural_rules = {rule("PL-LEX", "lexical", "امْرَأَة", ""), rule("PL-U06g", "P", "", "[r3=r2][!r1=r2][r1~r2]"),
                         rule("PL-GAP", "Q", "", "")};
    Row p;
    p.set("pattern_id", json::Value("P"));
    p.set("template", json::Value("1Q2Q3"));
    Row q = p;
    q.set("pattern_id", json::Value("Q"));
    data.patterns = {p, q};
    data.pattern_index = {{"P", 0}, {"Q", 1}};
    data.root_types = {{"شدد", {}}, {"كتب", {}}, {"كذب", {}}, {"قل", {}}};

    // The lexical singular: نِسَاء for امْرَأَة.
    EXPECT_EQ(rule_template_singulars(data, {"نِسَاء", 0, {}}, "نساء"), std::vector<std::string>{"امرأة"});
    EXPECT_TRUE(rule_template_singulars(data, {"نِسَاء", 0, {}}, "نسوة").empty());
    // The geminate rule copies the second radical into the third slot; the ة form is added.
    EXPECT_EQ(rule_template_singulars(data, {"1E2Q", 1, {"P"}}, "شد"), (std::vector<std::string>{"شدد", "شددة"}));
    // A gap between bound slots is filled from the known roots whose letters fit.
    EXPECT_EQ(rule_template_singulars(data, {"1Eو3", 2, {"Q", "unknown"}}, "كوب"), (std::vector<std::string>{"كتب", "كذب"}));
}

}
