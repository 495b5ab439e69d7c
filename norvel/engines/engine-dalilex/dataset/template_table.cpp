/*
 * Loads verb or noun templates from a SQLite table into a hash map keyed by four optional ids, and
 * compares a filled template with a stem. A table is read once per normalized path and then shared
 * read-only for the life of the process. Anything that stops the read gives an empty table, which
 * is cached like any other, so callers see no error and a file that appears later is not picked
 * up. The comparison works on folded spelling, so the stem keys handed to it must have gone
 * through the same folding.
 */
#include "engines/engine-dalilex/dataset/template_table.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

#include "base/number_text.h"
#include "base/utf8.h"

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>

namespace calvera::dalilex::dataset {

namespace {

// An optional sign and decimal digits between Unicode white space, over the whole 64-bit range.
std::optional<std::int64_t> parse_integer(std::string_view raw)
{
    return base::parse_signed_number(base::trim_whitespace(raw), std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max(), base::PlusSign::Allowed);
}

// Accepts a number however the column stores it: 3, 3.0 and "3" all give 3, while 3.5, other text,
// NULL and blobs give none.
std::optional<std::int64_t> optional_integer(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(s, column);
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(s, column);
        if (!std::isfinite(d) || std::trunc(d) != d)
            return std::nullopt;
        // As a double this constant rounds up to 2 to the 63rd, one past the largest value.
        // Converting that or more would be undefined, so it is clamped before the cast.
        if (d >= 9223372036854775807.0)
            return std::numeric_limits<std::int64_t>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(d);
    }
    case SQLITE_TEXT: {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return parse_integer(std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, column))));
    }
    default:
        return std::nullopt;
    }
}

std::string text_or_empty(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(s, column));
    case SQLITE_TEXT: {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return text::from_chars(text::to_chars(std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))));
    }
    default:
        return {};
    }
}

TemplateTable read_table(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {};
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is owned before rc is checked because a failed open can still leave one to close.
    // The statement's owner comes later and is therefore released first, as SQLite requires.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    if (rc != SQLITE_OK)
        return {};
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(),
                           "SELECT type_id, present_id, tense_id, person_id, template_bare, stem_class, diptote, note FROM templates",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return {};
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> q(stmt, sqlite3_finalize);
    TemplateTable table;
    int step = 0;
    while ((step = sqlite3_step(q.get())) == SQLITE_ROW) {
        // A NULL id stays an empty part of the key and does not become 0, so such rows are found
        // only by a key with the same part empty.
        const TemplateKey key{optional_integer(stmt, 0), optional_integer(stmt, 1), optional_integer(stmt, 2), optional_integer(stmt, 3)};
        // Rows with the same key pile up in the order SQLite returns them, which the query does
        // not fix. A missing diptote counts as 0.
        table[key].push_back({text_or_empty(stmt, 4), text_or_empty(stmt, 5), optional_integer(stmt, 6).value_or(0), text_or_empty(stmt, 7)});
    }
    // A database that fails part-way gives nothing rather than a table missing rows.
    if (step != SQLITE_DONE)
        return {};
    return table;
}

struct Cache {
    std::mutex lock;
    // The empty key stands for "no path given" and holds an empty table.
    std::map<std::optional<std::string>, std::shared_ptr<const TemplateTable>> tables;
};

Cache& cache()
{
    static Cache c;
    return c;
}

}

std::size_t TemplateKeyHash::operator()(const TemplateKey& key) const noexcept
{
    std::size_t h = 0x9e3779b97f4a7c15ull;
    for (const auto& part : {key.type_id, key.present_id, key.tense_id, key.person_id}) {
        // A present id is made odd and an absent one is 0, so absent, 0 and 3 go in as 0, 1 and 7
        // where the standard hash returns the number itself.
        const std::size_t v = part ? std::hash<std::int64_t>{}(*part) * 2 + 1 : 0;
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
}

// Works on the text alone, without touching the disk: "a//b/./c/" becomes "a/b/c". A "." in first
// place is kept, and so is "..", which cannot be cancelled textually when a folder may be a link.
// Relative and absolute spellings of one file remain different keys.
std::string template_path_key(std::string_view path)
{
    std::string key;
    if (path.starts_with('/'))
        key = "/";
    bool first = true;
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without a further slash the part runs to the end, and start then passes the size, which
        // ends the loop.
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || (part == "." && !first))
            continue;
        if (!first)
            key += '/';
        key += part;
        first = false;
    }
    return key;
}

std::shared_ptr<const TemplateTable> template_table(const std::optional<std::string>& path)
{
    const std::optional<std::string> key = path ? std::optional<std::string>(template_path_key(*path)) : std::nullopt;
    Cache& c = cache();
    {
        const std::lock_guard guard(c.lock);
        if (const auto found = c.tables.find(key); found != c.tables.end())
            return found->second;
    }
    // The file is opened by the path as given; the normalized form serves only as key. Reading is
    // done without the lock, so two threads may both read the same file, and the later result
    // stays in the cache.
    auto table = std::make_shared<const TemplateTable>(path ? read_table(*path) : TemplateTable{});
    const std::lock_guard guard(c.lock);
    c.tables[key] = table;
    return table;
}

std::set<std::int64_t> distinct_diptotes(const std::vector<TemplateRow>& rows)
{
    std::set<std::int64_t> out;
    for (const TemplateRow& r : rows)
        out.insert(r.diptote);
    return out;
}

// Removes differences of spelling that depend on a letter's seat or position. Alef with madda
// becomes hamza and alef, the other hamza carriers become a bare hamza, alef maqsura becomes yeh
// and teh marbuta becomes teh. So قُرْآن folds to قرءان and سُؤَال to سءال.
std::string fold_for_template(std::string_view input)
{
    std::string out;
    for (char32_t c : text::to_chars(text::strip_diacritics(input))) {
        switch (c) {
        case 0x0622:
            text::append_char(out, 0x0621);
            text::append_char(out, 0x0627);
            break;
        case 0x0623:
        case 0x0625:
        case 0x0624:
        case 0x0626:
            text::append_char(out, 0x0621);
            break;
        case 0x0649:
            text::append_char(out, 0x064A);
            break;
        case 0x0629:
            text::append_char(out, 0x062A);
            break;
        default:
            text::append_char(out, c);
        }
    }
    return out;
}

// Only the template is folded here; both keys are compared as they come. An empty first key never
// matches, even if the second would.
bool template_matches_stem(const TemplateRow& row, std::string_view root, std::string_view stem_key, std::string_view second_stem_key)
{
    if (stem_key.empty())
        return false;
    const std::string filled = fold_for_template(text::apply_root_to_template(row.template_bare, text::to_chars(root)));
    return filled == stem_key || filled == second_stem_key;
}

}
