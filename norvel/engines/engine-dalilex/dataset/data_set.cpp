/*
 * Opens the readings data set. It picks the data folder, describes the files the set is made of,
 * refuses missing files and a stale bases.db, and builds a manifest with its hashes. Successful
 * openings are kept in a process-wide cache under a key made from the configuration, each with a
 * file watch that decides whether it can be handed out again. The watch has to be made before the
 * files are examined, and the cache may be touched only under its lock. Helpers read required
 * UTF-8 files and split tab-separated tables into rows.
 */
#include "engines/engine-dalilex/dataset/data_set.h"

#include "engines/engine-dalilex/dataset/file_watch.h"
#include "engines/engine-dalilex/dataset/validation.h"

#include "base/env.h"
#include "base/try.h"
#include "base/utf8.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace calvera::dalilex::dataset {

namespace fs = std::filesystem;

#ifndef CALVERA_READINGS_FALLBACK_DATA
// A relative default, resolved against the working directory of the process; a build can define
// another folder.
#define CALVERA_READINGS_FALLBACK_DATA "data"
#endif

namespace {

// Both strings go into the manifest before it is hashed, so a change to either changes the digest
// taken over it.
constexpr std::string_view kEngineVersion = "0.1.0";
constexpr std::string_view kEngineImpl = "calvera-cpp";

bool is_dir(const fs::path& p)
{
    // The overload with an error code does not throw on a file system error; a path that cannot be
    // examined counts as not being a folder.
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool is_regular(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// A described file whose entry is just the string "unknown" is what the check below counts as
// missing.
bool is_unknown(const json::Value& entry) { return entry.is_string() && entry.str() == "unknown"; }

}

std::string resolve_readings_data_folder(const DictionaryEngineConfig& config)
{
    // A non-empty variable wins without a test that the folder exists, so a wrong path shows up
    // later as missing files rather than as a silent switch to another folder.
    if (auto value = base::env::get(kDataDirVar); value && !value->empty())
        return *value;
    // For a verbs database at "db/verbs.db" this is "db/../data".
    const fs::path candidate = fs::path(config.verbs_db).parent_path() / ".." / "data";
    if (is_dir(candidate))
        return candidate.string();
    return CALVERA_READINGS_FALLBACK_DATA;
}

Result<std::string> read_required_text(const std::string& path)
{
    // Every refusal, invalid UTF-8 included, is a not-found error that names the path and the
    // reason.
    const auto refuse = [&](const std::string& why) {
        return tl::make_unexpected(DictionaryError::not_found("readings-v1: required file " + path + ": " + why));
    };
    std::ifstream in(path, std::ios::binary);
    // A failed open may leave errno at zero, which would print as success, so ENOENT stands in for
    // it.
    if (!in)
        return refuse(std::error_code(errno ? errno : ENOENT, std::generic_category()).message());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return refuse("read failed");
    if (!base::utf8::is_valid(text))
        return refuse("stream did not contain valid UTF-8");
    return text;
}

Result<std::vector<TableRow>> read_tsv_rows(const std::string& path) { return parse_tsv_rows(TRY(read_required_text(path))); }

std::vector<TableRow> parse_tsv_rows(std::string_view text)
{
    // A byte order mark left in place would become part of the first column's name, and lookups of
    // that column would fail.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The bound includes the end of the text, so even an empty text gives one line, and a closing
    // newline gives an empty last line that is skipped below. The text "a\tb\n1\n" becomes a
    // header and one row that holds only column a.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    const auto split = [](std::string_view line) {
        std::vector<std::string> fields;
        std::size_t at = 0;
        while (true) {
            // Empty fields are kept so that later values stay under their own header: two tabs in
            // a row mean a blank cell.
            const std::size_t tab = line.find('\t', at);
            fields.emplace_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
            if (tab == std::string_view::npos)
                break;
            at = tab + 1;
        }
        return fields;
    };
    std::vector<TableRow> rows;
    if (lines.empty())
        return rows;
    const auto header = split(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        const auto fields = split(lines[i]);
        TableRow row;
        // A short row simply lacks its last columns, and fields beyond the header are dropped.
        for (std::size_t c = 0; c < header.size() && c < fields.size(); ++c)
            row[header[c]] = fields[c];
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::string> names_table_path(const ReadingsOptions& options)
{
    // Skipping beats both the option and the variable. An empty option counts as not set and falls
    // through to the variable.
    if (options.skip_names)
        return std::nullopt;
    if (options.names_table && !options.names_table->empty())
        return options.names_table;
    if (auto value = base::env::get(kNamesTableVar); value && !value->empty())
        return *value;
    return std::nullopt;
}

namespace {

// Builds the manifest for one folder. Missing required files are gathered so that one error names
// them together, while a failure inside a helper ends the check at once through TRY.
Result<json::Value> check_readings_data_set(const DictionaryEngineConfig& config, const ReadingsOptions& options, const fs::path& data)
{
    std::vector<std::string> sources = config.sources;
    // Sorted so that the order in which the sources were configured does not change the manifest.
    std::sort(sources.begin(), sources.end());
    std::vector<std::string> missing;

    PathResolver resolver;
    json::Object bases;
    std::vector<fs::path> tables;
    std::error_code ec;
    // An unreadable folder raises no error here. It leaves the table list empty, which is reported
    // with the missing files below.
    for (fs::directory_iterator it(data / "bases", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() == ".tsv" && p.stem() != "" && is_regular(p))
            tables.push_back(p);
    }
    // Directory iteration has no fixed order, so the tables are sorted by name to be described in
    // the same order on every run.
    std::sort(tables.begin(), tables.end(), [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    for (const auto& p : tables)
        bases.set(base::utf8::decode_lossy(p.filename().string()), TRY(data_file_entry(p.string(), resolver)));

    // Notes a missing file and still returns its entry, so the remaining files are looked at
    // before the check refuses.
    const auto describe = [&](const fs::path& p) -> Result<json::Value> {
        auto entry = TRY(data_file_entry(p.string(), resolver));
        if (is_unknown(entry))
            missing.push_back(p.string());
        return entry;
    };
    json::Object exported;
    exported.set("arabize_ids", TRY(describe(data / "export/readings_v1.arabize_ids.tsv")));
    exported.set("enums", TRY(describe(data / "export/readings_v1.enums.json")));
    exported.set("schema", TRY(describe(data / "export/readings_v1.schema.json")));
    json::Object noun_grammar;
    noun_grammar.set("data/nouns/gender_samai.tsv", TRY(describe(data / "nouns/gender_samai.tsv")));
    noun_grammar.set("data/nouns/idh_compounds.tsv", TRY(describe(data / "nouns/idh_compounds.tsv")));
    const fs::path hashes = data / "bases" / "HASHES.tsv";
    const json::Value hashes_entry = TRY(data_file_entry(hashes.string(), resolver));
    if (is_unknown(hashes_entry) || tables.empty())
        missing.push_back(hashes.string() + " or " + (data / "bases").string() + "/*.tsv");
    // bases.db and rules.db have no setting of their own here; they are expected in the folder of
    // the verbs database.
    const fs::path db_folder = fs::path(config.verbs_db).parent_path();
    const json::Value bases_db = TRY(describe(db_folder / "bases.db"));
    const json::Value rules_db = TRY(describe(db_folder / "rules.db"));
    // Must come before the staleness test, which reads both bases.db and the hash table.
    if (!missing.empty()) {
        std::string list;
        for (const auto& m : missing)
            list += (list.empty() ? "" : ", ") + m;
        return tl::make_unexpected(DictionaryError::not_found("readings-v1: required files are missing: " + list));
    }
    const auto stale = TRY(stale_bases_tables((db_folder / "bases.db").string(), hashes.string()));
    if (!stale.empty()) {
        std::string list;
        for (const auto& s : stale)
            list += (list.empty() ? "" : ", ") + s;
        return tl::make_unexpected(DictionaryError::bad_input(
            "readings-v1: stale bases.db: _meta sha256 differs from data/bases/HASHES.tsv for: " + list +
            " (rebuild with tools/build_bases.py)"));
    }
    json::Object databases;
    databases.set("bases", bases_db);
    // These entries skip `describe`, so an "unknown" derived, nouns or verbs database is recorded
    // in the manifest without refusing the opening.
    databases.set("derived", TRY(data_file_entry(config.derived_db, resolver)));
    databases.set("nouns", TRY(data_file_entry(config.nouns_db, resolver)));
    databases.set("rules", rules_db);
    databases.set("verbs", TRY(data_file_entry(config.verbs_db, resolver)));
    const auto names = names_table_path(options);

    json::Object engine;
    engine.set("impl", json::Value(std::string(kEngineImpl)));
    engine.set("name", json::Value("dalilex"));
    engine.set("version", json::Value(std::string(kEngineVersion)));
    json::Array source_list;
    for (const auto& s : sources)
        source_list.emplace_back(s);

    json::Object manifest;
    manifest.set("schema", json::Value("readings-v1"));
    manifest.set("databases", json::Value(std::move(databases)));
    // Only the presence of the names table is recorded, not its path or content.
    manifest.set("names", json::Value(names && is_regular(*names) ? "present" : "absent"));
    manifest.set("bases_hashes", hashes_entry);
    manifest.set("bases", json::Value(std::move(bases)));
    manifest.set("noun_grammar", json::Value(std::move(noun_grammar)));
    manifest.set("engine", json::Value(std::move(engine)));
    manifest.set("export", json::Value(std::move(exported)));
    manifest.set("sources", json::Value(std::move(source_list)));
    json::Value value(std::move(manifest));
    // Both hashes are taken before either is stored, so neither one covers itself or the other.
    // Setting a field between these steps and the end would leave it outside both.
    const std::string manifest_hash = canonical_digest(value);
    const std::string data_hash = compute_data_hash(value);
    value.set("manifest_hash", json::Value(manifest_hash));
    value.set("data_hash", json::Value(data_hash));
    return value;
}

// Every path the manifest of one opening depends on: the folder choice (the variable's folder, or
// the candidate beside the verbs database and the fallback), each file described, the bases folder
// in full (a base table added or removed changes the manifest) and the names table.
std::vector<FileWatch::Target> watch_targets(const DictionaryEngineConfig& config, const ReadingsOptions& options, const fs::path& data,
                                             bool env_decides)
{
    std::vector<FileWatch::Target> targets;
    // The flag asks for the entries of a folder to be watched, not just the path itself.
    const auto add = [&](const fs::path& p, bool every_entry = false) { targets.push_back({p.string(), every_entry}); };
    const fs::path db_folder = fs::path(config.verbs_db).parent_path();
    if (!env_decides) {
        // The candidate decides while it is a folder; the fallback matters only while it does not.
        add(db_folder / ".." / "data");
        if (data == fs::path(CALVERA_READINGS_FALLBACK_DATA))
            add(data);
    }
    add(data / "bases", true);
    std::error_code ec;
    // Rewriting a table leaves the list of names in the folder as it was, so each file is also a
    // target of its own.
    for (fs::directory_iterator it(data / "bases", ec), end; !ec && it != end; it.increment(ec))
        add(it->path());
    for (const char* file : {"export/readings_v1.arabize_ids.tsv", "export/readings_v1.enums.json", "export/readings_v1.schema.json",
                             "nouns/gender_samai.tsv", "nouns/idh_compounds.tsv"})
        add(data / file);
    add(db_folder / "bases.db");
    add(db_folder / "rules.db");
    add(config.verbs_db);
    for (const auto& optional : {config.derived_db, config.nouns_db, names_table_path(options)}) {
        if (optional)
            add(*optional);
    }
    return targets;
}

// One finished opening with the watch that vouches for it. The data set is shared with callers, so
// dropping the entry does not free a set still in use.
struct CachedOpening {
    std::string key;
    FileWatch watch;
    std::shared_ptr<const OpenedDataSet> opened;
};

// A few configurations at most are open in one process (the editor's engine, a test's copies).
constexpr std::size_t kCachedOpenings = 8;

// Neither is ever destroyed: a worker may still be opening a data set in the background while
// the process exits, after the statics' destructors would have run.
std::mutex& openings_lock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// The list may be read or changed only while openings_lock() is held, and references into it must
// not outlive that lock.
std::vector<CachedOpening>& openings()
{
    static auto* cache = new std::vector<CachedOpening>;
    return *cache;
}

// Joins the settings that can change the result of an opening. Each text is preceded by its length
// so that neighbours cannot run together: "ab", "c" gives "2:ab1:c" and "a", "bc" gives "1:a2:bc".
// An absent value is "-", distinct from an empty one, which is "0:". A new setting that affects
// the manifest has to be added here, or openings that differ in it would share an entry.
std::string opening_key(const DictionaryEngineConfig& config, const ReadingsOptions& options)
{
    std::string key;
    const auto field = [&](std::string_view text) {
        key += std::to_string(text.size());
        key += ':';
        key += text;
    };
    const auto optional = [&](const std::optional<std::string>& text) {
        if (text)
            field(*text);
        else
            key += '-';
    };
    optional(base::env::get(kDataDirVar));
    field(config.verbs_db);
    optional(config.derived_db);
    optional(config.nouns_db);
    optional(names_table_path(options));
    std::vector<std::string> sources = config.sources;
    // Sorted as in the manifest, so the same sources in another order find the same entry.
    std::sort(sources.begin(), sources.end());
    for (const auto& s : sources)
        field(s);
    return key;
}

}

Result<json::Value> validate_readings_data_set(const DictionaryEngineConfig& config, const ReadingsOptions& options)
{
    // Goes through the cache, so a repeated validation of unchanged files does not describe them
    // again; the caller gets its own copy of the manifest.
    const auto opened = TRY(open_readings_data_set(config, options));
    return opened->manifest;
}

Result<std::shared_ptr<const OpenedDataSet>> open_readings_data_set(const DictionaryEngineConfig& config, const ReadingsOptions& options)
{
    const std::string key = opening_key(config, options);
    {
        // Held only for the lookup and the watch test. Describing the files happens without the
        // lock, so a slow opening does not block others.
        const std::lock_guard lock(openings_lock());
        auto& cache = openings();
        const auto found = std::find_if(cache.begin(), cache.end(), [&](const CachedOpening& c) { return c.key == key; });
        if (found != cache.end()) {
            if (!found->watch.changed())
                return found->opened;
            // Something watched has changed, so the entry is dropped and the files are examined
            // afresh.
            cache.erase(found);
        }
    }
    // The watch is made before the files are looked at, so a change made while they are being
    // looked at is seen by the next opening.
    const std::string chosen = resolve_readings_data_folder(config);
    const auto variable = base::env::get(kDataDirVar);
    std::optional<FileWatch> watch = FileWatch::create(watch_targets(config, options, chosen, variable && !variable->empty()));
    // The folder is chosen a second time, after the watch exists. If the choice changed in
    // between, the watch covers the wrong folder, and the comparison below keeps the result out of
    // the cache.
    const std::string data = resolve_readings_data_folder(config);
    auto opened = std::make_shared<OpenedDataSet>();
    // A failure returns here with nothing cached, so the next call examines the files again.
    opened->manifest = TRY(check_readings_data_set(config, options, data));
    opened->folder = data;
    // Without a usable watch the opening is still returned, only not kept, since nothing could
    // tell when it goes out of date.
    if (watch && data == chosen) {
        const std::lock_guard lock(openings_lock());
        auto& cache = openings();
        // Another thread may have stored the same key while the lock was free; its entry is
        // replaced so that a key occurs once.
        std::erase_if(cache, [&](const CachedOpening& c) { return c.key == key; });
        // When eight openings are held, the one stored first makes room. A hit does not move an
        // entry, so this goes by age and not by last use.
        if (cache.size() >= kCachedOpenings)
            cache.erase(cache.begin());
        cache.push_back({key, std::move(*watch), opened});
    }
    return std::shared_ptr<const OpenedDataSet>(std::move(opened));
}

}
