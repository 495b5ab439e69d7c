/*
 * Declares the same five functions for each of the six property records. Readers return a record
 * or an error, and writers leave their record unchanged. The calls are independent of one another
 * and share no state.
 */
#pragma once

// The JSON form of the property records: the text reader, the value-tree reader, and the pretty,
// compact and value-tree writers of each top-level record. Unset fields of the character and
// paragraph records are left out; the table, row, cell and section records write several absent
// values as null.

#include "doc/props/props.h"
#include "doc/section.h"
#include "json/error.h"

#include <string>
#include <string_view>

namespace calvera::json {
// Taken by reference only, so the declaration serves here.
class Sink;
// The to_json functions return it by value, so their callers must include its full definition.
class Value;
}

namespace calvera::jsonform {

// Reads through the record reader compiled in char_props_io.cpp; the value form below uses the
// same one.
[[nodiscard]] json::Result<doc::CharProps> read_char_props_json(std::string_view text);
[[nodiscard]] json::Result<doc::CharProps> read_char_props_value(const json::Value& value);
[[nodiscard]] std::string write_char_props_pretty(const doc::CharProps& props);
// The result can carry a failure, unlike that of the pretty and tree writers, so it must be
// checked.
[[nodiscard]] json::Result<void> write_char_props_compact(const doc::CharProps& props, json::Sink& sink);
[[nodiscard]] json::Value char_props_to_json(const doc::CharProps& props);

// The paragraph's property record alone; the paragraph itself is read through paragraph_json.h.
[[nodiscard]] json::Result<doc::ParaProps> read_para_props_json(std::string_view text);
[[nodiscard]] json::Result<doc::ParaProps> read_para_props_value(const json::Value& value);
[[nodiscard]] std::string write_para_props_pretty(const doc::ParaProps& props);
[[nodiscard]] json::Result<void> write_para_props_compact(const doc::ParaProps& props, json::Sink& sink);
[[nodiscard]] json::Value para_props_to_json(const doc::ParaProps& props);

// Table, row and cell records are read separately, so none of these three calls expects the
// others' members.
[[nodiscard]] json::Result<doc::TableProps> read_table_props_json(std::string_view text);
[[nodiscard]] json::Result<doc::TableProps> read_table_props_value(const json::Value& value);
[[nodiscard]] std::string write_table_props_pretty(const doc::TableProps& props);
[[nodiscard]] json::Result<void> write_table_props_compact(const doc::TableProps& props, json::Sink& sink);
[[nodiscard]] json::Value table_props_to_json(const doc::TableProps& props);

[[nodiscard]] json::Result<doc::RowProps> read_row_props_json(std::string_view text);
[[nodiscard]] json::Result<doc::RowProps> read_row_props_value(const json::Value& value);
[[nodiscard]] std::string write_row_props_pretty(const doc::RowProps& props);
[[nodiscard]] json::Result<void> write_row_props_compact(const doc::RowProps& props, json::Sink& sink);
[[nodiscard]] json::Value row_props_to_json(const doc::RowProps& props);

[[nodiscard]] json::Result<doc::CellProps> read_cell_props_json(std::string_view text);
[[nodiscard]] json::Result<doc::CellProps> read_cell_props_value(const json::Value& value);
[[nodiscard]] std::string write_cell_props_pretty(const doc::CellProps& props);
[[nodiscard]] json::Result<void> write_cell_props_compact(const doc::CellProps& props, json::Sink& sink);
[[nodiscard]] json::Value cell_props_to_json(const doc::CellProps& props);

// The record itself is the outermost value, not the base::Box holder that instances.h lists beside
// it.
[[nodiscard]] json::Result<doc::SectionProps> read_section_props_json(std::string_view text);
[[nodiscard]] json::Result<doc::SectionProps> read_section_props_value(const json::Value& value);
[[nodiscard]] std::string write_section_props_pretty(const doc::SectionProps& props);
[[nodiscard]] json::Result<void> write_section_props_compact(const doc::SectionProps& props, json::Sink& sink);
[[nodiscard]] json::Value section_props_to_json(const doc::SectionProps& props);

}
