#pragma once

#include "engines/dalilex-core/api/dictionary_error.h"

#include "json/value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The checks that open the readings data set: what each data file is (absent, unknown, or its
// digest and size), whether the bases database is stale against the digests of its sources, and the
// canonical JSON text from which the data set's stable digests are taken.
namespace calvera::dalilex::dataset {

// Resolves the canonical paths of the files one opening of the data set describes. The folders they
// sit in are resolved once per opening: most files of the data set share three folders, and
// resolving a path walks every component of it. Nothing outlives the opening, so a folder moved or
// relinked between two openings is seen by the next one.
class PathResolver {
public:
    // The path with every link and "." or ".." resolved; none when it cannot be resolved.
    [[nodiscard]] std::optional<std::string> canonical(const std::string& path);

private:
    std::map<std::string, std::optional<std::string>> m_folders;
};

// "absent" without a path, "unknown" for a path that is no regular file, else {sha256, size}.
// A file's digest is taken once per process for each version (path, time stamp, size) of it.
[[nodiscard]] Result<json::Value> data_file_entry(const std::optional<std::string>& path);
[[nodiscard]] Result<json::Value> data_file_entry(const std::optional<std::string>& path, PathResolver& resolver);

// The base tables whose recorded digest in the bases database differs from the hashes file, in
// byte order; "_meta (...)" when the database's record cannot be read or is empty.
[[nodiscard]] Result<std::vector<std::string>> stale_bases_tables(const std::string& bases_db, const std::string& hashes_tsv);

// No white space, members in byte order of their keys, numbers in their shortest exact form.
void write_canonical_json(const json::Value& value, std::string& out);
// The canonical text of the value with the marks of its texts (not of its keys) in normal order:
// the canonical text of normalize_json_marks(value), without building that copy.
void write_canonical_json_marks_normalised(const json::Value& value, std::string& out);
[[nodiscard]] std::string canonical_json_text(const json::Value& value);
[[nodiscard]] std::string canonical_digest(const json::Value& value);
// The digest of a manifest without its own hash members and the engine's identity.
[[nodiscard]] std::string compute_data_hash(const json::Value& manifest);
[[nodiscard]] std::string short_digest(const json::Value& value);

}
