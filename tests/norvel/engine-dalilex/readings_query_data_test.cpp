/*
 * Checks three things on the seed data: whether a data set is accepted, how a word is cut into
 * pieces, and how a table row becomes a reading record. The first test spoils a copy of the data
 * set one way at a time and undoes the first two changes, so each refusal has a single cause; the
 * step that deletes files comes last because nothing is put back after it. The other two take
 * their data set from the shared seed configuration, wrap the function they test in a lambda that
 * returns text or JSON, and run it over a table of cases.
 */
#include "readings_query_fixtures.h"

#include "engines/engine-dalilex/readings/raw_pieces.h"
#include "engines/engine-dalilex/readings/reading_record.h"
#include "engines/engine-dalilex/readings/readings_query.h"

#include <gtest/gtest.h>

#include "base/env.h"
#include "../../support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace calvera::dalilex::readings_test {
namespace {

// The seed data set as the build makes it, copied so that it can be spoilt: it opens, and each way
// of spoiling it is refused with its own text before anything is read from it.
TEST(ReadingsQuery, SeedDataSetAndItsRefusals)
{
    namespace fs = std::filesystem;
    (void)base::env::unset(dataset::kDataDirVar);
    auto manifest = dataset::validate_readings_data_set(seed().config, {});
    ASSERT_TRUE(manifest) << manifest.error().message();
    EXPECT_EQ(text(*manifest, "schema"), "readings-v1");
    // A SHA-256 written in hex has 64 characters, so the size check tells a filled hash from an
    // empty one or from "(absent)".
    EXPECT_EQ(text(*manifest, "data_hash").size(), 64u);
    EXPECT_EQ(manifest->get("bases")->as_object()->size(), 9u);  // eight tables and their hashes
    EXPECT_EQ(text(*manifest->get("databases")->get("derived"), "sha256").size(), 64u);

    const ::calvera::testing_support::TempFolder folder;
    const fs::path root = fs::path(folder.path()) / "readings-seed-copy";
    // kSeedDb ends with a slash, so the first parent_path() only drops the empty last part
    // (".../engine/db/" gives ".../engine/db") and the second reaches ".../engine". The copy
    // therefore holds both db and data, which the steps below change.
    fs::copy(fs::path(kSeedDb).parent_path().parent_path(), root, fs::copy_options::recursive);
    // This is a copy, so the shared seed configuration stays as it was for the other tests. Only
    // two paths are redirected, yet the refusals below concern bases.db, rules.db and the data
    // folder under root: those are found from the database paths.
    dataset::DictionaryEngineConfig config = seed().config;
    config.verbs_db = (root / "db" / "verbs.db").string();
    config.nouns_db = (root / "db" / "nouns.db").string();
    // The untouched copy has to pass first, or the refusals below could come from the copying and
    // not from the damage.
    ASSERT_TRUE(dataset::validate_readings_data_set(config, {}));

    // A base table changed after bases.db was built.
    const fs::path hashes = root / "data" / "bases" / "HASHES.tsv";
    std::string recorded;
    {
        // The inner scope closes the reader before the same file is truncated and written again.
        std::ifstream in(hashes);
        recorded.assign(std::istreambuf_iterator<char>(in), {});
    }
    // "particles" and its tab are 10 characters, so this lands on the first character of the field
    // after the name. The row must be present for the offset to mean that.
    const std::size_t at = recorded.find("particles\t") + 10;
    std::string changed = recorded;
    // A '0' becomes '1' and anything else becomes '0', so the character always differs while the
    // length of the hash stays the same.
    changed[at] = changed[at] == '0' ? '1' : '0';
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before the validation reads it.
    std::ofstream(hashes, std::ios::trunc) << changed;
    auto stale = dataset::validate_readings_data_set(config, {});
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().message(), "bad input: readings-v1: stale bases.db: _meta sha256 differs from data/bases/HASHES.tsv "
                                       "for: particles (rebuild with tools/build_bases.py)");
    std::ofstream(hashes, std::ios::trunc) << recorded;

    // A damaged bases.db is refused as stale, never read.
    const fs::path bases = root / "db" / "bases.db";
    fs::rename(bases, root / "db" / "bases.keep");
    // These bytes have no SQLite header, so opening the file as a database fails with SQLite's
    // "file is not a database". The refusal carries that text after _meta, in the place where the
    // stale table's name stood before.
    std::ofstream(bases, std::ios::binary) << std::string(4096, '\x5a');
    auto damaged = dataset::validate_readings_data_set(config, {});
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().message(), "bad input: readings-v1: stale bases.db: _meta sha256 differs from data/bases/HASHES.tsv "
                                         "for: _meta (file is not a database) (rebuild with tools/build_bases.py)");
    // The good file goes back so that the next refusal speaks of missing files alone.
    fs::remove(bases);
    fs::rename(root / "db" / "bases.keep", bases);

    // Missing files are all named, in the order they are looked for.
    fs::remove(root / "data" / "export" / "readings_v1.enums.json");
    fs::remove(root / "db" / "rules.db");
    auto missing = dataset::validate_readings_data_set(config, {});
    ASSERT_FALSE(missing);
    // The expected path keeps "db/.." unresolved, because the data folder is reached from the
    // folder of the databases and named as it was joined. Normalizing either side would break the
    // comparison.
    EXPECT_EQ(missing.error().message(), "not found: readings-v1: required files are missing: " +
                                             (root / "db" / ".." / "data" / "export" / "readings_v1.enums.json").string() + ", " +
                                             (root / "db" / "rules.db").string());
    // The query refuses with the same error.
    auto query = readings::query_readings(*seed().context, *seed().engine, config, "كتب", {});
    // The engine and context are still the sound seed ones; only the configuration points at the
    // spoilt copy, so the refusal has to come from checking that configuration.
    ASSERT_FALSE(query);
    EXPECT_EQ(query.error().message(), missing.error().message());
    fs::remove_all(root);
}

// Affixes in both lists are given outermost first, the order in which they are cut from the word.
json::Value reading(std::string_view pos, std::string_view tense, std::string_view person, std::string_view vocalized,
                    json::Array prefix = {}, json::Array suffix = {})
{
    return json::Value::object({{"pos", json::Value(pos)},
                                {"tense", json::Value(tense)},
                                {"person", json::Value(person)},
                                {"vocalized", json::Value(vocalized)},
                                {"prefix", json::Value(std::move(prefix))},
                                {"suffix", json::Value(std::move(suffix))}});
}

// Without an id the key is left out, not set to null. The case of كِتَابُهُ relies on this: its هُ
// comes with no id and still gets afx_pag_3ms, while an id that is given, such as "s1", is kept.
json::Value affix(std::string_view text, std::optional<std::string_view> id = std::nullopt)
{
    json::Value a = json::Value::object({{"text", json::Value(text)}});
    if (id)
        a.set("affix_id", json::Value(*id));
    return a;
}

TEST(RawPieces, CutTheWordAsTheReadingSays)
{
    auto data = dataset::readings_data_set_for(dataset::resolve_readings_data_folder(seed().config));
    ASSERT_TRUE(data);
    const auto& rows = (*data)->affix_slots;
    // Writes each piece as kind:text, then =id if it has one and ! if it is flagged, with spaces
    // between. A missing "unlocated" and a false one look the same here, which is why the last
    // check of this test compares the full JSON.
    const auto cut = [&](std::string_view word, const json::Value& r) {
        std::string out;
        // The result is held in a named value because as_array() points into it; looping over a
        // temporary's array would leave that pointer dangling.
        const json::Value pieces = readings::build_raw_pieces(word, r, rows);
        for (const json::Value& p : *pieces.as_array()) {
            out += (out.empty() ? "" : " ") + text(p, "kind") + ":" + text(p, "text");
            if (p.get("affix_id"))
                out += "=" + text(p, "affix_id");
            if (const json::Value* u = p.get("unlocated"); u && u->boolean())
                out += "!";
        }
        return out;
    };
    struct Case {
        const char* word;
        json::Value reading;
        const char* pieces;
    };
    // Matching ignores vowel marks but the pieces keep the word's own spelling: بِ and الْ cut ب
    // and ال from بالقلم. The flag means an expected part was not found, so a lone tatweel is a
    // plain stem for a noun but a flagged one for a past 3mp verb, which should end in وا.
    const Case cases[] = {
        {"", reading("noun", "", "", "x"), ""},
        {"\u0640", reading("noun", "", "", "x"), "stem:\u0640"},
        {"\u0640", reading("verb", "past", "3mp", "x"), "stem:\u0640!"},
        {"كتبتا", reading("verb", "past", "3fd", "كَتَبَتَا"), "stem:كتب suffix:ت=afx_past_feminine pronoun_subject:ا=afx_subj_3fd"},
        {"كتبوا", reading("verb", "past", "3mp", "كَتَبُوا"), "stem:كتب pronoun_subject:وا=afx_subj_3mp"},
        // The subject ending is not there: the whole word is the stem, flagged.
        {"كتب", reading("verb", "past", "3mp", "كَتَبُوا"), "stem:كتب!"},
        {"وَكِتَابُهُ", reading("noun", "", "", "وَكِتَابُهُ", {affix("وَ", "cl_wa")}, {affix("هُ")}),
         "prefix:وَ=cl_wa stem:كِتَابُ pronoun_possessive:هُ=afx_pag_3ms"},
        // A prefix that would leave no stem is not cut.
        {"وَ", reading("particle", "", "", "وَ", {affix("وَ", "cl_wa")}), "stem:وَ!"},
        {"بالقلم", reading("noun", "", "", "بِالْقَلَمِ", {affix("بِ", "cl_bi"), affix("الْ", "cl_al")}),
         "prefix:ب=cl_bi prefix:ال=cl_al stem:قلم"},
        // An affix written "unknown" stops its pass; what was placed stays.
        {"فكتبه", reading("verb", "past", "3ms", "فَكَتَبَهُ", {affix("فَ", "cl_fa")}, {affix("unknown")}), "prefix:ف=cl_fa stem:كتبه!"},
        // Outermost suffix first; the list comes out in word order.
        {"كتابكما", reading("noun", "", "", "كِتَابُكُمَا", {}, {affix("ك", "s1"), affix("ما", "s2")}),
         "stem:كتاب suffix:ك=s1 suffix:ما=s2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cut(c.word, c.reading), c.pieces) << c.word;

    // Byte offsets: two-byte letters give even offsets, and the pieces cover the word.
    const json::Value pieces = readings::build_raw_pieces("يكتبون", reading("verb", "present", "3mp", "يَكْتُبُونَ"), rows);
    // The stem يكتب is four letters, bytes 0 to 8, and ون takes bytes 8 to 12; each end is
    // exclusive and equals the next start. Only the stem carries "unlocated".
    EXPECT_EQ(pieces.to_compact(), R"([{"end":8,"kind":"stem","start":0,"text":"يكتب","unlocated":false},)"
                                   R"({"affix_id":"afx_subj_3mp","end":12,"kind":"pronoun_subject","start":8,"text":"ون"}])");
}

TEST(ReadingRecord, FieldsFromTheRow)
{
    auto data = dataset::readings_data_set_for(dataset::resolve_readings_data_folder(seed().config));
    ASSERT_TRUE(data);
    // Both tables are left empty, so the fields checked below come from the row and the data set
    // alone.
    const dataset::LexiconIndex lexicon;
    const dataset::TemplateTable templates;
    // The table defaults to "nouns" even for the verb and closed rows below; their own "pos" and
    // "table" cells decide the result.
    const auto build = [&](json::Value cells, std::string tier = "generated", std::string table = "nouns") {
        readings::ReadingCandidate c;
        c.tier = std::move(tier);
        c.table = std::move(table);
        c.cells = std::move(cells);
        return readings::build_reading_record(**data, lexicon, templates, c, false).record.to_json();
    };
    // A row that is no object still gives all 37 keys.
    const json::Value bare = build(json::Value("x"), "candidate");
    EXPECT_EQ(bare.as_object()->size(), 37u);
    EXPECT_EQ(text(bare, "pos"), "unknown");
    EXPECT_EQ(bare.get("evidence_tier")->to_compact(), "3");
    EXPECT_EQ(*bare.get("candidate"), json::Value(true));
    EXPECT_EQ(text(bare, "extras"), "{}");

    struct Case {
        const char* row;
        std::vector<std::pair<const char*, const char*>> fields;  // values as compact JSON
    };
    // Gender is trimmed but its case matters: " masc " gives m, while "Masc" gives unknown even
    // with a sex, which counts only when gender is empty. State is not trimmed, so " def" is
    // unknown. A row without pattern_id gets one from its cell as type, present, tense and person,
    // with None for a gap: type 3 and tense 12 give cell:3:None:12:None. Row status prefers
    // lexicon_evidence to source.
    const Case cases[] = {
        {R"({"pos":"noun","gender":" masc ","number":"broken_plural","state":"construct","pattern_id":"p1","vocalized":"مُعَلِّمَاتٌ","plural_rule_id":""})",
         {{"gender", R"("m")"}, {"number", R"("plural")"}, {"state", R"("idafa")"}, {"declension", R"("sound_plural_f")"},
          {"plural_kind", R"("sound_f")"}, {"diptote", R"("no")"}, {"tense", R"("n/a")"}}},
        {R"({"pos":"noun","gender":"Masc","sex":"f","number":"plural","pattern_id":"p1","plural_rule_id":"PL-B3","vocalized":"كُتُبٌ"})",
         // No plural rule draft gives the broken plural's class; the shape of its stem shows a triptote.
         {{"gender", R"("unknown")"}, {"declension", R"("triptote")"}, {"plural_kind", R"("broken")"}, {"diptote", R"("no")"}}},
        {R"({"pos":"noun","gender":"","sex":"f","number":"singular","state":" def","pattern_id":"p2","ending_class":"صحيح","diptote":true})",
         {{"gender", R"("f")"}, {"state", R"("unknown")"}, {"declension", R"("diptote")"}, {"diptote", R"("yes")"}, {"plural_kind", R"("n/a")"}}},
        {R"({"pos":"noun","type_id":3,"tense_id":12,"evidence_tier":2.5})",
         {{"pattern_id", R"("cell:3:None:12:None")"}, {"extras", R"({"arabize":{"tense_id":12,"type_id":3}})"}, {"evidence_tier", "2.5"}}},
        {R"({"pos":"verb","person_id":42,"tense_id":13,"type_id":1,"present_id":1,"evidence_tier":2.0,"source":"rule-draft"})",
         {{"gender", R"(["m","f"])"}, {"number", R"(["dual","plural"])"}, {"tense", R"("unknown")"}, {"mood", R"("unknown")"},
          {"person", R"("1p")"}, {"evidence_tier", "2"}, {"row_status", R"("rule-draft")"}}},
        {R"({"pos":"closed","table":"particles","id":"prt_fi","vocalized":"فِي","names_tier":true})",
         {{"pos", R"("particle")"}, {"gender", R"("n/a")"}, {"case_kind", R"("n/a")"}, {"source", R"("names")"}, {"row_status", R"("unknown")"}}},
        {R"({"pos":"noun","lexicon_evidence":"lexicon-draft","source":"rule-draft"})", {{"row_status", R"("lexicon-draft")"}}},
    };
    for (const Case& c : cases) {
        auto row = json::parse(c.row);
        ASSERT_TRUE(row) << c.row;
        const json::Value r = build(*row);
        // The member is used without a null test, so a field named in the table has to be one of
        // the record's keys.
        for (const auto& [key, value] : c.fields)
            EXPECT_EQ(r.get(key)->to_compact(), value) << c.row << " " << key;
    }

    // Marks written in another order give the same identity.
    auto a = json::parse(R"({"pos":"verb","lemma":"كَتَبَ","vocalized":"مَدَّ","person_id":1,"tense_id":11})");
    // The escapes fix the order of the marks as dal, fatha, shadda. Lemma, person and tense equal
    // those of the first row, so only that order could make the two identities differ.
    auto b = json::parse("{\"pos\":\"verb\",\"lemma\":\"كَتَبَ\",\"vocalized\":\"مَ\u062f\u064e\u0651\",\"person_id\":1,\"tense_id\":11}");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(text(build(*a), "reading_id"), text(build(*b), "reading_id"));
}

}
}
