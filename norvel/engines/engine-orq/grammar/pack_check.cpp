/*
 * Decides whether a language pack, which is an SQLite file, may feed the grammar checker, and
 * reads single values from its metadata table. Both functions that take a path open their own
 * read-only connection and close it on return, so they leave no handle behind. The full check goes
 * from cheap to costly: open the file, read the shippable mark, validate the metadata, then look
 * at the status column of each data table. The first step that fails ends the check with its text.
 * Metadata is read through one shared helper, which needs an open connection from its caller.
 */
#include "engines/engine-orq/grammar/pack_check.h"

#include "engines/cv-grammar/lexicon/pack.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <memory>

namespace calvera::orq::grammar {

namespace {

// Closes the connection when its owner goes out of scope. sqlite3_close refuses with SQLITE_BUSY
// while a statement is still open, so each Stmt has to die before the Db: declare it after the Db
// or in an inner scope, as the functions below do.
struct CloseDb {
    void operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
};
// Finalizes a statement on each way out of its scope, including the early error returns.
// unique_ptr skips the deleter for a null pointer, so a failed prepare needs no special case.
struct FinalizeStmt {
    void operator()(sqlite3_stmt* st) const noexcept { sqlite3_finalize(st); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
using Stmt = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;

tl::unexpected<std::string> fail(std::string text) { return tl::make_unexpected(std::move(text)); }

// Copies the message at once, because the text SQLite returns belongs to the connection and may
// change with the next call on it.
std::string db_error(sqlite3* db) { return sqlite3_errmsg(db); }

// The tables whose rows the checker's lattice reads; "pos" may lack the column.
constexpr std::array<std::string_view, 7> kDataTables = {"lexeme", "form", "reading", "affix", "affix_compat", "alternation", "pos"};

}

// Looks the key up with a bound parameter, so a key may hold quotes without changing the SQL. The
// connection stays the caller's, and the statement is finalized before the function returns.
tl::expected<std::string, std::string> pack_meta_value(sqlite3* db, std::string_view key)
{
    // Runs only at the point of failure, so the message it picks up is that of the call that has
    // just failed.
    auto error = [&] { return fail(fmt::format("pack metadata {}: {}", key, db_error(db))); };
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM pack_meta WHERE key = ?1", -1, &raw, nullptr) != SQLITE_OK)
        return error();
    const Stmt st(raw);
    // A string_view need not end in a NUL, so the length is passed explicitly, and
    // SQLITE_TRANSIENT makes SQLite keep its own copy of the key.
    if (sqlite3_bind_text(raw, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        return error();
    const int rc = sqlite3_step(raw);
    // No row means that the key is missing. That is a success with an empty text, so a caller that
    // needs the value has to test for empty itself.
    if (rc == SQLITE_DONE)
        return std::string();
    if (rc != SQLITE_ROW)
        return error();
    // The type is tested before the text is fetched, since sqlite3_column_text converts numbers to
    // text and would hide the difference. A stored integer 1 or a NULL therefore ends as an error
    // and not as "1" or an empty text.
    if (sqlite3_column_type(raw, 0) != SQLITE_TEXT)
        return fail(fmt::format("pack metadata {}: the value is not text", key));
    // Taking the length from SQLite keeps a value whole even if it holds a NUL byte. The bytes are
    // copied because the column's memory goes away with the statement.
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)), static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
}

std::optional<std::string> pack_metadata_error(const std::string& path)
{
    // c_str() ends at the first NUL for SQLite, so a path such as "a.db", NUL, "x" would open
    // "a.db", a different file from the one asked for. The message shows the part before the NUL.
    if (path.find('\0') != std::string::npos)
        return fmt::format("cannot open the language pack {}: the path holds a NUL byte", path.substr(0, path.find('\0')));
    sqlite3* raw = nullptr;
    // Read-only mode also means that a missing file is an error and is not created. NOMUTEX is
    // enough because the connection never leaves this function and so stays on one thread.
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands back a handle even when opening fails, and that handle must be closed
    // too, so it gets its owner before the result is tested.
    const Db db(raw);
    // The handle is null when SQLite could not allocate it. There is then no connection to ask for
    // a message, so the text comes from the result code.
    if (opened != SQLITE_OK)
        return fmt::format("cannot open the language pack {}: {}", path, raw ? db_error(raw) : sqlite3_errstr(opened));
    // SQLite opens a file without reading its content, so a file that is no database can get past
    // the open. This query forces a read and needs the pack_meta table. Only a failed read counts:
    // a missing "format" key gives an empty text and passes.
    if (auto format = pack_meta_value(raw, "format"); !format)
        return fmt::format("cannot open the language pack {}: {}", path, format.error());
    return std::nullopt;
}

// A path with a NUL, a file that does not open and a pack that is not accepted as shippable all
// give the same development-pack text. Later failures have texts of their own, which name the
// metadata or the table concerned.
tl::expected<void, std::string> check_grammar_pack_shippable(const std::string& path)
{
    if (path.find('\0') != std::string::npos)
        return fail(std::string(kDevelopmentPackText));
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const Db db(raw);
    if (opened != SQLITE_OK)
        return fail(std::string(kDevelopmentPackText));
    // This makes SQLite refuse statements that change data on this connection, in addition to the
    // read-only open.
    if (sqlite3_exec(raw, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db_error(raw));

    const auto marked = pack_meta_value(raw, "shippable");
    // Only the exact text "true" sets the flag. A missing key, "TRUE", a value that is not text
    // and a failed read all give false, and the read error itself is not reported.
    const bool shippable_flag = marked && *marked == "true";
    // The decision lies with pack_is_shippable, which gets the path as well as the flag, so the
    // stored mark is an input and not the whole answer.
    if (!cvgrammar::pack_is_shippable(path, shippable_flag))
        return fail(std::string(kDevelopmentPackText));

    cvgrammar::PackMeta meta;
    // Each key is paired with the address of the member it fills, so a further field needs one
    // more pair here. A missing key stores an empty text and leaves the verdict to
    // validate_pack_meta, while a database error ends the check at once.
    for (auto [key, member] : {std::pair{"format", &meta.format}, std::pair{"profile", &meta.profile}, std::pair{"lang", &meta.lang},
                               std::pair{"schema_version", &meta.schema_version}, std::pair{"skeleton_version", &meta.skeleton_version}}) {
        auto value = pack_meta_value(raw, key);
        if (!value)
            return fail(std::move(value).error());
        *member = std::move(*value);
    }
    // Reaching this line means that the pack was accepted above, so the field records that result
    // and not the stored text.
    meta.shippable = true;
    if (auto valid = cvgrammar::validate_pack_meta(path, meta); !valid)
        return fail("engine-orq: " + cvgrammar::fmt_lexicon_pack_error(valid.error()));

    // Each table is inspected in two steps: first whether it has a status column, then how many of
    // its rows are not approved. The second query names the column, so it would fail to prepare
    // without the first step. Both statements live inside the loop body and are finalized before
    // the next table.
    for (std::string_view table : kDataTables) {
        // The names are our own constants, never outside input.
        const std::string columns_sql = fmt::format("SELECT name FROM pragma_table_info('{}')", table);
        sqlite3_stmt* cols_raw = nullptr;
        if (sqlite3_prepare_v2(raw, columns_sql.c_str(), -1, &cols_raw, nullptr) != SQLITE_OK)
            return fail(fmt::format("engine-orq: inspect {}: {}", table, db_error(raw)));
        const Stmt cols(cols_raw);
        bool has_status = false;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(cols_raw)) == SQLITE_ROW) {
            // The pointer is valid only until the next step, so the name is compared at once and
            // not kept.
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(cols_raw, 0));
            has_status = has_status || (name && std::string_view(name) == "status");
        }
        // The loop also ends on an error. Without this test a read that broke off early would look
        // like a table without the column.
        if (rc != SQLITE_DONE)
            return fail(fmt::format("engine-orq: inspect {}: {}", table, db_error(raw)));
        if (!has_status) {
            if (table == "pos")
                continue;
            return fail(fmt::format("engine-orq: pack lacks {}.status", table));
        }
        // NULL NOT IN (...) is NULL in SQL and not true, so rows without a status would slip
        // through without the IS NULL test. With the statuses 'approved', NULL and 'draft' the
        // count is 2. The comparison is exact, so 'Approved' counts as not approved too.
        const std::string count_sql =
            fmt::format("SELECT count(*) FROM {} WHERE status IS NULL OR status NOT IN ('approved','community-agreed')", table);
        sqlite3_stmt* count_raw = nullptr;
        if (sqlite3_prepare_v2(raw, count_sql.c_str(), -1, &count_raw, nullptr) != SQLITE_OK)
            return fail(fmt::format("engine-orq: inspect {}.status: {}", table, db_error(raw)));
        const Stmt count(count_raw);
        // A count without GROUP BY gives one row even for an empty table, so any other result is
        // an error.
        if (sqlite3_step(count_raw) != SQLITE_ROW)
            return fail(fmt::format("engine-orq: inspect {}.status: {}", table, db_error(raw)));
        const auto n = sqlite3_column_int64(count_raw, 0);
        // One such row is enough to turn the whole pack down. An empty table counts 0 and passes.
        if (n != 0)
            return fail(fmt::format("engine-orq: not shippable: {} contains {} nonapproved rows", table, n));
    }
    return {};
}

}
