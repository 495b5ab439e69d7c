/*
 * Opens SQLite files for reading and turns query results into JSON rows or lists of text. A query
 * goes through prepare, which yields a statement that finalizes itself, and is then stepped until
 * SQLITE_DONE; a failed step drops the rows gathered so far and returns the connection's message.
 * Row queries are lenient about values, while the text-list queries reject whatever is not valid
 * text. The json_field helpers read the finished rows and fall back to empty text or 0 instead of
 * failing.
 */
#include "engines/dalilex-core/api/database.h"

#include "base/try.h"
#include "base/utf8.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace calvera::dalilex {

// sqlite3_close refuses to close while statements are still open, so a Statement has to be
// destroyed before its Database.
void DatabaseClose::operator()(sqlite3* db) const noexcept { sqlite3_close(db); }

namespace {

struct StatementFinalize {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

// SQLite keeps just the latest message per connection, so call this before anything else uses the
// connection.
DictionaryError db_error(sqlite3* db) { return DictionaryError::database(sqlite3_errmsg(db)); }

// The length is passed along, so the SQL need not end in a null character. The tail is ignored:
// only the first statement in the text is compiled.
Result<Statement> prepare(const Database& db, std::string_view sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return tl::make_unexpected(db_error(db.handle()));
    }
    return Statement(raw);
}

json::Value column_value(sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: return json::Value(static_cast<std::int64_t>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(s, i);
        // JSON has no infinity or NaN, so such a number becomes null.
        return std::isfinite(v) ? json::Value(v) : json::Value();
    }
    case SQLITE_TEXT: {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        // The byte count is asked for after sqlite3_column_text, which may convert the value and
        // change its length.
        const std::string_view text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
        return json::Value(base::utf8::is_valid(text) ? std::string(text) : base::utf8::decode_lossy(text));
    }
    // NULL and blobs both end up as JSON null.
    default: return json::Value();
    }
}

// The column counts from 0 and is checked only once a row arrives, so an empty result succeeds
// even if the column does not exist. A single NULL, number or invalid UTF-8 text fails the whole
// call.
Result<std::vector<std::string>> column_texts(const Database& db, std::string_view sql, int column)
{
    auto statement = TRY(prepare(db, sql));
    sqlite3_stmt* s = statement.get();
    std::vector<std::string> out;
    for (;;) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            return tl::make_unexpected(db_error(db.handle()));
        if (column >= sqlite3_column_count(s))
            return tl::make_unexpected(DictionaryError::database("invalid column index: " + std::to_string(column)));
        if (sqlite3_column_type(s, column) != SQLITE_TEXT) {
            const char* name = sqlite3_column_name(s, column);
            return tl::make_unexpected(DictionaryError::database("invalid column type at index " + std::to_string(column) +
                                                                 ", name \"" + (name ? name : "") + "\""));
        }
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        std::string text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
        if (!base::utf8::is_valid(text))
            return tl::make_unexpected(DictionaryError::database("conversion error in column " + std::to_string(column) +
                                                                 ": invalid UTF-8"));
        out.push_back(std::move(text));
    }
    return out;
}

// Doubles inner quotes, as SQL requires: a"b becomes "a""b".
std::string quote_identifier(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}

Result<Database> Database::open_read_only(const std::string& path)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Takes ownership before the result is checked, because SQLite usually hands out a handle even
    // when opening fails, and that handle must be closed too. The handle is null when memory ran
    // out, hence the fallback to sqlite3_errstr.
    Database db(raw);
    if (rc != SQLITE_OK)
        return tl::make_unexpected(raw ? db_error(raw) : DictionaryError::database(sqlite3_errstr(rc)));
    return db;
}

Result<std::vector<Row>> query_rows_as_json(const Database& db, std::string_view sql)
{
    auto statement = TRY(prepare(db, sql));
    sqlite3_stmt* s = statement.get();
    const int columns = sqlite3_column_count(s);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(s, i);
        names.emplace_back(name ? name : "");
    }
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            return tl::make_unexpected(db_error(db.handle()));
        std::vector<json::Member> members;
        members.reserve(names.size());
        for (int i = 0; i < columns; ++i)
            members.push_back({names[static_cast<std::size_t>(i)], column_value(s, i)});
        rows.push_back(Row::from_unsorted(std::move(members)));
    }
    return rows;
}

// Needs a table that has a rowid; one declared WITHOUT ROWID, and without a column of that name,
// fails in prepare.
Result<std::vector<Row>> read_table(const Database& db, std::string_view table)
{
    return query_rows_as_json(db, "SELECT * FROM " + quote_identifier(table) + " ORDER BY rowid");
}

Result<std::vector<std::string>> query_first_column_texts(const Database& db, std::string_view sql)
{
    return column_texts(db, sql, 0);
}

Result<std::vector<std::string>> query_second_column_texts(const Database& db, std::string_view sql)
{
    return column_texts(db, sql, 1);
}

// A missing member, a non-string and an empty string look the same to the caller. Use the returned
// view only while the row is alive and unchanged.
std::string_view json_field_str(const Row& row, std::string_view key)
{
    const json::Value* v = row.get(key);
    if (!v || !v->is_string())
        return {};
    return v->str();
}

std::int64_t json_field_i64(const Row& row, std::string_view key)
{
    const json::Value* v = row.get(key);
    if (!v)
        return 0;
    if (v->is_i64())
        return v->i64();
    if (v->is_u64())
        return v->u64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? static_cast<std::int64_t>(v->u64())
                   : 0;
    if (!v->is_string())
        return 0;
    std::string_view text = v->str();
    const bool negative = !text.empty() && text.front() == '-';
    // One sign is removed so that the rest can be checked as digits; a plus sign must go anyway,
    // since from_chars does not accept it. "+12" gives 12, while "--5", " 7" and "1.0" give 0.
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    if (text.empty())
        return 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
    }
    // Parsed with its sign, so that the lowest value of the range still fits.
    std::string signed_text = negative ? "-" + std::string(text) : std::string(text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
    // Digits beyond the range, such as 9223372036854775808, end here and give 0.
    if (ec != std::errc() || end != signed_text.data() + signed_text.size())
        return 0;
    return value;
}

}
