/*
 * Turns an SQLite file into a ready LexiconPack: it hashes the raw bytes, opens the database
 * read-only, judges the metadata, then probes which tables and columns exist and records the
 * results as flags and lists. Each stage returns at its first error, and the partly filled pack
 * closes its connection as it goes out of scope. Metadata is judged before the reading table is
 * examined, since whether the pack is shippable decides which columns it must have. After the
 * open, policy_snapshot and set_ambiguity_policy are the code here that touches state guarded by
 * the pack's locks.
 */
#include "engines/cv-grammar/lexicon/pack.h"

#include "engines/cv-grammar/lexicon/profile.h"

#include "base/debug_quoted.h"
#include "base/sha256.h"
#include "base/utf8.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace calvera::cvgrammar {

namespace {

LexiconPackError error(LexiconPackError::Kind kind, std::string value = {}) { return LexiconPackError{kind, std::move(value)}; }
// The handle can be null when SQLite could not even allocate a connection, so there is no message
// to ask it for.
LexiconPackError sqlite_error(sqlite3* db) { return error(LexiconPackError::Kind::Read, db ? sqlite3_errmsg(db) : "out of memory"); }

struct StatementFinalize {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

PackResult<Statement> prepare(sqlite3* db, std::string_view sql)
{
    sqlite3_stmt* raw = nullptr;
    // The explicit length means the view need not end in a NUL. On failure SQLite sets the
    // statement to null, so nothing has to be finalised.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        return tl::make_unexpected(sqlite_error(db));
    return Statement(raw);
}

// The query must take no parameters and give an integer in its first column; query_single_count
// reports anything else as an error, which becomes a Read error here.
PackResult<std::int64_t> count_of(sqlite3* db, std::string_view sql)
{
    auto st = prepare(db, sql);
    if (!st)
        return tl::make_unexpected(st.error());
    auto count = query_single_count(st->get());
    if (!count)
        return tl::make_unexpected(error(LexiconPackError::Kind::Read, lexicon_error_text(count.error())));
    return *count;
}

// Every value of the first column as text; a value of another type fails the read.
PackResult<std::vector<std::string>> texts_of(sqlite3* db, std::string_view sql)
{
    auto st = prepare(db, sql);
    if (!st)
        return tl::make_unexpected(st.error());
    std::vector<std::string> out;
    for (;;) {
        const int rc = sqlite3_step(st->get());
        if (rc == SQLITE_DONE)
            return out;
        if (rc != SQLITE_ROW)
            return tl::make_unexpected(sqlite_error(db));
        // The type is tested before sqlite3_column_text, which may convert the value. NULL is not
        // text either, so queries on nullable columns have to filter it out themselves.
        if (sqlite3_column_type(st->get(), 0) != SQLITE_TEXT)
            return tl::make_unexpected(error(LexiconPackError::Kind::Read, "a value that is not text"));
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st->get(), 0)), static_cast<std::size_t>(sqlite3_column_bytes(st->get(), 0)));
    }
}

// Hashes the file in blocks of 65536 bytes, so memory use does not grow with the pack.
PackResult<std::string> file_digest(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return tl::make_unexpected(error(LexiconPackError::Kind::Read, std::strerror(errno)));
    base::Sha256 hash;
    std::vector<unsigned char> buffer(65536);
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
        hash.update(buffer.data(), n);
        // A short block means end of file or a read error, and ferror tells them apart. A file of
        // exactly 131072 bytes gives two full blocks and then one of 0 bytes, which ends the loop.
        if (n < buffer.size()) {
            const bool failed = std::ferror(f) != 0;
            // Saved before fclose, which may overwrite errno.
            const int code = errno;
            std::fclose(f);
            if (failed)
                return tl::make_unexpected(error(LexiconPackError::Kind::Read, std::strerror(code)));
            break;
        }
    }
    return hash.finish_hex();
}

std::size_t char_count(std::string_view text) { return base::utf8::scalar_count(text); }

}

// sqlite3_close refuses to close while statements are still open, so the pack's statements must be
// finalised first.
void SqliteClose::operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
void SqliteFinalize::operator()(sqlite3_stmt* st) const noexcept { sqlite3_finalize(st); }

std::string fmt_lexicon_pack_error(const LexiconPackError& e)
{
    using K = LexiconPackError::Kind;
    switch (e.kind) {
    case K::Read: return "cannot read the pack: " + e.value;
    case K::DevelopmentPack: return "development pack (not shippable)";
    case K::UnknownFormat: return "unknown pack format " + base::debug_quoted(e.value);
    case K::UnknownSchemaVersion: return "unknown schema version " + base::debug_quoted(e.value);
    case K::UnknownSkeletonFunction: return "unknown skeleton function " + base::debug_quoted(e.value);
    case K::UnknownShippableProfile: return "unknown shippable pack profile " + base::debug_quoted(e.value);
    case K::NotArabic: return "pack language " + base::debug_quoted(e.value) + " is not ar";
    case K::Lacks: return "pack lacks " + e.value;
    }
    return "cannot read the pack: " + e.value;
}

// Returns a copy, so a caller works with one consistent policy without holding the lock while
// set_ambiguity_policy replaces it.
AmbiguityPolicy LexiconPack::policy_snapshot() const
{
    const std::shared_lock lock(*policy_lock);
    return policy;
}

// The file name can only take shippability away: a false flag is final, while a true flag is lost
// for a name such as "core-dev-not-shippable.db", which matches once upper-cased.
bool pack_is_shippable(const std::string& path, bool shippable_flag)
{
    if (!shippable_flag)
        return false;
    const std::string name = std::filesystem::path(path).filename().string();
    // A name that is empty or not valid UTF-8 is not searched, so the flag alone decides.
    if (name.empty() || !base::utf8::is_valid(name))
        return true;
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), base::ascii_upper);
    return upper.find("DEV-NOT-SHIPPABLE") == std::string::npos;
}

// A development pack is a successful result of false, not an error; the caller decides whether to
// accept it.
PackResult<bool> validate_pack_meta(const std::string& path, const PackMeta& meta)
{
    using K = LexiconPackError::Kind;
    if (meta.format != "nvlex-pack-1")
        return tl::make_unexpected(error(K::UnknownFormat, meta.format));
    if (meta.schema_version != "2" && meta.schema_version != "3")
        return tl::make_unexpected(error(K::UnknownSchemaVersion, meta.schema_version));
    if (meta.skeleton_version != "nl-skeleton-1")
        return tl::make_unexpected(error(K::UnknownSkeletonFunction, meta.skeleton_version));
    if (meta.lang != "ar")
        return tl::make_unexpected(error(K::NotArabic, meta.lang));
    const bool shippable = pack_is_shippable(path, meta.shippable);
    // Only a shippable pack needs a known profile. With profile "x", a pack demoted by its file
    // name still passes with false, while one that stays shippable fails.
    if (shippable && meta.profile != "ar-core" && meta.profile != "ar-core-tester" && meta.profile != "release" && meta.profile != "tester")
        return tl::make_unexpected(error(K::UnknownShippableProfile, meta.profile));
    return shippable;
}

// Keeps a missing key apart from a failed read: no row gives an empty optional, while a NULL or
// non-text value is an error.
PackResult<std::optional<std::string>> pack_meta_value(sqlite3* db, std::string_view key)
{
    auto st = prepare(db, "SELECT value FROM pack_meta WHERE key = ?1");
    if (!st)
        return tl::make_unexpected(st.error());
    auto value = query_single_text_for_key(st->get(), key);
    if (value)
        return std::optional<std::string>(std::move(*value));
    if (value.error().kind == LexiconQueryError::Kind::NoRows)
        return std::optional<std::string>();
    if (value.error().kind == LexiconQueryError::Kind::ColumnType)
        return tl::make_unexpected(error(LexiconPackError::Kind::Read, fmt::format("pack_meta value of {} is not text", key)));
    return tl::make_unexpected(error(LexiconPackError::Kind::Read, lexicon_error_text(value.error())));
}

// Joins an optional conjunction, an optional preposition and an optional article. Unrestricted,
// this gives 11 combinations without the article, 12 with it and 3 with the doubled lam, 26 in
// all. Restricted to a set holding only "و", it gives just "و".
std::vector<Proclitic> build_proclitic_list(bool restricted, const std::set<std::string>& prefixes)
{
    // The empty part stands for an absent conjunction or preposition, so it passes even when the
    // list is restricted.
    const auto allowed = [&](const std::string& part) { return !restricted || part.empty() || prefixes.contains(part); };
    const std::string article = "ال";
    std::vector<Proclitic> out;
    const auto add = [&](std::string text) {
        const std::size_t n = char_count(text);
        out.push_back(Proclitic{std::move(text), n});
    };
    for (const std::string c : {"", "و", "ف"}) {
        for (const std::string p : {"", "ب", "ل", "ك"}) {
            if (!(c + p).empty() && allowed(c) && allowed(p))
                add(c + p);
            if (allowed(c) && allowed(p) && allowed(article))
                add(c + p + article);
        }
        // Lam before the article is written as two lams with the alef dropped, a spelling that
        // joining the parts cannot produce. It still needs both lam and the article to be allowed.
        if (allowed(c) && allowed("ل") && allowed(article))
            add(c + "لل");
    }
    // A scan from the front meets "وال" with 3 letters before "و" with 1. Comparing the text at
    // equal length makes the order fixed and puts equal entries side by side, which std::unique
    // relies on.
    std::sort(out.begin(), out.end(), [](const Proclitic& a, const Proclitic& b) {
        if (a.letters != b.letters)
            return a.letters > b.letters;
        return a.text < b.text;
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The policy is replaced before the cache is emptied; the other way round, a lookup starting
// between the two steps could refill the cache under the old policy. The inner block releases the
// first lock before the second is taken, so the two are not held together here.
void set_ambiguity_policy(LexiconPack& pack, const AmbiguityPolicy& policy)
{
    {
        const std::unique_lock lock(*pack.policy_lock);
        pack.policy = policy;
    }
    const std::scoped_lock lock(*pack.cache_lock);
    // Each generation holds up to 4096 entries, so at most 8192 answers are kept. An answer still
    // shared elsewhere outlives the swap through its shared_ptr.
    pack.cache = GenerationCache<std::shared_ptr<const CachedAnswer>>(4096);
}

PackResult<LexiconPack> open_lexicon_pack(const std::string& path, bool allow_development)
{
    using K = LexiconPackError::Kind;
    LexiconPack pack;
    // Done before SQLite is involved, so a file that is absent or unreadable fails here with the
    // system's error text.
    auto digest = file_digest(path);
    if (!digest)
        return tl::make_unexpected(digest.error());
    pack.digest = std::move(*digest);

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the result is checked, because a failed open usually still yields a handle that
    // holds the error message and must be closed.
    pack.connection.reset(raw);
    if (rc != SQLITE_OK)
        return tl::make_unexpected(sqlite_error(raw));
    sqlite3* db = raw;
    if (sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK)
        return tl::make_unexpected(sqlite_error(db));

    // Asking sqlite_master first lets a database without the table be reported as an unknown
    // format instead of a failed query.
    auto has_meta = count_of(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='pack_meta'");
    if (!has_meta)
        return tl::make_unexpected(has_meta.error());
    if (*has_meta < 1)
        return tl::make_unexpected(error(K::UnknownFormat));

    // The two arrays are matched by position, so a new entry must go at the same place in both. A
    // missing key becomes an empty string, which validation rejects for the format, language,
    // schema and skeleton versions.
    std::string* texts[] = {&pack.meta.format, &pack.meta.profile, &pack.meta.lang, &pack.meta.schema_version, &pack.meta.skeleton_version, &pack.meta.built_utc};
    const char* keys[] = {"format", "profile", "lang", "schema_version", "skeleton_version", "built_utc"};
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        auto v = pack_meta_value(db, keys[i]);
        if (!v)
            return tl::make_unexpected(v.error());
        *texts[i] = v->value_or("");
    }
    auto shippable = pack_meta_value(db, "shippable");
    // Each query runs only if the one before succeeded; otherwise its error is passed along, so
    // the single check on rows reports the first failure.
    auto priors = shippable ? pack_meta_value(db, "priors") : shippable;
    auto rows = priors ? pack_meta_value(db, "rows") : priors;
    if (!rows)
        return tl::make_unexpected(rows.error());
    // Only the exact text "true" counts; "1", "TRUE" or a missing key all mean false.
    pack.meta.shippable = shippable->value_or("") == "true";
    pack.meta.priors = *priors;
    pack.meta.rows = rows->value_or("");

    auto ship = validate_pack_meta(path, pack.meta);
    if (!ship)
        return tl::make_unexpected(ship.error());
    // The stored flag is replaced by the verdict, so the checks below also respect a demotion by
    // file name.
    pack.meta.shippable = *ship;
    if (!pack.meta.shippable && !allow_development)
        return tl::make_unexpected(error(K::DevelopmentPack));

    // A missing table has no columns, so a pack without a reading table is reported as lacking
    // "reading.lang", the first name tested.
    auto columns = texts_of(db, "SELECT name FROM pragma_table_info('reading')");
    if (!columns)
        return tl::make_unexpected(columns.error());
    const std::set<std::string> have(columns->begin(), columns->end());
    for (const char* c : {"lang", "skel", "vocalized", "pos", "gloss_en", "prior", "best_mark_pos", "best_mark", "ambiguity_class"})
        if (!have.contains(c))
            return tl::make_unexpected(error(K::Lacks, std::string("reading.") + c));
    pack.reading_has_status = have.contains("status");
    pack.reading_has_id = have.contains("id");
    pack.reading_has_lexeme_id = have.contains("lexeme_id");
    pack.reading_has_form_id = have.contains("form_id");
    if (pack.meta.shippable && !pack.reading_has_status)
        return tl::make_unexpected(error(K::Lacks, "reading.status"));

    std::set<std::string> prefixes;
    auto has_affix = count_of(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='affix'");
    if (!has_affix)
        return tl::make_unexpected(has_affix.error());
    if (*has_affix >= 1) {
        // NULL is filtered out because texts_of would fail on it. SQLite's length counts
        // characters of text, so the two-letter article fits the limit.
        auto found = texts_of(db, "SELECT DISTINCT skel FROM affix WHERE kind = 'prefix' AND skel IS NOT NULL AND length(skel) <= 2");
        if (!found)
            return tl::make_unexpected(found.error());
        prefixes.insert(found->begin(), found->end());
    }
    // The list is restricted only if the table names at least one part the builder knows. A table
    // holding only other prefixes leaves all 26 combinations instead of none.
    bool restricted = prefixes.contains("ال");
    for (const char* letter : {"و", "ف", "ب", "ل", "ك"})
        restricted = restricted || prefixes.contains(letter);
    pack.proclitics = build_proclitic_list(restricted, prefixes);

    auto has_pos = count_of(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='pos'");
    if (!has_pos)
        return tl::make_unexpected(has_pos.error());
    if (*has_pos >= 1) {
        auto codes = texts_of(db, "SELECT code FROM pos WHERE lang = 'ar' AND kind = 'closed'");
        if (!codes)
            return tl::make_unexpected(codes.error());
        // closed_pos stays unset when the table is absent or lists no closed codes, so it never
        // holds an empty set.
        if (!codes->empty())
            pack.closed_pos = std::set<std::string>(codes->begin(), codes->end());
    }
    // A missing form table also counts 0, so the flag is simply false.
    auto form_skel = count_of(db, "SELECT count(*) FROM pragma_table_info('form') WHERE name = 'skel'");
    if (!form_skel)
        return tl::make_unexpected(form_skel.error());
    pack.form_has_skel = *form_skel > 0;
    return pack;
}

}
