/*
 * Checks how a pack is loaded from an SQLite file, how rule switches are read and keyed, and how
 * definite nouns and affix tables are derived from the rows. Most loading tests join kSchema with
 * INSERT statements, let PackFile write them to a temporary database and then examine what
 * open_orq_pack returns, either the pack or its error text. The PackFile has to stay in scope
 * until the pack is opened, because its destructor deletes the database. The tests for definite
 * entries fill an OrqPack in memory instead, and the last test reads the shared seed pack.
 */
#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/provider/switches.h"
#include "engines/engine-orq/text/token.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace calvera::orq::provider {
namespace {

// A pack file of its own for each fixture, unique per test and per process.
class PackFile {
public:
    // Runs the whole SQL text against a new database and closes it, so the file is complete before
    // a test opens it. Failures are reported with EXPECT because the fatal ASSERT macros return
    // from the function and cannot be used in a constructor.
    explicit PackFile(const std::string& sql)
    {
        // Shared by all instances: the counter separates files within a process and the process id
        // separates test processes running at once. In process 812 the first file is
        // orq-pack-812-0.sqlite.
        static std::atomic<int> counter{0};
        m_path = (std::filesystem::temp_directory_path()
                  / ("orq-pack-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".sqlite"))
                     .string();
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(m_path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // SQLite stops at the first failing statement and sets error; on success the pointer stays
        // null, which is why the message has a fallback.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // The message was allocated by SQLite and must be released by it; a null pointer is
        // accepted.
        sqlite3_free(error);
        sqlite3_close(db);
    }
    ~PackFile() { std::filesystem::remove(m_path); }
    // A copy would hold the same path, and whichever object died first would delete the file under
    // the other. Declaring this also leaves the class without a move constructor.
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The data columns carry no NOT NULL, so tests can store missing values and see how the loader
// takes them. Rows inserted without an id get one from SQLite, since id is an INTEGER PRIMARY KEY.
const char* kSchema = R"(
CREATE TABLE lexeme (id INTEGER PRIMARY KEY, lemma TEXT, pos TEXT, root TEXT, wazn TEXT, verb_form TEXT, declension TEXT,
    source_id TEXT, status TEXT, evidence TEXT, number_class TEXT, transitivity TEXT);
CREATE TABLE form (id INTEGER PRIMARY KEY, lexeme_id INTEGER, skel TEXT, surface TEXT, vocalized TEXT, stem_vocalized TEXT,
    enclitics TEXT, f_case TEXT, f_state TEXT, f_number TEXT, f_gender TEXT, f_person TEXT, f_tense TEXT, f_mood TEXT, f_voice TEXT,
    stem_class TEXT, status TEXT);
CREATE TABLE reading (id INTEGER PRIMARY KEY, lexeme_id INTEGER, form_id INTEGER, skel TEXT, vocalized TEXT, status TEXT);
CREATE TABLE alternation (class TEXT, f_case_mood TEXT, f_state TEXT, f_number TEXT, ending TEXT, status TEXT);
CREATE TABLE affix (kind TEXT, class TEXT, surface TEXT, f_case TEXT, f_state TEXT, f_number TEXT, f_gender TEXT, f_person TEXT,
    f_tense TEXT, f_mood TEXT, f_voice TEXT, features_json TEXT, status TEXT);
CREATE TABLE affix_compat (kind TEXT, class_a TEXT, class_b TEXT, status TEXT);
)";

// The evidence goes into the SQL as it stands, so a text value must bring its own quotes, as in
// "'group=pron-att'", while the default becomes an SQL NULL. The other texts are quoted here and
// must not contain a quote themselves.
std::string lexeme(int id, const char* lemma, const char* pos, const char* status = "approved", const char* evidence = "NULL")
{
    return "INSERT INTO lexeme (id, lemma, pos, status, source_id, evidence) VALUES (" + std::to_string(id) + ", '" + lemma + "', '" + pos
        + "', '" + status + "', 'norvel-authored', " + evidence + ");";
}

// Two calls that differ only in id produce rows with equal content, which the merge test relies
// on. The case is fixed to nominative and the stem is left NULL.
std::string form(int id, int lexeme_id, const char* vocalized, const char* status = "approved", const char* state = "indefinite")
{
    // Normalized first, so that the skeleton, the surface and the vocalized text all come from the
    // same spelling.
    const std::string v = text::normalize_token(vocalized);
    return "INSERT INTO form (id, lexeme_id, skel, surface, vocalized, stem_vocalized, f_case, f_state, status) VALUES (" + std::to_string(id)
        + ", " + std::to_string(lexeme_id) + ", '" + text::lookup_skeleton(v) + "', '" + v + "', '" + v + "', NULL, 'nominative', '"
        + state + "', '" + status + "');";
}

TEST(Switches, DefaultsAndTheirReaders)
{
    const SwitchMap map = default_rule_switches();
    // The exact count makes a switch that is added or removed show up here, even if its default is
    // the usual on.
    EXPECT_EQ(map.size(), 27u);
    for (const auto& [name, value] : map) {
        if (name == "dagger-alif" || name == "pause" || name == "junction" || name == "pron-att-case-fallback")
            EXPECT_EQ(value, "off") << name;
        else if (name == "vowel-level")
            EXPECT_EQ(value, "stem");
        else
            EXPECT_EQ(value, "on") << name;
    }
    // Only the exact text off turns such a switch off. Another case, a trailing space or a missing
    // name all leave it on.
    EXPECT_TRUE(switch_on({{"fc-units", "OFF"}}, "fc-units"));
    EXPECT_TRUE(switch_on({{"fc-units", "off "}}, "fc-units"));
    EXPECT_FALSE(switch_on({{"fc-units", "off"}}, "fc-units"));
    EXPECT_TRUE(switch_on({}, "fc-units"));
    // This reader works the other way round: it is off unless the value is exactly on, so a
    // missing name means off.
    EXPECT_FALSE(pos_noun_superclass_on({}));
    EXPECT_FALSE(pos_noun_superclass_on({{"pos-noun-superclass", "ON"}}));
    EXPECT_FALSE(pos_noun_superclass_on({{"pos-noun-superclass", "on "}}));
    EXPECT_TRUE(pos_noun_superclass_on({{"pos-noun-superclass", "on"}}));
}

TEST(Switches, TurningNamedSwitchesOff)
{
    const SwitchMap base{{"attested-finite", "on"}, {"fc-units", "on"}};
    // Names are split at commas and trimmed, and the gap between two commas is skipped. A name the
    // base does not hold, attested-nominal, is added as off, and fc-units keeps its value.
    const SwitchMap off = switches_with_off(base, " attested-finite ,, attested-nominal ");
    EXPECT_EQ(off, (SwitchMap{{"attested-finite", "off"}, {"attested-nominal", "off"}, {"fc-units", "on"}}));
    EXPECT_EQ(switches_with_off(base, ""), base);
}

// Keys must be equal for equal maps built separately and must differ otherwise. The pairs cover a
// shifted border, where ab with c and a with bc both run together as abc, and a value with a digit
// and a colon inside, which must not pass for the start of a second pair.
TEST(Switches, KeyTellsMapsApartByNamesAndValues)
{
    const SwitchMap defaults = default_rule_switches();
    EXPECT_EQ(switch_key(defaults), switch_key(default_rule_switches()));
    // Maps whose names and values run together into the same letters are still different maps.
    const std::vector<std::pair<SwitchMap, SwitchMap>> different{
        {{{"ab", "c"}}, {{"a", "bc"}}},
        {{{"a", "b"}, {"c", "d"}}, {{"a", "b1:cd"}}},
        {{{"fc-units", "on"}}, {{"fc-units", "off"}}},
        {{}, {{"", ""}}},
        {defaults, switches_with_off(defaults, "select-tier")},
    };
    for (const auto& [a, b] : different)
        EXPECT_NE(switch_key(a), switch_key(b)) << switch_key(a).text << " | " << switch_key(b).text;
}

TEST(PackRecords, GovernsCaseFromEvidence)
{
    // The value ends at the semicolon, so the group that follows is not part of it.
    EXPECT_EQ(governs_case_from_evidence("governs_case=accusative; group=x"), "accusative");
    // A key with nothing after the equals sign counts as no case at all.
    EXPECT_EQ(governs_case_from_evidence("governs_case=;"), std::nullopt);
    // The key need not come first, the space before the value is dropped, and the doubled
    // semicolon does no harm.
    EXPECT_EQ(governs_case_from_evidence("a=b; governs_case= genitive;;"), "genitive");
    EXPECT_EQ(governs_case_from_evidence("group=jarr"), std::nullopt);
}

TEST(PackOpen, FiltersReleasedRowsOnlyInShippablePacks)
{
    // The status is set on lexemes and forms separately: forms 2 and 3 are approved but belong to
    // a draft and a rejected lexeme, while form 4 is a draft of an approved one.
    const std::string rows = lexeme(1, "كِتَاب", "noun") + lexeme(2, "قَلَم", "noun", "draft") + lexeme(3, "بَاب", "noun", "rejected")
        + form(1, 1, "كِتَابٌ") + form(2, 2, "قَلَمٌ") + form(3, 3, "بَابٌ") + form(4, 1, "كِتَابُ", "draft", "construct");
    // None of these values is exactly true, so none makes the pack shippable.
    for (const char* value : {"false", "True", "TRUE", "1"}) {
        PackFile file(std::string(kSchema) + "CREATE TABLE pack_meta (key TEXT, value TEXT); INSERT INTO pack_meta VALUES ('shippable', '"
                      + value + "');" + rows);
        auto pack = open_orq_pack(file.path());
        ASSERT_TRUE(pack) << pack.error();
        EXPECT_EQ(pack->entries.size(), 2u) << value;  // the rejected lexeme only is gone
        // Forms 1 and 4 differ only in their marks and state, so they share the skeleton كتاب; the
        // draft form is kept here.
        EXPECT_EQ(pack->entries.at("كتاب").size(), 2u);
    }
    PackFile shippable(std::string(kSchema) + "CREATE TABLE pack_meta (key TEXT, value TEXT); INSERT INTO pack_meta VALUES ('shippable', 'true');"
                       + rows);
    auto pack = open_orq_pack(shippable.path());
    ASSERT_TRUE(pack) << pack.error();
    // Now drafts go too: lexeme 2 takes its approved form with it, and form 4 falls by its own
    // status, which leaves one key with one entry.
    EXPECT_EQ(pack->entries.size(), 1u);
    EXPECT_EQ(pack->entries.at("كتاب").size(), 1u);
}

TEST(PackOpen, OptionalColumnsAndTablesMayBeMissing)
{
    // Compared with kSchema, lexeme lacks evidence, number_class and transitivity, form lacks
    // stem_class, and both affix tables are absent. Dropping affix alone, with affix_compat still
    // there, is refused in the next test.
    PackFile file(R"(
CREATE TABLE lexeme (id INTEGER PRIMARY KEY, lemma TEXT, pos TEXT, root TEXT, wazn TEXT, verb_form TEXT, declension TEXT, source_id TEXT, status TEXT);
CREATE TABLE form (id INTEGER PRIMARY KEY, lexeme_id INTEGER, skel TEXT, surface TEXT, vocalized TEXT, stem_vocalized TEXT,
    enclitics TEXT, f_case TEXT, f_state TEXT, f_number TEXT, f_gender TEXT, f_person TEXT, f_tense TEXT, f_mood TEXT, f_voice TEXT, status TEXT);
CREATE TABLE reading (id INTEGER PRIMARY KEY, lexeme_id INTEGER, form_id INTEGER, skel TEXT, vocalized TEXT, status TEXT);
CREATE TABLE alternation (class TEXT, f_case_mood TEXT, f_state TEXT, f_number TEXT, ending TEXT, status TEXT);
INSERT INTO lexeme VALUES (1, 'زيد', 'proper-noun', NULL, NULL, NULL, NULL, NULL, 'approved');
INSERT INTO lexeme VALUES (2, 'قلم', 'noun', NULL, NULL, NULL, NULL, NULL, 'approved');
INSERT INTO form VALUES (1, 1, 'زيد', 'زيد', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'approved');
INSERT INTO form VALUES (2, 2, 'قلم', 'قلم', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'approved');
INSERT INTO reading VALUES (1, NULL, 99, 'قلم', 'قَلَمٌ', 'approved');
)");
    auto pack = open_orq_pack(file.path());
    ASSERT_TRUE(pack) << pack.error();
    const auto& zayd = pack->entries.at("زيد").front();
    EXPECT_EQ(zayd.lexical_class, LexicalClass::ProperNoun);
    // Fields whose columns are missing come out unset and do not make the load fail.
    EXPECT_FALSE(zayd.governs_case || zayd.number_class || zayd.stem_class);
    const auto& qalam = pack->entries.at("قلم");
    ASSERT_EQ(qalam.size(), 2u);  // the form row first, then the reading row
    EXPECT_EQ(qalam[0].lexical_class, LexicalClass::Open);
    EXPECT_FALSE(qalam[1].surface);  // the reading names a form that does not exist
    EXPECT_EQ(qalam[1].vocalized, text::normalize_token("قَلَمٌ"));
    EXPECT_TRUE(pack->affix_tables.prefixes.empty());
}

// A value of the wrong kind fails the whole load, and the message names the column; the offending
// row is not skipped.
TEST(PackOpen, RefusesWhatTheRowsMustHold)
{
    struct Case {
        std::string sql;
        const char* error;
    };
    // The blob X'41' stays a blob in a TEXT column, and 'one' stays text in the INTEGER column
    // lexeme_id. The lexeme table is rebuilt with a TEXT id because an INTEGER PRIMARY KEY would
    // refuse 'one', and the two rows have to match each other.
    const Case cases[] = {
        {std::string(kSchema) + lexeme(1, "كتاب", "noun") + "INSERT INTO form (lexeme_id, skel, surface, status) VALUES (1, 'كتاب', NULL, 'approved');",
         "column surface is NULL"},
        {std::string(kSchema) + lexeme(1, "كتاب", "noun") + "INSERT INTO form (lexeme_id, skel, surface, status) VALUES (1, 'كتاب', X'41', 'approved');",
         "column surface holds a value that is not text"},
        {std::string(kSchema) + "DROP TABLE lexeme; CREATE TABLE lexeme (id TEXT, lemma TEXT, pos TEXT, root TEXT, wazn TEXT, verb_form TEXT,"
                                " declension TEXT, source_id TEXT, status TEXT);"
                                "INSERT INTO lexeme (id, lemma, pos, status) VALUES ('one', 'x', 'noun', 'approved');"
                                "INSERT INTO form (lexeme_id, skel, surface, status) VALUES ('one', 'x', 'x', 'approved');",
         "column lexeme_id holds a value that is not an integer"},
        {std::string(kSchema) + "INSERT INTO alternation VALUES (NULL, 'nominative', 'definite', NULL, 'x', 'approved');", "column class is NULL"},
        {std::string(kSchema) + "DROP TABLE alternation;", "no such table: alternation"},
        {std::string(kSchema) + "DROP TABLE affix;", "no such table: affix"},
    };
    for (const auto& c : cases) {
        PackFile file(c.sql);
        auto pack = open_orq_pack(file.path());
        // Stops the test if the pack opened after all, since the next line may only ask for an
        // error when there is one.
        ASSERT_FALSE(pack) << c.error;
        EXPECT_EQ(pack.error(), c.error);
    }
    // The folder is missing as well, so SQLite can neither open nor create the file.
    EXPECT_EQ(open_orq_pack("/nonexistent/folder/pack.sqlite").error(), "unable to open database file");
}

TEST(PackOpen, DuplicateRowsMergeAndTatweelLemmasLoad)
{
    // Three things are set up: two equal forms of one lexeme, a lemma made of nothing but tatweel,
    // and an attached pronoun whose single form is genitive.
    PackFile file(std::string(kSchema) + lexeme(1, "كِتَاب", "noun") + form(1, 1, "كِتَابٌ") + form(2, 1, "كِتَابٌ")
                  + lexeme(2, "ـــ", "pronoun") + lexeme(3, "ــهُ", "pronoun", "approved", "'group=pron-att'")
                  + "INSERT INTO form (lexeme_id, skel, surface, f_case, status) VALUES (3, 'ه', 'هُ', 'genitive', 'approved');");
    auto pack = open_orq_pack(file.path());
    ASSERT_TRUE(pack) << pack.error();
    EXPECT_EQ(pack->entries.at("كتاب").size(), 1u);
    // The tatweel is stripped before the lemma is stored, so ــهُ becomes هُ, and a lemma with
    // nothing left after stripping is not listed.
    EXPECT_EQ(pack->tatweel_lemmas, (std::set<std::string>{"هُ"}));
    EXPECT_EQ(pack->attached_pronoun_lemmas, (std::set<std::string>{"هُ"}));
    EXPECT_EQ(pack->oblique_only_lemmas, (std::set<std::string>{"هُ"}));
}

TEST(DefiniteEntries, ArticleFollowsTheFirstLetter)
{
    OrqPack pack;
    // Starts each entry as an indefinite nominative noun, so that an entry left out below is left
    // out for its stem, its class or its state. The mood is there to be dropped.
    auto noun = [](const char* stem, const char* pos = "noun") {
        PackEntry e;
        e.pos = pos;
        e.stem_vocalized = text::normalize_token(stem);
        e.surface = e.stem_vocalized;
        e.skel = text::lookup_skeleton(stem);
        e.features = {{"case", "nominative"}, {"state", "indefinite"}, {"mood", "x"}};
        return e;
    };
    insert_pack_entry(pack, noun("شَمْس"));
    insert_pack_entry(pack, noun("كِتَاب"));
    insert_pack_entry(pack, noun("شّمس"));     // shadda already on the sun letter
    insert_pack_entry(pack, noun("عَصَا"));     // ends in alif
    insert_pack_entry(pack, noun("مُعَلِّمُون"));  // sound plural ending
    insert_pack_entry(pack, noun("الْبَيْت"));  // already definite
    insert_pack_entry(pack, noun("كَتَبَ", "verb"));
    PackEntry construct = noun("قَلَم");
    // The state is the only thing that bars this noun; no key for القلم may appear.
    construct.features["state"] = "construct";
    insert_pack_entry(pack, construct);
    // Works from the entries already inserted, so it has to come after them.
    build_definite_entries(pack);
    // Of the eight stems only شَمْس and كِتَاب yield definite forms.
    ASSERT_EQ(pack.definite_entries.size(), 2u);
    const auto& shams = pack.definite_entries.at("الشمس");
    // One entry for each case, in the order nominative, accusative, genitive. The stem that
    // already had its shadda adds nothing, or there would be more than three.
    ASSERT_EQ(shams.size(), 3u);
    // The sun letter takes a shadda after the article and the case vowel is added at the end:
    // شَمْس becomes الشَّمْسُ.
    EXPECT_EQ(shams[0].vocalized, text::normalize_token("الشَّمْسُ"));
    EXPECT_EQ(shams[1].features.at("case"), "accusative");
    EXPECT_EQ(shams[2].vocalized, text::normalize_token("الشَّمْسِ"));
    EXPECT_FALSE(shams[0].features.contains("mood"));
    EXPECT_EQ(shams[0].features.at("state"), "definite");
    const auto& kitab = pack.definite_entries.at("الكتاب");
    // Before a letter that is not a sun letter the two texts differ: the surface writes a sukun on
    // the lam and the vocalized text leaves it out.
    EXPECT_EQ(kitab[0].surface, text::normalize_token("الْكِتَابُ"));
    EXPECT_EQ(kitab[0].vocalized, text::normalize_token("الكِتَابُ"));
}

TEST(AttestedProvider, AffixRowsAreScreened)
{
    // Rows are judged one at a time: an unsuitable one is left out of the tables and the pack
    // still opens, unlike the refused columns above.
    PackFile file(std::string(kSchema) + R"(
INSERT INTO affix (kind, class, surface, features_json, status) VALUES
 ('prefix', 'P0', NULL, NULL, 'approved'),
 ('prefix', 'PAL', 'ال', '{"prc0":"Al_det"}', 'approved'),
 ('prefix', 'PW', 'و', '{"prc1":"wa_conj"}', 'approved'),
 ('suffix', 'S0', NULL, NULL, 'approved'),
 ('suffix', 'S0', NULL, NULL, 'approved'),
 ('suffix', 'S1', NULL, NULL, 'approved'),
 ('suffix', 'E', 'ه', '{"enc0":"3ms_poss"}', 'approved'),
 ('suffix', 'E', 'ني', '{"enc0":"1s_dobj"}', 'approved'),
 ('suffix', 'E', 'ي', '{"enc0":"1s_poss"}', 'approved'),
 ('suffix', 'E', 'ها', '{"enc0":"3ms_obj"}', 'approved'),
 ('suffix', 'E', 'هم', '{"enc0":"4ms_poss"}', 'approved'),
 ('suffix', 'E', 'كم', '{"enc0":"2mp_poss","prc0":"Al_det"}', 'approved'),
 ('suffix', 'S2', 'ة', '{"enc0":"0"}', 'approved'),
 ('suffix', 'S3', 'ت', '', 'approved'),
 ('suffix', 'S4', 'ات', '[]', 'approved'),
 ('infix', 'X', 'ت', NULL, 'approved');
INSERT INTO affix_compat VALUES ('prefix-stem', 'P0', 'N', 'approved'), ('Prefix-stem', 'P0', 'M', 'approved');
)");
    auto pack = open_orq_pack(file.path());
    ASSERT_TRUE(pack) << pack.error();
    const auto& p = pack->affix_tables;
    EXPECT_EQ(p.prefixes.at("").size(), 1u);
    EXPECT_EQ(p.prefixes.at("ال").size(), 1u);
    EXPECT_FALSE(p.prefixes.contains("و"));
    // The two equal S0 rows merge, while S1 stays apart because its class differs.
    EXPECT_EQ(p.suffixes.at("").size(), 2u);  // S0 once, S1
    // An enc0 of "0" does not make the row a pronoun, so it stays among the suffixes.
    EXPECT_EQ(p.suffixes.at("ة").size(), 1u);
    EXPECT_FALSE(p.suffixes.contains("ت"));
    // The features must be a JSON object when given; an array drops the row, while a NULL, as in
    // S0, is accepted.
    EXPECT_FALSE(p.suffixes.contains("ات"));
    EXPECT_EQ(p.enclitics.at("ه").front().pronoun, "ه");
    EXPECT_EQ(p.enclitics.at("ني").front().pronoun, "ني");
    EXPECT_EQ(p.enclitics.at("ي").front().pronoun, "ي");
    // These three carry a tag that is not accepted: 3ms_obj, the person 4 in 4ms_poss, and for كم
    // a prc0 beside an enc0 of the accepted shape.
    EXPECT_FALSE(p.enclitics.contains("ها"));
    EXPECT_FALSE(p.enclitics.contains("هم"));
    EXPECT_FALSE(p.enclitics.contains("كم"));
    EXPECT_TRUE(affix_compatible(p, "prefix-stem", "P0", "N"));
    // Kinds are compared exactly, so the row written as Prefix-stem does not count for M.
    EXPECT_FALSE(affix_compatible(p, "prefix-stem", "P0", "M"));

    // The same stem is asked about twice with only pos changed, so the differing answers come from
    // the class of word alone.
    PackEntry stem;
    stem.lemma = "كتابة";
    stem.stem_class = "N";
    stem.stem_vocalized = "كتاب";
    stem.pos = "noun";
    stem.skel = "كتاب";
    EXPECT_TRUE(covered_by_assembly(p, stem));  // no stem-suffix row makes the bare stem a word
    stem.pos = "verb";
    EXPECT_FALSE(covered_by_assembly(p, stem));
}

TEST(SeedPack, OpensWithEveryPart)
{
    // Shared with other tests, hence taken by const reference.
    const OrqPack& pack = testing_support::seed_pack();
    EXPECT_GT(pack.entries.size(), 1500u);
    EXPECT_TRUE(pack.definite_entries.contains("الكتاب"));
    EXPECT_TRUE(pack.affix_tables.prefixes.contains("ال"));
    EXPECT_TRUE(pack.affix_tables.enclitics.contains("ه"));
    // An exact count, unlike the lower bound on entries: adding an alternation row to the seed
    // pack means changing this number.
    EXPECT_EQ(pack.alternations.size(), 33u);
    EXPECT_TRUE(pack.tatweel_lemmas.contains(text::normalize_token("هَا")));
    EXPECT_TRUE(pack.attached_pronoun_lemmas.contains(text::normalize_token("ي")));
    const auto& valence = testing_support::seed_valence();
    EXPECT_EQ(valence.at(text::normalize_token("كَتَبَ")), (std::set<std::uint8_t>{1}));
    EXPECT_EQ(valence.at(text::normalize_token("نَامَ")), (std::set<std::uint8_t>{0}));
    // The skeleton has no marks, so different words may meet under ان; it is enough that one of
    // them is a closed-class entry of this kind.
    const auto& in = pack.entries.at("ان");
    EXPECT_TRUE(std::any_of(in.begin(), in.end(), [](const PackEntry& e) { return e.lexical_class == LexicalClass::ClosedAuthored; }));
}

}
}
