/*
 * Tests how the grammatical facts of a noun reading are gathered and settled. Each fact has a
 * value in the reading's record and, in a ReadingFacts kept beside it, a basis that backs the
 * value or a candidate that is only proposed. Facts are first collected from affixes, templates
 * and the shape of the stem, then settled, when values without a basis may fall back to unknown
 * and become candidates. The case step builds on that, since the kind of case follows from a
 * settled declension, and the last step lists in the extras the cases that still have a form.
 */
#include "engines/engine-dalilex/readings/noun_facts.h"

#include "json/value.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using readings::ReadingFacts;

// These fields start as the text unknown, not absent: unknown marks a fact that is still open and
// may be filled or proposed.
readings::ReadingCells unknowns()
{
    json::Value r = json::Value::object();
    for (const char* key : {"declension", "diptote", "plural_kind", "gender", "number", "state"})
        r.set(key, json::Value("unknown"));
    return readings::ReadingCells::from_json(r);
}

// Values come back as compact JSON, so a string keeps its quotes and expected texts are written as
// raw strings. The mark for a missing key is not JSON and cannot be taken for a value.
std::string field(const readings::ReadingCells& record, const char* key)
{
    const json::Value* v = record.get(key);
    return v ? v->to_compact() : "(absent)";
}

TEST(ReadingFacts, WeakSourcesOnlyProposeAndStrongOnesSettle)
{
    ReadingFacts facts;
    readings::ReadingCells record = unknowns();
    record.set("gender", json::Value("f"));

    // A usual value never overrides a known one, and only proposes for an unknown one.
    readings::set_fact(facts, record, "gender", json::Value("m"), "default");
    EXPECT_EQ(field(record, "gender"), R"("f")");
    EXPECT_FALSE(facts.candidates.contains("gender"));
    readings::set_fact(facts, record, "declension", json::Value("triptote"), "default");
    EXPECT_EQ(field(record, "declension"), R"("unknown")");
    EXPECT_EQ(facts.candidates.at("declension"), (readings::FactCandidate{json::Value("triptote"), "default"}));

    // The pattern settles the field and clears the candidate.
    readings::set_fact(facts, record, "declension", json::Value("diptote"), "pattern");
    EXPECT_EQ(field(record, "declension"), R"("diptote")");
    EXPECT_EQ(facts.basis.at("declension"), "pattern");
    EXPECT_FALSE(facts.candidates.contains("declension"));
    // An ending is a weak source like default. With the field settled, its differing value neither
    // replaces diptote nor comes back as a candidate.
    readings::set_fact(facts, record, "declension", json::Value("maqsur"), "ending");
    EXPECT_EQ(field(record, "declension"), R"("diptote")");
    EXPECT_FALSE(facts.candidates.contains("declension"));
}

TEST(ReadingFacts, SettlingTurnsUnbackedValuesIntoCandidates)
{
    ReadingFacts facts;
    readings::ReadingCells record = unknowns();
    // The values below go in without set_fact, so none has a basis until number gets one by hand.
    record.set("declension", json::Value("maqsur"));
    record.set("gender", json::Value("m"));
    record.set("number", json::Value("singular"));
    record.set("plural_kind", json::Value("n/a"));
    record.set("state", json::Value("def"));
    facts.basis["number"] = "form";
    // The record comes first here, the facts second; set_fact takes them the other way round.
    readings::settle_facts(record, facts);

    EXPECT_EQ(field(record, "declension"), R"("unknown")");
    // The new candidates do not share one basis: maqsur is put down to the ending, the masculine
    // gender to the default.
    EXPECT_EQ(facts.candidates.at("declension"), (readings::FactCandidate{json::Value("maqsur"), "ending"}));
    EXPECT_EQ(field(record, "gender"), R"("unknown")");
    EXPECT_EQ(facts.candidates.at("gender"), (readings::FactCandidate{json::Value("m"), "default"}));
    EXPECT_EQ(field(record, "number"), R"("singular")");  // backed by the form
    // n/a stays without any backing, as it says that the field does not apply and is no guess.
    EXPECT_EQ(field(record, "plural_kind"), R"("n/a")");
    // The state def was set without a basis too, yet it is kept and gets form as its basis.
    EXPECT_EQ(facts.basis.at("state"), "form");
    EXPECT_FALSE(facts.candidates.contains("diptote"));
}

json::Value piece(const char* text) { return json::Value::object({{"affix_id", json::Value("x")}, {"text", json::Value(text)}}); }

// An empty list gives an empty array, which says that no affix is written; the text unknown inside
// a piece stands for one that could not be named.
json::Value pieces(std::initializer_list<const char*> texts)
{
    json::Array out;
    for (const char* t : texts)
        out.push_back(piece(t));
    return json::Value(std::move(out));
}

// Nouns derived from the verb كَتَبَ (type 1, present 1) by the cells of the derived templates: the
// written affixes give number and state, the templates that spell the stem give declension and gender.
TEST(NounFacts, DerivedCellsTakeTheirFactsFromAffixesAndTemplates)
{
    dataset::TemplateTable templates;
    const auto key = [](std::int64_t tense, std::int64_t person) { return dataset::TemplateKey{1, 1, tense, person}; };
    // Digits stand for the root letters: with كتب, 1ا23 spells كاتب. After the bare template come
    // the declension class, the diptote flag and a note.
    templates[key(101, 1)] = {{"1ا23", "regular", 0, "active participle"}};
    templates[key(101, 3)] = {{"12ا3", "regular", 0, "broken plural"}, {"123ة", "regular", 0, "broken plural"}};
    templates[key(104, 1)] = {{"م123", "regular", 0, "noun of place"}};
    templates[key(104, 3)] = {{"م1ا23", "regular", 1, "broken plural of the noun of place"}};
    templates[key(107, 11)] = {{"123ى", "maqsur", 0, "elative, feminine"}};
    templates[key(108, 1)] = {{"12ا3", "regular", 0, "intensive"}, {"12و3", "regular", 1, "intensive"}};
    // Both are left empty, so no lexicon entry or plural draft can supply a fact and the results
    // rest on affixes, templates and stem shape.
    const dataset::LexiconIndex lexicon;
    const std::vector<dataset::PluralDraft> drafts;

    // expected names only the fields to check. states_excluded is compared in each case, so
    // leaving it out demands that nothing was ruled out.
    struct Case {
        const char* word;
        std::int64_t tense, person;
        json::Value prefix, suffix;
        const char* stem;
        const char* vocalized;
        std::vector<std::pair<const char*, const char*>> expected;  // compact JSON
        std::optional<std::vector<std::string>> states_excluded;
    };
    // The suffix decides where it can: ات gives a sound feminine plural, ون a masculine one and ان
    // a dual, while ين may be dual or plural and leaves the number unknown. The article gives def,
    // tanween indef and an attached pronoun idafa. For a bare مكاتب the cell 104, 3 says broken
    // plural, and the flag 1 of its template makes it a diptote.
    const Case cases[] = {
        {"الكاتب", 101, 1, pieces({"الْ"}), pieces({}), "كَاتِب", "الْكَاتِب",
         {{"number", R"("singular")"}, {"state", R"("def")"}, {"declension", R"("triptote")"}, {"diptote", R"("no")"},
          {"plural_kind", R"("n/a")"}, {"gender", R"("m")"}}},
        // Without article or ending the state stays open, but the definite one is ruled out.
        {"كاتب", 101, 1, pieces({}), pieces({}), "كَاتِب", "كَاتِب", {{"number", R"("singular")"}, {"state", R"("unknown")"}},
         std::vector<std::string>{"def"}},
        {"كاتبًا", 101, 1, pieces({}), pieces({"ًا"}), "كَاتِب", "كَاتِبًا", {{"number", R"("singular")"}, {"state", R"("indef")"}}},
        {"كاتبه", 101, 1, pieces({}), pieces({"هُ"}), "كَاتِب", "كَاتِبهُ", {{"number", R"("singular")"}, {"state", R"("idafa")"}}},
        {"كاتبات", 101, 1, pieces({}), pieces({"ات"}), "كَاتِب", "كَاتِبات",
         {{"number", R"("plural")"}, {"declension", R"("sound_plural_f")"}, {"plural_kind", R"("sound_f")"}, {"gender", R"("unknown")"}}},
        {"كاتبون", 101, 1, pieces({}), pieces({"ون"}), "كَاتِب", "كَاتِبون",
         {{"number", R"("plural")"}, {"state", R"("indef")"}, {"declension", R"("sound_plural_m")"}, {"gender", R"("m")"}}},
        {"كاتبان", 101, 1, pieces({}), pieces({"ان"}), "كَاتِب", "كَاتِبان",
         {{"number", R"("dual")"}, {"declension", R"("dual")"}, {"plural_kind", R"("n/a")"}}},
        {"كاتبين", 101, 1, pieces({}), pieces({"ين"}), "كَاتِب", "كَاتِبين", {{"number", R"("unknown")"}, {"state", R"("indef")"}}},
        // Broken plurals: the cell says plural, the template the declension.
        {"الكتاب", 101, 3, pieces({"الْ"}), pieces({}), "كُتَّاب", "الْكُتَّاب",
         {{"number", R"("plural")"}, {"plural_kind", R"("broken")"}, {"declension", R"("triptote")"}, {"gender", R"("unknown")"}}},
        {"مكاتب", 104, 3, pieces({}), pieces({}), "مَكَاتِب", "مَكَاتِب",
         {{"number", R"("plural")"}, {"plural_kind", R"("broken")"}, {"declension", R"("diptote")"}, {"diptote", R"("yes")"}},
         std::vector<std::string>{"def"}},
        {"مكتب", 104, 1, pieces({}), pieces({}), "مَكْتَب", "مَكْتَب", {{"declension", R"("triptote")"}, {"gender", R"("m")"}},
         std::vector<std::string>{"def"}},
        {"الكبرى", 107, 11, pieces({"الْ"}), pieces({}), "كُبْرَى", "الْكُبْرَى",
         {{"declension", R"("maqsur")"}, {"gender", R"("f")"}}},
        // Templates of one cell that disagree on the diptote flag settle nothing; the shape of the
        // stem then shows a triptote.
        {"كتاب", 108, 1, pieces({}), pieces({}), "كَتَّاب", "كَتَّاب", {{"declension", R"("triptote")"}, {"diptote", R"("no")"}},
         std::vector<std::string>{"def"}},
        // An affix the data set cannot name leaves number and state open.
        {"كاتبك", 101, 1, pieces({}), pieces({"unknown"}), "كَاتِب", "كَاتِبك", {{"number", R"("unknown")"}, {"state", R"("unknown")"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        readings::ReadingCells record = unknowns();
        record.set("pos", json::Value("noun"));
        record.set("pos_fine", json::Value("participle_active"));
        record.set("prefix", c.prefix);
        record.set("suffix", c.suffix);
        record.set("stem", json::Value(c.stem));
        record.set("vocalized", json::Value(c.vocalized));
        // These four ids form the template key: for الكاتب it is 1, 1, 101, 1, which leads to
        // 1ا23.
        const json::Value row = json::Value::object({{"type_id", json::Value(std::int64_t{1})},
                                                     {"present_id", json::Value(std::int64_t{1})},
                                                     {"tense_id", json::Value(c.tense)},
                                                     {"person_id", json::Value(c.person)},
                                                     {"root", json::Value("كتب")},
                                                     {"root_norm", json::Value("كتب")}});
        // Fresh for each case; a basis left from the case before would back values that this one
        // never proved.
        ReadingFacts facts;
        readings::build_noun_facts({templates, lexicon, drafts, true}, row, record, facts);
        // Settling must follow building: it reads the bases that building left and can set a value
        // without one back to unknown.
        readings::settle_facts(record, facts);
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(field(record, key), value) << key;
        EXPECT_EQ(facts.states_excluded, c.states_excluded);
    }
}

TEST(NounFacts, GenderOfADerivedTemplate)
{
    struct Case {
        std::optional<std::int64_t> tense, person;
        dataset::TemplateRow row;
        const char* number;
        const char* suffix;
        const char* gender;  // compact JSON with its basis, or "none"
    };
    // The same template can give different answers. 1ا23 is masculine in the singular but gives
    // nothing as a plural in ات. In cell 103 the two notes differ only in their comma: the Latin
    // one gives no gender, the Arabic one gives m. An elative or a فعول form serves both genders,
    // so the value is then a list.
    const Case cases[] = {
        {101, 1, {"1ا23", "regular", 0, ""}, "singular", "", R"("m" cell_label)"},
        {101, 11, {"1ا23ة", "regular", 0, ""}, "singular", "", R"("f" cell_label)"},
        {101, 1, {"1ا23", "regular", 0, ""}, "plural", "ات", "none"},  // the plural of the feminine
        {101, 3, {"12ا3", "regular", 0, ""}, "plural", "", "none"},
        {103, 1, {"12ي3", "regular", 0, "candidate فعيل, heard"}, "singular", "", "none"},
        {103, 1, {"12ي3", "regular", 0, "candidate فعيل، heard"}, "singular", "", R"("m" cell_label)"},
        {104, 1, {"م123ة", "regular", 0, ""}, "singular", "", R"("f" pattern)"},
        {104, 1, {"م123", "regular", 0, ""}, "singular", "", R"("m" pattern)"},
        {107, 1, {"أ123", "regular", 1, ""}, "singular", "", R"(["m","f"] pattern)"},
        {108, 1, {"12و3", "regular", 0, "variant فعول"}, "singular", "", R"(["m","f"] pattern)"},
        {109, 11, {"123ة", "regular", 0, ""}, "singular", "", R"("f" pattern)"},
        {114, 1, {"123ى", "maqsur", 0, ""}, "singular", "", "none"},
        {114, 1, {"ت12ي3", "regular", 0, ""}, "singular", "", R"("m" pattern)"},
        {112, 1002, {"12ي3", "regular", 0, ""}, "singular", "", R"("m" cell_label)"},
        {std::nullopt, 1, {"12ي3", "regular", 0, ""}, "singular", "", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.template_bare + " " + c.row.note);
        const auto g = readings::template_row_gender(c.tense, c.person, c.row, c.number, c.suffix);
        // Value and basis are joined into one text, so a right gender with the wrong basis fails
        // as well.
        EXPECT_EQ(g ? g->first.to_compact() + " " + g->second : std::string("none"), c.gender);
    }
}

}

namespace {

TEST(CaseStep, CaseKindFollowsOnlyASettledDeclension)
{
    // EXPECT is used since ASSERT returns without a value and cannot stand in a function that
    // returns one; a text that fails to parse goes on as null.
    const auto parse = [](const char* text) {
        auto v = json::parse(text);
        EXPECT_TRUE(v) << text;
        return v ? *v : json::Value();
    };
    const json::Value enums = parse(R"({"declension":["triptote","diptote","maqsur","indeclinable"]})");
    // With this list even a settled maqsur leads to no case kind, since maqsur is not among its
    // declensions.
    const json::Value without_maqsur = parse(R"({"declension":["triptote"]})");
    struct Case {
        const char* name;
        const char* record;
        std::map<std::string, std::string> basis;
        std::map<std::string, readings::FactCandidate> candidates;
        const json::Value* enums;
        std::vector<std::pair<const char*, const char*>> expected;  // compact JSON
    };
    // A settled maqsur gives the case kind positional and passes on its own basis, pattern. A
    // guessed triptote settles nothing: the case kind it implies, declinable, goes under tentative
    // with the basis default, and the case forms and lexeme cases move there too. A case kind that
    // contradicts a settled declension also turns tentative, with a null basis.
    const Case cases[] = {
        {"settled maqsur", R"({"declension":"maqsur","case_kind":"unknown","case_forms":"unknown","extras":{}})",
         {{"declension", "pattern"}}, {}, &enums,
         {{"case_kind", R"("positional")"}, {"extras", R"({"basis":{"case_kind":"pattern","declension":"pattern"}})"}}},
        {"maqsur not enumerated", R"({"declension":"maqsur","case_kind":"unknown","case_forms":"unknown","extras":{}})",
         {{"declension", "pattern"}}, {}, &without_maqsur,
         {{"case_kind", R"("unknown")"}, {"extras", R"({"basis":{"declension":"pattern"}})"}}},
        {"guessed declension",
         R"({"declension":"unknown","case_kind":"unknown","case_forms":{"def":{"acc":"a","gen":"g","nom":"n"}},"extras":{"lexeme_cases":{"def":"x"}}})",
         {}, {{"declension", {json::Value("triptote"), "default"}}}, &enums,
         {{"case_kind", R"("unknown")"}, {"case_forms", R"("unknown")"},
          {"extras", R"({"tentative":{"case_forms":{"basis":"default","value":{"def":{"acc":"a","gen":"g","nom":"n"}}},)"
                     R"("case_kind":{"basis":"default","value":"declinable"},"declension":{"basis":"default","value":"triptote"},)"
                     R"("lexeme_cases":{"basis":"default","value":{"def":"x"}}}})"}}},
        {"case kind against the declension", R"({"declension":"triptote","case_kind":"indeclinable","case_forms":"unknown","extras":{}})",
         {{"declension", "pattern"}}, {}, &enums,
         {{"case_kind", R"("unknown")"},
          {"extras", R"({"basis":{"declension":"pattern"},"tentative":{"case_kind":{"basis":null,"value":"indeclinable"}}})"}}},
        {"nothing known", R"({"declension":"unknown","case_kind":"unknown","case_forms":"unknown","extras":{}})", {}, {}, &enums,
         {{"extras", "{}"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        readings::ReadingCells record = readings::ReadingCells::from_json(parse(c.record));
        ReadingFacts facts;
        facts.basis = c.basis;
        facts.candidates = c.candidates;
        readings::settle_case_kind(*c.enums, record, facts);
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(field(record, key), value) << key;
    }
}

TEST(CaseStep, SurfaceCasesOnlyForNominalReadings)
{
    // Only the def gen form counts: acc is n/a, nom is unknown, and the indef acc form belongs to
    // a state that states_excluded rules out.
    auto noun = json::parse(R"({"pos":"noun","case_forms":{"def":{"acc":"n/a","gen":"g","nom":"unknown"},"indef":{"acc":"a"}},)"
                            R"("states_excluded":["indef"],"extras":{}})");
    // The verb brings a surface_cases list of its own; it has to go, and the plain text n/a in
    // place of the tables must not be read as forms.
    auto verb = json::parse(R"({"pos":"verb","case_forms":"n/a","states_excluded":"n/a","extras":{"surface_cases":["nom"]}})");
    ASSERT_TRUE(noun && verb);
    readings::ReadingCells noun_cells = readings::ReadingCells::from_json(*noun);
    readings::ReadingCells verb_cells = readings::ReadingCells::from_json(*verb);
    readings::finish_reading_cells(noun_cells);
    readings::finish_reading_cells(verb_cells);
    EXPECT_EQ(field(noun_cells, "extras"), R"({"surface_cases":["gen"]})");
    EXPECT_EQ(field(verb_cells, "extras"), "{}");
}

}
