#include "engines/cv-grammar/lexicon/queries.h"

#include "base/utf8.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cmath>

namespace calvera::cvgrammar {

namespace {

namespace utf8 = base::utf8;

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
            sqlite3_finalize(raw);
            return nullptr;
        }
        it = pack.statements.emplace(sql, std::unique_ptr<sqlite3_stmt, SqliteFinalize>(raw)).first;
    }
    sqlite3_stmt* st = it->second.get();
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return st;
}

// Returns the statement to the cache in a clean state whatever way the reading ended.
struct ResetOnExit {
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
    return sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

std::string column_text(sqlite3_stmt* st, int i)
{
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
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

std::string letter_skeleton(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        const std::string_view raw = text.substr(i, d.length);
        i += d.length;
        const char32_t c = d.scalar;
        if (is_lexicon_mark(c) || c == 0x0640 || is_control(c))
            continue;
        if (c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0671)
            out += utf8::encode(0x0627);
        else if (c == 0x0649)
            out += utf8::encode(0x064A);
        else if (c == 0xFDF2)
            out += "الله";
        else if (c >= 0x0660 && c <= 0x0669)
            out += static_cast<char>('0' + (c - 0x0660));
        else if (c >= 0x06F0 && c <= 0x06F9)
            out += static_cast<char>('0' + (c - 0x06F0));
        else
            out.append(raw);
    }
    return out;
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
    return letter;
}

std::vector<ReadingRow> skeleton_readings(LexiconPack& pack, std::string_view skeleton)
{
    const std::string filter = pack.meta.shippable ? " AND status IN ('approved','community-agreed')"
        : pack.reading_has_status                  ? " AND status NOT IN ('rejected','quarantine')"
                                                   : "";
    const std::string sql = fmt::format(
        "SELECT {}, {}, {}, vocalized, coalesce(pos,''), coalesce(gloss_en,''), prior, best_mark_pos, best_mark, coalesce(ambiguity_class,'') FROM reading WHERE lang = 'ar' AND skel = ?1{} ORDER BY {} LIMIT 64",
        pack.reading_has_id ? "id" : "NULL", pack.reading_has_lexeme_id ? "lexeme_id" : "NULL", pack.reading_has_form_id ? "form_id" : "NULL", filter,
        pack.reading_has_id ? "id" : "vocalized");
    std::vector<ReadingRow> out;
    const std::scoped_lock lock(*pack.connection_lock);
    sqlite3_stmt* st = cached_statement(pack, sql);
    const ResetOnExit reset{st};
    if (!st || !bind_text(st, skeleton))
        return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ReadingRow row;
        if (!optional_int(st, 0, row.id) || !optional_int(st, 1, row.lexeme_id) || !optional_int(st, 2, row.form_id))
            continue;
        if (sqlite3_column_type(st, 3) != SQLITE_TEXT || sqlite3_column_type(st, 4) != SQLITE_TEXT || sqlite3_column_type(st, 5) != SQLITE_TEXT
            || sqlite3_column_type(st, 9) != SQLITE_TEXT)
            continue;
        const int prior_type = sqlite3_column_type(st, 6);
        if (prior_type != SQLITE_NULL && prior_type != SQLITE_FLOAT && prior_type != SQLITE_INTEGER)
            continue;
        row.vocalized = column_text(st, 3);
        row.pos = column_text(st, 4);
        row.gloss_en = column_text(st, 5);
        if (prior_type != SQLITE_NULL) {
            const double prior = sqlite3_column_double(st, 6);
            if (std::isfinite(prior) && !(prior < 0.0)) {
                row.weight = prior;
                row.prior_scope = std::string(skeleton);
            }
        }
        if (sqlite3_column_type(st, 7) == SQLITE_INTEGER)
            row.best_mark_pos = sqlite3_column_int64(st, 7);
        if (sqlite3_column_type(st, 8) == SQLITE_TEXT)
            row.best_mark = column_text(st, 8);
        row.ambiguity_class = column_text(st, 9);
        out.push_back(std::move(row));
    }
    return out;
}

bool is_surface_of_skeleton(std::string_view surface, std::string_view skeleton)
{
    return utf8::scalar_count(surface) <= 48 && letter_skeleton(surface) == skeleton && is_arabic_lexicon_word(surface);
}

std::vector<ReadingRow> readings_or_surfaces(LexiconPack& pack, std::string_view skeleton)
{
    std::vector<ReadingRow> rows = skeleton_readings(pack, skeleton);
    if (!rows.empty() || !pack.form_has_skel)
        return rows;
    const std::scoped_lock lock(*pack.connection_lock);
    sqlite3_stmt* st = cached_statement(pack, "SELECT DISTINCT surface FROM form WHERE skel = ?1 ORDER BY surface LIMIT 16");
    const ResetOnExit reset{st};
    if (!st || !bind_text(st, skeleton))
        return rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT)
            continue;
        std::string surface = column_text(st, 0);
        if (!is_surface_of_skeleton(surface, skeleton))
            continue;
        ReadingRow row;
        row.vocalized = std::move(surface);
        row.weight = 1.0;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool skeleton_in_forms(LexiconPack& pack, std::string_view skeleton)
{
    const std::scoped_lock lock(*pack.connection_lock);
    sqlite3_stmt* st = cached_statement(pack, "SELECT 1 FROM form WHERE skel = ?1 LIMIT 1");
    const ResetOnExit reset{st};
    return st && bind_text(st, skeleton) && sqlite3_step(st) == SQLITE_ROW;
}

std::optional<std::pair<std::int64_t, std::int64_t>> lexicon_forms_for_surface(LexiconPack& pack, std::string_view surface)
{
    if (surface.empty() || !pack.form_has_skel || utf8::scalar_count(surface) > 40)
        return std::nullopt;
    const std::scoped_lock lock(*pack.connection_lock);
    sqlite3_stmt* st = cached_statement(pack, "SELECT id, lexeme_id FROM form WHERE surface = ?1 LIMIT 2");
    const ResetOnExit reset{st};
    if (!st || !bind_text(st, surface) || sqlite3_step(st) != SQLITE_ROW)
        return std::nullopt;
    if (sqlite3_column_type(st, 0) != SQLITE_INTEGER || sqlite3_column_type(st, 1) != SQLITE_INTEGER)
        return std::nullopt;
    const std::pair<std::int64_t, std::int64_t> found{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)};
    if (sqlite3_step(st) == SQLITE_ROW)
        return std::nullopt;
    return found;
}

std::vector<ReadingRow> drop_excluded_readings(const std::vector<ReadingRow>& rows, const AmbiguitySettings& settings, bool article)
{
    std::vector<ReadingRow> out;
    for (const auto& r : rows)
        if (r.ambiguity_class != "case-only" && !(settings.article_excludes_verbs && article && r.pos == "verb"))
            out.push_back(r);
    return out;
}

std::vector<ReadingRow> keep_weighted_readings(const std::vector<ReadingRow>& rows, const AmbiguitySettings& settings)
{
    std::vector<ReadingRow> out;
    for (const auto& r : rows)
        if (static_cast<float>(r.weight) >= settings.min_weight)
            out.push_back(r);
    return out;
}

}
