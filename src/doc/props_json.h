/*
 * Converts six kinds of property record to and from JSON, with the same five function shapes for
 * each kind. Both readers hand back a json::Result, so a caller has to test for an error before
 * using the record. Of the writers, only the compact one can report failure; the pretty and
 * value-tree writers return their product directly.
 */
#pragma once

// The JSON form of the property records: the text reader, the value-tree reader, and the pretty,
// compact and value-tree writers of each top-level record. Unset fields of the character and
// paragraph records are left out; the table, row, cell and section records write several absent
// values as null.

#include "doc/props.h"
#include "doc/section.h"
#include "json/error.h"

#include <string>
#include <string_view>

namespace calvera::json {
// Forward declarations are enough here, even for functions that return a Value. Code that calls
// those functions needs the full definition of Value.
class Sink;
class Value;
}

namespace calvera::doc {

[[nodiscard]] json::Result<CharProps> read_char_props_json(std::string_view text);
[[nodiscard]] json::Result<CharProps> read_char_props_value(const json::Value& value);
[[nodiscard]] std::string write_char_props_pretty(const CharProps& props);
// The sink is borrowed by reference and stays the caller's. The returned Result is the only sign
// of a failed write, hence the nodiscard.
[[nodiscard]] json::Result<void> write_char_props_compact(const CharProps& props, json::Sink& sink);
[[nodiscard]] json::Value char_props_to_json(const CharProps& props);

[[nodiscard]] json::Result<ParaProps> read_para_props_json(std::string_view text);
[[nodiscard]] json::Result<ParaProps> read_para_props_value(const json::Value& value);
[[nodiscard]] std::string write_para_props_pretty(const ParaProps& props);
[[nodiscard]] json::Result<void> write_para_props_compact(const ParaProps& props, json::Sink& sink);
[[nodiscard]] json::Value para_props_to_json(const ParaProps& props);

[[nodiscard]] json::Result<TableProps> read_table_props_json(std::string_view text);
[[nodiscard]] json::Result<TableProps> read_table_props_value(const json::Value& value);
[[nodiscard]] std::string write_table_props_pretty(const TableProps& props);
[[nodiscard]] json::Result<void> write_table_props_compact(const TableProps& props, json::Sink& sink);
[[nodiscard]] json::Value table_props_to_json(const TableProps& props);

[[nodiscard]] json::Result<RowProps> read_row_props_json(std::string_view text);
[[nodiscard]] json::Result<RowProps> read_row_props_value(const json::Value& value);
[[nodiscard]] std::string write_row_props_pretty(const RowProps& props);
[[nodiscard]] json::Result<void> write_row_props_compact(const RowProps& props, json::Sink& sink);
[[nodiscard]] json::Value row_props_to_json(const RowProps& props);

[[nodiscard]] json::Result<CellProps> read_cell_props_json(std::string_view text);
[[nodiscard]] json::Result<CellProps> read_cell_props_value(const json::Value& value);
[[nodiscard]] std::string write_cell_props_pretty(const CellProps& props);
[[nodiscard]] json::Result<void> write_cell_props_compact(const CellProps& props, json::Sink& sink);
[[nodiscard]] json::Value cell_props_to_json(const CellProps& props);

// section.h gives PageVAlign more names for reading than for writing: "both" and "justified" share
// index 2 with "justify". Do not count on a section's text coming back letter for letter after a
// read and a write.
[[nodiscard]] json::Result<SectionProps> read_section_props_json(std::string_view text);
[[nodiscard]] json::Result<SectionProps> read_section_props_value(const json::Value& value);
[[nodiscard]] std::string write_section_props_pretty(const SectionProps& props);
[[nodiscard]] json::Result<void> write_section_props_compact(const SectionProps& props, json::Sink& sink);
[[nodiscard]] json::Value section_props_to_json(const SectionProps& props);

}
