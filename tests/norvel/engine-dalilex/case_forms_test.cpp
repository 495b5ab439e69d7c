/*
 * Checks how the nominative, accusative and genitive forms of a word are found and written. The
 * text helpers cut words into article, stem, ending and suffix; select_case_forms picks forms from
 * a list of analyses, while attested_case_forms gathers them from sibling readings; analyse_prefix
 * and rebuild_with_prefix deal with what is written in front. Where the evidence is missing or
 * disagrees the answer is "unknown", either for one case or for the whole set. Results are
 * compared as compact JSON, whose keys stand in the order acc, gen, nom.
 */
#include "engines/engine-dalilex/readings/case_forms.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "json/value.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace calvera;
using namespace calvera::dalilex;

// Bad JSON is reported but does not stop the test: the caller gets a default value and goes on.
// ASSERT cannot be used here, since it returns without a value.
json::Value parse(const char* text)
{
    auto v = json::parse(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : json::Value();
}

TEST(CellText, StatesSuffixesEndingsAndArticle)
{
    // Two spellings of a state lead to one short name. The match is exact, so a capital letter or
    // a leading space gives no state at all.
    EXPECT_EQ(readings::canonical_state("construct"), "idafa");
    EXPECT_EQ(readings::canonical_state("definite"), "def");
    EXPECT_EQ(readings::canonical_state("Definite"), std::nullopt);
    EXPECT_EQ(readings::canonical_state(" def"), std::nullopt);

    // The alef of an accusative tanween is no letter of the suffix on an indefinite word only.
    struct SuffixCase {
        const char* row;
        const char* bare;
    };
    // The alef goes only when it comes with the fathatan on an indefinite word. A plain alef on
    // the same word stays, and so does the alef of ًا when the state is def.
    const SuffixCase suffixes[] = {
        {R"({"suffix":"ًا","state":"indef"})", ""},
        {R"({"suffix":"ًا","state":"indefinite"})", ""},
        {R"({"suffix":"ًا","state":"def"})", "ا"},
        {R"({"suffix":"ا","state":"indef"})", "ا"},
        {R"({"suffix":"هُمْ","state":"idafa"})", "هم"},
        {R"({"suffix":"","state":"indef"})", ""},
    };
    for (const SuffixCase& c : suffixes)
        EXPECT_EQ(readings::bare_suffix(parse(c.row)), c.bare) << c.row;

    struct StemCase {
        const char* form;
        const char* suffix;
        const char* stem;
    };
    const StemCase stems[] = {
        {"كِتَابًا", "", "كِتَاب"},         // fathatan and alef both go
        {"كِتَابُ", "", "كِتَاب"},
        {"مُدَرِّسٌ", "", "مُدَرِّس"},
        {"عَدُوٌّ", "", "عَدُوّ"},          // the shadda stays, its damma tanween goes
        {"لَمْ", "", "لَمْ"},              // so does a sukun
        {"كِتَابُهُمْ", "هم", "كِتَاب"},    // the suffix's letters go with their marks, then the ending
        {"مُعَلِّمُونَ", "ون", "مُعَلِّم"},
    };
    // The stem is returned in the form normalize_arabic_marks gives, so the expected text goes
    // through it too; otherwise marks typed in another order would differ in bytes.
    for (const StemCase& c : stems)
        EXPECT_EQ(readings::stem_without_ending(c.form, c.suffix), dalilex::text::normalize_arabic_marks(c.stem)) << c.form;

    // The cut goes by letters alone: الى loses its first two like any word with the article, and
    // الْ leaves nothing. A single alef is no article and comes back whole.
    EXPECT_EQ(readings::without_article("الْكِتَابُ"), "كِتَابُ");
    EXPECT_EQ(readings::without_article("الْ"), "");
    EXPECT_EQ(readings::without_article("الى"), "ى");
    EXPECT_EQ(readings::without_article("ا"), "ا");

    // Marks of any script, tatweel and the wasla's seat.
    EXPECT_EQ(readings::bare_letters("كِتَـابٌ"), "كتاب");
    EXPECT_EQ(readings::bare_letters("ٱلْكِتَاب"), "الكتاب");
    // The marks removed are not only Arabic ones: the combining grave accent on a Latin letter
    // goes as well.
    EXPECT_EQ(readings::bare_letters("ca\u0300t"), "cat");
}

// Readings of one lexeme, number, written prefix and bare suffix share a group, whichever way the
// number is written; another prefix makes another group.
TEST(CellText, GroupKeys)
{
    const json::Value row = parse(R"({"suffix":""})");
    // The row stays the same for every key, with an empty suffix, so two keys can differ only
    // through the lexeme, number and prefix of the record.
    const auto key = [&](const char* record) { return readings::case_group_key(readings::ReadingCells::from_json(parse(record)), row); };
    const std::string with_list = key(R"({"lexeme_id":"lx_1","number":["dual","plural"],"prefix":[]})");
    EXPECT_EQ(with_list, key(R"({"lexeme_id":"lx_1","number":"dual|plural","prefix":[]})"));
    EXPECT_NE(with_list, key(R"({"lexeme_id":"lx_1","number":"dual|plural","prefix":[{"affix_id":"cl_wa","text":"وَ"}]})"));
    EXPECT_NE(with_list, key(R"({"lexeme_id":"lx_2","number":"dual|plural","prefix":[]})"));
}

// Builds one candidate form. In the tables below the rule id is what separates paradigms of the
// same number: forms under A and B are weighed against each other, while forms sharing an id
// belong together.
json::Value analysis(const char* vocalized, const char* case_name, const char* number = "singular", const char* rule = "")
{
    return json::Value::object({{"vocalized", json::Value(vocalized)}, {"case", json::Value(case_name)},
                                {"number", json::Value(number)}, {"plural_rule_id", json::Value(rule)}});
}

// The cases a paradigm has to supply. These arrays have static lifetime, as the Case rows hold
// only spans that point to them.
constexpr std::array<std::string_view, 3> kAll{"nom", "acc", "gen"};
constexpr std::array<std::string_view, 1> kGen{"gen"};

TEST(CaseFormSelection, ParadigmsThatFitTheWrittenWord)
{
    struct Case {
        const char* name;
        std::vector<json::Value> analyses;
        std::span<const std::string_view> allowed;
        const char* expected;  // compact JSON
    };
    // Every allowed case must be filled: with all three allowed, nom and gen without acc give a
    // plain "unknown". With only gen allowed, one genitive is enough, and the answer is an object
    // whose other two cases read "unknown". A case name counts only when spelled nom, acc or gen,
    // so "Gen" and "nominative" add nothing.
    const Case cases[] = {
        {"one paradigm",
         {analysis("كِتَابٌ", "nom"), analysis("كِتَابًا", "acc"), analysis("كِتَابٍ", "gen")}, kAll,
         R"({"acc":"كِتَابًا","gen":"كِتَابٍ","nom":"كِتَابٌ"})"},
        // A paradigm none of whose forms is the written word gives nothing, complete or not.
        {"no target match",
         {analysis("كُتُبٌ", "nom", "plural", "PL-B1"), analysis("كُتُبًا", "acc", "plural", "PL-B1"), analysis("كُتُبٍ", "gen", "plural", "PL-B1")},
         kAll, R"("unknown")"},
        {"a case missing", {analysis("كِتَابٌ", "nom"), analysis("كِتَابٍ", "gen")}, kAll, R"("unknown")"},
        {"genitive only", {analysis("كِتَابٍ", "gen")}, kGen, R"({"acc":"unknown","gen":"كِتَابٍ","nom":"unknown"})"},
        // Two paradigms that fit the word and disagree leave the forms open; agreeing ones give them.
        {"disagreeing paradigms",
         {analysis("كِتَابٍ", "gen", "singular", "A"), analysis("كِتَابِ", "gen", "singular", "B")}, kGen, R"("unknown")"},
        {"agreeing paradigms",
         {analysis("كِتَابٍ", "gen", "singular", "A"), analysis("كِتَابٍ", "gen", "singular", "B")}, kGen,
         R"({"acc":"unknown","gen":"كِتَابٍ","nom":"unknown"})"},
        {"odd case names ignored",
         {analysis("كِتَابٍ", "Gen"), analysis("كِتَابٌ", "nominative"), analysis("كِتَابٍ", "gen")}, kGen,
         R"({"acc":"unknown","gen":"كِتَابٍ","nom":"unknown"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the bare word that the forms must match: كُتُبٌ has the letters
        // كتب, not كتاب, and its paradigm is dropped though it is complete.
        EXPECT_EQ(readings::select_case_forms(c.analyses, "كتاب", c.allowed, "كِتَابٌ", "").to_compact(), c.expected);
    }
}

// Among forms of one case that score alike the first stays, unless a later one is the written word.
TEST(CaseFormSelection, TheWrittenFormWinsATie)
{
    // Both genitives belong to one paradigm, so they do not count as a disagreement, unlike the A
    // and B rows above.
    const std::vector<json::Value> analyses{analysis("كِتَابٍ", "gen"), analysis("كِتَابِ", "gen")};
    // The written كِتَابُ equals neither form, so the first in the list is kept.
    EXPECT_EQ(readings::select_case_forms(analyses, "كتاب", kGen, "كِتَابُ", "").to_compact(),
              R"({"acc":"unknown","gen":"كِتَابٍ","nom":"unknown"})");
    // Here the written word is the second form itself, and it displaces the first.
    EXPECT_EQ(readings::select_case_forms(analyses, "كتاب", kGen, "كِتَابِ", "").to_compact(),
              R"({"acc":"unknown","gen":"كِتَابِ","nom":"unknown"})");
}

// Forms whose ending is a mark and whose stems are the written stem's letters take the written
// word's own vowels.
TEST(CaseFormSelection, MarkEndingsTakeTheWrittenStem)
{
    std::vector<json::Value> analyses;
    for (const auto& [form, c, ending] : std::vector<std::array<const char*, 3>>{
             {"مَلِكٌ", "nom", "ٌ"}, {"مَلِكًا", "acc", "ًا"}, {"مَلِكٍ", "gen", "ٍ"}}) {
        // Each analysis gives its stem and its ending apart, which is what allows the ending to go
        // on another stem: مَلِك and مُلْك are both ملك without marks, so the nominative becomes
        // مُلْك with ٌ.
        json::Value a = analysis(form, c);
        a.set("ending_kind", json::Value("mark"));
        a.set("stem_vocalized", json::Value("مَلِك"));
        a.set("case_ending", json::Value(ending));
        analyses.push_back(std::move(a));
    }
    // مُلْك has the letters of مَلِك: its forms are rebuilt on the written vowels.
    EXPECT_EQ(readings::select_case_forms(analyses, "ملك", kAll, "مُلْكٌ", "").to_compact(),
              json::Value::object({{"acc", json::Value(dalilex::text::normalize_arabic_marks("مُلْكًا"))},
                                   {"gen", json::Value(dalilex::text::normalize_arabic_marks("مُلْكٍ"))},
                                   {"nom", json::Value(dalilex::text::normalize_arabic_marks("مُلْكٌ"))}})
                  .to_compact());
}

TEST(CaseFormSelection, AttestedSiblings)
{
    // The reading whose siblings are sought. Siblings must agree with it in fields such as the
    // pattern and the prefix.
    const json::Value row = parse(R"({"pos":"noun","lemma":"كِتَاب","root":"كتب","pattern_id":"P1","number":"singular",)"
                                  R"("state":"indef","prefix":"","suffix":"","vocalized":"كِتَابٌ"})");
    // Starts from a copy of the row made into a genitive with a known ending, which passes the
    // test as it is. The changes are set last, so they can replace those defaults as well as the
    // copied fields, and each refusal below comes from the one field changed.
    const auto sibling = [&](const char* change) {
        json::Value e = row;
        e.set("case", json::Value("gen"));
        e.set("ending_known", json::Value(true));
        e.set("vocalized", json::Value("كِتَابٍ"));
        if (change) {
            const json::Value changes = parse(change);
            for (const json::Member& m : *changes.as_object())
                e.set(m.key, m.value);
        }
        return e;
    };
    EXPECT_TRUE(readings::is_attested_sibling(sibling(nullptr), row, "indef", ""));
    EXPECT_TRUE(readings::is_attested_sibling(sibling(R"({"state":"indefinite"})"), row, "indef", ""));
    EXPECT_FALSE(readings::is_attested_sibling(sibling(R"({"ending_known":false})"), row, "indef", ""));
    // A zero is refused like false.
    EXPECT_FALSE(readings::is_attested_sibling(sibling(R"({"ending_known":0})"), row, "indef", ""));
    EXPECT_FALSE(readings::is_attested_sibling(sibling(R"({"state":"construct"})"), row, "def", ""));
    // The state is compared with the argument, not with the state in the row: the row says indef,
    // yet a construct sibling passes when idafa is asked for.
    EXPECT_TRUE(readings::is_attested_sibling(sibling(R"({"state":"construct"})"), row, "idafa", ""));
    // A sibling must carry one of the three noun cases, and jussive is not among them.
    EXPECT_FALSE(readings::is_attested_sibling(sibling(R"({"case":"jussive"})"), row, "indef", ""));
    EXPECT_FALSE(readings::is_attested_sibling(sibling(R"({"pattern_id":"P2"})"), row, "indef", ""));
    EXPECT_FALSE(readings::is_attested_sibling(sibling(R"({"prefix":"و"})"), row, "indef", ""));

    // The fourth cell is a genitive too, but in the idafa state. It must not compete with كِتَابٍ
    // when indef is asked for.
    const std::vector<json::Value> cells{sibling(R"({"case":"nom","vocalized":"كِتَابٌ"})"),
                                         sibling(R"({"case":"acc","vocalized":"كِتَابًا"})"), sibling(nullptr),
                                         sibling(R"({"case":"gen","vocalized":"كِتَابِ","state":"idafa"})")};
    EXPECT_EQ(readings::attested_case_forms(cells, row, "indef", kAll).to_compact(),
              R"({"acc":"كِتَابًا","gen":"كِتَابٍ","nom":"كِتَابٌ"})");
    // No cell has the state def, so there is nothing to collect and the whole answer is "unknown".
    EXPECT_EQ(readings::attested_case_forms(cells, row, "def", kAll).to_compact(), R"("unknown")");
}

TEST(CaseFormSelection, FormsRebuiltOnTheWrittenPrefix)
{
    const json::Value forms = parse(R"({"acc":"الْكِتَابَ","gen":"unknown","nom":"الْكِتَابُ"})");
    // With the last argument true, the form's own article gives way to the prefix, which already
    // has one: الْكِتَابَ becomes كِتَابَ, then وَالْكِتَابَ. With false the prefix is simply put
    // in front. An "unknown" form stays as it is.
    EXPECT_EQ(readings::rebuild_with_prefix(forms, std::string("وَالْ"), true).to_compact(),
              R"({"acc":"وَالْكِتَابَ","gen":"unknown","nom":"وَالْكِتَابُ"})");
    EXPECT_EQ(readings::rebuild_with_prefix(parse(R"({"nom":"كِتَابٌ"})"), std::string("وَ"), false).to_compact(), R"({"nom":"وَكِتَابٌ"})");
    // Without a known prefix no full word can be written, so even the known forms turn into
    // "unknown".
    EXPECT_EQ(readings::rebuild_with_prefix(forms, std::nullopt, true).to_compact(), R"({"acc":"unknown","gen":"unknown","nom":"unknown"})");
    // One value other than "n/a" and "unknown" makes the forms usable, and null counts as such a
    // value. An empty object has none.
    EXPECT_FALSE(readings::is_usable_form(parse(R"({"acc":"n/a","gen":"unknown"})")));
    EXPECT_TRUE(readings::is_usable_form(parse(R"({"acc":"n/a","gen":null})")));
    EXPECT_FALSE(readings::is_usable_form(parse("{}")));
}

dataset::TableRow slot(const char* id, const char* bare, const char* vowelled, const char* kind, const char* join = "")
{
    return {{"id", id}, {"side", "prefix"}, {"host", "any"}, {"form_bare", bare}, {"form_vowelized", vowelled},
            {"allomorphs", ""}, {"kind", kind}, {"join_change", join}};
}

TEST(PrefixAnalysis, PrepositionsAndTheArticle)
{
    dataset::ReadingsDataSet data;
    data.affix_slots = {slot("p_bi", "ب", "بِ", "preposition"), slot("c_ba", "ب", "بَ", "conjunction"),
                        slot("p_li", "ل", "لِ", "preposition"), slot("art", "ال", "الْ", "article"),
                        slot("lam_art", "ل", "لِ", "preposition", "lam_plus_article"), slot("c_wa", "و", "وَ", "conjunction")};
    // The numbers are positions in affix_slots above. A slot added in the middle means renumbering
    // those after it, or ids would lead to the wrong slot.
    data.affix_slot_index = {{"p_bi", 0}, {"c_ba", 1}, {"p_li", 2}, {"art", 3}, {"lam_art", 4}, {"c_wa", 5}};
    struct Case {
        const char* name;
        const char* record;
        const char* row;
        std::optional<std::string> vocalized;
        bool prepositional;
        bool article;
    };
    // A piece named by a known id is settled at once. Otherwise its letters may fit several slots:
    // ب fits p_bi and c_ba, and the written بِ leaves only p_bi. With no vowel the row's case
    // decides, if it holds genitives alone, as "gen-gen" does; a "cases" list is preferred to
    // "case". A piece of unknown text leaves the prefix without a vocalized form, while the other
    // two answers can still be true.
    const Case cases[] = {
        {"named preposition", R"({"vocalized":"بِكِتَابٍ","prefix":[{"affix_id":"p_bi","text":"ب"}]})", "{}", "بِ", true, false},
        // Unnamed, ب fits a preposition and a conjunction: the vowel written picks the preposition.
        {"vowel picks", R"({"vocalized":"بِكِتَابٍ","prefix":[{"affix_id":"unknown","text":"ب"}]})", "{}", "بِ", true, false},
        // Without a vowel both stay, and only a case list of genitives alone decides.
        {"both stay", R"({"vocalized":"بكتاب","prefix":[{"affix_id":"unknown","text":"ب"}]})", "{}", "ب", false, false},
        {"genitive cases", R"({"vocalized":"بكتاب","prefix":[{"affix_id":"unknown","text":"ب"}]})", R"({"case":"gen-gen"})", "ب",
         true, false},
        {"genitive list", R"({"vocalized":"بكتاب","prefix":[{"affix_id":"unknown","text":"ب"}]})", R"({"cases":["gen"],"case":"nom"})",
         "ب", true, false},
        {"empty case", R"({"vocalized":"بكتاب","prefix":[{"affix_id":"unknown","text":"ب"}]})", R"({"case":""})", "ب", false, false},
        {"article by id", R"({"vocalized":"وَالْكِتَابُ","prefix":[{"affix_id":"c_wa","text":"و"},{"affix_id":"art","text":"ال"}]})",
         "{}", "وَالْ", false, true},
        {"article by the prefix text", R"({"vocalized":"والكتاب","prefix":[{"affix_id":"x","text":"وال"}]})", R"({"prefix":"وال"})",
         "وال", false, true},
        {"unknown piece", R"({"vocalized":"بِكِتَابٍ","prefix":[{"affix_id":"p_bi","text":"ب"},{"text":"unknown"}]})", R"({"prefix":"لل"})",
         std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const readings::PrefixAnalysis a = readings::analyse_prefix(readings::ReadingCells::from_json(parse(c.record)), parse(c.row), data);
        // The marks come from the word and not from the slots: و and ال cover the start of
        // وَالْكِتَابُ and give وَالْ, while بكتاب gives a bare ب even when the genitive has
        // settled on the preposition.
        EXPECT_EQ(a.vocalized, c.vocalized);
        EXPECT_EQ(a.prepositional, c.prepositional);
        EXPECT_EQ(a.has_article, c.article);
    }
}

}
