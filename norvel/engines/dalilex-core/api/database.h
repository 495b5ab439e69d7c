#pragma once

#include "engines/dalilex-core/api/dictionary_error.h"

#include "json/value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace calvera::dalilex {

using Row = json::Object;

struct DatabaseClose {
    void operator()(sqlite3* db) const noexcept;
};

// An open SQLite connection; closing it is the destructor's job, on success and failure alike.
class Database {
public:
    Database() = default;
    [[nodiscard]] sqlite3* handle() const { return m_db.get(); }
    [[nodiscard]] bool is_open() const { return m_db != nullptr; }

    // Read-only, and without a connection mutex: one connection is used by one thread.
    [[nodiscard]] static Result<Database> open_read_only(const std::string& path);

private:
    explicit Database(sqlite3* db) : m_db(db) {}
    std::unique_ptr<sqlite3, DatabaseClose> m_db;
};

// Every row of the table in rowid order, one member per column. The name is quoted as an SQL
// identifier, so a table name can never change what the statement does.
[[nodiscard]] Result<std::vector<Row>> read_table(const Database& db, std::string_view table);
// Every row of a query, one member per column (a later column of the same name wins).
[[nodiscard]] Result<std::vector<Row>> query_rows_as_json(const Database& db, std::string_view sql);
[[nodiscard]] Result<std::vector<std::string>> query_first_column_texts(const Database& db, std::string_view sql);
[[nodiscard]] Result<std::vector<std::string>> query_second_column_texts(const Database& db, std::string_view sql);

// A member of a row as text: its string value, or the empty text.
[[nodiscard]] std::string_view json_field_str(const Row& row, std::string_view key);
// An integer member, or a string member holding a decimal integer; 0 for everything else.
[[nodiscard]] std::int64_t json_field_i64(const Row& row, std::string_view key);

}
