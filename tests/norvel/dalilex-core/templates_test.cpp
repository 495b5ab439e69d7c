/*
 * Checks the template language on literal inputs: digits take root letters, code letters become
 * marks, and other characters are copied. Filling a template and placing hamza seats are separate
 * steps, in that order. Matching goes the other way and reads root letters back from an
 * unvocalized word. Results are compared character by character, so the order of marks counts.
 */
#include "engines/dalilex-core/text/templates.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace calvera::dalilex::text;

std::string u8(std::u32string_view chars) { return from_chars(chars); }

// Each pattern as the data writes it for a sound, a hollow and a defective root, filled and given
// its hamza seats, against the forms of the grammar books.
TEST(Templates, PatternsFilledWithSoundHollowAndDefectiveRoots)
{
    struct Variant {
        std::u32string_view templ;
        std::u32string_view root;
        std::u32string_view form;
    };
    struct Pattern {
        std::string_view name;
        Variant sound;
        Variant hollow;
        Variant defective;
    };
    // In these rows the template states how a weak root changes. 1A2Qاء has no digit 3, so the ي
    // of بني is left out and the literal ء stands in its place, giving بِنَاء.
    const Pattern patterns[] = {
        {"fa'l", {U"1Q2X3", U"كتب", U"كَتْب"}, {U"1Q2X3", U"قول", U"قَوْل"}, {U"1Q2X3", U"رمي", U"رَمْي"}},
        {"fi'al", {U"1A2Qا3", U"كتب", U"كِتَاب"}, {U"1AيQا3", U"قوم", U"قِيَام"}, {U"1A2Qاء", U"بني", U"بِنَاء"}},
        {"fu'ul", {U"1E2Eو3", U"قلب", U"قُلُوب"}, {U"1E2Eو3", U"بيت", U"بُيُوت"}, {U"1E2Aيّ", U"دلو", U"دُلِيّ"}},
        {"maf'al", {U"مQ1X2Q3", U"كتب", U"مَكْتَب"}, {U"مQ1Qا3", U"قوم", U"مَقَام"}, {U"مQ1X2Wى", U"رمي", U"مَرْمًى"}},
        {"fa'il", {U"1Qا2A3", U"كتب", U"كَاتِب"}, {U"1QاءA3", U"قول", U"قَائِل"}, {U"1Qا2S", U"رمي", U"رَامٍ"}},
        {"maf'ul", {U"مQ1X2Eو3", U"كتب", U"مَكْتُوب"}, {U"مQ1Eو3", U"قول", U"مَقُول"}, {U"مQ1X2A3`", U"رمي", U"مَرْمِيّ"}},
        {"fa'il (adj.)", {U"1Q2Aي3", U"كرم", U"كَرِيم"}, {U"1Q2Aي3", U"طول", U"طَوِيل"}, {U"1Q2A3~", U"غني", U"غَنِيّ"}},
        {"af'al", {U"ءQ1X2Qا3", U"قلم", U"أَقْلَام"}, {U"ءQ1X2Qا3", U"قول", U"أَقْوَال"}, {U"ءQ1X2Qاء", U"سمو", U"أَسْمَاء"}},
        {"fa'la", {U"1Q2X3Qة", U"رحم", U"رَحْمَة"}, {U"1Q2X3Qة", U"نوم", U"نَوْمَة"}, {U"1Q2X3Qة", U"رمي", U"رَمْيَة"}},
        {"mif'al", {U"مA1X2Qا3", U"فتح", U"مِفْتَاح"}, {U"مA1X2Qا3", U"قول", U"مِقْوَال"}, {U"مA1X2Qاء", U"عطو", U"مِعْطَاء"}},
        {"if'al (masdar IV)", {U"ءA1X2Qا3", U"كرم", U"إِكْرَام"}, {U"ءA1Qا3Qة", U"قوم", U"إِقَامَة"}, {U"ءA1X2Qاء", U"عطو", U"إِعْطَاء"}},
        {"istif'al (masdar X)", {U"اAسXتA1X2Qا3", U"خرج", U"اِسْتِخْرَاج"}, {U"اAسXتA1Qا3Qة", U"قوم", U"اِسْتِقَامَة"}, {U"اAسXتA1X2Qاء", U"قصي", U"اِسْتِقْصَاء"}},
    };
    for (const auto& p : patterns) {
        for (const Variant* v : {&p.sound, &p.hollow, &p.defective}) {
            SCOPED_TRACE(std::string(p.name) + " " + u8(v->root));
            // Seats come after filling because they depend on the vowels: ء becomes أ before the
            // fatha of أَقْلَام and إ before the kasra of إِكْرَام, and stays bare after the alef
            // of بِنَاء.
            EXPECT_EQ(place_hamza_seats(apply_root_to_template(u8(v->templ), v->root)), u8(v->form));
            EXPECT_EQ(fill_template(u8(v->templ), u8(v->root)), apply_root_to_template(u8(v->templ), v->root));
        }
    }
}

TEST(Templates, CodesDigitsAndLiterals)
{
    const std::u32string_view root = U"كتب";
    // Q and q both give a fatha. Slot 4 finds no letter in a three-letter root and yields nothing,
    // while 0, 6, 7 and 9 are no slots and are copied.
    const std::pair<std::u32string_view, std::u32string_view> cases[] = {
        {U"", U""},
        {U"1Q2Q3Q", U"كَتَبَ"},
        {U"1q2q3q", U"كَتَبَ"},
        {U"1A2E3S", U"كِتُبٍ"},
        {U"1W2X3`~", U"كًتْبّّ"},
        {U"1234", U"كتب"},
        {U"R0679", U"R0679"},
        {U"مُ1َ2ِّ3ٌ", U"مُكَتِّبٌ"},
        {U"bcd", U"bcd"},
    };
    for (const auto& [templ, out] : cases)
        EXPECT_EQ(apply_root_to_template(u8(templ), root), u8(out)) << u8(templ);
    // Without a root the slots vanish, but the codes still give their marks.
    EXPECT_EQ(apply_root_to_template("1Q2Q3Q5", U""), u8(U"\u064E\u064E\u064E"));

    // The bare form drops codes and marks but keeps the digits, so it still shows where the
    // radicals stand.
    EXPECT_EQ(template_bare_form(u8(U"مQ1X2Q3")), u8(U"م123"));
    EXPECT_EQ(template_bare_form("1Q2Q3Q"), "123");
    EXPECT_EQ(template_bare_form(u8(U"مَدْرَسَة")), u8(U"مدرسة"));
    EXPECT_EQ(keep_shadda_codes("1Q2`Q3~x"), "`~");
    EXPECT_EQ(keep_shadda_codes(""), "");
}

TEST(Templates, DiptoteVowels)
{
    EXPECT_EQ(diptote_vowels(u8(U"أَحْمَدُ\u064C")), u8(U"أَحْمَدُ\u064F"));
    EXPECT_EQ(diptote_vowels(u8(U"مَسَاجِدٌ")), u8(U"مَسَاجِدُ"));
    // A kasratan turns into a fatha, not a kasra, because diptotes take fatha in the genitive. The
    // codes S and s likewise become Q and q.
    EXPECT_EQ(diptote_vowels(u8(U"مَسَاجِدٍ")), u8(U"مَسَاجِدَ"));
    EXPECT_EQ(diptote_vowels(u8(U"مَسَاجِدًا")), u8(U"مَسَاجِدَا"));
    EXPECT_EQ(diptote_vowels("مQ1Qا2A3S"), "مQ1Qا2A3Q");
    EXPECT_EQ(diptote_vowels("1w2s"), "1q2q");
}

TEST(Templates, NormalizeRoot)
{
    struct Case {
        std::u32string_view root;
        std::int64_t type_id;
        std::int64_t present_id;
        bool rule_draft;
        std::u32string_view out;
    };
    // A final alef in a three-letter root becomes waw for type_id 21 to 23 or present_id 1,
    // otherwise yeh; alef maqsura becomes yeh even with present_id 1. The four-letter سلقى and the
    // آ of آمن change only with rule_draft set.
    const Case cases[] = {
        {U"رمى", 0, 0, false, U"رمي"}, {U"دعا", 21, 0, false, U"دعو"}, {U"دعا", 22, 0, false, U"دعو"},
        {U"دعا", 23, 0, false, U"دعو"}, {U"دعا", 0, 1, false, U"دعو"}, {U"رمى", 0, 1, false, U"رمي"},
        {U"دعا", 0, 0, false, U"دعي"},  {U"آمن", 0, 0, true, U"أمن"},  {U"آمن", 0, 0, false, U"آمن"},
        {U"سلقى", 0, 0, true, U"سلقي"}, {U"سلقى", 0, 0, false, U"سلقى"}, {U"آتى", 0, 0, true, U"أتي"},
        {U"دا", 0, 0, false, U"دا"},    {U"ابرنشى", 0, 0, false, U"ابرنشى"}, {U"كتب", 21, 1, true, U"كتب"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(u8(c.root));
        EXPECT_EQ(normalize_root(u8(c.root), c.type_id, c.present_id, c.rule_draft), u8(c.out));
    }
}

TEST(Templates, VocalizeProclitics)
{
    EXPECT_EQ(vocalize_proclitics(u8(U"فل")), u8(U"فَلِ"));
    EXPECT_EQ(vocalize_proclitics(u8(U"وب")), u8(U"وَبِ"));
    EXPECT_EQ(vocalize_proclitics(u8(U"وكل")), u8(U"وَكَلِ"));
    EXPECT_EQ(vocalize_proclitics(u8(U"ببب")), u8(U"بِبِبِ"));
    EXPECT_EQ(vocalize_proclitics(u8(U"سال")), u8(U"سالِ"));
    EXPECT_EQ(vocalize_proclitics(""), "");
}

TEST(Templates, MatchTemplateReadsTheRoot)
{
    const auto found = match_template(u8(U"م1ا2ي3"), u8(U"مفاتيح"));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (std::map<unsigned, char32_t>{{0, U'ف'}, {1, U'ت'}, {2, U'ح'}}));
    // A repeated digit must meet the same letter each time: ب and ك clash, ب and ب agree.
    EXPECT_FALSE(match_template(u8(U"1ا1"), u8(U"باك")));
    EXPECT_TRUE(match_template(u8(U"1ا1"), u8(U"باب")));
    EXPECT_FALSE(match_template(u8(U"1ا2"), u8(U"كتاب")));
    // Q is not read as a fatha here, so vowel codes have to be removed before matching.
    EXPECT_FALSE(match_template(u8(U"م1Q2"), u8(U"مكَت")));
    // A template without digits can match and bind nothing, which is not the same as no match.
    EXPECT_EQ(match_template(u8(U"كتاب"), u8(U"كتاب")), (std::map<unsigned, char32_t>{}));
    EXPECT_FALSE(match_template(u8(U"كتاب"), u8(U"كتان")));
}

}
