/*
 * Wraps the SQLite C interface so that return codes and unexpected storage classes become Result
 * errors. Callers open a connection, prepare a statement on it and read columns from the current
 * row.
 */
#include "engines/dalilex-meanings/meanings/sqlite_rows.h"

#include "base/sha256.h"

#include <fstream>
#include <vector>

namespace calvera::dalilex::meanings::detail {

namespace {

constexpr std::size_t kReadBlock = 64 * 1024;

}

// SQLite leaves a null handle when it cannot allocate one. Otherwise the text describes the latest
// failure, so call this before using the connection again.
Error db_error(sqlite3* db) { return Error(db ? sqlite3_errmsg(db) : "out of memory"); }

Result<Statement> prepare(sqlite3* db, std::string_view sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        return tl::make_unexpected(db_error(db));
    return Statement(raw);
}

Result<sqlite3*> open_read_only(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // The message is copied first because it belongs to the handle, which must be closed even
        // after a failed open.
        Error e = db_error(db);
        sqlite3_close(db);
        return tl::make_unexpected(std::move(e));
    }
    // The caller takes ownership of this raw handle.
    return db;
}

Result<std::string> file_digest(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return tl::make_unexpected(Error(path + ": cannot be read"));
    base::Sha256 digest;
    std::vector<char> block(kReadBlock);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        // The last read is usually short, and gcount keeps its tail: 100000 bytes arrive as 65536
        // and then 34464.
        digest.update(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        return tl::make_unexpected(Error(path + ": read failed"));
    return digest.finish_hex();
}

Result<std::string> text_column(sqlite3_stmt* s, int i, std::string_view name)
{
    // Checked before reading, because sqlite3_column_text would convert a number to text.
    if (sqlite3_column_type(s, i) != SQLITE_TEXT)
        return tl::make_unexpected(Error("column " + std::string(name) + " is not text"));
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

Result<std::optional<std::string>> optional_text_column(sqlite3_stmt* s, int i, std::string_view name)
{
    if (sqlite3_column_type(s, i) == SQLITE_NULL)
        return std::optional<std::string>();
    return TRY(text_column(s, i, name));
}

Result<std::int64_t> integer_column(sqlite3_stmt* s, int i, std::string_view name)
{
    if (sqlite3_column_type(s, i) != SQLITE_INTEGER)
        return tl::make_unexpected(Error("column " + std::string(name) + " is not an integer"));
    return static_cast<std::int64_t>(sqlite3_column_int64(s, i));
}

std::string lenient_text(sqlite3_stmt* s, int i)
{
    // Only a null pointer becomes empty text; a number comes back as its digits.
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

}
