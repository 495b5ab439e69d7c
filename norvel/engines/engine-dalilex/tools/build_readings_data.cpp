// Builds the readings data set's exports and its rules database from the TSV sources in
// data/arabic/readings:
//   build_readings_data SOURCE_DIR OUT_DIR
// writes OUT_DIR/data/export/readings_v1.arabize_ids.tsv (the numbered codes and their labels, as
// written), readings_v1.enums.json (each enumerated field with its allowed values, in source order),
// readings_v1.schema.json (the reading keys and their value types) and OUT_DIR/db/rules.db (the same
// enumerations as a table). Every file is written beside its target and moved over it.
#include "base/files.h"
#include "base/text_lines.h"

#include "json/value.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace calvera;

namespace {

// Ends the process through std::exit, which runs no destructors of the callers' locals. An
// unfinished temporary database therefore stays on disk until the next run of write_rules_db
// removes it.
[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "build_readings_data: %s\n", message.c_str());
    std::exit(1);
}

std::string read_text(const fs::path& path)
{
    // Binary mode keeps the line ends as they are, which the byte-for-byte copy of the labels in
    // main depends on.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        fail(path.string() + ": cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The rows below the header, each with exactly the header's fields.
std::vector<std::vector<std::string>> read_table(const fs::path& path, const std::vector<std::string>& header)
{
    const std::string text = read_text(path);
    std::vector<std::vector<std::string>> rows;
    // Counts blank lines too, so the number in a message is the one an editor shows.
    std::size_t line_number = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        ++line_number;
        // A file with CR LF ends would otherwise leave the CR on the last field, and "value\r"
        // would not match the header name "value".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        auto fields = base::split_fields(line, '\t');
        if (line_number == 1) {
            // The names must match in number, spelling and order, since callers pick fields by
            // index. The lambda joins the expected names for the message, for example "key,
            // value".
            if (fields != header)
                fail(path.string() + ": the header must be " + [&] {
                    std::string h;
                    for (const auto& f : header)
                        h += (h.empty() ? "" : ", ") + f;
                    return h;
                }());
            continue;
        }
        if (fields.size() != header.size())
            fail(path.string() + ":" + std::to_string(line_number) + ": expected " + std::to_string(header.size()) +
                 " fields");
        // Refusing empty fields here lets main use every field as a key or value without checking
        // it again.
        for (const auto& f : fields)
            if (f.empty())
                fail(path.string() + ":" + std::to_string(line_number) + ": a field is empty");
        rows.push_back(std::move(fields));
    }
    return rows;
}

void write_file(const fs::path& target, std::string_view text)
{
    if (auto written = base::atomic_write(target.string(), text, {}); !written)
        fail(target.string() + ": " + written.error().message());
}

// Fills a new database beside the target in one transaction, closes it and only then renames it.
// Each row must hold at least two fields, which read_table ensures for the two-column header of
// enums.tsv.
void write_rules_db(const fs::path& target, const std::vector<std::vector<std::string>>& enums)
{
    const std::string temp = target.string() + ".tmp";
    // With a leftover file from a stopped run, CREATE TABLE could meet an existing table and fail.
    // Removing a file that does not exist is no error.
    fs::remove(temp);
    sqlite3* db = nullptr;
    // A finished INSERT step reports SQLITE_DONE while the other calls report SQLITE_OK, so both
    // count as success.
    auto check = [&](int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            fail(temp + ": " + sqlite3_errmsg(db));
    };
    check(sqlite3_open(temp.c_str(), &db));
    check(sqlite3_exec(db, "BEGIN; CREATE TABLE enums (\"key\" TEXT NOT NULL, value TEXT NOT NULL, position INTEGER NOT NULL);",
                       nullptr, nullptr, nullptr));
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO enums VALUES (?, ?, ?)", -1, &insert, nullptr));
    for (std::size_t i = 0; i < enums.size(); ++i) {
        sqlite3_bind_text(insert, 1, enums[i][0].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, enums[i][1].c_str(), -1, SQLITE_TRANSIENT);
        // The position runs over the whole table, not per key: rows (a, x), (a, y), (b, z) get 0,
        // 1 and 2.
        sqlite3_bind_int64(insert, 3, static_cast<sqlite3_int64>(i));
        check(sqlite3_step(insert));
        // A statement that has been stepped must be reset before new values can be bound to it for
        // the next row.
        sqlite3_reset(insert);
    }
    // SQLite refuses to close a connection that still has open statements, so this comes before
    // sqlite3_close.
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec)
        fail(target.string() + ": " + ec.message());
}

}

int main(int argc, char** argv)
{
    if (argc != 3)
        fail("usage: build_readings_data SOURCE_DIR OUT_DIR");
    const fs::path source = argv[1];
    const fs::path out = argv[2];
    const fs::path exports = out / "data" / "export";
    fs::create_directories(exports);
    fs::create_directories(out / "db");

    // The labels are copied byte for byte once the table has been checked.
    read_table(source / "arabize_ids.tsv", {"kind", "id", "label", "note"});
    write_file(exports / "readings_v1.arabize_ids.tsv", read_text(source / "arabize_ids.tsv"));

    const auto enums = read_table(source / "enums.tsv", {"key", "value"});
    json::Value enums_json = json::Value::object();
    for (const auto& row : enums)
        enums_json[row[0]].push(json::Value(row[1]));
    write_file(exports / "readings_v1.enums.json", enums_json.to_pretty() + "\n");

    json::Value keys = json::Value::object();
    for (const auto& row : read_table(source / "schema.tsv", {"key", "type", "filled_from"}))
        keys.set(row[0], json::Value::object({{"type", json::Value(row[1])}, {"filled_from", json::Value(row[2])}}));
    json::Value schema = json::Value::object({{"schema", json::Value("readings-v1")}, {"reading_keys", std::move(keys)}});
    write_file(exports / "readings_v1.schema.json", schema.to_pretty() + "\n");

    // Takes the same parsed rows as the JSON export, so both list the same values in the same
    // source order.
    write_rules_db(out / "db" / "rules.db", enums);
    return 0;
}
