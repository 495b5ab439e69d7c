#pragma once

// What the session keeps for mail merge: the merge kind, the recipient list with its filter and
// sort, the previewed record and the two display switches. It is never saved and outlives the
// document: opening another document, or installing a merged one, keeps the list loaded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace calvera::engine {

using MergeRow = std::vector<std::string>;

enum class RuleJoin : std::uint8_t { And, Or };

enum class FilterOp : std::uint8_t {
    Equal,
    NotEqual,
    Less,
    Greater,
    LessOrEqual,
    GreaterOrEqual,
    Blank,
    NotBlank,
    Contains,
    NotContains,
};

struct FilterRule {
    std::string field;  // the list's own spelling
    std::string value;
    RuleJoin join = RuleJoin::And;
    FilterOp op = FilterOp::Equal;
};

struct MergeSortKey {
    std::string field;
    bool descending = false;
};

struct MailMerge {
    std::string kind;
    std::vector<std::string> fields;
    // The active records: copies of the rows that pass the filter, in sort order.
    std::vector<MergeRow> records;
    std::vector<MergeRow> rows;  // every row, in the source's order
    std::vector<FilterRule> rules;
    std::vector<MergeSortKey> sort;
    std::size_t current = 0;
    bool preview = false;
    bool highlight = false;
};

inline constexpr std::size_t kMaxMergeFields = 1000;
inline constexpr std::size_t kMaxMergeRows = 100'000;

}
