#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

struct sqlite3_stmt;

// One-row queries against a lexicon pack, and the probe that reads a pack file's profile without
// opening it as a pack.
namespace calvera::cvgrammar {

struct LexiconQueryError {
    enum class Kind : std::uint8_t { Sqlite, InvalidParameterCount, NoRows, ColumnType, Conversion, Path };
    Kind kind = Kind::Sqlite;
    std::string detail;  // the SQLite layer's own text for Sqlite
    bool operator==(const LexiconQueryError&) const = default;
};

[[nodiscard]] std::string lexicon_error_text(const LexiconQueryError& error);

template <class T>
using QueryResult = tl::expected<T, LexiconQueryError>;

// Each runs an already prepared statement once and reads column 0 of its first row; the statement
// is reset afterwards. The number of parameters given must match the statement's.
[[nodiscard]] QueryResult<std::string> query_single_text(sqlite3_stmt* statement);
[[nodiscard]] QueryResult<std::string> query_single_text_for_key(sqlite3_stmt* statement, std::string_view key);
[[nodiscard]] QueryResult<std::int64_t> query_single_count(sqlite3_stmt* statement);

// The pack_meta "profile" of a pack file, empty when it has none; the error's display text when the
// file cannot be read as a pack.
[[nodiscard]] tl::expected<std::string, std::string> lexicon_pack_profile(const std::string& path);

}
