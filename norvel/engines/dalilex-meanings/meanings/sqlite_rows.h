#pragma once

// Statements and column readers shared by the meanings and synonyms databases; only their .cpp
// files include this header.
#include "engines/dalilex-meanings/meanings/meanings_db.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::dalilex::meanings::detail {

struct StatementFinalize {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

[[nodiscard]] Error db_error(sqlite3* db);
[[nodiscard]] Result<Statement> prepare(sqlite3* db, std::string_view sql);
[[nodiscard]] Result<sqlite3*> open_read_only(const std::string& path);
// The SHA-256 of a whole file, read in blocks.
[[nodiscard]] Result<std::string> file_digest(const std::string& path);

// Column readers that hold the storage classes the tables promise.
[[nodiscard]] Result<std::string> text_column(sqlite3_stmt* s, int i, std::string_view name);
[[nodiscard]] Result<std::optional<std::string>> optional_text_column(sqlite3_stmt* s, int i, std::string_view name);
[[nodiscard]] Result<std::int64_t> integer_column(sqlite3_stmt* s, int i, std::string_view name);
// NULL and other classes as the empty text, for the index that tolerates them.
[[nodiscard]] std::string lenient_text(sqlite3_stmt* s, int i);

}
