#pragma once

// Recipient lists written by the tests themselves: the same table as CSV text, as an XLSX package
// and as an ODS package, zipped here so that each fixture shows the XML it is read from.

#include <cstdint>
#include <string>
#include <vector>

namespace calvera::engine::testing {

using Table = std::vector<std::vector<std::string>>;

struct ZipEntry {
    std::string name;
    std::string bytes;
};
[[nodiscard]] std::vector<std::uint8_t> zip_entries(const std::vector<ZipEntry>& entries);

[[nodiscard]] std::string xml_escape(const std::string& text);
[[nodiscard]] std::string csv_of(const Table& table);
// Texts as shared strings; cells that read as plain numbers as numeric values.
[[nodiscard]] std::vector<std::uint8_t> xlsx_of(const Table& table, const std::string& sheet = "Recipients");
// The same, with the shared-strings part replaced by the given XML.
[[nodiscard]] std::vector<std::uint8_t> xlsx_with_shared_strings(const Table& table, const std::string& shared);
[[nodiscard]] std::vector<std::uint8_t> ods_of(const Table& table, const std::vector<std::string>& sheets = {"Recipients"});

}
