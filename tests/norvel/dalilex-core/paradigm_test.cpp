#include "engines/dalilex-core/nouns/analysis_builder.h"
#include "engines/dalilex-core/nouns/paradigm.h"
#include "engines/dalilex-core/text/arabic_text.h"

#include "seed_data.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

using Variants = std::vector<std::pair<std::string, std::string>>;

// Forms in the marks' normal order, with "-" for the form without a case ending.
Variants variants(const std::vector<CaseVariant>& list)
{
    Variants out;
    for (const auto& v : list)
        out.emplace_back(text::normalize_arabic_marks(v.form), v.case_.value_or("-"));
    return out;
}

Variants expect(std::initializer_list<std::pair<std::string_view, std::string_view>> list)
{
    Variants out;
    for (const auto& [form, c] : list)
        out.emplace_back(text::normalize_arabic_marks(form), std::string(c));
    return out;
}

const Row& entry(std::string_view lemma)
{
    const Row* e = testing_support::seed_entry(lemma);
    EXPECT_NE(e, nullptr) << lemma;
    static const Row none;
    return e ? *e : none;
}

TEST(NounCaseVariants, TheGrammarBooksEndings)
{
    const auto& data = testing_support::seed();
    const AttachmentContext indefinite;
    const AttachmentContext definite{"", true};
    const AttachmentContext before_ha{"ها", false};
    struct Case {
        std::string_view lemma;
        InflectedForm form;
        AttachmentContext context;
        Variants want;
    };
    const Case cases[] = {
        {"كِتَاب", {"كِتَاب", "singular", {}}, indefinite,
         expect({{"كِتَاب", "-"}, {"كِتَابٌ", "nom"}, {"كِتَابًا", "acc"}, {"كِتَاباً", "acc"}, {"كِتَابٍ", "gen"}})},
        {"كِتَاب", {"كِتَاب", "singular", {}}, definite,
         expect({{"كِتَاب", "-"}, {"كِتَابُ", "nom"}, {"كِتَابَ", "acc"}, {"كِتَابِ", "gen"}})},
        // Teh marbuta takes fathatan without a written alef.
        {"مَدْرَسَة", {"مَدْرَسَة", "singular", {}}, indefinite,
         expect({{"مَدْرَسَة", "-"}, {"مَدْرَسَةٌ", "nom"}, {"مَدْرَسَةً", "acc"}, {"مَدْرَسَةٍ", "gen"}})},
        // Before a pronoun the teh marbuta opens.
        {"مَدْرَسَة", {"مَدْرَسَة", "singular", {}}, before_ha,
         expect({{"مَدْرَسَت", "-"}, {"مَدْرَسَتُ", "nom"}, {"مَدْرَسَتَ", "acc"}, {"مَدْرَسَتِ", "gen"}})},
        // The defective noun: قَاضٍ in the nominative and genitive, قَاضِيًا in the accusative.
        {"قَاضٍ", {"قَاضِي", "singular", {}}, indefinite,
         expect({{"قَاضِي", "-"}, {"قَاضٍ", "nom-gen"}, {"قَاضِيًا", "acc"}, {"قَاضِياً", "acc"}})},
        {"قَاضٍ", {"قَاضِي", "singular", {}}, definite, expect({{"قَاضِي", "-"}, {"قَاضِي", "nom-gen"}, {"قَاضِيَ", "acc"}})},
        // The sound feminine plural has one ending for accusative and genitive.
        {"مُدَرِّسَة", {"مُدَرِّسَات", "plural", {}}, indefinite,
         expect({{"مُدَرِّسَات", "-"}, {"مُدَرِّسَاتٌ", "nom"}, {"مُدَرِّسَاتٍ", "acc-gen"}})},
        // Final alef maqsura: no case ending, and the tanween form when indefinite.
        {"فَتًى", {"فَتَى", "singular", {}}, indefinite, expect({{"فَتَى", "-"}, {"فَتًى", "-"}})},
        {"فَتًى", {"فَتَى", "singular", {}}, definite, expect({{"فَتَى", "-"}})},
        // Generated duals and sound plurals carry their case in the ending.
        {"كِتَاب", {"كِتَابَانِ", "dual", "nom"}, indefinite, expect({{"كِتَابَانِ", "nom"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lemma) + " " + c.form.form);
        EXPECT_EQ(variants(noun_case_variants(data, entry(c.lemma), c.form, c.context)), c.want);
    }
}

TEST(NounCaseVariants, DiptotesAndIndeclinables)
{
    NounDataSet data;
    Row p;
    p.set("pattern_id", json::Value("AFAL"));
    p.set("takes_tanween", json::Value("diptote"));
    Row q = p;
    q.set("pattern_id", json::Value("IND"));
    q.set("takes_tanween", json::Value("indeclinable"));
    data.patterns = {p, q};
    data.pattern_index = {{"AFAL", 0}, {"IND", 1}};
    Row red;
    red.set("pattern_id", json::Value("AFAL"));
    const InflectedForm ahmar{"أَحْمَر", "singular", {}};
    EXPECT_EQ(variants(noun_case_variants(data, red, ahmar, {})),
              expect({{"أَحْمَر", "-"}, {"أَحْمَرُ", "nom"}, {"أَحْمَرَ", "acc-gen"}}));
    EXPECT_EQ(variants(noun_case_variants(data, red, ahmar, {"", true})),
              expect({{"أَحْمَر", "-"}, {"أَحْمَرُ", "nom"}, {"أَحْمَرَ", "acc"}, {"أَحْمَرِ", "gen"}}));
    Row hadha;
    hadha.set("pattern_id", json::Value("IND"));
    EXPECT_EQ(variants(noun_case_variants(data, hadha, {"سِيبَوَيْه", "singular", {}}, {})), expect({{"سِيبَوَيْه", "-"}}));
}

TEST(NounNumberForms, SingularPluralsAndDuals)
{
    const auto& data = testing_support::seed();
    const auto forms = [&](std::string_view lemma, bool suffix_empty) {
        std::vector<std::string> out;
        for (const auto& f : noun_number_forms(data, entry(lemma), suffix_empty))
            out.push_back(text::normalize_arabic_marks(f.form) + " " + f.number + " " + f.case_.value_or("-"));
        return out;
    };
    const auto n = [](std::string_view form, std::string_view rest) { return text::normalize_arabic_marks(form) + " " + std::string(rest); };
    EXPECT_EQ(forms("كِتَاب", true), (std::vector<std::string>{n("كِتَاب", "singular -"), n("كُتُب", "plural -"),
                                                                n("كِتَابَانِ", "dual nom"), n("كِتَابَيْنِ", "dual acc-gen")}));
    // The listed sound plural is rebuilt on the singular's vowels; the noon goes before a pronoun.
    EXPECT_EQ(forms("مُعَلِّم", false), (std::vector<std::string>{n("مُعَلِّم", "singular -"), n("مُعَلِّمُو", "plural nom"),
                                                                   n("مُعَلِّمِي", "plural acc-gen"), n("مُعَلِّمَا", "dual nom"),
                                                                   n("مُعَلِّمَيْ", "dual acc-gen")}));
    // The teh marbuta opens in the dual, and the sound feminine plural follows.
    const auto school = forms("مَدْرَسَة", true);
    EXPECT_EQ(school[2], n("مَدْرَسَتَانِ", "dual nom"));
    EXPECT_EQ(school.back(), n("مَدْرَسَات", "plural -"));
    // The lexicon cites عَصًا، فَتًى and قَاضٍ with their tanween; the endings go on the stem. The alef
    // of a waw root comes back in the dual.
    EXPECT_EQ(forms("عَصًا", true)[0], n("عَصَا", "singular -"));
    EXPECT_EQ(forms("عَصًا", true)[2], n("عَصَوَانِ", "dual nom"));
    EXPECT_EQ(forms("فَتًى", true)[2], n("فَتَيَانِ", "dual nom"));
    EXPECT_EQ(forms("قَاضٍ", true)[0], n("قَاضِي", "singular -"));
    EXPECT_EQ(forms("قَاضٍ", true)[2], n("قَاضِيَانِ", "dual nom"));
}

TEST(BuildNounAnalysis, SourceFormRootAndEvidence)
{
    const auto& data = testing_support::seed();
    const Row& book = entry("كِتَاب");
    const auto a = build_noun_analysis(data, book, {"كِتَاب", "", "", "singular", std::string("nom"), "indef"});
    EXPECT_EQ(a.pos, "noun");
    EXPECT_EQ(a.source, "core");
    EXPECT_EQ(a.vocalized, "كِتَاب");
    EXPECT_EQ(a.bare, "كتاب");
    EXPECT_EQ(a.lemma, "كِتَاب");
    EXPECT_EQ(a.root_norm, "كتب");
    EXPECT_EQ(a.plural, "كُتُب");
    EXPECT_EQ(a.case_, "nom");
    EXPECT_EQ(a.noun_types, std::vector<std::string>{"NOUN"});
    EXPECT_EQ(a.extra.at("lexicon_evidence").str(), "lexicon");
    EXPECT_TRUE(*a.extra.at("lexicon_attested").as_bool());
    EXPECT_TRUE(*a.extra.at("lexicon_root_attested").as_bool());
    EXPECT_TRUE(a.extra.at("singular_lemmas").is_array());
    // After a proclitic the reading is the rules' work.
    EXPECT_EQ(build_noun_analysis(data, book, {"كِتَاب", "وال", "", "singular", {}, "def"}).source, "rule-draft");

    // Roots compare with hamza on alef and a final yeh.
    EXPECT_EQ(normalized_noun_root("\u0631\u0621\u0649"), "\u0631\u0623\u064A");
    EXPECT_EQ(normalized_noun_root("\u0649"), "\u064A");
    EXPECT_EQ(normalized_noun_root("سأل"), "سأل");
    EXPECT_EQ(normalized_noun_root("بئر"), "بأر");

    // An entry known as a plural reads as a plural.
    Row plural = book;
    plural.set("_is_plural", json::Value(true));
    EXPECT_EQ(build_noun_analysis(data, plural, {"كِتَاب", "", "", "singular", {}, "indef"}).number, "plural");
    EXPECT_EQ(build_noun_analysis(data, plural, {"كِتَاب", "", "", "dual", {}, "indef"}).number, "dual");

    // Abstract nisba facts.
    Row abstract = book;
    abstract.set("_nisba_kind", json::Value("abstract"));
    const auto ab = build_noun_analysis(data, abstract, {"كِتَاب", "", "", "singular", {}, "indef"});
    EXPECT_EQ(ab.extra.at("nisba_rule").str(), "held_nisba");
    EXPECT_EQ(ab.extra.at("nisba_kind").str(), "abstract");
}

TEST(BuildNounAnalysis, TypeLabelsAndNameGender)
{
    const auto& data = testing_support::seed();
    Row e = entry("كَاتِب");
    e.set("type_ids", json::Value("AP||NOUN|AP|اسم|unknown"));
    e.set("_name_gender", json::Value(3));
    const auto a = build_noun_analysis(data, e, {"كَاتِب", "", "", "singular", {}, "indef"});
    EXPECT_EQ(a.noun_types, (std::vector<std::string>{"AP", "NOUN"}));
    EXPECT_EQ(a.extra.at("noun_type_labels").as_array()->size(), 5u);
    EXPECT_EQ(a.extra.at("noun_type_candidates").as_array()->size(), 2u);
    // The seed loads with rule drafts: a proper-name gender overrides the entry's.
    EXPECT_EQ(a.gender, "");
    EXPECT_EQ(a.extra.at("gender_basis").str(), "noun_types.tsv: proper-name semantic gender, not ending");
    EXPECT_EQ(a.extra.at("gender_evidence").str(), "rule-draft");
    EXPECT_EQ(a.source, "rule-draft");
}

}
