#pragma once

// Table styles as commands see them: region names with their aliases, the built-in test, style
// references by id or display name, the scans that re-point tables, the parameter object that
// describes how a style looks, and the new, modify and delete commands.

#include "doc/styles/style.h"
#include "doc/styles/style_sheet.h"
#include "doc/table.h"
#include "doc/styles/table_style.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::engine {

struct Session;

// The canonical names and the aliases (headerRow, bandedColumns, topRightCell, …), ASCII case
// ignored; a name of more than 15 bytes names nothing.
[[nodiscard]] std::optional<doc::TableRegion> region_by_name(std::string_view name);
[[nodiscard]] bool is_default_table_style(const doc::Style& style);
// A table style's id by exact id, else by display name with ASCII case ignored.
[[nodiscard]] std::optional<std::string> table_style_by_ref(const doc::StyleSheet& sheet, std::string_view ref);
// Tables nested deeper than 32 levels are judged by their own style alone.
[[nodiscard]] bool table_uses_style(const doc::Table& table, std::string_view id, std::size_t depth);
// Re-points the tables of the list that use the id (nested ones too) to the replacement, or to no
// style; returns how many. Blocks that use it nowhere stay shared.
std::size_t replace_table_style_refs(doc::BlockList& blocks, std::string_view id,
                                     const std::optional<std::string>& replacement, std::size_t depth);
[[nodiscard]] std::optional<doc::ContentVAlign> parse_valign(std::string_view name);

// The nine cell alignments ("topLeft" … "bottomRight"), each a vertical and a paragraph alignment.
struct CellAlignment {
    std::string_view name;
    doc::ContentVAlign valign;
    doc::ParaAlign align;
};
[[nodiscard]] std::span<const CellAlignment> cell_alignments();
// Writes the border to the edges the name selects: "all", "outside" or "box", "inside", one of "top",
// "bottom", "left", "right", "insideH", "insideV"; "none" writes the none border to all six.
[[nodiscard]] Result<void> apply_border_edges(std::string_view name, const doc::Border& border, doc::Borders& edges);

// Applies the parameter object (regions, `part`, `parts`, `bandSize`, `para`) to the style.
[[nodiscard]] Result<void> apply_table_style_params(doc::Style& style, const json::Value& params);

[[nodiscard]] Result<doc::Style> build_new_table_style(const Session& session, const json::Value& params);
[[nodiscard]] Result<doc::Style> build_modified_table_style(const Session& session, const json::Value& params);
[[nodiscard]] Result<std::string> target_table_style(const Session& session, const json::Value& params);
[[nodiscard]] Result<void> apply_style_to_current_table(Session& session, std::string_view id);
[[nodiscard]] Result<json::Value> delete_table_style(Session& session, std::string_view id);
// The resolved style the table-style dialog draws its sample from; none for parameters that do not
// build a style. The document is not changed.
[[nodiscard]] std::optional<doc::ResolvedTableStyle> table_style_preview(const Session& session,
                                                                         const json::Value& params);

[[nodiscard]] Result<json::Value> new_table_style_command(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> modify_table_style_command(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> delete_table_style_command(Session& session, const json::Value& params);

// The table-style commands' errors that other table-style code shares.
[[nodiscard]] CommandError parts_entry_error();
[[nodiscard]] CommandError unknown_underline_error(std::string_view given);

#define CALVERA_TABLE_STYLE_PART_DOC                                                                                   \
    R"("basedOn"?: string, "<part>"?: Part for each part name (wholeTable, headerRow|firstRow, lastRow|totalRow, firstColumn|firstCol, lastColumn|lastCol, bandedRows|band1Horz, band2Horz, bandedColumns|band1Vert, band2Vert, nwCell, neCell, swCell, seCell), "part"?: part name (the Part fields then sit at the top level), "parts"?: [Part & {"part": name}], "bandSize"?: n (rows per band), "para"?: ParaProps, "apply"?: bool} where Part = {"fill"?: "RRGGBB" | null, "font"?: string | null (null or "": inherited), "size"?: pt, "bold"?: bool, "italic"?: bool, "underline"?: bool | "single" | "double" | "thick" | "words" | "dotted" | "dash" | "wave" | "none", "color"?: "RRGGBB" | null, "align"?: "left" | "center" | "right" | "justify" | null, "vAlign"?: "top" | "center" | "bottom" | null, "cellAlign"?: "topLeft" | "topCenter" | "topRight" | "centerLeft" | "center" | "centerRight" | "bottomLeft" | "bottomCenter" | "bottomRight" | null (both alignments), "borders"?: bool | null (true: single lines on every edge, false: none, null: inherit) | Edges | [Edges], "borderColor"?: "RRGGBB", "borderWidth"?: pt} and Edges = {"edges"?: "all" | "none" | "outside" | "inside" | "top" | "bottom" | "left" | "right" | "insideH" | "insideV" (default all), "style"?: "single" | "double" | "dotted" | "dashed" | "dotDash" | "thick" | "triple" | "wave" | "none", "width"?: pt, "color"?: "RRGGBB" | null})"

inline constexpr std::string_view kNewTableStyleParams = R"({"name": string, )" CALVERA_TABLE_STYLE_PART_DOC;
inline constexpr std::string_view kModifyTableStyleParams =
    R"({"style"?: string (default: the current table's), "name"?: string, )" CALVERA_TABLE_STYLE_PART_DOC;

#undef CALVERA_TABLE_STYLE_PART_DOC

}
