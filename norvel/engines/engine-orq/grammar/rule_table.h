#pragma once

#include "json/error.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The grammar rules the program carries, and the allow-list file that names which of them run.
namespace calvera::orq::grammar {

// One rule as the table stores it: the condition and actions are rule-language text.
struct RuleRow {
    std::string id;
    std::string condition;
    std::string action;
    std::string name_en;
    std::string message_ar;
    std::string severity;  // "warning" or "hint"
    bool operator==(const RuleRow&) const = default;
};

struct AllowlistRow {
    std::string id;
    bool operator==(const AllowlistRow&) const = default;
};

struct AllowlistFile {
    std::vector<AllowlistRow> rules;
    bool operator==(const AllowlistFile&) const = default;
};

// The JSON array of every rule, in the order the checker runs them.
[[nodiscard]] std::string_view embedded_rule_table();

// Keys other than the six of a row are skipped; a key given twice, a missing key or anything but
// white space after the array is the reader's error.
[[nodiscard]] json::Result<std::vector<RuleRow>> parse_rule_table(std::string_view text);
[[nodiscard]] json::Result<AllowlistFile> parse_allowlist_file(std::span<const std::uint8_t> bytes);

}
