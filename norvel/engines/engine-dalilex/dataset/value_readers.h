#pragma once

#include "json/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How the reading code reads the values the data set's producer wrote: numbers as numbers or text,
// lists as arrays or "|" text, and "no value" as null, empty text or an empty list.
namespace calvera::dalilex::dataset {

// "None", "True"/"False", a text itself, anything else its canonical JSON text.
[[nodiscard]] std::string json_text(const json::Value& value);
[[nodiscard]] bool json_truthy(const json::Value& value);
// Whole numbers (saturated), booleans as 1/0, and texts holding a signed decimal; none otherwise.
[[nodiscard]] std::optional<std::int64_t> json_as_int(const json::Value& value);
[[nodiscard]] json::Value json_text_or_unknown(const json::Value& value);
[[nodiscard]] std::string json_text_if_truthy(const json::Value& value);
// The member, or null; the reference lives as long as the value it was taken from.
[[nodiscard]] const json::Value& json_get(const json::Value& value, std::string_view key);
[[nodiscard]] std::string json_get_str(const json::Value& value, std::string_view key);
// Every text at any depth in its normal mark order.
[[nodiscard]] json::Value normalize_json_marks(const json::Value& value);

// "triptote", "defective", "maqsur" or "mamdud" for the grammar's ending-class labels.
[[nodiscard]] std::optional<std::string> ending_class_code(std::string_view label);
[[nodiscard]] bool starts_with_any(std::span<const std::string_view> prefixes, std::string_view text);
// Pieces holding the given numbers of letters, each with the marks that follow its last letter.
[[nodiscard]] std::vector<std::string> split_by_letter_counts(std::string_view text, std::span<const std::size_t> counts);
[[nodiscard]] json::Value piece_object(std::string_view text, std::string_view affix_id);

}
