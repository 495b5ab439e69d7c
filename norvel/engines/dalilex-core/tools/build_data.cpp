// Builds the engine's SQLite databases from the hand-written TSV sources of the Arabic seed data:
//   build_data SOURCE_DIR OUT_DIR
// writes OUT_DIR/db/nouns.db, OUT_DIR/db/bases.db, OUT_DIR/db/dalilex.db and copies the data-folder
// lists to OUT_DIR/data/nouns. The base tables go to OUT_DIR/data/bases as well, with HASHES.tsv
// naming the digest of each; bases.db records the same digests in `_meta`, which is how the readings
// data set tells a bases database built from other sources. Each database is written beside its target and renamed over it, so a
// failed build never leaves half a database where the engine looks.
#include "engines/dalilex-core/nouns/tsv_records.h"
#include "engines/dalilex-core/text/arabic_text.h"

#include "base/files.h"
#include "base/sha256.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace calvera::dalilex;

namespace {

// The columns serve both as the header demanded of the source file and as the columns of the SQL
// table, so their order matters in both places.
struct Table {
    std::string name;
    std::vector<std::string> columns;
};

// `std::exit` does not unwind the stack, so no Writer destructor runs and a `.tmp` file may stay
// behind; the next run removes it.
[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "build_data: %s\n", message.c_str());
    std::exit(1);
}

void write_file(const fs::path& target, const std::string& text)
{
    if (auto written = calvera::base::atomic_write(target.string(), text, {}); !written)
        fail(target.string() + ": " + written.error().message());
}

// Accepts a source only if its header equals the expected columns in name and order, then returns
// the data rows alone. The code after it can therefore use fixed field numbers.
std::vector<std::vector<std::string>> read_source(const fs::path& path, const std::vector<std::string>& header)
{
    auto text = nouns::read_text_file(path.string());
    if (!text)
        fail(path.string() + ": " + text.error().message());
    auto rows = nouns::parse_tsv(*text);
    if (rows.empty() || rows.front() != header) {
        std::string expected;
        for (const auto& h : header)
            expected += (expected.empty() ? "" : ", ") + h;
        fail(path.string() + ": the header must name the columns " + expected);
    }
    rows.erase(rows.begin());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Every row must be full width. SQLite keeps bound values across a reset, so a short row
        // would silently repeat the last fields of the row before it. The reported number is `i +
        // 2` because `i` starts at 0 and the header was row 1.
        if (rows[i].size() != header.size())
            fail(path.string() + ":" + std::to_string(i + 2) + ": expected " + std::to_string(header.size()) +
                 " fields, found " + std::to_string(rows[i].size()));
    }
    return rows;
}

// Builds one database in a single transaction on a temporary file. Call `table` as often as needed
// and then `commit` once; without the commit the target stays as it was.
class Writer {
public:
    explicit Writer(fs::path target) : m_target(std::move(target)), m_temp(m_target.string() + ".tmp")
    {
        // A file left by a failed run would already hold the tables and make CREATE TABLE fail.
        // Removing a file that does not exist is no error.
        fs::remove(m_temp);
        if (sqlite3_open(m_temp.c_str(), &m_db) != SQLITE_OK)
            fail(m_temp.string() + ": " + sqlite3_errmsg(m_db));
        // A half-built temporary file is simply discarded, so it needs no rollback journal. The
        // mode has to be set before BEGIN, as SQLite does not change it inside a transaction.
        exec("PRAGMA journal_mode=OFF");
        exec("BEGIN");
    }
    // After `commit` the handle is null, and closing a null handle does nothing.
    ~Writer() { sqlite3_close(m_db); }
    // A copy would close the same connection a second time.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The text belongs to SQLite, so it is copied before being freed, and freed before
            // `fail`, which does not return.
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            fail(m_target.string() + ": " + message);
        }
    }

    // Creates the table and inserts all rows through one prepared statement. Names cannot be bound
    // as parameters and so go into the SQL in double quotes, which also lets keywords such as
    // "case", "group" and "table" serve as columns. The values are bound.
    void table(const Table& t, const std::vector<std::vector<std::string>>& rows)
    {
        std::string create = "CREATE TABLE \"" + t.name + "\" (";
        std::string insert = "INSERT INTO \"" + t.name + "\" VALUES (";
        // For the columns key and value this yields "key" TEXT, "value" TEXT and the placeholders
        // ?, ?.
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            create += (i ? ", \"" : "\"") + t.columns[i] + "\" TEXT";
            insert += i ? ", ?" : "?";
        }
        exec(create + ")");
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, (insert + ")").c_str(), -1, &s, nullptr) != SQLITE_OK)
            fail(m_target.string() + ": " + sqlite3_errmsg(m_db));
        for (const auto& row : rows) {
            // Parameters count from 1. SQLITE_STATIC makes SQLite use the bytes in place, which
            // holds because `rows` outlives the statement.
            for (std::size_t i = 0; i < row.size(); ++i)
                sqlite3_bind_text(s, static_cast<int>(i + 1), row[i].data(), static_cast<int>(row[i].size()), SQLITE_STATIC);
            if (sqlite3_step(s) != SQLITE_DONE)
                fail(m_target.string() + ": " + sqlite3_errmsg(m_db));
            sqlite3_reset(s);
        }
        // A connection with an open statement refuses to close, so the statement must be gone
        // before `commit`.
        sqlite3_finalize(s);
    }

    // The connection is closed before the rename, so the file is complete when it appears under
    // its final name and replaces an older one. Clearing the handle keeps the destructor from
    // closing it again.
    void commit()
    {
        exec("COMMIT");
        sqlite3_close(m_db);
        m_db = nullptr;
        fs::rename(m_temp, m_target);
    }

private:
    // Must be declared before `m_temp`, whose initialiser reads it; members are initialised in the
    // order of declaration.
    fs::path m_target;
    fs::path m_temp;
    sqlite3* m_db = nullptr;
};

}

int main(int argc, char** argv)
{
    if (argc != 3)
        fail("usage: build_data SOURCE_DIR OUT_DIR");
    const fs::path source = argv[1];
    const fs::path out = argv[2];
    // The directories must exist before anything is written to them; those already there are left
    // alone.
    fs::create_directories(out / "db");
    fs::create_directories(out / "data" / "nouns");
    fs::create_directories(out / "data" / "bases");

    const Table types{"types", {"type_id", "value_ar", "source"}};
    const Table patterns{"patterns",
                         {"pattern_id", "source", "template", "example_root", "type_ids", "gender", "takes_tanween",
                          "ending_class", "orth_rule", "productive"}};
    const Table plural_rules{"plural_rules",
                             {"rule_id", "applies_to", "singular_template", "plural_template", "number",
                              "example_singular", "example_plural", "source", "case_forms"}};
    const Table inflection{"inflection", {"infl_id", "source", "ending_class", "number", "state", "case", "suffix_template"}};
    const Table meta{"meta", {"key", "value"}};
    // The source has seven columns and the database table eleven, under the same name. The loop
    // below fills in the rest.
    const Table lexicon_source{"lexicon",
                               {"lemma_vocalized", "root", "pattern_id", "gender", "plurals", "plural_rule_ids", "type_ids"}};
    const Table lexicon{"lexicon",
                        {"source", "note", "lemma_vocalized", "lemma_bare", "root", "gender", "plurals", "plural_rule_ids",
                         "pattern_id", "type_ids", "analyses"}};
    const Table nisba_bases{"nisba_bases", {"id", "kind", "base_tail", "nisba_tail", "insert_vocalized", "min_base_len"}};
    const Table verb_forms{"verb_forms",
                           {"root", "form", "root_class", "past", "present", "masdar", "active_participle",
                            "passive_participle"}};
    const Table derived_templates{"derived_templates",
                                  {"form", "past", "present", "masdar", "active_participle", "passive_participle"}};

    {
        Writer nouns_db(out / "db" / "nouns.db");
        for (const Table* t : {&types, &patterns, &plural_rules, &inflection})
            nouns_db.table(*t, read_source(source / (t->name + ".tsv"), t->columns));
        std::vector<std::vector<std::string>> rows;
        // Every root of the nouns and verbs is a known root; the seed has no arabized nouns, so no
        // root carries a type id of theirs.
        std::set<std::string> roots;
        for (auto& r : read_source(source / "lexicon.tsv", lexicon_source.columns)) {
            const std::string bare = text::strip_diacritics(r[0]);
            // A noun may have no root, and an empty string must not be listed as one.
            if (!r[1].empty())
                roots.insert(r[1]);
            // Values go in by position, so this order must follow the columns of `lexicon`: the
            // pattern id, third in the source, moves behind the plural rules. The note and the
            // analyses stay empty.
            rows.push_back({"core", "", r[0], bare, r[1], r[3], r[4], r[5], r[2], r[6], ""});
        }
        for (const auto& r : read_source(source / "verb_forms.tsv", verb_forms.columns))
            roots.insert(r[0]);
        auto meta_rows = read_source(source / "meta.tsv", meta.columns);
        std::string root_types = "{";
        // Builds a JSON object with an empty list for each root, such as {"درس":[],"كتب":[]}. A
        // length above 1 means that something follows the brace, so a comma is due. The set yields
        // roots sorted and without repeats, so equal sources give equal text.
        for (const auto& root : roots)
            root_types += (root_types.size() > 1 ? ",\"" : "\"") + root + "\":[]";
        meta_rows.push_back({"root_types", root_types + "}"});
        nouns_db.table(meta, meta_rows);
        nouns_db.table(lexicon, rows);
        nouns_db.commit();
    }
    {
        Writer bases_db(out / "db" / "bases.db");
        bases_db.table(nisba_bases, read_source(source / "nisba_bases.tsv", nisba_bases.columns));
        // The closed word lists, the prefix clitics and the rules of attaching pronouns to closed words.
        const std::vector<Table> closed_tables{
            {"particles", {"id", "form_vowelized", "form_bare", "allomorphs", "attached", "group", "word_class",
                           "effect_on_next", "requires"}},
            {"pronouns_demonstratives_relatives", {"id", "form_vowelized", "form_bare", "allomorphs", "set", "person",
                                                   "number", "gender", "host", "affix_ref"}},
            {"zarf", {"id", "form_vowelized", "form_bare", "allomorphs", "takes_annexation", "kind"}},
            {"built_words", {"id", "word_kind", "condition", "form_vowelized", "members_ref", "members_closed_ref"}},
            {"affix_slots", {"id", "side", "host", "slot_order", "form_vowelized", "form_bare", "allomorphs", "kind"}},
            {"sound_changes", {"id", "note"}},
            {"affix_compat", {"id", "reason", "allowed"}}};
        for (const auto& t : closed_tables)
            bases_db.table(t, read_source(source / (t.name + ".tsv"), t.columns));
        // The digest is taken of the very bytes copied, so the copy and the record cannot disagree.
        const Table meta_table{"_meta", {"table", "tsv_sha256"}};
        std::vector<std::vector<std::string>> digests;
        std::vector<std::string> names{nisba_bases.name};
        for (const auto& t : closed_tables)
            names.push_back(t.name);
        // Sorting makes the digest list independent of the order in which the tables are declared.
        std::sort(names.begin(), names.end());
        std::string hashes = "table\tsha256\n";
        for (const auto& name : names) {
            auto text = nouns::read_text_file((source / (name + ".tsv")).string());
            if (!text)
                fail(name + ".tsv: " + text.error().message());
            const std::string digest = calvera::base::sha256_hex(
                std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
            // The same digest goes to `_meta` and to HASHES.tsv, which is what lets the two be
            // compared later.
            digests.push_back({name, digest});
            hashes += name + "\t" + digest + "\n";
            write_file(out / "data" / "bases" / (name + ".tsv"), *text);
        }
        // The lists are written before bases.db is renamed into place, so a failure up to here
        // leaves the previous database standing.
        write_file(out / "data" / "bases" / "HASHES.tsv", hashes);
        bases_db.table(meta_table, digests);
        bases_db.commit();
    }
    {
        Writer main_db(out / "db" / "dalilex.db");
        // Here the verb forms are stored whole; the nouns database took only their roots.
        main_db.table(verb_forms, read_source(source / "verb_forms.tsv", verb_forms.columns));
        main_db.table(derived_templates, read_source(source / "derived_templates.tsv", derived_templates.columns));
        main_db.commit();
    }
    for (const char* list : {"gender_samai.tsv", "idh_compounds.tsv"}) {
        std::error_code ec;
        // Without `overwrite_existing` a second build into the same folder would fail on the files
        // of the first. The error code turns a failed copy into a message instead of an exception.
        fs::copy_file(source / "nouns" / list, out / "data" / "nouns" / list, fs::copy_options::overwrite_existing, ec);
        if (ec)
            fail(std::string(list) + ": " + ec.message());
    }
    return 0;
}
