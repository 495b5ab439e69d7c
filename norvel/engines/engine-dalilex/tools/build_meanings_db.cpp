// Builds the meanings database of the dictionary from its hand-written senses:
//   build_meanings_db SENSES_TSV VERB_SOURCE_DIR OUT_FILE
// Each sense is filed under the lexeme id the readings answer gives its word. A noun that a derived
// template makes from a verb of the seed is the lexeme of that verb's cell (so a reading of the
// word finds its senses by its own id); any other noun is the lexicon's lexeme of its lemma, root
// and pattern. The database is written beside OUT_FILE and renamed over it.
#include "engines/engine-dalilex/dataset/data_tables.h"
#include "engines/engine-dalilex/dataset/validation.h"
#include "engines/engine-dalilex/dataset/value_readers.h"

#include "engines/dalilex-core/api/database.h"
#include "engines/dalilex-core/nouns/tsv_records.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace calvera;
using namespace calvera::dalilex;

namespace {

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "build_meanings_db: %s\n", message.c_str());
    std::exit(1);
}

std::vector<Row> rows_of(const fs::path& path)
{
    auto text = nouns::read_text_file(path.string());
    if (!text)
        fail(path.string() + ": " + text.error().message());
    return nouns::tsv_rows(*text);
}

std::string field(const Row& row, std::string_view key) { return std::string(json_field_str(row, key)); }

// The lexeme id of the readings answer: the short digest of (pos, lemma, root, pattern id, source)
// with every text in its normal mark order.
std::string lexeme_id(std::string_view lemma, std::string_view root, std::string_view pattern_id, std::string_view source)
{
    const json::Value key(json::Array{json::Value("noun"), json::Value(lemma), json::Value(root), json::Value(pattern_id),
                                      json::Value(source)});
    return "lx_" + dataset::short_digest(dataset::normalize_json_marks(key));
}

struct Derivation {
    std::string verb_lemma;
    std::string cell;
};

// Whether a derived cell's kind of noun is the part of speech the senses give the word: a noun
// spelt like a verbal noun (عَلَم "flag" beside عِلْم) is not that verbal noun.
bool kind_fits(std::string_view pos, std::string_view tense)
{
    if (pos == "participle")
        return tense == "101" || tense == "102";
    if (pos == "adjective")
        return tense == "103" || tense == "107" || tense == "108";
    if (pos == "masdar")
        return tense == "109" || tense == "110" || tense == "111" || tense == "114";
    return tense == "104" || tense == "105" || tense == "106";
}

// The derived template and verb of the seed that spell `lemma` from `root` as a noun of its part of
// speech, if any; the first in the templates' order.
std::optional<Derivation> derivation_of(const std::vector<Row>& templates, const std::vector<Row>& verbs, const std::string& lemma,
                                        const std::string& root, std::string_view pos)
{
    const std::string wanted = text::normalize_arabic_marks(lemma);
    for (const Row& t : templates) {
        if (!kind_fits(pos, field(t, "tense_id")))
            continue;
        const std::string spelt = text::normalize_arabic_marks(text::apply_root_to_template(field(t, "template"), text::to_chars(root)));
        if (spelt != wanted)
            continue;
        for (const Row& v : verbs) {
            if (field(v, "root") == root && field(v, "type_id") == field(t, "type_id") && field(v, "present_id") == field(t, "present_id"))
                return Derivation{field(v, "lemma_past"), "cell:" + field(t, "type_id") + ":" + field(t, "present_id") + ":" +
                                                              field(t, "tense_id") + ":" + field(t, "person_id")};
        }
    }
    return std::nullopt;
}

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "";
        sqlite3_free(error);
        fail(message);
    }
}

}

int main(int argc, char** argv)
{
    if (argc != 4)
        fail("usage: build_meanings_db SENSES_TSV VERB_SOURCE_DIR OUT_FILE");
    const std::vector<Row> senses = rows_of(argv[1]);
    const fs::path verb_source = argv[2];
    const std::vector<Row> verbs = rows_of(verb_source / "verbs.tsv");
    const std::vector<Row> templates = rows_of(verb_source / "derived" / "templates.tsv");
    const fs::path out = argv[3];

    fs::create_directories(out.parent_path());
    const fs::path temporary = out.string() + ".part";
    fs::remove(temporary);
    sqlite3* db = nullptr;
    if (sqlite3_open(temporary.c_str(), &db) != SQLITE_OK)
        fail("cannot create " + temporary.string());
    exec(db, "BEGIN");
    exec(db, "CREATE TABLE senses(lexeme_id TEXT NOT NULL, sense_no INTEGER NOT NULL, vocalized TEXT, pos TEXT, root TEXT,"
             " ar_definition TEXT NOT NULL, en_gloss TEXT NOT NULL, domain TEXT, register TEXT, example_ar TEXT, example_en TEXT,"
             " confidence TEXT, writer TEXT NOT NULL, model TEXT NOT NULL, status TEXT NOT NULL, ships INTEGER NOT NULL)");
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO senses VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL, 'msa', NULL, NULL, NULL, 'hand', '', 'reviewed', 1)",
                           -1, &insert, nullptr)
        != SQLITE_OK)
        fail(sqlite3_errmsg(db));
    std::map<std::string, std::string> lexeme_of_id;
    for (const Row& s : senses) {
        const std::string lemma = field(s, "lemma_vocalized");
        const std::string root = field(s, "root");
        const auto derived = derivation_of(templates, verbs, lemma, root, field(s, "pos"));
        const std::string id = derived ? lexeme_id(derived->verb_lemma, root, derived->cell, "arabize")
                                       : lexeme_id(lemma, root, field(s, "pattern_id"), "core");
        // Two lexemes under one id would merge their senses in every lookup.
        const std::string lexeme = lemma + "\t" + root + "\t" + field(s, "pattern_id");
        if (const auto [it, fresh] = lexeme_of_id.emplace(id, lexeme); !fresh && it->second != lexeme)
            fail(lemma + " and " + it->second.substr(0, it->second.find('\t')) + " would share the lexeme id " + id);
        const auto number = dataset::parse_whole_number(field(s, "sense_no"));
        if (!number)
            fail(lemma + ": sense number " + field(s, "sense_no"));
        sqlite3_reset(insert);
        const std::string texts[] = {id, lemma, field(s, "pos"), root, field(s, "ar_definition"), field(s, "en_gloss")};
        sqlite3_bind_text(insert, 1, texts[0].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, *number);
        for (int i = 1; i < 6; ++i)
            sqlite3_bind_text(insert, i + 2, texts[i].c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            fail(sqlite3_errmsg(db));
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    sqlite3_close(db);
    fs::rename(temporary, out);
    return 0;
}
