#pragma once

#include "engines/engine-dalilex/dataset/data_set.h"
#include "engines/engine-dalilex/dataset/data_tables.h"

#include "json/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The affixes a reading assumes, as pieces named by the affix-slot table of the data set: a list of
// slot or pronoun ids, or an affix text cut into the slots it is made of.
namespace calvera::dalilex::dataset {

// The label stored for (column, the value read as a whole number); "unknown" otherwise.
[[nodiscard]] std::string id_label(const ReadingsDataSet& data, std::string_view column, const json::Value& value);
// A copy of the value when the enumerations list it under the key, else "unknown".
[[nodiscard]] json::Value allowed_or_unknown(const ReadingsDataSet& data, std::string_view key, const json::Value& value);

[[nodiscard]] std::int64_t row_slot_order(const TableRow& row);
[[nodiscard]] bool affix_row_fits_bare(const TableRow& row, std::string_view side, std::string_view bare,
                                       const std::optional<std::string>& host);
// Every way of cutting the bare text into slots of rising order, longest first piece first.
[[nodiscard]] std::vector<std::vector<AffixSegment>> affix_segmentations(const std::vector<TableRow>& slots, std::string_view side,
                                                                         const std::optional<std::string>& host,
                                                                         std::string_view bare);
// Piece objects {affix_id, text} for a row's "prefix" or "suffix" value; "unknown" where undecided.
[[nodiscard]] std::vector<json::Value> affix_pieces(const ReadingsDataSet& data, const json::Value& value, std::string_view side,
                                                    const json::Value& row, std::string_view pos);

}
