/*
 * Checks how noun forms are built from templates, stems and roots, and how a root is judged to fit
 * a pattern. The first groups pass literal texts to the functions, while the pattern groups build
 * table rows as input. The last group fills form templates with roots from the seed database, so
 * it needs the built data set. Expected texts wrapped in canon are compared with their marks
 * normalized; the bare literals pin the exact characters returned.
 */
#include "engines/dalilex-core/nouns/rule_forms.h"

#include "engines/dalilex-core/api/database.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"
#include "engines/dalilex-core/text/templates.h"

#include "seed_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

std::string canon(std::string_view text) { return text::normalize_arabic_marks(text); }

// The defaults describe a pattern that is no rule draft. The tests set source and pattern_id to
// switch on draft adjustments, and example_root when the template leaves out a root letter.
Row pattern(std::string_view templ, std::string_view source = "core", std::string_view id = "P",
            std::string_view example_root = "")
{
    return Row{{"template", json::Value(templ)},
               {"source", json::Value(source)},
               {"pattern_id", json::Value(id)},
               {"example_root", json::Value(example_root)}};
}

TEST(RuleForms, StemPlaceholders)
{
    const std::string stem_at = std::string("{stem}") + "ات";
    EXPECT_EQ(render_rule_form(stem_at, "كِتَابٌ", ""), "كِتَابات");
    // Dropping the final ة also drops the fatha before it, and the suffix then supplies that fatha
    // again.
    EXPECT_EQ(render_rule_form("{stem-1}َات", "مُعَلِّمَة", ""), canon("مُعَلِّمَات"));
    // Each letter dropped uncovers marks that go too; a shadda stays.
    EXPECT_EQ(render_rule_form("{stem-+2}", "مُعَلِّمَة", ""), "مُعَلّ");
    // A negative, an empty and a non-numeric count all leave the stem whole.
    EXPECT_EQ(render_rule_form("{stem--2}", "كتب", ""), "كتب");
    EXPECT_EQ(render_rule_form("{stem-}", "كتب", ""), "كتب");
    EXPECT_EQ(render_rule_form("{stem-x}", "كتب", ""), "كتب");
    // A suffix that begins with a mark takes the place of the stem's sukun.
    EXPECT_EQ(render_rule_form("{stem}َان", "شَهْرْ", ""), canon("شَهْرَان"));
    EXPECT_EQ(render_rule_form("{stem}ات", "شَهْرْ", ""), canon("شَهْرْات"));
    // Digits and codes of the prefix and suffix are filled from the root.
    EXPECT_EQ(render_rule_form("ال{stem}Q", "كِتَاب", "xyz"), canon("الكِتَابَ"));
    EXPECT_EQ(render_rule_form("1Q{stem}", "ب", "ك"), canon("كَب"));
    // Without a closing brace the text is a template, whose s and e are mark codes.
    EXPECT_EQ(render_rule_form("{stem1Q", "ب", "ك"), "{\u064Dt\u064Fmكَ");
}

TEST(RuleForms, TemplatesWithWeakRoots)
{
    EXPECT_EQ(render_rule_form("1Q2X3", "", "رمى"), canon("رَمْي"));  // alef maqsura counts as yeh
    EXPECT_EQ(render_rule_form("1A2Qا3", "", "بنو"), canon("بِنَاء"));  // after a long alef: hamza
    EXPECT_EQ(render_rule_form("1A2Qا3Qة", "", "بنو"), canon("بِنَاءَة"));
    EXPECT_EQ(render_rule_form("1Qا2A3A", "", "دعو"), canon("دَاعِيِ"));  // waw with kasra turns to yeh
    EXPECT_EQ(render_rule_form("1Qا2A3", "", "دعو"), canon("دَاعِو"));   // only its own kasra counts
    EXPECT_EQ(render_rule_form("1Q2X3", "", "طوي"), canon("طَيّ"));       // waw, sukun, yeh merge
    // Digits that come from the root are not read as slots again, and its fourth and fifth letters
    // find no slot.
    EXPECT_EQ(render_rule_form("1Q2X3", "", "12345"), "1َ2ْ3");
    EXPECT_EQ(render_rule_form("1Q2X3", "", "آمن"), canon("أَمْن"));
}

TEST(RuleForms, DoubledPrefix)
{
    const std::string doubled = "\u0627\u0644\u0634\u0651\u064E\u0645\u0652\u0633";
    EXPECT_EQ(attach_prefix_doubled("ال", "شَمْس"), doubled);
    // A first letter that already has a shadda gets no second one; in the next case the shadda
    // takes the place of the sukun.
    EXPECT_EQ(attach_prefix_doubled("ال", "شَّمْس"), doubled);
    EXPECT_EQ(attach_prefix_doubled("ال", "شْمس"), "\u0627\u0644\u0634\u0651مس");
    EXPECT_EQ(attach_prefix_doubled("ال", ""), "ال");
}

TEST(PatternForms, FillAdjustmentsOfDraftPatterns)
{
    // In a draft pattern the waw of قَوَلَة, standing between two fathas, gives way to a long
    // alef. The core pattern below keeps it.
    EXPECT_EQ(pattern_form_for_root(pattern("1Q2Q3Qة", "rule-draft"), "قول"), canon("قَالَة"));
    EXPECT_EQ(pattern_form_for_root(pattern("1Q2Q3Qة", "core"), "قول"), canon("قَوَلَة"));
    // Under the ids MAS8 and DER_AP8 the ت adapts to the first radical. After ط and د it becomes
    // the same letter and both merge under a shadda; after ز it turns to د and after ص to ط,
    // without merging. Under DER_AP it stays.
    EXPECT_EQ(canon(pattern_form_for_root(pattern("اA1XتA2Qا3", "rule-draft", "MAS8"), "طرد")), canon("اِطِّرَاد"));
    EXPECT_EQ(canon(pattern_form_for_root(pattern("اA1XتA2Qا3", "rule-draft", "MAS8"), "دخر")), canon("اِدِّخَار"));
    EXPECT_EQ(pattern_form_for_root(pattern("اA1XتA2Qا3", "rule-draft", "MAS8"), "زحم"), canon("اِزْدِحَام"));
    EXPECT_EQ(pattern_form_for_root(pattern("مE1XتQ2A3", "rule-draft", "DER_AP8"), "صدم"), canon("مُصْطَدِم"));
    EXPECT_EQ(pattern_form_for_root(pattern("مE1XتQ2A3", "rule-draft", "DER_AP"), "صدم"), canon("مُصْتَدِم"));
    EXPECT_EQ(pattern_form_for_root(pattern("ا1X2Qا3", "rule-draft", "MAS4"), "كرم"), canon("اِكْرَام"));
    EXPECT_EQ(pattern_form_for_root(pattern("ا1X2Qا3", "rule-draft", "XMAS"), "كرم"), canon("اكْرَام"));
    // The template's hamza with fatha and the root's hamza with sukun combine into آ.
    EXPECT_EQ(pattern_form_for_root(pattern("ءQ1X2Qا3"), "آمن"), canon("آمَان"));
    EXPECT_EQ(pattern_form_for_root(Row{}, "كتب"), "");
}

TEST(PatternForms, RootsFitWhereTheTemplateDropsALetter)
{
    // The template has no digit 3, so the third root letter does not show in the form. It must be
    // weak like the ي of قضي: waw, yeh and alef maqsura pass, ب does not.
    const Row defective = pattern("1Qا2S", "core", "P", "قضي");
    EXPECT_TRUE(root_fits_pattern(defective, "رمي"));
    EXPECT_TRUE(root_fits_pattern(defective, "دعو"));
    EXPECT_TRUE(root_fits_pattern(defective, "بنى"));
    EXPECT_FALSE(root_fits_pattern(defective, "كتب"));
    EXPECT_FALSE(root_fits_pattern(defective, "رميي"));
    const Row hollow = pattern("1Qا3", "core", "P", "قول");
    EXPECT_TRUE(root_fits_pattern(hollow, "بيع"));
    EXPECT_FALSE(root_fits_pattern(hollow, "كتب"));
    const Row first_weak = pattern("2Q3", "core", "P", "وعد");
    EXPECT_TRUE(root_fits_pattern(first_weak, "أخذ"));  // hamza counts at the first position
    EXPECT_FALSE(root_fits_pattern(first_weak, "كتب"));
    // The example root repeats its second letter as the third, so a root must do the same: شدد
    // fits and شدق does not.
    const Row doubled = pattern("1Q2`", "core", "P", "مدد");
    EXPECT_TRUE(root_fits_pattern(doubled, "شدد"));
    EXPECT_FALSE(root_fits_pattern(doubled, "شدق"));
    const Row hamza = pattern("1Q2", "core", "P", "قرأ");
    EXPECT_TRUE(root_fits_pattern(hamza, "بدء"));
    EXPECT_FALSE(root_fits_pattern(hamza, "بدل"));
    EXPECT_TRUE(root_fits_pattern(pattern("1Q2X3"), "كتب"));
    EXPECT_FALSE(root_fits_pattern(pattern("1Q2X3Q4"), "كتب"));
    EXPECT_FALSE(root_fits_pattern(pattern("1Q2X3"), ""));
}

TEST(PatternForms, SuffixesUnderOrthographicRules)
{
    const std::string ha = "ه";
    EXPECT_EQ(attach_suffix("مَدْرَسَة", ha, ""), std::string("مَدْرَسَت") + ha);
    EXPECT_EQ(attach_suffix("مَدْرَسَةُ", ha, ""), std::string("مَدْرَسَةُ") + ha);
    EXPECT_EQ(attach_suffix("مَدْرَسَةُ", ha, "TAA_MARBUTA"), std::string("مَدْرَسَتُ") + ha);
    EXPECT_EQ(attach_suffix("مُسْتَشْفى", ha, "MAQSUR"), std::string("مُسْتَشْفا") + ha);
    EXPECT_EQ(attach_suffix("قاضي", "ي", "MANQUS"), "قاضيا" "ي");
    // Before ي both و and ن go, before ه only the ن, and an empty suffix leaves the plural ending
    // alone.
    EXPECT_EQ(attach_suffix("معلمون", "ي", "SOUND_MASC_PLURAL"), "معلمي");
    EXPECT_EQ(attach_suffix("معلمون", ha, "SOUND_MASC_PLURAL"), "معلمو" + ha);
    EXPECT_EQ(attach_suffix("معلمون", "", "SOUND_MASC_PLURAL"), "معلمون");
    EXPECT_EQ(attach_suffix("كتاب", ha, "OTHER"), "كتاب" + ha);
}

// The derived forms of the seed verbs, as the grammar gives them, against the templates of their
// forms filled with their roots: the data and the template code check each other.
TEST(DerivedForms, SeedVerbsOfSoundRootsMatchTheirFormTemplates)
{
    auto db = Database::open_read_only(testing_support::seed_root() + "/db/dalilex.db");
    ASSERT_TRUE(db) << db.error().message();
    auto verbs = read_table(*db, "verb_forms");
    auto templates = read_table(*db, "derived_templates");
    ASSERT_TRUE(verbs && templates);
    std::set<std::string> roots;
    for (const auto& v : *verbs)
        roots.insert(std::string(json_field_str(v, "root")));
    EXPECT_GE(roots.size(), 40u);
    std::map<std::string, Row> by_form;
    for (const auto& t : *templates)
        by_form[std::string(json_field_str(t, "form"))] = t;
    std::set<std::string> forms_seen;
    int checked = 0;
    for (const auto& v : *verbs) {
        const std::string form(json_field_str(v, "form"));
        forms_seen.insert(form);
        // Weak roots can change or lose letters. Testing count first also keeps by_form[form]
        // below from inserting an empty row.
        if (json_field_str(v, "root_class") != "sound" || !by_form.count(form))
            continue;
        const std::string root(json_field_str(v, "root"));
        for (const char* column : {"past", "present", "masdar", "active_participle", "passive_participle"}) {
            const auto written = json_field_str(v, column);
            const auto templ = json_field_str(by_form[form], column);
            if (written.empty() || templ.empty())
                continue;
            SCOPED_TRACE(root + " " + form + " " + column);
            // The seat of a hamza depends on the vowels around it, so it is chosen after the root
            // and vowels are in place.
            EXPECT_EQ(canon(text::place_hamza_seats(text::fill_template(templ, root))), canon(written));
            ++checked;
        }
    }
    // Guards against a pass in which nearly every row was skipped.
    EXPECT_GE(checked, 100);
    // forms_seen is filled before any row is skipped, so this covers the forms in the table, not
    // just those compared.
    EXPECT_EQ(forms_seen, (std::set<std::string>{"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"}));
}

}
