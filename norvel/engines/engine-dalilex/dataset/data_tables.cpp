/*
 * Reads the tables of a data folder and of a nouns database into memory and hands them out as
 * shared, read-only objects. Both loaders look in a process-wide cache under a lock, load without
 * the lock on a miss, and take the lock again to store the result. Entries stay for the life of
 * the process, so files that change on disk later are not read again for a key already cached. A
 * data folder that fails to load is an error and is tried again at the next call, while the nouns
 * database is optional and falls back to an empty index.
 */
#include "engines/engine-dalilex/dataset/data_tables.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "base/number_text.h"
#include "base/try.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <mutex>
#include <set>

namespace calvera::dalilex::dataset {

namespace {

namespace fs = std::filesystem;

// A column the row lacks, as on a short line, reads as empty text, so callers cannot tell an
// absent field from an empty one.
std::string field(const TableRow& row, const std::string& name)
{
    const auto it = row.find(name);
    return it == row.end() ? std::string() : it->second;
}

// One table read whole: its column names and each cell as text, or none for NULL, real and blob.
struct SqlTable {
    std::vector<std::string> columns;
    // Every row has one cell per column, so a position found by column() is valid in all of them.
    std::vector<std::vector<std::optional<std::string>>> rows;
    [[nodiscard]] std::optional<std::size_t> column(std::string_view name) const
    {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] == name)
                return i;
        }
        return std::nullopt;
    }
};

// The stored type decides, not the declared one. Text is taken by its byte count, so a NUL inside
// it does not cut it short.
std::optional<std::string> cell_text(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(s, column));
    case SQLITE_TEXT:
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                           static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
    default:
        return std::nullopt;
    }
}

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

std::optional<Statement> prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return std::nullopt;
    }
    return Statement(raw, sqlite3_finalize);
}

// The tables "lexicon", "origins" and "patterns" that the database has; none at the first error.
std::optional<std::map<std::string, SqlTable>> read_nouns_tables(const std::string& path)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually gives a handle even when opening fails, and it must still be closed, so it
    // gets its owner before rc is looked at. The statements below are declared later and so
    // finalized first; sqlite3_close refuses while any is still open.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    if (rc != SQLITE_OK)
        return std::nullopt;
    auto names = prepare(db.get(), "SELECT name FROM sqlite_master WHERE type='table'");
    if (!names)
        return std::nullopt;
    std::vector<std::string> wanted;
    int step = 0;
    while ((step = sqlite3_step(names->get())) == SQLITE_ROW) {
        const auto name = cell_text(names->get(), 0);
        if (name && (*name == "lexicon" || *name == "origins" || *name == "patterns"))
            wanted.push_back(*name);
    }
    // The loop also ends on an error, and only SQLITE_DONE means that all the rows were seen.
    if (step != SQLITE_DONE)
        return std::nullopt;
    std::map<std::string, SqlTable> tables;
    // Rowid order keeps the row order fixed, which matters because a later pattern row replaces an
    // earlier one with the same id.
    for (const std::string& name : wanted) {
        // The name is one of three fixed words, never outside text.
        auto q = prepare(db.get(), "SELECT * FROM \"" + name + "\" ORDER BY rowid");
        if (!q)
            return std::nullopt;
        SqlTable table;
        const int count = sqlite3_column_count(q->get());
        for (int i = 0; i < count; ++i)
            table.columns.emplace_back(sqlite3_column_name(q->get(), i));
        while ((step = sqlite3_step(q->get())) == SQLITE_ROW) {
            auto& row = table.rows.emplace_back();
            for (int i = 0; i < count; ++i)
                row.push_back(cell_text(q->get(), i));
        }
        if (step != SQLITE_DONE)
            return std::nullopt;
        tables[name] = std::move(table);
    }
    return tables;
}

// The patterns and the origins are filled independently. origins stays unset when the lexicon or
// origins table or the origin_id column is missing; with all three it is set, even if to an empty
// map, so "no origin data" differs from "word not found".
LexiconIndex build_lexicon_index(const std::optional<std::string>& path, const std::vector<std::string>& sources)
{
    LexiconIndex index;
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec))
        return index;
    const auto tables = read_nouns_tables(*path);
    if (!tables)
        return index;
    if (const auto patterns = tables->find("patterns"); patterns != tables->end()) {
        const SqlTable& t = patterns->second;
        const auto id = t.column("pattern_id");
        const auto source = t.column("source");
        const auto tanween = t.column("takes_tanween");
        if (id && source) {
            const std::set<std::string> wanted(sources.begin(), sources.end());
            for (const auto& row : t.rows) {
                if (!row[*source] || !wanted.contains(*row[*source]) || !row[*id])
                    continue;
                // A missing column or a NULL is kept as empty text, so the pattern is still known
                // to exist. The last row of a repeated id wins.
                index.pattern_tanween[*row[*id]] = tanween && row[*tanween] ? *row[*tanween] : std::string();
            }
        }
    }
    const auto lexicon = tables->find("lexicon");
    // The origins table only has to exist; its rows are not used here.
    if (lexicon != tables->end() && tables->contains("origins")) {
        const SqlTable& t = lexicon->second;
        if (const auto origin = t.column("origin_id")) {
            const auto lemma = t.column("lemma_vocalized");
            const auto root = t.column("root");
            const auto pattern = t.column("pattern_id");
            const auto cell = [](const std::vector<std::optional<std::string>>& row, std::optional<std::size_t> c) {
                return c && row[*c] ? *row[*c] : std::string();
            };
            // Several lexicon rows can share a key, so the distinct origin ids of each key are
            // gathered before one is chosen. A NULL origin takes part as empty text.
            std::map<LexiconKey, std::set<std::string>> seen;
            for (const auto& row : t.rows)
                seen[{text::normalize_arabic_marks(cell(row, lemma)), cell(row, root), cell(row, pattern)}].insert(cell(row, origin));
            // Only a single, non-empty id is accepted: rows with 4 and 4 give "4", while 4 and 7,
            // 4 and NULL, or NULL alone give "unknown".
            auto& origins = index.origins.emplace();
            for (const auto& [key, ids] : seen)
                origins[key] = ids.size() == 1 && !ids.begin()->empty() ? *ids.begin() : std::string("unknown");
        }
    }
    return index;
}

// The enums, arabize ids, affix slots and pronouns are all required: the first that cannot be read
// or parsed ends the load, so no half-filled data set is returned.
Result<ReadingsDataSet> load_data_set(const std::string& folder)
{
    ReadingsDataSet data;
    const std::string enums_path = (fs::path(folder) / "export" / "readings_v1.enums.json").string();
    const std::string enums_text = TRY(read_required_text(enums_path));
    auto enums = json::parse(enums_text);
    if (!enums)
        return tl::make_unexpected(DictionaryError::bad_input("enums " + enums_path + ": " + enums.error().message()));
    data.enums = std::move(*enums);
    const auto arabize = TRY(read_tsv_rows((fs::path(folder) / "export" / "readings_v1.arabize_ids.tsv").string()));
    // A row whose id is not a whole number is dropped without an error, and a later row with the
    // same kind and id replaces the label.
    for (const TableRow& row : arabize) {
        if (const auto id = parse_whole_number(field(row, "id")))
            data.arabize_ids[{field(row, "kind"), *id}] = field(row, "label");
    }
    data.affix_slots = TRY(read_tsv_rows((fs::path(folder) / "bases" / "affix_slots.tsv").string()));
    // The index holds positions, so affix_slots must not be reordered or shortened afterwards.
    for (std::size_t i = 0; i < data.affix_slots.size(); ++i)
        data.affix_slot_index[field(data.affix_slots[i], "id")] = i;
    auto pronouns = TRY(read_tsv_rows((fs::path(folder) / "bases" / "pronouns_demonstratives_relatives.tsv").string()));
    for (TableRow& row : pronouns) {
        // The id is copied out before the row is moved into the map, since the move would leave
        // nothing to read it from.
        std::string id = field(row, "id");
        data.pronouns[std::move(id)] = std::move(row);
    }
    return data;
}

template <typename Key, typename Value>
struct SharedCache {
    // Guards the map only. The values are const and kept alive by their shared pointers, so they
    // are used without it.
    std::mutex lock;
    std::map<Key, std::shared_ptr<const Value>> entries;
};

}

// White space is trimmed at both ends only: " +12" followed by a newline gives 12, while "1 2"
// gives none.
std::optional<std::int64_t> parse_whole_number(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return base::parse_signed_number(text, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max(), base::PlusSign::Allowed);
}

// The folder is compared as spelled, so "/d" and "/d/" are loaded separately.
Result<std::shared_ptr<const ReadingsDataSet>> readings_data_set_for(const std::string& folder)
{
    static SharedCache<std::string, ReadingsDataSet> cache;
    {
        const std::lock_guard guard(cache.lock);
        if (const auto hit = cache.entries.find(folder); hit != cache.entries.end())
            return hit->second;
    }
    // Loading happens outside the lock so that a slow read does not hold up callers for other
    // folders. Two threads that miss together both load; the later store replaces the earlier,
    // whose holders keep their own copy. A failure returns here, before anything is stored.
    auto data = std::make_shared<const ReadingsDataSet>(TRY(load_data_set(folder)));
    const std::lock_guard guard(cache.lock);
    cache.entries[folder] = data;
    return data;
}

// The sources belong to the key because they choose which patterns are kept. Their order counts
// too: the same sources in another order build an equal index a second time.
std::shared_ptr<const LexiconIndex> lexicon_index_for(const std::optional<std::string>& nouns_db, const std::vector<std::string>& sources)
{
    using Key = std::pair<std::optional<std::string>, std::vector<std::string>>;
    static SharedCache<Key, LexiconIndex> cache;
    const Key key{nouns_db, sources};
    {
        const std::lock_guard guard(cache.lock);
        if (const auto hit = cache.entries.find(key); hit != cache.entries.end())
            return hit->second;
    }
    auto index = std::make_shared<const LexiconIndex>(build_lexicon_index(nouns_db, sources));
    const std::lock_guard guard(cache.lock);
    cache.entries[key] = index;
    return index;
}

}
