#pragma once

#include "engines/dalilex-core/api/dictionary_error.h"

#include "json/value.h"

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace calvera::dalilex::dataset {

// What the readings data set reads of the compiled engine's configuration.
struct DictionaryEngineConfig {
    std::string verbs_db;  // its folder holds bases.db and rules.db; "../data" beside it is the data folder
    std::vector<std::string> sources;
    std::optional<std::string> derived_db;
    std::optional<std::string> nouns_db;
};

struct ReadingsOptions {
    std::optional<std::string> names_table;
    bool skip_names = false;
};

inline constexpr std::string_view kDataDirVar = "DALILEX_DATA_DIR";
inline constexpr std::string_view kNamesTableVar = "DALILEX_NAMES_TSV";

using TableRow = std::map<std::string, std::string>;

[[nodiscard]] std::string resolve_readings_data_folder(const DictionaryEngineConfig& config);
// The whole file, which must be UTF-8; any failure is "readings-v1: required file {path}: {why}".
[[nodiscard]] Result<std::string> read_required_text(const std::string& path);
// The rows of a table's text (a byte order mark first is skipped).
[[nodiscard]] std::vector<TableRow> parse_tsv_rows(std::string_view text);
// One row per non-empty data line; fields exactly as written, short lines without their last columns.
[[nodiscard]] Result<std::vector<TableRow>> read_tsv_rows(const std::string& path);
// The names table in use, if any: none when skipped, else the option's path or the variable's.
[[nodiscard]] std::optional<std::string> names_table_path(const ReadingsOptions& options);

// Opens the data set: every required file there, the bases database fresh against its sources'
// digests, and the manifest naming every file with its digest, with the manifest's and the data's
// own digests.
[[nodiscard]] Result<json::Value> validate_readings_data_set(const DictionaryEngineConfig& config,
                                                             const ReadingsOptions& options);

struct OpenedDataSet {
    json::Value manifest;
    std::string folder;  // the data folder the manifest describes
};

// The same opening, shared: while nothing the manifest describes has changed on disk since it was
// made (the files, their folders and every folder on the way to them are watched), the manifest of
// the last opening with the same configuration is the answer. Paths that cannot be watched soundly
// (relative ones, links on the way) are looked at in full every time.
[[nodiscard]] Result<std::shared_ptr<const OpenedDataSet>> open_readings_data_set(const DictionaryEngineConfig& config,
                                                                                  const ReadingsOptions& options);

}
