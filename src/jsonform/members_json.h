/*
 * Declares five functions for each record: two readers, which return the record or an error, and
 * three writers, which take it by const reference. Text and value trees go through the same record
 * reader, so both accept the same members. A part such as one style or one level can be read or
 * written alone, without the sheet or numbering that would hold it. Nothing is shared between
 * calls, and no order among them is needed.
 */
#pragma once

// The JSON form of the records around a document's text: the style sheet with its styles and
// table styles, the numbering definitions, the settings, and the comments, revisions, sources and
// document properties; read from text or a value tree, written pretty, compact or as a tree.
// Absent keys read as a new document holds them: a style sheet's from the built-in sheet, the
// settings' from `default_settings`.

#include "doc/document.h"
#include "doc/lists/numbering.h"
#include "doc/review.h"
#include "doc/styles/style.h"
#include "doc/styles/style_sheet.h"
#include "doc/styles/table_style.h"
#include "json/error.h"

#include <string>
#include <string_view>

namespace calvera::json {
// A declaration is enough here because the sink is passed by reference; code that creates one
// needs its full definition.
class Sink;
// It is returned by value below, which a declaration allows, but a caller of any of the to_json
// functions must include the full definition of Value.
class Value;
}

namespace calvera::jsonform {

// The text is borrowed for the call; the sheet comes back by value, or the error in its place.
[[nodiscard]] json::Result<doc::StyleSheet> read_style_sheet_json(std::string_view text);
// Starts from a tree already in memory, so no text is parsed.
[[nodiscard]] json::Result<doc::StyleSheet> read_style_sheet_value(const json::Value& value);
[[nodiscard]] std::string write_style_sheet_pretty(const doc::StyleSheet& sheet);
// The one writer of the five whose return type can carry a failure, so check the result before
// relying on what reached the sink.
[[nodiscard]] json::Result<void> write_style_sheet_compact(const doc::StyleSheet& sheet, json::Sink& sink);
// Builds a separate tree from the sheet and leaves the sheet as it is.
[[nodiscard]] json::Value style_sheet_to_json(const doc::StyleSheet& sheet);

// Takes one style as the outermost value, not a sheet that contains it.
[[nodiscard]] json::Result<doc::Style> read_style_json(std::string_view text);
[[nodiscard]] json::Result<doc::Style> read_style_value(const json::Value& value);
[[nodiscard]] std::string write_style_pretty(const doc::Style& style);
[[nodiscard]] json::Result<void> write_style_compact(const doc::Style& style, json::Sink& sink);
[[nodiscard]] json::Value style_to_json(const doc::Style& style);

// Takes the parts of a table style alone, with no enclosing style around them.
[[nodiscard]] json::Result<doc::TableStyleParts> read_table_style_parts_json(std::string_view text);
[[nodiscard]] json::Result<doc::TableStyleParts> read_table_style_parts_value(const json::Value& value);
[[nodiscard]] std::string write_table_style_parts_pretty(const doc::TableStyleParts& parts);
[[nodiscard]] json::Result<void> write_table_style_parts_compact(const doc::TableStyleParts& parts, json::Sink& sink);
[[nodiscard]] json::Value table_style_parts_to_json(const doc::TableStyleParts& parts);

// Takes the whole numbering record; a single level has its own functions below.
[[nodiscard]] json::Result<doc::Numbering> read_numbering_json(std::string_view text);
[[nodiscard]] json::Result<doc::Numbering> read_numbering_value(const json::Value& value);
[[nodiscard]] std::string write_numbering_pretty(const doc::Numbering& numbering);
[[nodiscard]] json::Result<void> write_numbering_compact(const doc::Numbering& numbering, json::Sink& sink);
[[nodiscard]] json::Value numbering_to_json(const doc::Numbering& numbering);

// The level's reader is compiled apart from the numbering's, in level_io.cpp.
[[nodiscard]] json::Result<doc::Level> read_level_json(std::string_view text);
[[nodiscard]] json::Result<doc::Level> read_level_value(const json::Value& value);
[[nodiscard]] std::string write_level_pretty(const doc::Level& level);
[[nodiscard]] json::Result<void> write_level_compact(const doc::Level& level, json::Sink& sink);
[[nodiscard]] json::Value level_to_json(const doc::Level& level);

[[nodiscard]] json::Result<doc::Settings> read_settings_json(std::string_view text);
[[nodiscard]] json::Result<doc::Settings> read_settings_value(const json::Value& value);
[[nodiscard]] std::string write_settings_pretty(const doc::Settings& settings);
[[nodiscard]] json::Result<void> write_settings_compact(const doc::Settings& settings, json::Sink& sink);
[[nodiscard]] json::Value settings_to_json(const doc::Settings& settings);

// One comment as the outermost value; a list of comments has no entry point here.
[[nodiscard]] json::Result<doc::Comment> read_comment_json(std::string_view text);
[[nodiscard]] json::Result<doc::Comment> read_comment_value(const json::Value& value);
[[nodiscard]] std::string write_comment_pretty(const doc::Comment& comment);
[[nodiscard]] json::Result<void> write_comment_compact(const doc::Comment& comment, json::Sink& sink);
[[nodiscard]] json::Value comment_to_json(const doc::Comment& comment);

// One revision; instances.h also lists the vector of revisions, which is for records that hold
// several.
[[nodiscard]] json::Result<doc::Revision> read_revision_json(std::string_view text);
[[nodiscard]] json::Result<doc::Revision> read_revision_value(const json::Value& value);
[[nodiscard]] std::string write_revision_pretty(const doc::Revision& revision);
[[nodiscard]] json::Result<void> write_revision_compact(const doc::Revision& revision, json::Sink& sink);
[[nodiscard]] json::Value revision_to_json(const doc::Revision& revision);

// One source, not the document's list; a JSON array of sources has no entry point here.
[[nodiscard]] json::Result<doc::Source> read_source_json(std::string_view text);
[[nodiscard]] json::Result<doc::Source> read_source_value(const json::Value& value);
[[nodiscard]] std::string write_source_pretty(const doc::Source& source);
[[nodiscard]] json::Result<void> write_source_compact(const doc::Source& source, json::Sink& sink);
[[nodiscard]] json::Value source_to_json(const doc::Source& source);

// One custom property, likewise apart from the list that a document holds.
[[nodiscard]] json::Result<doc::CustomProp> read_custom_prop_json(std::string_view text);
[[nodiscard]] json::Result<doc::CustomProp> read_custom_prop_value(const json::Value& value);
[[nodiscard]] std::string write_custom_prop_pretty(const doc::CustomProp& prop);
[[nodiscard]] json::Result<void> write_custom_prop_compact(const doc::CustomProp& prop, json::Sink& sink);
[[nodiscard]] json::Value custom_prop_to_json(const doc::CustomProp& prop);

// The core properties are a single record, so there is no list form beside it.
[[nodiscard]] json::Result<doc::CoreProps> read_core_props_json(std::string_view text);
[[nodiscard]] json::Result<doc::CoreProps> read_core_props_value(const json::Value& value);
[[nodiscard]] std::string write_core_props_pretty(const doc::CoreProps& props);
[[nodiscard]] json::Result<void> write_core_props_compact(const doc::CoreProps& props, json::Sink& sink);
[[nodiscard]] json::Value core_props_to_json(const doc::CoreProps& props);

}
