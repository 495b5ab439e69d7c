#pragma once

#include "engines/dalilex-core/api/database.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

// The rows of a tab-separated text: fields split at tabs, rows at LF, CR or CR LF, with a quoted
// section (opened by a double quote at a field's start) able to hold tabs and line ends.
[[nodiscard]] std::vector<std::vector<std::string>> parse_tsv(std::string_view text);
// The header names paired with each later row up to the shorter of the two; a repeated name keeps
// the later column.
[[nodiscard]] std::vector<Row> tsv_rows(std::string_view text);
// The rows of a data-folder list whose "status" is exactly "rule-draft".
[[nodiscard]] std::vector<Row> rule_draft_records(std::string_view text);
// Reads a data-folder list; a file that cannot be read or is not UTF-8 gives the I/O error.
[[nodiscard]] Result<std::vector<Row>> read_tsv_records(const std::string& path);
// The whole file, for callers that take every row (the data build).
[[nodiscard]] Result<std::string> read_text_file(const std::string& path);

}
