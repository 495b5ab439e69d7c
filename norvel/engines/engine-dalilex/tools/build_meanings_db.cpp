// Builds the meanings and synonyms databases of the dictionary from their hand-written sources:
//   build_meanings_db SENSES_TSV SYNONYMS_TSV VERB_SOURCE_DIR ENGINE_DB_DIR MEANINGS_OUT SYNONYMS_OUT
// Each sense is filed under the lexeme id the readings answer gives its word. A noun that a derived
// template makes from a verb of the seed is the lexeme of that verb's cell (so a reading of the
// word finds its senses by its own id); any other noun is the lexicon's lexeme of its lemma, root
// and pattern. A synonym set belongs to one sense; a member is marked as read by the engine when the
// dictionary holds it as a lexeme or the engine's templates read it. Each database is written beside
// its target and renamed over it.
#include "engines/engine-dalilex/dataset/data_tables.h"
#include "engines/engine-dalilex/dataset/validation.h"
#include "engines/engine-dalilex/dataset/value_readers.h"
#include "engines/engine-dalilex/engine/dictionary_engine.h"

#include "engines/dalilex-core/api/database.h"
#include "engines/dalilex-core/nouns/tsv_records.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

#include "base/text_lines.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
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


class Writer {
public:
    explicit Writer(fs::path out) : m_out(std::move(out)), m_temporary(m_out.string() + ".part")
    {
        fs::create_directories(m_out.parent_path());
        fs::remove(m_temporary);
        if (sqlite3_open(m_temporary.c_str(), &m_db) != SQLITE_OK)
            fail("cannot create " + m_temporary.string());
        exec(m_db, "BEGIN");
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer()
    {
        for (sqlite3_stmt* s : m_statements)
            sqlite3_finalize(s);
        if (m_db)
            sqlite3_close(m_db);
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(m_db));
        m_statements.push_back(statement);
        return statement;
    }
    void run(sqlite3_stmt* statement, std::initializer_list<std::string> texts, std::initializer_list<std::pair<int, std::int64_t>> numbers = {})
    {
        sqlite3_reset(statement);
        int i = 1;
        for (const std::string& t : texts)
            sqlite3_bind_text(statement, i++, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        for (const auto& [at, n] : numbers)
            sqlite3_bind_int64(statement, at, n);
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail(sqlite3_errmsg(m_db));
    }
    sqlite3* db() { return m_db; }
    void commit()
    {
        exec(m_db, "COMMIT");
        for (sqlite3_stmt* s : m_statements)
            sqlite3_finalize(s);
        m_statements.clear();
        sqlite3_close(m_db);
        m_db = nullptr;
        fs::rename(m_temporary, m_out);
    }

private:
    fs::path m_out;
    fs::path m_temporary;
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

}

int main(int argc, char** argv)
{
    if (argc != 7)
        fail("usage: build_meanings_db SENSES_TSV SYNONYMS_TSV VERB_SOURCE_DIR ENGINE_DB_DIR MEANINGS_OUT SYNONYMS_OUT");
    const std::vector<Row> senses = rows_of(argv[1]);
    const std::vector<Row> synonyms = rows_of(argv[2]);
    const fs::path verb_source = argv[3];
    const std::vector<Row> verbs = rows_of(verb_source / "verbs.tsv");
    const std::vector<Row> templates = rows_of(verb_source / "derived" / "templates.tsv");
    const fs::path engine_dbs = argv[4];

    // (lemma, root, pattern id) of each lexeme to its id, and the lexemes of each spelling.
    std::map<std::string, std::string> id_of_lexeme;
    std::map<std::string, std::set<std::string>> ids_of_spelling;
    Writer meanings(argv[5]);
    exec(meanings.db(), "CREATE TABLE senses(lexeme_id TEXT NOT NULL, sense_no INTEGER NOT NULL, vocalized TEXT, pos TEXT, root TEXT,"
                        " ar_definition TEXT NOT NULL, en_gloss TEXT NOT NULL, domain TEXT, register TEXT, example_ar TEXT,"
                        " example_en TEXT, confidence TEXT, writer TEXT NOT NULL, model TEXT NOT NULL, status TEXT NOT NULL,"
                        " ships INTEGER NOT NULL)");
    sqlite3_stmt* sense_row = meanings.prepare(
        "INSERT INTO senses VALUES(?1, ?7, ?2, ?3, ?4, ?5, ?6, NULL, 'msa', NULLIF(?8, ''), NULLIF(?9, ''), NULL, 'hand', '',"
        " 'reviewed', 1)");
    // Examples are written for a few senses only, so they stand in a table of their own beside the
    // senses, keyed as the senses are.
    std::map<std::string, std::pair<std::string, std::string>> examples;
    for (const Row& e : rows_of(fs::path(argv[1]).parent_path() / "examples.tsv")) {
        const std::string key = field(e, "lemma_vocalized") + "\t" + field(e, "root") + "\t" + field(e, "pattern_id") + "\t" +
                                field(e, "sense_no");
        if (!examples.emplace(key, std::pair{field(e, "example_ar"), field(e, "example_en")}).second)
            fail("two examples for " + field(e, "lemma_vocalized") + " sense " + field(e, "sense_no"));
    }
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
        id_of_lexeme[lexeme] = id;
        ids_of_spelling[text::normalize_arabic_marks(lemma)].insert(id);
        const auto number = dataset::parse_whole_number(field(s, "sense_no"));
        if (!number)
            fail(lemma + ": sense number " + field(s, "sense_no"));
        const auto example = examples.extract(lexeme + "\t" + field(s, "sense_no"));
        const std::pair<std::string, std::string> texts = example ? example.mapped() : std::pair<std::string, std::string>{};
        // The texts bind in order from ?1; the sense number takes ?7, so the empty text there is replaced.
        meanings.run(sense_row, {id, lemma, field(s, "pos"), root, field(s, "ar_definition"), field(s, "en_gloss"), "", texts.first, texts.second},
                     {{7, *number}});
    }
    if (!examples.empty())
        fail("an example names no sense: " + examples.begin()->first.substr(0, examples.begin()->first.find('\t')));
    meanings.commit();

    engine::EngineOptions options;
    options.main_db_path = (engine_dbs / "verbs.db").string();
    options.derived_db_path = (engine_dbs / "derived.db").string();
    options.sources = {"arabize"};
    auto seed = engine::load_dictionary_engine(options);
    if (!seed)
        fail(seed.error().message());
    const auto engine_reads = [&](const std::string& word) {
        for (const engine::EngineReading& r : engine::template_readings(**seed, word))
            if (text::normalize_arabic_marks(r.vocalized) == text::normalize_arabic_marks(word))
                return true;
        return false;
    };

    Writer out(argv[6]);
    exec(out.db(), "CREATE TABLE synset(set_id TEXT NOT NULL, lexeme_id TEXT NOT NULL, sense_no INTEGER, source TEXT NOT NULL,"
                   " licence TEXT NOT NULL, status TEXT NOT NULL, register TEXT NOT NULL, ships INTEGER NOT NULL, source_ref TEXT);"
                   "CREATE TABLE member(set_id TEXT NOT NULL, word TEXT NOT NULL, word_bare TEXT NOT NULL, register TEXT NOT NULL,"
                   " dialect TEXT NOT NULL, review TEXT NOT NULL, word_lexeme_id TEXT, engine_reading INTEGER NOT NULL);"
                   "CREATE TABLE source(source TEXT NOT NULL, title TEXT NOT NULL, version TEXT NOT NULL, licence TEXT NOT NULL,"
                   " licence_url TEXT NOT NULL, url TEXT NOT NULL, attribution TEXT NOT NULL, changes TEXT NOT NULL);"
                   "INSERT INTO source VALUES('calvera-hand', 'Arabic synonyms of the dictionary senses, written by hand', '1',"
                   " 'LicenseRef-Calvera', '', '', 'Written and checked by the Calvera developers.', 'None: written for this dictionary.')");
    sqlite3_stmt* set_row = out.prepare("INSERT INTO synset VALUES(?1, ?2, ?5, 'calvera-hand', 'LicenseRef-Calvera', 'reviewed', ?3, 1, ?4)");
    sqlite3_stmt* member_row = out.prepare("INSERT INTO member VALUES(?1, ?2, ?3, ?4, 'msa', 'hand-checked', ?5, ?6)");
    std::int64_t line = 1;
    for (const Row& s : synonyms) {
        ++line;
        const std::string lexeme = field(s, "lemma_vocalized") + "\t" + field(s, "root") + "\t" + field(s, "pattern_id");
        const auto id = id_of_lexeme.find(lexeme);
        if (id == id_of_lexeme.end())
            fail("synonyms line " + std::to_string(line) + ": " + field(s, "lemma_vocalized") + " has no senses");
        const auto number = dataset::parse_whole_number(field(s, "sense_no"));
        if (!number)
            fail("synonyms line " + std::to_string(line) + ": sense number " + field(s, "sense_no"));
        const std::string set_id = "hand:" + id->second + "#" + field(s, "sense_no");
        const std::string reg = field(s, "register");
        out.run(set_row, {set_id, id->second, reg, std::to_string(line)}, {{5, *number}});
        for (const std::string& word : base::split_fields(field(s, "synonyms"), '|')) {
            if (word.empty())
                fail("synonyms line " + std::to_string(line) + ": an empty synonym");
            const auto spelling = ids_of_spelling.find(text::normalize_arabic_marks(word));
            // A spelling of one lexeme only names that lexeme; a homograph names none.
            const bool one = spelling != ids_of_spelling.end() && spelling->second.size() == 1;
            const bool read = one || engine_reads(word);
            sqlite3_reset(member_row);
            const std::string bare = text::strip_diacritics(word);
            for (const auto& [at, t] : {std::pair{1, &set_id}, std::pair{2, &word}, std::pair{3, &bare}, std::pair{4, &reg}})
                sqlite3_bind_text(member_row, at, t->c_str(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
            if (one)
                sqlite3_bind_text(member_row, 5, spelling->second.begin()->c_str(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(member_row, 5);
            sqlite3_bind_int64(member_row, 6, read ? 1 : 0);
            if (sqlite3_step(member_row) != SQLITE_DONE)
                fail(sqlite3_errmsg(out.db()));
        }
    }
    out.commit();
    return 0;
}
