/*
 * Describes data files by SHA-256 digest and size, lists base tables whose recorded digests are
 * out of date, and writes JSON values as one fixed text to take digests from. A file's path goes
 * through stat, the path resolver and a process-wide digest cache, so its bytes are read only when
 * no digest is stored for that path, time stamp and size. The JSON digests share one recursive
 * writer, whose text is hashed whole. The cache is shared between threads, so its map is touched
 * only while its mutex is held.
 */
#include "engines/engine-dalilex/dataset/validation.h"

#include "engines/dalilex-core/api/database.h"
#include "engines/engine-dalilex/dataset/data_set.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "base/sha256.h"
#include "base/try.h"
#include "json/writer.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <tuple>

namespace calvera::dalilex::dataset {

namespace fs = std::filesystem;

namespace {

// Files are hashed in pieces of 1 MiB, so the memory needed does not grow with the file.
constexpr std::size_t kDigestBlock = 1024 * 1024;

// The key of the digest cache. Paths that resolve to the same file share an entry, and a new size
// or time stamp makes a new key, which forces the file to be hashed again.
struct FileVersion {
    std::string canonical;
    std::optional<fs::file_time_type> modified;
    std::uintmax_t size = 0;
    friend auto operator<=>(const FileVersion& a, const FileVersion& b)
    {
        // Every member must take part here: std::map treats two keys as one when neither is less,
        // so an omitted member would let two versions share a digest.
        return std::tie(a.canonical, a.modified, a.size) <=> std::tie(b.canonical, b.modified, b.size);
    }
    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// Neither is ever destroyed: a worker opening a data set in the background may still be hashing
// its files while the process exits, after the statics' destructors would have run.
std::mutex& digest_lock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<FileVersion, std::string>& digest_cache()
{
    static auto* cache = new std::map<FileVersion, std::string>;
    return *cache;
}

// The shortest decimal that reads back to the same double, in plain notation from 1e-5 up to
// below 1e16 (always with a decimal point), else in exponent notation without a plus sign.
void write_double(double v, std::string& out)
{
    // Zero is below 1e-5 and would otherwise get an exponent. The sign is read from the bit
    // because -0.0 compares equal to 0.
    if (v == 0) {
        out += std::signbit(v) ? "-0.0" : "0.0";
        return;
    }
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // The longest text has 24 characters (sign, "0.", four zeros and 17 digits just above 1e-5),
    // so to_chars cannot run out of room and its error code is not read.
    char buf[64];
    const double magnitude = std::fabs(v);
    if (magnitude >= 1e-5 && magnitude < 1e16) {
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        // A whole double such as 3.0 arrives as "3". The added ".0" keeps its text, and so its
        // digest, apart from that of the integer 3.
        std::string text(buf, r.ptr);
        // Fixed notation of the shortest form may still need the digits; to_chars gives the shortest.
        if (text.find('.') == std::string::npos)
            text += ".0";
        out += text;
        return;
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string text(buf, r.ptr);
    // "1e+16" → "1e16"; to_chars writes at least two exponent digits ("1e-07").
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        negative = exponent[0] == '-';
        exponent.erase(0, 1);
    }
    // At least one digit is kept. For 1e-7 the text "1e-07" splits into "1" and "-07", the sign is
    // set aside, "07" becomes "7", and the result is "1e-7".
    while (exponent.size() > 1 && exponent[0] == '0')
        exponent.erase(0, 1);
    out += mantissa + "e" + (negative ? "-" : "") + exponent;
}

}

namespace {

enum class TextForm { AsWritten, MarksNormalised };

// Appends to the text already in `out` and calls itself for nested values, passing the form down
// unchanged.
void write_canonical(const json::Value& v, std::string& out, TextForm form)
{
    switch (v.type()) {
    case json::Value::Type::Null: out += "null"; break;
    case json::Value::Type::Bool: out += *v.as_bool() ? "true" : "false"; break;
    // Signed and unsigned integers of the same value give the same digits, so the storage type
    // does not affect a digest.
    case json::Value::Type::U64: out += std::to_string(v.u64()); break;
    case json::Value::Type::I64: out += std::to_string(v.i64()); break;
    case json::Value::Type::F64: write_double(v.f64(), out); break;
    case json::Value::Type::String:
        // Nearly every text is in normal form already; only the others are copied to be normalised.
        if (form == TextForm::MarksNormalised && !text::arabic_marks_normal(v.str()))
            json::append_quoted_string(out, text::normalize_arabic_marks(v.str()));
        else
            json::append_quoted_string(out, v.str());
        break;
    case json::Value::Type::Array: {
        out += '[';
        bool first = true;
        for (const auto& item : *v.as_array()) {
            if (!first)
                out += ',';
            first = false;
            write_canonical(item, out, form);
        }
        out += ']';
        break;
    }
    case json::Value::Type::Object: {
        // Object members are kept in ascending byte order of their keys.
        out += '{';
        bool first = true;
        for (const auto& member : v.as_object()->members()) {
            if (!first)
                out += ',';
            first = false;
            // Keys are written as they stand in both forms, because the members were ordered by
            // these bytes and changed keys could fall out of that order.
            json::append_quoted_string(out, member.key);
            out += ':';
            write_canonical(member.value, out, form);
        }
        out += '}';
        break;
    }
    }
}

}

void write_canonical_json(const json::Value& value, std::string& out) { write_canonical(value, out, TextForm::AsWritten); }

void write_canonical_json_marks_normalised(const json::Value& value, std::string& out)
{
    write_canonical(value, out, TextForm::MarksNormalised);
}

std::string canonical_json_text(const json::Value& value)
{
    std::string out;
    write_canonical_json(value, out);
    return out;
}

std::string canonical_digest(const json::Value& value)
{
    const std::string text = canonical_json_text(value);
    base::Sha256 digest;
    digest.update(text.data(), text.size());
    return digest.finish_hex();
}

std::string compute_data_hash(const json::Value& manifest)
{
    // A manifest that is not an object leaves this empty, and the result is then the digest of
    // "{}".
    json::Object rest;
    if (const json::Object* object = manifest.as_object()) {
        for (const auto& member : object->members()) {
            // A hash cannot cover the member that holds it. Only top-level members are left out;
            // nested ones with these names still count.
            if (member.key != "manifest_hash" && member.key != "data_hash" && member.key != "engine")
                rest.set(member.key, member.value);
        }
    }
    return canonical_digest(json::Value(std::move(rest)));
}

// The first 16 of the 64 hex digits, which is 64 bits of the digest.
std::string short_digest(const json::Value& value) { return canonical_digest(value).substr(0, 16); }

std::optional<std::string> PathResolver::canonical(const std::string& path)
{
    // On failure realpath leaves its reason in errno, which data_file_entry reads for its error
    // message.
    const auto full = [](const std::string& p) -> std::optional<std::string> {
        char resolved[PATH_MAX];
        if (!::realpath(p.c_str(), resolved))
            return std::nullopt;
        return std::string(resolved);
    };
    // A last component that is a link, or "." or "..", is resolved with the whole path; any other is
    // the resolved folder and the name.
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat link {};
    // lstat looks at the last component itself, where stat would follow a link and hide it. The
    // name is empty for an empty path or one ending in a slash.
    if (name.empty() || name == "." || name == ".." || ::lstat(path.c_str(), &link) != 0 || S_ISLNK(link.st_mode))
        return full(path);
    // "x.db" gives ".", "/x.db" gives "/", and "/data/x.db" gives "/data".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    // A folder that cannot be resolved is remembered too. Its files then go through realpath
    // themselves, which sets errno afresh for the caller.
    auto found = m_folders.find(folder);
    if (found == m_folders.end())
        found = m_folders.emplace(folder, full(folder)).first;
    if (!found->second)
        return full(path);
    // The root folder already ends in a slash, so "/x.db" does not become "//x.db".
    return *found->second + (found->second->ends_with('/') ? "" : "/") + name;
}

Result<json::Value> data_file_entry(const std::optional<std::string>& path)
{
    PathResolver resolver;
    return data_file_entry(path, resolver);
}

Result<json::Value> data_file_entry(const std::optional<std::string>& path, PathResolver& resolver)
{
    if (!path)
        return json::Value("absent");
    // One status request and one path resolution per file: every query opens the data set again,
    // and these calls are most of what that costs.
    struct stat status {};
    // stat follows links, so a link to a regular file is accepted. A missing file is an ordinary
    // answer here, not an error.
    if (::stat(path->c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return json::Value("unknown");
    FileVersion version;
    version.size = static_cast<std::uintmax_t>(status.st_size);
    // The epoch is not converted: the stamp is only compared with others made the same way, and
    // does not serve as a calendar time.
    version.modified = fs::file_time_type(std::chrono::duration_cast<fs::file_time_type::duration>(
        std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    const std::optional<std::string> resolved = resolver.canonical(*path);
    if (!resolved)
        return tl::make_unexpected(DictionaryError::io(*path + ": " + std::generic_category().message(errno)));
    version.canonical = *resolved;
    std::optional<std::string> digest;
    {
        // The lock covers the lookup alone, so hashing a large file does not hold up other
        // threads. Two threads may both miss and hash the same file, and each then stores its
        // digest under the same key.
        const std::lock_guard lock(digest_lock());
        if (const auto found = digest_cache().find(version); found != digest_cache().end())
            digest = found->second;
    }
    if (!digest) {
        std::ifstream in(*path, std::ios::binary);
        if (!in)
            return tl::make_unexpected(DictionaryError::io(*path + ": cannot be opened"));
        base::Sha256 sha;
        std::vector<char> block(kDigestBlock);
        // The last read usually comes up short and ends the loop, but its bytes still count:
        // gcount gives how many arrived, which is zero for an empty file.
        while (in) {
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            sha.update(block.data(), static_cast<std::size_t>(in.gcount()));
        }
        // Reaching the end sets the fail bit as well, so only the bad bit tells a real read error.
        // Returning here keeps a partial digest out of the cache.
        if (in.bad())
            return tl::make_unexpected(DictionaryError::io(*path + ": read failed"));
        digest = sha.finish_hex();
        const std::lock_guard lock(digest_lock());
        digest_cache()[version] = *digest;
    }
    json::Object entry;
    entry.set("sha256", json::Value(*digest));
    entry.set("size", json::Value(static_cast<std::uint64_t>(version.size)));
    return json::Value(std::move(entry));
}

Result<std::vector<std::string>> stale_bases_tables(const std::string& bases_db, const std::string& hashes_tsv)
{
    std::map<std::string, std::string> expected;
    // A hashes file that cannot be read is returned as an error, unlike trouble with the database
    // below. If a table is listed twice, the last row wins.
    for (auto& row : TRY(read_tsv_rows(hashes_tsv)))
        expected[row["table"]] = row["sha256"];

    std::map<std::string, std::string> recorded;
    // Database failures become a single list entry, so the caller gets them as a stale record
    // rather than as an error.
    const auto meta_error = [](const std::string& message) { return std::vector<std::string>{"_meta (" + message + ")"}; };
    auto db = Database::open_read_only(bases_db);
    if (!db)
        return meta_error(db.error().detail());
    sqlite3_stmt* raw = nullptr;
    // "table" is quoted because it is an SQL keyword. When preparing fails SQLite sets the
    // statement to null, so there is nothing to finalize on that return.
    if (sqlite3_prepare_v2(db->handle(), "SELECT \"table\", tsv_sha256 FROM _meta", -1, &raw, nullptr) != SQLITE_OK)
        return meta_error(sqlite3_errmsg(db->handle()));
    // Declared after `db`, so it is destroyed first and the statement is finalized on each later
    // return while the connection still exists.
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, &sqlite3_finalize);
    int rc = 0;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        // The types are checked first because SQLite gives a null pointer for a NULL column, from
        // which no string can be built.
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT || sqlite3_column_type(raw, 1) != SQLITE_TEXT)
            return meta_error("a value of the _meta table is not text");
        const auto column = [&](int i) {
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(raw, i)), static_cast<std::size_t>(sqlite3_column_bytes(raw, i)));
        };
        recorded[column(0)] = column(1);
    }
    // Any end but SQLITE_DONE means the rows are incomplete, so they are not compared.
    if (rc != SQLITE_DONE)
        return meta_error(sqlite3_errmsg(db->handle()));
    if (recorded.empty())
        return std::vector<std::string>{"_meta (empty)"};
    std::vector<std::string> stale;
    // Walking the map gives the tables in byte order. A recorded table that the hashes file does
    // not name counts as stale.
    for (const auto& [table, digest] : recorded) {
        const auto found = expected.find(table);
        if (found == expected.end() || found->second != digest)
            stale.push_back(table);
    }
    return stale;
}

}
