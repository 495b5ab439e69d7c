#pragma once

// Table styles as commands see them: region names with their aliases, the built-in test, style
// references by id or display name, the scans that re-point tables, the parameter object that
// describes how a style looks, and the new, modify and delete commands.

#include "doc/styles/style.h"
#include "doc/styles/style_sheet.h"
#include "doc/table.h"
#include "doc/styles/table_style.h"
#include "doc/props/bounds.h"
#include "engine/command_error.h"
#include "engine/param_join.h"
#include "engine/param_spec.h"
#include "json/value.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::engine {

struct Session;

// A part of a table style as the parameters name it.
struct TableRegionName {
    std::string_view name;
    doc::TableRegion region;
};

// The canonical names and their aliases (headerRow, bandedColumns, topRightCell, …). Walked in this
// order, so that an alias is applied before its canonical name.
inline constexpr std::array<TableRegionName, 23> kTableRegionNames = {{
    {"wholeTable", doc::TableRegion::WholeTable},   {"headerRow", doc::TableRegion::FirstRow},
    {"firstRow", doc::TableRegion::FirstRow},       {"lastRow", doc::TableRegion::LastRow},
    {"totalRow", doc::TableRegion::LastRow},        {"firstColumn", doc::TableRegion::FirstCol},
    {"firstCol", doc::TableRegion::FirstCol},       {"lastColumn", doc::TableRegion::LastCol},
    {"lastCol", doc::TableRegion::LastCol},         {"bandedRows", doc::TableRegion::Band1Horz},
    {"band1Horz", doc::TableRegion::Band1Horz},     {"band2Horz", doc::TableRegion::Band2Horz},
    {"bandedColumns", doc::TableRegion::Band1Vert}, {"band1Vert", doc::TableRegion::Band1Vert},
    {"band2Vert", doc::TableRegion::Band2Vert},     {"neCell", doc::TableRegion::NeCell},
    {"nwCell", doc::TableRegion::NwCell},           {"seCell", doc::TableRegion::SeCell},
    {"swCell", doc::TableRegion::SwCell},           {"topRightCell", doc::TableRegion::NeCell},
    {"topLeftCell", doc::TableRegion::NwCell},      {"bottomRightCell", doc::TableRegion::SeCell},
    {"bottomLeftCell", doc::TableRegion::SwCell},
}};

// A region's name, ASCII case ignored; a name of more than 15 bytes names nothing.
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

// A part's border width and the rows or columns of a band, in the ranges they are brought into.
inline constexpr float kMinPartBorderWidth = 0.25F;
inline constexpr float kMaxPartBorderWidth = 6;
inline constexpr double kMaxBandSize = 1000;

// The fields of a part: inside a part member, in each of `parts`, or at the top level with `part`.
inline constexpr ParamSpec kTablePartFields[] = {
    {.name = "fill", .type = ParamType::String, .description = "\"RRGGBB\"; null: no fill"},
    {.name = "font", .type = ParamType::String, .description = "null or empty: inherited"},
    {.name = "size", .type = ParamType::Number, .min = doc::kMinFontSize, .max = doc::kMaxFontSize, .description = "points"},
    {.name = "bold", .type = ParamType::Boolean},
    {.name = "italic", .type = ParamType::Boolean},
    {.name = "underline", .type = ParamType::Any, .description = "a bool or an underline name (single, double, thick, words, dotted, dash, wave, none)"},
    {.name = "color", .type = ParamType::String, .description = "\"RRGGBB\"; null: inherited"},
    {.name = "align", .type = ParamType::String, .description = "left, center, right or justify; null: inherited"},
    {.name = "vAlign", .type = ParamType::String, .description = "top, center or bottom; null: inherited"},
    {.name = "cellAlign", .type = ParamType::String, .description = "both alignments at once: topLeft … bottomRight"},
    {.name = "borders", .type = ParamType::Any, .description = "true: single lines on every edge, false: none, null: inherited, or one edges object ({edges, style, width, color}) or a list of them"},
    {.name = "borderColor", .type = ParamType::String, .description = "\"RRGGBB\", with `borders`: true"},
    {.name = "borderWidth", .type = ParamType::Number, .min = kMinPartBorderWidth, .max = kMaxPartBorderWidth, .description = "points, with `borders`: true"},
};

namespace detail {

inline constexpr auto kTableRegionWords = [] {
    std::array<std::string_view, kTableRegionNames.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = kTableRegionNames[i].name;
    return out;
}();

// One object member for each part name.
inline constexpr auto kTableRegionMembers = [] {
    std::array<ParamSpec, kTableRegionNames.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = {.name = kTableRegionNames[i].name, .type = ParamType::Object, .description = "the part's fields"};
    return out;
}();

// What either command takes besides the style it names.
inline constexpr ParamSpec kTableStyleShared[] = {
    {.name = "basedOn", .type = ParamType::String, .description = "a table style's id or name"},
    {.name = "part", .type = ParamType::String, .choices = kTableRegionWords, .description = "the part the fields at the top level format"},
    {.name = "parts", .type = ParamType::Array, .description = "parts, each its fields with its `part`"},
    {.name = "bandSize", .type = ParamType::Count, .min = 1, .max = kMaxBandSize, .description = "rows or columns per band"},
    {.name = "para", .type = ParamType::Object, .description = "paragraph properties of the whole table"},
};

inline constexpr ParamSpec kNewTableStyleOwn[] = {
    {.name = "name", .type = ParamType::String, .required = true},
    {.name = "apply", .type = ParamType::Boolean, .fallback = "true", .description = "give the style to the table at the caret"},
};

inline constexpr ParamSpec kModifyTableStyleOwn[] = {
    {.name = "style", .type = ParamType::String, .description = "the table style's id or name; left out, the caret table's"},
    {.name = "name", .type = ParamType::String, .description = "a new name"},
    {.name = "apply", .type = ParamType::Boolean, .fallback = "false", .description = "give the style to the table at the caret"},
};

}

inline constexpr auto kNewTableStyleDecl =
    join_params(detail::kNewTableStyleOwn, detail::kTableStyleShared, detail::kTableRegionMembers, kTablePartFields);
inline constexpr auto kModifyTableStyleDecl =
    join_params(detail::kModifyTableStyleOwn, detail::kTableStyleShared, detail::kTableRegionMembers, kTablePartFields);

}
