/*
 * Checks how a derived form's template receives its number, case, state and suffix endings before
 * any root is filled in. Templates mix digits for the radicals, Arabic letters, and Latin codes
 * for the vowel marks, so expected results are templates too. inflect_derived_form takes a
 * dictionary row and returns the inflected template, with the row's stem class, diptote flag and
 * type ids steering the result. Later tests call the lower steps directly: splitting a template
 * into clusters, setting a cluster's vowel, and adding the indefinite accusative.
 */
#include "engines/dalilex-core/derived/derived_forms.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"
#include "engines/dalilex-core/text/templates.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using derived::inflect_derived_form;

Row entry(std::string_view templ, std::string_view stem_class = "regular", int diptote = 0)
{
    return Row{{"template", json::Value(templ)}, {"stem_class", json::Value(stem_class)}, {"diptote", json::Value(diptote)}};
}

// The nominative tanwin appears in a template as the Arabic mark itself, while the other two use
// the codes S and W.
const std::string kDammatan = "\xD9\x8C";

TEST(DerivedForms, RegularSingular)
{
    const Row e = entry("1Q2A3");
    // Columns are case, state, suffix, the plain flag and the result. Plain drops the nominative
    // ending but leaves the definite accusative Q in place. An empty case is inflected like the
    // accusative, and the suffix ي forces A before it even in the nominative.
    const std::tuple<std::string_view, std::string_view, std::string_view, bool, std::string> cases[] = {
        {"nom", "indefinite", "", false, "1Q2A3" + kDammatan},
        {"gen", "indefinite", "", false, "1Q2A3S"},
        {"acc", "indefinite", "", false, "1Q2A3Wا"},
        {"nom", "indefinite", "", true, "1Q2A3"},
        {"nom", "definite", "", false, "1Q2A3E"},
        {"gen", "definite", "", false, "1Q2A3A"},
        {"acc", "definite", "", false, "1Q2A3Q"},
        {"nom", "definite", "", true, "1Q2A3"},
        {"acc", "definite", "", true, "1Q2A3Q"},
        {"nom", "possessive", "ي", false, "1Q2A3Aي"},
        {"nom", "possessive", "ه", false, "1Q2A3Eه"},
        {"", "definite", "", false, "1Q2A3Q"},
    };
    for (const auto& [case_, state, suffix, plain, out] : cases) {
        SCOPED_TRACE(std::string(case_) + " " + std::string(state) + " " + std::string(suffix));
        EXPECT_EQ(inflect_derived_form(e, "singular", case_, state, suffix, 2, plain), out);
    }
    // An indefinite diptote takes no tanwin, and its genitive shares Q with the accusative.
    const Row d = entry("1Q2A3", "regular", 1);
    EXPECT_EQ(inflect_derived_form(d, "singular", "nom", "indefinite", "", 2, false), "1Q2A3E");
    EXPECT_EQ(inflect_derived_form(d, "singular", "gen", "indefinite", "", 2, false), "1Q2A3Q");
    EXPECT_EQ(inflect_derived_form(d, "singular", "acc", "indefinite", "", 2, false), "1Q2A3Q");
    // Plain removes the last letter's mark even when it came with the template: "1Q2A" becomes
    // "1Q2".
    EXPECT_EQ(inflect_derived_form(entry("1Q2A"), "singular", "nom", "definite", "", 2, true), "1Q2");
    // A bare "plural" is not a number the function inflects; the masculine and feminine plurals
    // have names of their own. That and an empty template both give an empty result.
    EXPECT_EQ(inflect_derived_form(e, "plural", "nom", "definite", "", 2, false), "");
    EXPECT_EQ(inflect_derived_form(entry(""), "singular", "nom", "definite", "", 2, false), "");
}

TEST(DerivedForms, DualsPluralsAndTaMarbuta)
{
    const Row e = entry("1Q2A3");
    EXPECT_EQ(inflect_derived_form(e, "dual", "nom", "indefinite", "", 2, false), "1Q2A3QانA");
    // Before a following noun the dual loses its ن, so QانA shrinks to Qا. With the suffix ي in
    // the genitive, the ending's ي and the suffix merge into one doubled letter.
    EXPECT_EQ(inflect_derived_form(e, "dual", "nom", "idafa", "", 2, false), "1Q2A3Qا");
    EXPECT_EQ(inflect_derived_form(e, "dual", "gen", "possessive", "ي", 2, false), "1Q2A3Qي~Q");
    EXPECT_EQ(inflect_derived_form(e, "masculine-plural", "nom", "indefinite", "", 2, false), "1Q2A3EونQ");
    EXPECT_EQ(inflect_derived_form(e, "masculine-plural", "gen", "idafa", "", 2, false), "1Q2A3Aي");
    EXPECT_EQ(inflect_derived_form(e, "feminine-plural", "nom", "indefinite", "", 2, false), "1Q2A3Qات" + kDammatan);
    // Here plain swaps the tanwin for E and does not drop the ending, unlike the singular.
    EXPECT_EQ(inflect_derived_form(e, "feminine-plural", "nom", "indefinite", "", 2, true), "1Q2A3QاتE");
    // The ة opens into ت before a suffix or the dual ending, but disappears before the feminine
    // plural's ات, leaving its preceding Q.
    const Row ta = entry("1Q2A3Qة");
    EXPECT_EQ(inflect_derived_form(ta, "singular", "nom", "possessive", "ه", 2, false), "1Q2A3QتEه");
    EXPECT_EQ(inflect_derived_form(ta, "dual", "nom", "indefinite", "", 2, false), "1Q2A3QتQانA");
    EXPECT_EQ(inflect_derived_form(ta, "feminine-plural", "gen", "definite", "", 2, false), "1Q2A3QاتA");
}

TEST(DerivedForms, DefectiveAndShortenedStems)
{
    // The stored template lacks the final ي. Inflection adds it back except in the indefinite
    // nominative, which ends in S, and in the masculine plural, where ون follows the second
    // radical directly.
    const Row manqus = entry("1Qا2", "manqus");
    EXPECT_EQ(inflect_derived_form(manqus, "singular", "nom", "definite", "", 2, false), "1Qا2Aي");
    EXPECT_EQ(inflect_derived_form(manqus, "singular", "nom", "indefinite", "", 2, false), "1Qا2S");
    EXPECT_EQ(inflect_derived_form(manqus, "singular", "acc", "indefinite", "", 2, false), "1Qا2AيWا");
    EXPECT_EQ(inflect_derived_form(manqus, "singular", "acc", "definite", "", 2, false), "1Qا2AيQ");
    EXPECT_EQ(inflect_derived_form(manqus, "singular", "nom", "possessive", "ي", 2, false), "1Qا2Aي~Q");
    EXPECT_EQ(inflect_derived_form(manqus, "masculine-plural", "nom", "indefinite", "", 2, false), "1Qا2EونQ");

    // The final ى turns into و or ي in the dual, chosen by type_id and, for type 24 here, with
    // present_id set to 1. The row is changed step by step, so the last three checks share the
    // type 24 settings.
    Row maqsur = entry("1Q2ى", "maqsur");
    maqsur.set("type_id", json::Value(22));
    EXPECT_EQ(inflect_derived_form(maqsur, "dual", "nom", "indefinite", "", 2, false), "1Q2QوQانA");
    maqsur.set("type_id", json::Value(30));
    EXPECT_EQ(inflect_derived_form(maqsur, "dual", "nom", "indefinite", "", 2, false), "1Q2QيQانA");
    maqsur.set("type_id", json::Value(24));
    maqsur.set("present_id", json::Value(1));
    EXPECT_EQ(inflect_derived_form(maqsur, "dual", "nom", "indefinite", "", 2, false), "1Q2QوQانA");
    EXPECT_EQ(inflect_derived_form(maqsur, "singular", "nom", "indefinite", "", 2, false), "1Q2Wى");
    // Before a suffix the ى is written as ا, and the suffix ي then takes Q.
    EXPECT_EQ(inflect_derived_form(maqsur, "singular", "nom", "possessive", "ي", 2, false), "1Q2QايQ");
    EXPECT_EQ(inflect_derived_form(maqsur, "masculine-plural", "nom", "indefinite", "", 2, false), "1Q2QوXنQ");
}

TEST(DerivedForms, IndefiniteAccusativeAndItsHamza)
{
    // The variant settles the seat of a final hamza. After a radical slot, 1 gives ئ and 0 keeps
    // ء; with 2 the written letter before it decides, so the non-joining د keeps ء and the joining
    // ي gives ئ. After ا, and for a final ة, no extra ا is added.
    const auto acc = [](std::string_view templ, std::uint8_t variant) {
        return derived::indefinite_accusative(derived::template_clusters(templ), false, variant);
    };
    EXPECT_EQ(acc("1Q2Qاء", 2), "1Q2QاءW");
    EXPECT_EQ(acc("1Q2X3ء", 1), "1Q2X3ئW" "ا");
    EXPECT_EQ(acc("1Q2X3ء", 0), "1Q2X3ءW" "ا");
    EXPECT_EQ(acc("1Q2Xدء", 2), "1Q2XدءW" "ا");
    EXPECT_EQ(acc("1Q2Xيء", 2), "1Q2XيئW" "ا");
    EXPECT_EQ(acc("1Q2Qة", 2), "1Q2QةW");
    EXPECT_EQ(acc("1Q2ى", 2), "1Q2Wى");
    EXPECT_EQ(derived::indefinite_accusative({}, false, 2), "");
    // Filled with a root, the result is the grammar's form.
    const std::string form = inflect_derived_form(entry("مQ1X2Q3"), "singular", "acc", "indefinite", "", 2, false);
    // The fill shows what the codes mean: Q becomes fatha, X sukun and W the accusative tanwin.
    EXPECT_EQ(text::fill_template(form, "كتب"), "مَكْتَبًا");
}

TEST(DerivedForms, TemplateClustersKeepCodesInOrder)
{
    // A code with no letter before it becomes the base of its own cluster and keeps its lower
    // case; codes after a letter are stored as upper-case marks.
    const auto clusters = derived::template_clusters("q1`q2x");
    ASSERT_EQ(clusters.size(), 3u);
    EXPECT_EQ(clusters[0].base, U'q');
    EXPECT_EQ(clusters[1].marks, "`Q");
    EXPECT_EQ(clusters[2].marks, "X");
    // Setting a vowel replaces the old one and leaves the other mark: "`Q" with A gives "`A". A
    // value that brings its own ~ displaces the backtick as well, and an empty value removes only
    // the vowel, leaving "~".
    auto c = derived::template_clusters("1`Q");
    derived::set_cluster_vowel(c, 0, "A");
    EXPECT_EQ(c[0].marks, "`A");
    derived::set_cluster_vowel(c, 0, "~E");
    EXPECT_EQ(c[0].marks, "~E");
    derived::set_cluster_vowel(c, 0, "");
    EXPECT_EQ(c[0].marks, "~");
}

}
