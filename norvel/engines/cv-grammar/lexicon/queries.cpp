/*
 * Runs the SQL for one skeleton or one surface against an opened pack and turns the rows into
 * readings. A public query takes the pack's connection lock, fetches its statement from a cache
 * keyed by the SQL text, binds the text to ?1 and steps through the rows. The next_* functions
 * validate rows one at a time, so an unreadable row is skipped without losing the others. Stored
 * readings come first; surfaces from the form table stand in only when a skeleton has no readings.
 */
#include "engines/cv-grammar/lexicon/queries.h"

#include "base/utf8.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cmath>

namespace calvera::cvgrammar {

namespace {

namespace utf8 = base::utf8;

// The gap between the first two ranges leaves out tatweel (0x0640), which `is_arabic_lexicon_word`
// admits separately without counting it as a letter.
bool is_lexicon_letter(char32_t c) { return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) || c == 0x0671; }
bool is_lexicon_mark(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }
bool is_control(char32_t c) { return (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// The pack's statement for this text, compiled on first use. The caller holds the connection lock.
sqlite3_stmt* cached_statement(LexiconPack& pack, const std::string& sql)
{
    auto it = pack.statements.find(sql);
    if (it == pack.statements.end()) {
        sqlite3_stmt* raw = nullptr;
        if (!pack.connection || sqlite3_prepare_v3(pack.connection.get(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
            // A failed statement is not cached, so the next call tries to compile it again.
            // Finalizing a null handle does nothing.
            sqlite3_finalize(raw);
            return nullptr;
        }
        // The map entry owns the statement from here on; callers get a bare pointer and must not
        // finalize it.
        it = pack.statements.emplace(sql, std::unique_ptr<sqlite3_stmt, SqliteFinalize>(raw)).first;
    }
    sqlite3_stmt* st = it->second.get();
    // Resetting keeps the old bindings, so they have to be cleared separately.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return st;
}

// Returns the statement to the cache in a clean state whatever way the reading ended.
struct ResetOnExit {
    // Null when the statement could not be prepared; the destructor then does nothing.
    sqlite3_stmt* st;
    ~ResetOnExit()
    {
        if (st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
};

bool bind_text(sqlite3_stmt* st, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the view need not outlive this call. The
    // byte length is passed because a view need not end in a NUL.
    return sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

std::string column_text(sqlite3_stmt* st, int i)
{
    // Copied at once: SQLite's pointer is good only until the next step, reset or conversion of
    // the column.
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
}

// A TEXT column holding valid UTF-8.
bool text_column(sqlite3_stmt* st, int i, std::string& out)
{
    // The type is asked before the value is read, because reading a number as text would convert
    // it. `out` is left untouched on every false return.
    if (sqlite3_column_type(st, i) != SQLITE_TEXT)
        return false;
    std::string text = column_text(st, i);
    if (!utf8::is_valid(text))
        return false;
    out = std::move(text);
    return true;
}

// An integer column: none for NULL; false when it holds another type.
bool optional_int(sqlite3_stmt* st, int i, std::optional<std::int64_t>& out)
{
    const int type = sqlite3_column_type(st, i);
    if (type == SQLITE_NULL)
        return true;
    if (type != SQLITE_INTEGER)
        return false;
    out = sqlite3_column_int64(st, i);
    return true;
}

}

bool is_arabic_lexicon_word(std::string_view text)
{
    bool letter = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        i += d.length;
        if (is_lexicon_letter(d.scalar))
            letter = true;
        else if (!is_lexicon_mark(d.scalar) && d.scalar != 0x0640 && !is_control(d.scalar))
            return false;
    }
    // Still false for empty text and for text made only of marks, tatweel or controls.
    return letter;
}

std::optional<PackReading> next_pack_reading(sqlite3_stmt* rows, std::string_view lookup_skeleton)
{
    while (sqlite3_step(rows) == SQLITE_ROW) {
        PackReading r;
        // A prior of the wrong type, such as text, discards the whole row. A numeric prior that is
        // out of range only loses the prior, and the row is kept.
        const int prior_type = sqlite3_column_type(rows, 6);
        if (prior_type != SQLITE_NULL && prior_type != SQLITE_FLOAT && prior_type != SQLITE_INTEGER)
            continue;
        // NULL ids are accepted and stay empty; the readings query selects NULL for an id column
        // that the pack does not have.
        if (!optional_int(rows, 0, r.id) || !optional_int(rows, 1, r.lexeme_id) || !optional_int(rows, 2, r.form_id))
            continue;
        // The query turns a missing pos or gloss into '', so of these three only a NULL
        // `vocalized` can drop the row.
        if (!text_column(rows, 3, r.vocalized) || !text_column(rows, 4, r.pos) || !text_column(rows, 5, r.gloss_en))
            continue;
        if (prior_type != SQLITE_NULL) {
            const double prior = sqlite3_column_double(rows, 6);
            // -0.0 passes as zero; a negative, infinite or NaN prior says nothing.
            if (std::isfinite(prior) && !(prior < 0.0)) {
                r.prior = prior;
                // The scope is recorded only together with a usable prior, and names the skeleton
                // that was looked up.
                r.prior_scope = std::string(lookup_skeleton);
            }
        }
        // The best mark is optional: a wrong type in column 7 or 8 leaves that field empty and the
        // row is still returned.
        if (sqlite3_column_type(rows, 7) == SQLITE_INTEGER)
            r.best_mark_pos = sqlite3_column_int64(rows, 7);
        std::string best_mark;
        if (text_column(rows, 8, best_mark))
            r.best_mark = std::move(best_mark);
        if (!text_column(rows, 9, r.ambiguity_class))
            continue;
        return r;
    }
    return std::nullopt;
}

std::optional<PackReading> next_candidate_reading(sqlite3_stmt* rows, std::string_view lookup_skeleton)
{
    // Lives for one call only. A failed step after a returned reading therefore counts as a first
    // failure again, and any row, even a refused one, clears the flag.
    bool failed_before = false;
    for (;;) {
        const int step = sqlite3_step(rows);
        if (step != SQLITE_ROW) {
            // A failed step is passed over like an unreadable row; a second one in a row is the end.
            if (step == SQLITE_DONE || failed_before)
                return std::nullopt;
            failed_before = true;
            continue;
        }
        failed_before = false;
        std::string surface;
        if (!text_column(rows, 0, surface) || !is_candidate_surface(surface, lookup_skeleton))
            continue;
        PackReading r;
        r.vocalized = std::move(surface);
        // Form rows carry no prior of their own, so all of them get the same value and
        // `prior_scope` is left at its default.
        r.prior = 1.0;
        return r;
    }
}

std::vector<PackReading> readings_for_skeleton(LexiconPack& pack, std::string_view skeleton)
{
    // A shippable pack shows only the two accepted statuses. Any other pack with a status column
    // hides the two refused ones, and also rows whose status is NULL, since NOT IN is not true for
    // NULL.
    const std::string filter = pack.meta.shippable ? " AND status IN ('approved','community-agreed')"
        : pack.reading_has_status                  ? " AND status NOT IN ('rejected','quarantine')"
                                                   : "";
    // The column order is what `next_pack_reading` reads by number, so NULL placeholders keep the
    // positions fixed when an id column is absent. Only fixed fragments are formatted in, while
    // the skeleton is bound, so one pack keeps reusing one cached statement. The ORDER BY decides
    // which 64 rows survive the limit.
    const std::string sql = fmt::format(
        "SELECT {}, {}, {}, vocalized, coalesce(pos,''), coalesce(gloss_en,''), prior, best_mark_pos, best_mark, coalesce(ambiguity_class,'') FROM reading WHERE lang = 'ar' AND skel = ?1{} ORDER BY {} LIMIT 64",
        pack.reading_has_id ? "id" : "NULL", pack.reading_has_lexeme_id ? "lexeme_id" : "NULL", pack.reading_has_form_id ? "form_id" : "NULL", filter,
        pack.reading_has_id ? "id" : "vocalized");
    std::vector<PackReading> out;
    const std::scoped_lock lock(*pack.connection_lock);
    sqlite3_stmt* st = cached_statement(pack, sql);
    // Declared after the lock, so it is destroyed first and the statement is reset while the
    // connection is still held.
    const ResetOnExit reset{st};
    if (!st || !bind_text(st, skeleton))
        return out;
    while (auto r = next_pack_reading(st, skeleton))
        out.push_back(std::move(*r));
    return out;
}

bool is_candidate_surface(std::string_view surface, std::string_view skeleton)
{
    // The skeleton is computed again from the surface, so a row whose stored `skel` disagrees with
    // its text is refused.
    return utf8::scalar_count(surface) <= 48 && letter_skeleton(surface) == skeleton && is_arabic_lexicon_word(surface);
}

std::vector<PackReading> candidate_readings_for_skeleton(LexiconPack& pack, std::string_view skeleton)
{
    // This call takes and releases the connection lock itself, so the lock below must not be taken
    // before it returns.
    std::vector<PackReading> rows = readings_for_skeleton(pack, skeleton);
    if (!rows.empty() || !pack.form_has_skel)
        return rows;
    const std::scoped_lock lock(*pack.connection_lock);
    // The limit applies before `is_candidate_surface` filters the rows, so fewer than 16 may come
    // back even when more forms exist.
    sqlite3_stmt* st = cached_statement(pack, "SELECT DISTINCT surface FROM form WHERE skel = ?1 ORDER BY surface LIMIT 16");
    const ResetOnExit reset{st};
    if (!st || !bind_text(st, skeleton))
        return rows;
    while (auto r = next_candidate_reading(st, skeleton))
        rows.push_back(std::move(*r));
    return rows;
}

bool skeleton_in_forms(LexiconPack& pack, std::string_view skeleton)
{
    const std::scoped_lock lock(*pack.connection_lock);
    sqlite3_stmt* st = cached_statement(pack, "SELECT 1 FROM form WHERE skel = ?1 LIMIT 1");
    const ResetOnExit reset{st};
    // False means either that no form matches or that the query could not run.
    return st && bind_text(st, skeleton) && sqlite3_step(st) == SQLITE_ROW;
}

std::optional<std::pair<std::int64_t, std::int64_t>> lexicon_forms_for_surface(LexiconPack& pack, std::string_view surface)
{
    if (surface.empty() || !pack.form_has_skel || utf8::scalar_count(surface) > 40)
        return std::nullopt;
    const std::scoped_lock lock(*pack.connection_lock);
    // Two rows are enough to tell a unique surface from a shared one.
    sqlite3_stmt* st = cached_statement(pack, "SELECT id, lexeme_id FROM form WHERE surface = ?1 LIMIT 2");
    const ResetOnExit reset{st};
    if (!st || !bind_text(st, surface) || sqlite3_step(st) != SQLITE_ROW)
        return std::nullopt;
    if (sqlite3_column_type(st, 0) != SQLITE_INTEGER || sqlite3_column_type(st, 1) != SQLITE_INTEGER)
        return std::nullopt;
    // Both ids are copied before the next step, which invalidates the current row's columns. If
    // forms 7 and 9 share the surface, that step finds the second row and the answer is none.
    const std::pair<std::int64_t, std::int64_t> found{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)};
    if (sqlite3_step(st) == SQLITE_ROW)
        return std::nullopt;
    return found;
}

}
