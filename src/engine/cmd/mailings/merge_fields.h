#pragma once

// Reading and evaluating merge-field instructions: which fields take part in mail merge, the
// column a MERGEFIELD names, what a field shows without a record, a record's values, address
// blocks and greeting lines, the rule conditions, and the one comparison of field values that the
// filter, the sort and the rules share.

#include "doc/document.h"
#include "json/value.h"

#include <compare>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

[[nodiscard]] std::string quote_field_name(std::string_view name);
[[nodiscard]] std::optional<std::string> merge_field_name(std::string_view instruction);
// What a mail-merge field shows while no record is previewed; none for every other field.
[[nodiscard]] std::optional<std::string> merge_field_placeholder(std::string_view instruction);

[[nodiscard]] std::string record_field_value(const Session& session, std::size_t record, std::string_view name);
[[nodiscard]] std::optional<std::string> find_header_by_synonyms(std::span<const std::string> fields,
                                                                 std::span<const std::string_view> synonyms);
[[nodiscard]] json::Value match_address_fields(std::span<const std::string> fields);
[[nodiscard]] std::string address_block_text(const Session& session, std::size_t record);
[[nodiscard]] std::string greeting_line_text(const Session& session, std::size_t record);

// Trimmed; two finite numbers by value, a finite number before any text, texts by their Unicode
// lower-case forms.
[[nodiscard]] std::strong_ordering compare_field_values(std::string_view a, std::string_view b);
[[nodiscard]] bool path_is_workbook(std::string_view path);
[[nodiscard]] bool is_workbook_extension(std::string_view extension);

struct MergeCondition {
    bool holds = false;
    std::vector<std::string> texts;
};
[[nodiscard]] MergeCondition evaluate_merge_condition(const Session& session, std::string_view instruction,
                                                      std::size_t record);

struct MergeFieldResult {
    enum class Kind : std::uint8_t { None, Text, Next, Skip };
    Kind kind = Kind::None;
    std::string text;
};
[[nodiscard]] MergeFieldResult evaluate_merge_field(const Session& session, std::string_view instruction,
                                                    std::size_t record);

// Recomputes what every mail-merge field of the document shows: placeholders, or with the preview
// on the values of the previewed record. Never fails; writes only paragraphs whose results change.
void refresh_merge_fields(Session& session);

// Whether any paragraph of the blocks, also in table cells, holds a mail-merge field.
[[nodiscard]] bool contains_merge_fields(const doc::BlockList& blocks, std::size_t depth = 0);

// ASCII case folding, A-Z only.
[[nodiscard]] bool equals_ascii_fold(std::string_view a, std::string_view b);

}
