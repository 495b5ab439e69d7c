#pragma once

// The word-processor feature catalogue: every feature with its ribbon tab, group, label and the
// command that provides it. The parity report measures how much of it the command table has, and
// the interface picks a command's description template by its id.

#include "engine/command_table.h"
#include "json/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct CatalogEntry {
    std::string tab;
    std::string group;
    std::string label;
    std::string id;
    friend bool operator==(const CatalogEntry&, const CatalogEntry&) = default;
};

// Lines of "tab|group|label|id"; a line with fewer than three separators is skipped.
[[nodiscard]] std::vector<CatalogEntry> parse_feature_catalog(std::string_view text);
// The built-in catalogue text.
[[nodiscard]] std::string_view builtin_feature_catalog();

// {"live", "percent", "tabs": [{"live", "missing", "tab", "total"}], "total"} of the catalogue
// against the table.
[[nodiscard]] json::Value parity_report(const CommandTable& table, const std::vector<CatalogEntry>& catalog);
[[nodiscard]] json::Value command_parity_report(const CommandTable& table);
// The report as Markdown, ready to write out.
[[nodiscard]] std::string parity_report_markdown(const json::Value& report);

// The template, holding "{action}", for the description the interface shows of a command.
[[nodiscard]] std::string_view description_template(std::string_view id);

}
