// Builds the verb database of the dictionary engine from its hand-written TSV sources:
//   build_verbs_db SOURCE_DIR OUT_FILE
// SOURCE_DIR holds templates.tsv, prefixes.tsv and suffixes.tsv, and verbs.tsv for the verb database
// itself (the derived-forms database has no verbs of its own); each becomes the table of its name,
// columns as the header gives them, the ids and the diptote flag as integers. The database is
// written beside OUT_FILE and renamed over it, so a failed build never leaves half a database.
#include "engines/dalilex-core/nouns/tsv_records.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "build_verbs_db: %s\n", message.c_str());
    std::exit(1);
}

void exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "";
        sqlite3_free(error);
        fail(message);
    }
}

std::string quoted_name(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// The readers take the ids and the derived templates' diptote flag as whole numbers.
bool integer_column(const std::string& name) { return name == "id" || name == "diptote" || name.ends_with("_id"); }

void load_table(sqlite3* db, const fs::path& source, const std::string& table)
{
    auto text = calvera::dalilex::nouns::read_text_file(source.string());
    if (!text)
        fail(source.string() + ": " + text.error().message());
    const auto rows = calvera::dalilex::nouns::parse_tsv(*text);
    if (rows.empty())
        fail(source.string() + ": no header");
    const auto& header = rows.front();
    std::string create = "CREATE TABLE " + quoted_name(table) + " (";
    std::string insert = "INSERT INTO " + quoted_name(table) + " VALUES (";
    for (std::size_t i = 0; i < header.size(); ++i) {
        const bool integer = integer_column(header[i]);
        create += (i ? ", " : "") + quoted_name(header[i]) + (integer ? " INTEGER" : " TEXT");
        insert += i ? ", ?" : "?";
    }
    exec(db, create + ")");
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &statement, nullptr) != SQLITE_OK)
        fail(sqlite3_errmsg(db));
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (row.size() == 1 && row[0].empty())
            continue;
        if (row.size() != header.size())
            fail(source.string() + ": line " + std::to_string(r + 1) + " has " + std::to_string(row.size()) + " fields");
        sqlite3_reset(statement);
        for (std::size_t i = 0; i < row.size(); ++i) {
            const bool integer = integer_column(header[i]);
            if (integer)
                sqlite3_bind_int64(statement, static_cast<int>(i + 1), std::strtoll(row[i].c_str(), nullptr, 10));
            else
                sqlite3_bind_text(statement, static_cast<int>(i + 1), row[i].c_str(), static_cast<int>(row[i].size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail(source.string() + ": " + sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
}

}

int main(int argc, char** argv)
{
    if (argc != 3)
        fail("usage: build_verbs_db SOURCE_DIR OUT_FILE");
    const fs::path source = argv[1];
    const fs::path out = argv[2];
    fs::create_directories(out.parent_path());
    const fs::path temporary = out.string() + ".part";
    fs::remove(temporary);
    sqlite3* db = nullptr;
    if (sqlite3_open(temporary.c_str(), &db) != SQLITE_OK)
        fail("cannot create " + temporary.string());
    exec(db, "BEGIN");
    for (const char* table : {"verbs", "templates", "prefixes", "suffixes"}) {
        const fs::path tsv = source / (std::string(table) + ".tsv");
        if (std::string_view(table) != "verbs" || fs::exists(tsv))
            load_table(db, tsv, table);
    }
    exec(db, "CREATE TABLE meta (key TEXT, value TEXT); INSERT INTO meta VALUES ('profile', 'current')");
    exec(db, "COMMIT");
    sqlite3_close(db);
    fs::rename(temporary, out);
    return 0;
}
