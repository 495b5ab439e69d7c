/*
 * Runs prepared statements that yield a single value and reports each way they can fail as its own
 * error kind. The query functions share one course: check the parameter count, bind a key if there
 * is one, step once, check the column type and copy the value out. The statement is reset on every
 * exit, so a caller can run it again. lexicon_pack_profile uses this on a short-lived connection
 * of its own to read one metadata value.
 */
#include "engines/cv-grammar/lexicon/profile.h"

#include "base/utf8.h"

#include <sqlite3.h>

#include <limits>
#include <memory>

namespace calvera::cvgrammar {

namespace {

using Kind = LexiconQueryError::Kind;

tl::unexpected<LexiconQueryError> fail(Kind kind, std::string detail = {}) { return tl::make_unexpected(LexiconQueryError{kind, std::move(detail)}); }

tl::unexpected<LexiconQueryError> sqlite_failure(sqlite3_stmt* statement, int code)
{
    // The connection's message is more specific than the text for the code, but without a
    // statement there is no connection to ask.
    sqlite3* db = statement ? sqlite3_db_handle(statement) : nullptr;
    return fail(Kind::Sqlite, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

// Runs after the return value is built, so text is copied and error messages are read before the
// reset invalidates them. Bindings are cleared separately because a reset keeps them.
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit()
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// SQLite treats an unbound parameter as NULL, so without this check a wrong statement could
// quietly match nothing.
QueryResult<void> check_parameters(sqlite3_stmt* statement, int given)
{
    const int declared = sqlite3_bind_parameter_count(statement);
    if (declared != given)
        return fail(Kind::InvalidParameterCount, "expected " + std::to_string(declared) + ", got " + std::to_string(given));
    return {};
}

// Steps once, so rows after the first are ignored.
QueryResult<void> step_to_row(sqlite3_stmt* statement)
{
    const int step = sqlite3_step(statement);
    if (step == SQLITE_DONE)
        return fail(Kind::NoRows);
    if (step != SQLITE_ROW)
        return sqlite_failure(statement, step);
    return {};
}

QueryResult<std::string> text_of_first_row(sqlite3_stmt* statement)
{
    if (auto row = step_to_row(statement); !row)
        return tl::make_unexpected(row.error());
    if (sqlite3_column_type(statement, 0) != SQLITE_TEXT)
        return fail(Kind::ColumnType);
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    // Taking the length from SQLite keeps text with embedded NULs whole; the fallback avoids
    // building a string from a null pointer.
    std::string text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    if (!base::utf8::is_valid(text))
        return fail(Kind::Conversion);
    return text;
}

struct ConnectionClose {
    void operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
};
struct StatementFinalize {
    void operator()(sqlite3_stmt* st) const noexcept { sqlite3_finalize(st); }
};

}

std::string lexicon_error_text(const LexiconQueryError& error)
{
    switch (error.kind) {
    case Kind::Sqlite: return error.detail;
    case Kind::InvalidParameterCount: return "invalid parameter count (" + error.detail + ")";
    case Kind::NoRows: return "query returned no rows";
    case Kind::ColumnType: return "column holds another type";
    case Kind::Conversion: return "column text is not valid UTF-8";
    case Kind::Path: return "path holds a NUL byte";
    }
    return error.detail;
}

QueryResult<std::string> query_single_text(sqlite3_stmt* statement)
{
    const ResetOnExit reset{statement};
    if (auto ok = check_parameters(statement, 0); !ok)
        return tl::make_unexpected(ok.error());
    return text_of_first_row(statement);
}

QueryResult<std::string> query_single_text_for_key(sqlite3_stmt* statement, std::string_view key)
{
    const ResetOnExit reset{statement};
    if (auto ok = check_parameters(statement, 1); !ok)
        return tl::make_unexpected(ok.error());
    // SQLite takes a length in an int; the largest it can bind is one below that.
    if (key.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) - 1)
        return fail(Kind::Sqlite, sqlite3_errstr(SQLITE_TOOBIG));
    // SQLITE_TRANSIENT makes SQLite copy the key, so the view need not outlive this call.
    const int bound = sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (bound != SQLITE_OK)
        return sqlite_failure(statement, bound);
    return text_of_first_row(statement);
}

QueryResult<std::int64_t> query_single_count(sqlite3_stmt* statement)
{
    const ResetOnExit reset{statement};
    if (auto ok = check_parameters(statement, 0); !ok)
        return tl::make_unexpected(ok.error());
    if (auto row = step_to_row(statement); !row)
        return tl::make_unexpected(row.error());
    // Without this test SQLite would convert other types, turning NULL or plain words into 0.
    if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER)
        return fail(Kind::ColumnType);
    return static_cast<std::int64_t>(sqlite3_column_int64(statement, 0));
}

tl::expected<std::string, std::string> lexicon_pack_profile(const std::string& path)
{
    // c_str() would end at the NUL, and SQLite would open a different, shorter path.
    if (path.find('\0') != std::string::npos)
        return tl::make_unexpected(lexicon_error_text({Kind::Path, {}}));
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Takes ownership before the result is checked, so a handle left by a failed open is closed
    // too.
    const std::unique_ptr<sqlite3, ConnectionClose> db(raw);
    if (opened != SQLITE_OK)
        return tl::make_unexpected(raw ? std::string(sqlite3_errmsg(raw)) : std::string(sqlite3_errstr(opened)));
    if (sqlite3_exec(raw, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK)
        return tl::make_unexpected(std::string(sqlite3_errmsg(raw)));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, "SELECT value FROM pack_meta WHERE key = 'profile'", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return tl::make_unexpected(std::string(sqlite3_errmsg(raw)));
    }
    // Declared after the connection, so it is finalised first; sqlite3_close would otherwise
    // refuse.
    const std::unique_ptr<sqlite3_stmt, StatementFinalize> statement(st);
    auto profile = query_single_text(st);
    if (!profile) {
        // A pack without a profile row gives an empty string as success, whereas a missing
        // pack_meta table has already failed in the prepare.
        if (profile.error().kind == Kind::NoRows)
            return std::string();
        return tl::make_unexpected(lexicon_error_text(profile.error()));
    }
    return std::move(*profile);
}

}
