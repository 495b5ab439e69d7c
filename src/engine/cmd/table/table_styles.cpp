/*
 * Creates, modifies, previews and deletes table styles from JSON parameters. The create and modify
 * commands build a complete style on the side, and put it in the session's style sheet once all
 * parameters have been accepted, so a rejected parameter leaves the document as it was. Preview
 * takes the same build path but resolves the result in a copy of the sheet. Deletion folds the
 * style into the styles based on it, removes it, and then points the tables that used it, nested
 * ones included, at a replacement.
 */
#include "engine/cmd/table/table_styles.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/overlay.h"
#include "doc/props/prop_values.h"
#include "doc/story.h"
#include "engine/cmd/table/table_access.h"
#include "engine/session.h"
#include "jsonform/props_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::engine {

namespace {

using doc::TableRegion;

// Length limit in bytes for the short name comparisons; longer text is turned down before its
// characters are compared.
constexpr std::size_t kMaxRegionName = 15;
// List entries past this count are ignored without an error, both in `parts` and in a part's
// `borders`.
constexpr std::size_t kMaxListEntries = 64;
// Bounds the recursion into tables nested in cells, for the search and the replacement alike.
constexpr std::size_t kMaxScanDepth = 32;

constexpr std::array<std::pair<std::string_view, doc::BorderStyle>, 9> kBorderStyles = {{
    {"none", doc::BorderStyle::None},
    {"single", doc::BorderStyle::Single},
    {"double", doc::BorderStyle::Double},
    {"dotted", doc::BorderStyle::Dotted},
    {"dashed", doc::BorderStyle::Dashed},
    {"dotDash", doc::BorderStyle::DotDash},
    {"thick", doc::BorderStyle::Thick},
    {"triple", doc::BorderStyle::Triple},
    {"wave", doc::BorderStyle::Wave},
}};


CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// The length limit applies to the first argument, so callers pass the style's own text there and
// the known name second.
bool short_iequal(std::string_view a, std::string_view b)
{
    return a.size() <= kMaxRegionName && base::equals_ignore_ascii_case(a, b);
}

// Matching is case-sensitive, unlike that of border style and cell alignment names: "left" is
// accepted, "Left" gives nullopt.
std::optional<doc::ParaAlign> parse_para_align(std::string_view name)
{
    if (name == "left" || name == "start")
        return doc::ParaAlign::Left;
    if (name == "center")
        return doc::ParaAlign::Center;
    if (name == "right" || name == "end")
        return doc::ParaAlign::Right;
    if (name == "both" || name == "justify")
        return doc::ParaAlign::Justify;
    return std::nullopt;
}

doc::Border none_border() { return doc::Border{doc::BorderStyle::None, 0, std::nullopt, 0}; }

// None for absent or null; a colour; or a failure for a bad text or another type.
[[nodiscard]] Result<std::optional<doc::Rgb>> param_color(const json::Value& object, std::string_view key)
{
    const auto* value = object.get(key);
    if (!value || value->is_null())
        return std::optional<doc::Rgb>();
    if (const auto text = value->as_string()) {
        if (const auto rgb = doc::parse_color(*text))
            return std::optional<doc::Rgb>(*rgb);
        return tl::make_unexpected(bad(fmt::format("`{}`: bad colour `{}`", key, *text)));
    }
    return tl::make_unexpected(bad(fmt::format("`{}` is \"RRGGBB\" or null", key)));
}

// A missing, non-numeric or non-finite width falls back to 0.5 instead of failing, and whatever
// value results is then clamped to the allowed range.
float border_width(const json::Value& object, std::string_view key)
{
    float width = 0.5f;
    if (const auto* value = object.get(key); value && value->is_number()) {
        const float given = static_cast<float>(*value->as_f64());
        if (std::isfinite(given))
            width = given;
    }
    return std::clamp(width, kMinPartBorderWidth, kMaxPartBorderWidth);
}

}

// Writes the border to the edges a name stands for and leaves the others as they were, so calls
// can be stacked. The horizontal inside line is kept in `between`. Names are case-sensitive, and
// an unknown one fails before any edge is changed.
Result<void> apply_border_edges(std::string_view name, const doc::Border& border, doc::Borders& edges)
{
    auto all = {&edges.top, &edges.left, &edges.bottom, &edges.right, &edges.between, &edges.inside_v};
    if (name == "all") {
        for (auto* edge : all)
            *edge = border;
    } else if (name == "none") {
        // Here the passed border is ignored: "none" clears the six edges whatever style came with
        // it.
        for (auto* edge : all)
            *edge = none_border();
    } else if (name == "outside" || name == "box") {
        edges.top = edges.left = edges.bottom = edges.right = border;
    } else if (name == "inside") {
        edges.between = edges.inside_v = border;
    } else if (name == "top") {
        edges.top = border;
    } else if (name == "bottom") {
        edges.bottom = border;
    } else if (name == "left") {
        edges.left = border;
    } else if (name == "right") {
        edges.right = border;
    } else if (name == "insideH") {
        edges.between = border;
    } else if (name == "insideV") {
        edges.inside_v = border;
    } else {
        return tl::make_unexpected(bad(fmt::format("unknown border edges `{}`", name)));
    }
    return {};
}

namespace {

// Reads one border object and lays it on the edges passed in. Missing fields have defaults: a
// single line on all edges. The fields are checked before any edge is written, so a failure leaves
// `edges` unchanged.
[[nodiscard]] Result<void> apply_edges(const json::Value& value, doc::Borders& edges)
{
    if (!value.is_object())
        return tl::make_unexpected(
            bad(R"(`borders` is true, false, null or {"edges", "style", "width", "color"})"));
    doc::BorderStyle style = doc::BorderStyle::Single;
    if (const auto* given = value.get("style")) {
        const auto text = given->as_string();
        if (!text)
            return tl::make_unexpected(bad("border `style` is a name"));
        const auto found = std::find_if(kBorderStyles.begin(), kBorderStyles.end(), [&](const auto& entry) {
            return base::equals_ignore_ascii_case(entry.first, *text);
        });
        if (found == kBorderStyles.end())
            return tl::make_unexpected(bad(fmt::format("unknown border style `{}`", *text)));
        style = found->second;
    }
    // With style "none" the colour and width aren't read at all, so a bad `color` next to it goes
    // unreported.
    doc::Border border = none_border();
    if (style != doc::BorderStyle::None) {
        border.color = TRY(param_color(value, "color"));
        border.width = border_width(value, "width");
        border.style = style;
    }
    std::string_view name = "all";
    if (const auto* given = value.get("edges")) {
        const auto text = given->as_string();
        if (!text)
            return tl::make_unexpected(bad("border `edges` is a name"));
        name = *text;
    }
    return apply_border_edges(name, border, edges);
}

// Edits a copy of the region's format and stores it at the very end, so an error in a later field
// leaves the region as it was. An absent key keeps the present value, while null clears it for the
// fields that accept null.
[[nodiscard]] Result<void> apply_part_format(doc::Style& style, TableRegion region, const json::Value& part)
{
    if (!part.is_object())
        return tl::make_unexpected(bad("a part is an object"));
    doc::PartFormat format = doc::style_region_format(style, region);
    // The key test comes first because param_color returns the same empty value for absent and
    // null; without it, a part that doesn't mention `fill` would lose its fill.
    if (part.get("fill"))
        format.fill = TRY(param_color(part, "fill"));
    if (part.get("color")) {
        const auto color = TRY(param_color(part, "color"));
        format.chr.color = color ? std::optional<doc::Color>(doc::Color::rgb(*color)) : std::nullopt;
    }
    // A value that isn't a bool is skipped without an error, and null doesn't clear the setting.
    // The Cs twin is set along with it so that the two stay equal.
    if (const auto* value = part.get("bold"); value && value->is_bool())
        format.chr.bold = format.chr.boldCs = *value->as_bool();
    if (const auto* value = part.get("italic"); value && value->is_bool())
        format.chr.italic = format.chr.italicCs = *value->as_bool();
    if (const auto* value = part.get("underline")) {
        if (value->is_null()) {
            format.chr.underline.reset();
        } else if (value->is_bool()) {
            format.chr.underline = *value->as_bool() ? doc::UnderlineKind::Single : doc::UnderlineKind::None;
        } else if (const auto text = value->as_string()) {
            const auto& names = json::Enum<doc::UnderlineKind>::names;
            const auto found = std::find(names.begin(), names.end(), *text);
            if (found == names.end())
                return tl::make_unexpected(unknown_underline_error(*text));
            // The position in the name list is cast straight to the enum, so the order of the
            // names must match the enumerators' values. Names must match exactly, case included.
            format.chr.underline = static_cast<doc::UnderlineKind>(found - names.begin());
        } else {
            return tl::make_unexpected(bad("`underline` is a bool or a style name"));
        }
    }
    if (const auto* value = part.get("size"); value && value->is_number()) {
        const double size = *value->as_f64();
        // Finite sizes are clamped, not refused: 0.25 becomes 1. A non-finite size leaves the old
        // one in place.
        if (std::isfinite(size))
            format.chr.size = format.chr.sizeCs = std::clamp(static_cast<float>(size), 1.0f, doc::kMaxFontSize);
    }
    if (const auto* value = part.get("font")) {
        if (value->is_null()) {
            format.chr.font = doc::OptStr();
        } else if (const auto text = value->as_string()) {
            const auto trimmed = base::trim_whitespace(*text);
            // A blank name clears the font just as null does.
            format.chr.font = trimmed.empty() ? doc::OptStr() : doc::OptStr(std::string(trimmed));
        } else {
            return tl::make_unexpected(bad("`font` is a name or null"));
        }
    }
    // The outer optional tells whether the key is present, the inner one whether it holds a name
    // or null. So an absent key gives an empty outer value, null gives a full outer with an empty
    // inner, and "top" gives both full.
    auto name_or_null = [&](std::string_view key) -> Result<std::optional<std::optional<std::string_view>>> {
        const auto* value = part.get(key);
        if (!value)
            return std::optional<std::optional<std::string_view>>();
        if (value->is_null())
            return std::optional<std::optional<std::string_view>>(std::optional<std::string_view>());
        if (const auto text = value->as_string())
            return std::optional<std::optional<std::string_view>>(*text);
        return tl::make_unexpected(bad(fmt::format("`{}` is a name or null", key)));
    };
    if (const auto align = TRY(name_or_null("align"))) {
        if (!*align) {
            format.align.reset();
        } else {
            const auto parsed = parse_para_align(**align);
            if (!parsed)
                return tl::make_unexpected(bad(fmt::format("unknown alignment `{}`", **align)));
            format.align = parsed;
        }
    }
    if (const auto valign = TRY(name_or_null("vAlign"))) {
        if (!*valign) {
            format.vAlign.reset();
        } else {
            const auto parsed = parse_valign(**valign);
            if (!parsed)
                return tl::make_unexpected(bad(fmt::format("unknown vertical alignment `{}`", **valign)));
            format.vAlign = parsed;
        }
    }
    // Read after `align` and `vAlign`, so when they are given together this one wins and sets or
    // clears both directions.
    if (const auto cell = TRY(name_or_null("cellAlign"))) {
        if (!*cell) {
            format.vAlign.reset();
            format.align.reset();
        } else {
            const auto aligns = cell_alignments();
            const auto found = std::find_if(aligns.begin(), aligns.end(), [&](const CellAlignment& a) {
                return base::equals_ignore_ascii_case(a.name, **cell);
            });
            if (found == aligns.end())
                return tl::make_unexpected(bad(fmt::format("unknown cell alignment `{}`", **cell)));
            format.vAlign = found->valign;
            format.align = found->align;
        }
    }
    if (const auto* value = part.get("borders")) {
        // Null and false differ: null removes the part's border setting, while false stores a
        // setting whose six edges are explicitly "none".
        if (value->is_null()) {
            format.borders.reset();
        } else if (value->is_bool()) {
            doc::Border border = none_border();
            if (*value->as_bool()) {
                border.style = doc::BorderStyle::Single;
                border.color = TRY(param_color(part, "borderColor"));
                border.width = border_width(part, "borderWidth");
            }
            doc::Borders edges;
            // "all" is a name apply_border_edges knows, so this call can't fail.
            MUST(apply_border_edges("all", border, edges));
            format.borders = edges;
        } else {
            // Object and list forms start from the borders the part already has, so edges not
            // named survive. List entries are applied in order and later ones win: {"edges":
            // "all"} followed by {"edges": "top", "style": "none"} gives lines everywhere but at
            // the top.
            doc::Borders edges = format.borders.value_or(doc::Borders{});
            if (value->is_array()) {
                const auto& items = *value->as_array();
                for (std::size_t i = 0; i < items.size() && i < kMaxListEntries; ++i)
                    TRY(apply_edges(items[i], edges));
            } else {
                TRY(apply_edges(*value, edges));
            }
            format.borders = edges;
        }
    }
    doc::set_style_region_format(style, region, std::move(format));
    return {};
}

[[nodiscard]] Result<TableRegion> named_region(std::string_view name)
{
    const auto region = region_by_name(name);
    if (!region)
        return tl::make_unexpected(bad(fmt::format("no table style part `{}`", name)));
    return *region;
}

// A style with no parts and one whose parts equal the default value count as the same thing.
bool parts_empty(const doc::Style& style) { return !style.table || *style.table == doc::TableStyleParts{}; }

// Keeps one form for "no parts", the absent one, so a style whose last part setting was cleared
// doesn't go on holding an empty record.
void drop_empty_parts(doc::Style& style)
{
    if (parts_empty(style))
        style.table.reset();
}

// Goes through the whole sheet for an exact id before it looks at names, so a style with the right
// id wins over an earlier one that merely has the name. Styles of other kinds are passed over.
std::optional<std::string> table_ref_or_default(const doc::StyleSheet& sheet, std::string_view ref,
                                                std::string_view folded)
{
    for (const auto& style : sheet.styles)
        if (style.kind == doc::StyleKind::Table && style.id == ref)
            return style.id;
    for (const auto& style : sheet.styles)
        if (style.kind == doc::StyleKind::Table && short_iequal(style.name, folded))
            return style.id;
    return std::nullopt;
}

// The sheet's "TableGrid", else its "TableNormal": by id, or by a name with no space in it.
std::optional<std::string> default_base(const doc::StyleSheet& sheet)
{
    if (auto grid = table_ref_or_default(sheet, "TableGrid", "tablegrid"))
        return grid;
    return table_ref_or_default(sheet, "TableNormal", "tablenormal");
}

const doc::Style* find_style_by_name_or_id(const doc::StyleSheet& sheet, std::string_view name)
{
    return doc::style_by_id(sheet, name);
}

}

std::optional<TableRegion> region_by_name(std::string_view name)
{
    if (name.size() > kMaxRegionName)
        return std::nullopt;
    for (const auto& entry : kTableRegionNames)
        if (base::equals_ignore_ascii_case(entry.name, name))
            return entry.region;
    return std::nullopt;
}

// Decides what deletion refuses: a style flagged as builtin, or one whose id or name is among the
// defaults. The id and name tests ignore case and also catch a default style that lacks the flag.
bool is_default_table_style(const doc::Style& style)
{
    if (style.builtin)
        return true;
    for (std::string_view id : {"tablenormal", "tablegrid"})
        if (short_iequal(style.id, id))
            return true;
    for (std::string_view name : {"table normal", "normal table", "table grid"})
        if (short_iequal(style.name, name))
            return true;
    return false;
}

// An exact id anywhere in the sheet beats a name match, so a style named like another style's id
// can't hide that one. Names are compared without regard to ASCII case, ids with it.
std::optional<std::string> table_style_by_ref(const doc::StyleSheet& sheet, std::string_view ref)
{
    for (const auto& style : sheet.styles)
        if (style.kind == doc::StyleKind::Table && style.id == ref)
            return style.id;
    for (const auto& style : sheet.styles)
        if (style.kind == doc::StyleKind::Table && base::equals_ignore_ascii_case(style.name, ref))
            return style.id;
    return std::nullopt;
}

// Tells whether this table or one nested in its cells refers to the style. A table at the depth
// limit is still tested itself, but its cells aren't entered.
bool table_uses_style(const doc::Table& table, std::string_view id, std::size_t depth)
{
    if (table.props.style && std::string_view(*table.props.style) == id)
        return true;
    if (depth >= kMaxScanDepth)
        return false;
    for (const auto& row : table.rows)
        for (const auto& cell : row.cells)
            for (const auto& block : cell.blocks)
                if (const auto* inner = block->table(); inner && table_uses_style(*inner, id, depth + 1))
                    return true;
    return false;
}

// Returns the number of tables changed, nested ones included. Without a replacement the reference
// is cleared, which leaves the table with no style of its own.
std::size_t replace_table_style_refs(doc::BlockList& blocks, std::string_view id,
                                     const std::optional<std::string>& replacement, std::size_t depth)
{
    std::size_t count = 0;
    for (auto& block : blocks) {
        const auto* table = block->table();
        // This read-only search comes first so that a block is made mutable just when it, or a
        // table inside it, needs the change. Both functions use the same depth limit, so a block
        // that passes here has something to replace.
        if (!table || !table_uses_style(*table, id, depth))
            continue;
        doc::Table& target = *doc::make_block_mut(block).table();
        if (target.props.style && std::string_view(*target.props.style) == id) {
            target.props.style = replacement ? doc::OptStr(*replacement) : doc::OptStr();
            ++count;
        }
        if (depth < kMaxScanDepth)
            for (auto& row : target.rows)
                for (auto& cell : row.cells)
                    count += replace_table_style_refs(cell.blocks, id, replacement, depth + 1);
    }
    return count;
}

std::optional<doc::ContentVAlign> parse_valign(std::string_view name)
{
    if (name == "top")
        return doc::ContentVAlign::Top;
    if (name == "center" || name == "middle")
        return doc::ContentVAlign::Center;
    if (name == "bottom")
        return doc::ContentVAlign::Bottom;
    return std::nullopt;
}

std::span<const CellAlignment> cell_alignments()
{
    // Static storage is needed because the returned span only points at the array; a plain local
    // would be gone once the function returns.
    static constexpr std::array<CellAlignment, 9> kCellAlignments = {{
        {"topLeft", doc::ContentVAlign::Top, doc::ParaAlign::Left},
        {"topCenter", doc::ContentVAlign::Top, doc::ParaAlign::Center},
        {"topRight", doc::ContentVAlign::Top, doc::ParaAlign::Right},
        {"centerLeft", doc::ContentVAlign::Center, doc::ParaAlign::Left},
        {"center", doc::ContentVAlign::Center, doc::ParaAlign::Center},
        {"centerRight", doc::ContentVAlign::Center, doc::ParaAlign::Right},
        {"bottomLeft", doc::ContentVAlign::Bottom, doc::ParaAlign::Left},
        {"bottomCenter", doc::ContentVAlign::Bottom, doc::ParaAlign::Center},
        {"bottomRight", doc::ContentVAlign::Bottom, doc::ParaAlign::Right},
    }};
    return kCellAlignments;
}

CommandError parts_entry_error() { return bad("each of `parts` names its `part`"); }
CommandError unknown_underline_error(std::string_view given) { return bad(fmt::format("unknown underline {}", given)); }

// Applies the parameters to the style in a fixed order: parts given by region name, then `part`,
// then `parts`, then `bandSize` and `para`. For the same field of the same region the later source
// wins. The style is changed in place and an error can leave earlier parts applied, so pass a
// scratch style, as both build functions do. Params that aren't an object change nothing and
// succeed.
Result<void> apply_table_style_params(doc::Style& style, const json::Value& params)
{
    if (!params.is_object())
        return {};
    for (const auto& entry : kTableRegionNames)
        if (const auto* value = params.get(entry.name))
            TRY(apply_part_format(style, entry.region, *value));
    if (const auto* part = params.get("part")) {
        const auto name = part->as_string();
        if (!name)
            return tl::make_unexpected(bad("`part` is a part name"));
        // The parameters themselves act as the part here, so `fill`, `bold` and the like sit next
        // to `part` at the top level.
        TRY(apply_part_format(style, TRY(named_region(*name)), params));
    } else {
        // Without `part` these fields have no region to go to, so they are reported instead of
        // being dropped unnoticed.
        for (const auto& field : kTablePartFields) {
            if (params.get(field.name))
                return tl::make_unexpected(bad(fmt::format(
                    "`{}` is a part field: give `part`, or put it in a part (`wholeTable`, `headerRow`\u2026)", field.name)));
        }
    }
    if (const auto* parts = params.get("parts")) {
        if (!parts->is_array())
            return tl::make_unexpected(bad("`parts` is a list"));
        const auto& items = *parts->as_array();
        for (std::size_t i = 0; i < items.size() && i < kMaxListEntries; ++i) {
            const auto& item = items[i];
            const auto* name = item.get("part");
            if (!name || !name->is_string())
                return tl::make_unexpected(parts_entry_error());
            TRY(apply_part_format(style, TRY(named_region(*name->as_string())), item));
        }
    }
    if (const auto* band = params.get("bandSize")) {
        doc::TableStyleParts parts = style.table ? *style.table : doc::TableStyleParts{};
        // Cleared up front, so null, a text or a fraction removes the band size instead of
        // failing.
        parts.bandSize.reset();
        // The comparison with the double keeps fractions out: 2.5 isn't equal to any whole number
        // and clears the size. Whole numbers are clamped, so 0 becomes 1.
        if (const auto n = band->as_u64(); n && band->is_number() && (!band->as_f64() || *band->as_f64() == double(*n)))
            parts.bandSize = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*n, 1, static_cast<std::uint64_t>(kMaxBandSize)));
        style.table = parts;
        // Clearing the band size may have removed the last setting.
        drop_empty_parts(style);
    }
    if (const auto* para = params.get("para")) {
        auto props = jsonform::read_para_props_value(*para);
        if (!props)
            return tl::make_unexpected(bad(fmt::format("para: {}", props.error().message())));
        doc::overlay_para_props(style.para, *props);
        // The paragraph values may bring a style link or numbering with them; both are cleared
        // after the overlay, so neither stays in the table style.
        style.para.style = doc::OptStr();
        style.para.numbering.reset();
    }
    return {};
}

// A `style` text has to match an existing table style; an unknown one is an error and doesn't fall
// back to the cursor. If `style` is missing or isn't a text, the style of the table at the caret
// is used. That id comes from the table without a look at the sheet, so callers still have to
// check that it exists.
Result<std::string> target_table_style(const Session& session, const json::Value& params)
{
    if (const auto* given = params.get("style"); given && given->is_string()) {
        const auto ref = *given->as_string();
        if (auto id = table_style_by_ref(*session.document.styles, ref))
            return *id;
        return tl::make_unexpected(bad(fmt::format("no table style `{}`", ref)));
    }
    if (const auto caret = table_caret(session)) {
        const auto* table = doc::table_at(session.document, caret->story, caret->table);
        if (table && table->props.style)
            return std::string(*table->props.style);
    }
    return tl::make_unexpected(CommandError::not_available("the cursor isn't in a table with a style"));
}

// Returns a finished style but doesn't store it; the caller adds it to the sheet. The name is
// trimmed first, so a name of spaces counts as empty.
Result<doc::Style> build_new_table_style(const Session& session, const json::Value& params)
{
    const auto* given = params.get("name");
    if (!given || !given->is_string())
        return tl::make_unexpected(bad("`name` (string) is required"));
    const std::string name(base::trim_whitespace(*given->as_string()));
    if (name.empty())
        return tl::make_unexpected(bad("name is empty"));
    const auto& sheet = *session.document.styles;
    if (find_style_by_name_or_id(sheet, name))
        return tl::make_unexpected(CommandError::failed(fmt::format("a style named `{}` already exists", name)));
    std::optional<std::string> base;
    if (const auto* based = params.get("basedOn"); based && based->is_string()) {
        base = table_style_by_ref(sheet, *based->as_string());
        if (!base)
            return tl::make_unexpected(bad(fmt::format("no table style `{}`", *based->as_string())));
    } else {
        // A missing `basedOn`, or one that isn't a text, takes the sheet's default base. If the
        // sheet has none, the style is made without a base.
        base = default_base(sheet);
    }
    doc::Style style;
    // The id is derived from the name and made unique in this sheet, so it may differ from the
    // name; the commands therefore return the id.
    style.id = doc::unique_style_id(sheet, name);
    style.name = name;
    style.kind = doc::StyleKind::Table;
    style.basedOn = base ? doc::OptStr(*base) : doc::OptStr();
    style.priority = 99;
    TRY(apply_table_style_params(style, params));
    return style;
}

// Builds the changed style as a copy and leaves the sheet alone. The id stays the same even when
// the name changes, so tables and child styles that refer to it keep working.
Result<doc::Style> build_modified_table_style(const Session& session, const json::Value& params)
{
    const std::string target = TRY(target_table_style(session, params));
    const auto& sheet = *session.document.styles;
    std::optional<std::string> name;
    if (const auto* given = params.get("name"); given && given->is_string()) {
        const auto trimmed = base::trim_whitespace(*given->as_string());
        // A blank name is ignored and the style keeps the one it has.
        if (!trimmed.empty()) {
            name = std::string(trimmed);
            // Finding the target itself is no conflict, so sending a style's present name again is
            // accepted.
            if (const auto* other = find_style_by_name_or_id(sheet, *name); other && other->id != target)
                return tl::make_unexpected(
                    CommandError::failed(fmt::format("a style named `{}` already exists", *name)));
        }
    }
    std::optional<std::string> base;
    if (const auto* based = params.get("basedOn"); based && based->is_string()) {
        base = table_style_by_ref(sheet, *based->as_string());
        if (!base)
            return tl::make_unexpected(bad(fmt::format("no table style `{}`", *based->as_string())));
        // Prevents a loop in the inheritance. If B is based on A, making A based on B would be
        // refused, because the chain that starts at B leads to A.
        for (const auto* style : doc::style_chain(sheet, *base))
            if (style->id == target)
                return tl::make_unexpected(bad("a style can't be based on itself"));
    }
    const auto* found = doc::style_by_exact_id(sheet, target);
    if (!found)
        return tl::make_unexpected(bad("no such style"));
    doc::Style style = *found;
    if (name)
        style.name = *name;
    if (base)
        style.basedOn = doc::OptStr(*base);
    TRY(apply_table_style_params(style, params));
    return style;
}

Result<void> apply_style_to_current_table(Session& session, std::string_view id)
{
    const auto caret = table_caret(session);
    // No table at the cursor is not an error: the commands have already stored the style by then
    // and there is simply nothing to apply it to.
    if (!caret)
        return {};
    doc::Table* table = TRY(doc::table_mut_at(session.document, caret->story, caret->table));
    table->props.style = doc::OptStr(std::string(id));
    return touch_table_paragraphs(session, caret->table);
}

// Removes a table style without leaving references to it in child styles or in tables. The checks
// come before the first change, so a refused deletion leaves the document untouched. The result
// lists the deleted id, the rebased child styles and the number of tables changed.
Result<json::Value> delete_table_style(Session& session, std::string_view id)
{
    const auto& sheet = *session.document.styles;
    const auto* found = doc::style_by_exact_id(sheet, id);
    if (!found)
        return tl::make_unexpected(bad("no such style"));
    if (found->kind != doc::StyleKind::Table)
        return tl::make_unexpected(bad(fmt::format("`{}` isn't a table style", found->name)));
    if (is_default_table_style(*found))
        return tl::make_unexpected(
            CommandError::failed(fmt::format("`{}` is a built-in table style and can't be deleted", found->name)));
    // Taken as a copy because `found` points into the sheet, which is about to be changed and to
    // lose this entry, while the values are needed until the end.
    const doc::Style deleted = *found;
    const std::string deleted_id = deleted.id;

    auto& styles = session.document.styles.make_mut();
    json::Value rebased = json::Value::array();
    for (auto& child : styles.styles) {
        if (!child.basedOn || std::string_view(*child.basedOn) != deleted_id)
            continue;
        // The child's own values are laid over the deleted style's, so it keeps what it inherited
        // and its own settings still win. If the deleted style set bold and the child set just a
        // colour, the child ends up with both.
        doc::ParaProps para = deleted.para;
        doc::overlay_para_props(para, child.para);
        child.para = std::move(para);
        child.chr = doc::overlaid_char_props(deleted.chr, child.chr);
        // Table parts are merged into table styles alone; a child of another kind takes over just
        // the paragraph and character settings.
        if (child.kind == doc::StyleKind::Table) {
            doc::TableStyleParts parts = deleted.table ? *deleted.table : doc::TableStyleParts{};
            if (child.table)
                doc::overlay_table_style_parts(parts, *child.table);
            child.table = parts;
            drop_empty_parts(child);
        }
        // The child moves up one level: with C based on B and B based on A, deleting B leaves C
        // based on A. If B had no base, C has none either.
        child.basedOn = deleted.basedOn;
        rebased.push(json::Value(child.id));
    }
    std::erase_if(styles.styles, [&](const doc::Style& s) { return s.id == deleted_id; });
    // Looked up after the removal, so the deleted style can't be chosen as its own replacement. It
    // is empty if the sheet has neither that id nor that name, and the tables then lose their
    // style reference.
    const auto replacement = table_ref_or_default(styles, "TableGrid", "tablegrid");

    std::size_t tables = replace_table_style_refs(session.document.body, deleted_id, replacement, 0);
    // Tested first so that the parts aren't made mutable when there are none to go through.
    if (!session.document.parts->empty()) {
        auto& parts = session.document.parts.make_mut();
        for (auto& [part_id, part] : parts)
            tables += replace_table_style_refs(part.blocks, deleted_id, replacement, 0);
    }
    return json::Value::object({{"deleted", deleted_id},
                                {"rebased", std::move(rebased)},
                                {"tables", json::Value(static_cast<std::uint64_t>(tables))}});
}

// Shows what a create or modify call would produce without changing the session: parameters and
// sheet are copied. A `style` text selects the modify path, anything else the create path. A
// failed build gives nullopt and its message is dropped.
std::optional<doc::ResolvedTableStyle> table_style_preview(const Session& session, const json::Value& params)
{
    if (!params.is_object())
        return std::nullopt;
    json::Value copy = params;
    Result<doc::Style> built = tl::make_unexpected(bad(""));
    if (const auto* style = copy.get("style"); style && style->is_string()) {
        // Without a name the modify path has no conflict to check, so a name that is already taken
        // doesn't spoil the preview.
        copy.as_object()->erase("name");
        built = build_modified_table_style(session, copy);
    } else {
        // Replaces whatever name was given, so the create path gets its required name even while
        // the user hasn't typed one or has typed one already in use.
        copy.set("name", json::Value("\x01preview"));
        built = build_new_table_style(session, copy);
    }
    if (!built)
        return std::nullopt;
    doc::StyleSheet sheet = *session.document.styles;
    const std::string id = built->id;
    // The style has to be in the sheet before it is resolved, as resolving looks it up there by id
    // together with its base styles.
    doc::upsert_style(sheet, std::move(*built));
    return doc::resolve_table_style(sheet, id);
}

Result<json::Value> new_table_style_command(Session& session, const json::Value& params)
{
    doc::Style style = TRY(build_new_table_style(session, params));
    // Copied out before the style is moved into the sheet, since it is still needed to apply the
    // style and for the reply.
    const std::string id = style.id;
    doc::upsert_style(session.document.styles.make_mut(), std::move(style));
    const auto* apply = params.get("apply");
    // A new style is applied to the table at the cursor unless `apply` is exactly false; a missing
    // or non-bool value counts as yes.
    if (!(apply && apply->is_bool() && !*apply->as_bool()))
        TRY(apply_style_to_current_table(session, id));
    return json::Value::object({{"id", id}});
}

Result<json::Value> modify_table_style_command(Session& session, const json::Value& params)
{
    doc::Style style = TRY(build_modified_table_style(session, params));
    const std::string id = style.id;
    doc::upsert_style(session.document.styles.make_mut(), std::move(style));
    // The default is the reverse of the create command's: the style is applied to the table at the
    // cursor just when `apply` is true. Tables that already refer to the id need no new reference.
    if (const auto* apply = params.get("apply"); apply && apply->is_bool() && *apply->as_bool())
        TRY(apply_style_to_current_table(session, id));
    return json::Value::object({{"id", id}});
}

// Without a `style` text this deletes the style of the table the cursor is in.
Result<json::Value> delete_table_style_command(Session& session, const json::Value& params)
{
    const std::string id = TRY(target_table_style(session, params));
    return delete_table_style(session, id);
}

}
