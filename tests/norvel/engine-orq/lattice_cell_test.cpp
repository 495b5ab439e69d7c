#include "engines/engine-orq/roles/lattice_cell.h"
#include "engines/engine-orq/roles/lattice_view.h"
#include "engines/engine-orq/text/token.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace calvera::orq::roles {
namespace {

using testing_support::seed_pack;
using testing_support::seed_valence;

std::vector<LatticeReading> cell(std::string_view word) { return lattice_cell(seed_pack(), seed_valence(), word); }

std::size_t count(const std::vector<LatticeReading>& rs, const std::function<bool(const LatticeReading&)>& pred)
{
    return static_cast<std::size_t>(std::count_if(rs.begin(), rs.end(), pred));
}

bool with_kind(const LatticeReading& r, Segment::Kind k) { return r.segment.kind == k; }

TEST(LatticeCell, TypedMarksAgreeWithASpellingExceptOnTheLastLetter)
{
    struct Case {
        const char* typed;
        const char* spelling;
        bool agrees;
    };
    const Case cases[] = {
        {"كَتَبَ", "كَتَبَ", true},
        {"كُتُب", "كَتَبَ", false},   // a typed damma the spelling does not have
        {"كُتُب", "كُتُبٌ", true},
        {"كتب", "كَتَبَ", true},      // bare letters agree with every marked spelling
        {"عَلَّمَ", "عَلَمَ", false},   // shadda must match both ways
        {"علم", "عَلَّمَ", false},
        {"كِتَابٌ", "كِتَاب", true},   // the ending is free
        {"كِتَابٍ", "كِتَابُ", true},
        {"كِتَابًا", "كِتَاب", false}, // the support alif is one letter more
        {"ٱسْم", "اسْم", true},        // alif wasla reads as alif
        {"إسم", "اسم", false},        // but a hamza seat does not
        {"ـــ", "ـــ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(agrees_with_spelling(c.typed, c.spelling), c.agrees) << c.typed << " / " << c.spelling;
}

TEST(LatticeCell, AsWrittenReadingsKeepTheEndingFreeAndTheShaddaStrict)
{
    const auto rs = readings_as_written(seed_pack(), seed_valence(), "كِتَابٌ");
    ASSERT_FALSE(rs.empty());
    // Every case form of the singular agrees; the plural كُتَّاب (shadda on ta) does not.
    EXPECT_EQ(count(rs, [](const LatticeReading& r) { return r.lemma == "كِتَاب" && r.segment.kind == Segment::Kind::Whole; }), rs.size());
    EXPECT_GE(count(rs, [](const LatticeReading& r) { return r.case_ == "genitive"; }), 1u);
    EXPECT_TRUE(readings_as_written(seed_pack(), seed_valence(), "ـًـ").empty());
    // A verb reading carries the valence of its lemma.
    const auto verbs = readings_as_written(seed_pack(), seed_valence(), "كَتَبَ");
    ASSERT_EQ(count(verbs, [](const LatticeReading& r) { return r.klass == PosClass::Verb; }), 1u);
    for (const auto& r : verbs)
        EXPECT_TRUE(contains_reading(verbs, r));
}

TEST(LatticeCell, VerbHostsWithAnObjectPronoun)
{
    // كَتَبَهُ: the host كَتَبَ, third masculine singular, with the pronoun ه.
    const auto a = cell("كَتَبَهُ");
    EXPECT_EQ(count(a,
                    [](const LatticeReading& r) {
                        return r.klass == PosClass::Verb && r.segment.kind == Segment::Kind::VerbAffixes && r.segment.object_pronoun == "ه"
                            && r.segment.suffix.empty() && r.person == "3" && r.number == "singular" && r.gender == "masculine";
                    }),
              1u);
    // كَتَبْتُهُ: the pack holds كَتَبْتُ whole (first person); with nothing cut its person stands.
    const auto b = cell("كَتَبْتُهُ");
    EXPECT_EQ(count(b, [](const LatticeReading& r) { return r.segment.object_pronoun == "ه" && r.person == "1"; }), 1u);
    EXPECT_EQ(count(b, [](const LatticeReading& r) { return r.person == "3"; }), 0u);
    // كَتَبَتْهُ: the feminine form stays feminine; no row makes it masculine. (Its nominal readings
    // are those of كَتَبَة, scribes, with ت written open before the pronoun.)
    const auto c = cell("كَتَبَتْهُ");
    EXPECT_GE(count(c, [](const LatticeReading& r) { return r.segment.object_pronoun == "ه" && r.gender == "feminine"; }), 1u);
    EXPECT_EQ(count(c, [](const LatticeReading& r) { return r.klass == PosClass::Verb && r.gender == "masculine"; }), 0u);
    // The pronoun's marks must be typed: كَتَبَه has no host.
    EXPECT_EQ(count(cell("كَتَبَه"), [](const LatticeReading& r) { return r.segment.object_pronoun.has_value(); }), 0u);
}

TEST(LatticeCell, NominalsWithPronounsArticleSupportAlifAndSoundEndings)
{
    const auto kitabuhu = cell("كِتَابُهُ");
    EXPECT_GE(count(kitabuhu, [](const LatticeReading& r) { return with_kind(r, Segment::Kind::NounPronoun) && r.pronoun == "ه" && r.lemma == "كِتَاب"; }),
              1u);
    // A ta marbuta written open before the pronoun: مَدْرَسَتُهَا reads مَدْرَسَةُ + ها.
    const auto madrasatuha = cell("مَدْرَسَتُهَا");
    EXPECT_GE(count(madrasatuha, [](const LatticeReading& r) { return with_kind(r, Segment::Kind::NounPronoun) && r.pronoun == "ها"; }), 1u);
    // مُعَلِّمُوهُ: the construct plural of مُعَلِّم with ه.
    const auto muallimuhu = cell("مُعَلِّمُوهُ");
    EXPECT_GE(count(muallimuhu,
                    [](const LatticeReading& r) {
                        return with_kind(r, Segment::Kind::SoundEnding) && r.segment.ending == "و" && r.number == "plural" && r.pronoun == "ه";
                    }),
              1u);

    EXPECT_GE(count(cell("كِتَابًا"), [](const LatticeReading& r) { return with_kind(r, Segment::Kind::SupportAlif); }), 1u);
    EXPECT_EQ(count(cell("كِتَابًاـ"), [](const LatticeReading& r) { return with_kind(r, Segment::Kind::SupportAlif); }), 0u);

    // With the article: no verb or pronoun analyses, the host read after the article.
    const auto kutub = cell("الْكُتُبُ");
    EXPECT_GE(count(kutub, [](const LatticeReading& r) { return with_kind(r, Segment::Kind::Article) && r.lemma == "كِتَاب"; }), 1u);
    EXPECT_EQ(count(kutub, [](const LatticeReading& r) { return with_kind(r, Segment::Kind::VerbAffixes) || r.pronoun.has_value(); }), 0u);
    EXPECT_TRUE(cell("الشمس").empty() || count(cell("الشمس"), [](const LatticeReading& r) { return with_kind(r, Segment::Kind::Article); }) == 0u);

    const auto dual = cell("مُعَلِّمَانِ");
    EXPECT_GE(count(dual, [](const LatticeReading& r) { return with_kind(r, Segment::Kind::SoundEnding) && r.segment.ending == "ان" && r.number == "dual"; }),
              1u);
    EXPECT_EQ(count(cell("مُعَلِّمَانٌ"), [](const LatticeReading& r) { return with_kind(r, Segment::Kind::SoundEnding); }), 0u);
    EXPECT_EQ(count(cell("مُعَلِّمان"), [](const LatticeReading& r) { return with_kind(r, Segment::Kind::SoundEnding); }), 0u);

    // A cell never holds two equal readings.
    for (const auto* rs : {&kitabuhu, &madrasatuha, &muallimuhu, &kutub, &dual})
        for (std::size_t i = 0; i < rs->size(); ++i)
            for (std::size_t j = i + 1; j < rs->size(); ++j)
                EXPECT_FALSE((*rs)[i] == (*rs)[j]);
}

TEST(LatticeView, TokensSplitsAndChecks)
{
    std::vector<provider::PackEntry> tokens;
    for (const char* w : {"لِلرَّجُلِ", "لِلِقَاءٍ", "بِالْقَلَمِ", "كِتَابًا", "كِتَابٌ", "كِتَابُ", "وَكِتَابًا", "و"}) {
        provider::PackEntry e;
        e.vocalized = w;
        tokens.push_back(e);
    }
    const AttestedLatticeView view(tokens, seed_pack(), seed_valence());
    ASSERT_EQ(view.token_count(), tokens.size());
    EXPECT_EQ(view.token_text(tokens.size()), std::nullopt);
    EXPECT_TRUE(view.token_readings(tokens.size()).empty());
    EXPECT_EQ(view.token_split(tokens.size()), std::nullopt);
    EXPECT_FALSE(view.split_check(tokens.size()));

    const auto lil = view.token_split(0);
    ASSERT_TRUE(lil);
    EXPECT_EQ(lil->proclitic, std::optional<std::string>("لِ"));
    EXPECT_EQ(lil->stem, "الرَّجُلِ");
    EXPECT_TRUE(lil->has_article);
    EXPECT_FALSE(view.token_readings(0).empty());
    // A lam with its own kasra is the word's first letter, not the article's.
    EXPECT_FALSE(view.token_split(1)->stem.starts_with("ا"));

    const auto bi = view.token_split(2);
    EXPECT_EQ(bi->proclitic, std::optional<std::string>("بِ"));
    EXPECT_EQ(bi->stem, "الْقَلَمِ");
    EXPECT_TRUE(bi->has_article);

    EXPECT_TRUE(view.token_split(3)->ends_in_tanwin);
    EXPECT_TRUE(view.token_split(4)->ends_in_tanwin);
    EXPECT_FALSE(view.token_split(5)->ends_in_tanwin);
    EXPECT_EQ(view.token_split(3)->proclitic, std::nullopt);

    // وَكِتَابًا splits; its bare letters وكتاب are no spelling of the pack, كتاب (support alif left out) is.
    EXPECT_EQ(view.token_split(6)->proclitic, std::optional<std::string>("وَ"));
    EXPECT_FALSE(view.split_check(6));
    EXPECT_TRUE(view.split_check(3));
    EXPECT_FALSE(view.split_check(7));
}

TEST(LatticeView, FlatReadingsRememberTheirWord)
{
    const auto flat = lattice_token_readings(seed_pack(), {"كِتَابٌ", "qqq", "كتب"}, provider::default_rule_switches());
    ASSERT_EQ(flat.readings.size(), flat.token_of.size());
    ASSERT_FALSE(flat.readings.empty());
    EXPECT_EQ(flat.token_of.front(), 0u);
    EXPECT_EQ(std::count(flat.token_of.begin(), flat.token_of.end(), 1u), 0);
    // The bare كتب stands for the noun's plurals and the verb: several readings, one word index.
    EXPECT_GE(std::count(flat.token_of.begin(), flat.token_of.end(), 2u), 2);
    EXPECT_TRUE(std::is_sorted(flat.token_of.begin(), flat.token_of.end()));
}

}
}
