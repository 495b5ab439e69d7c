/*
 * Turns a library icon into a PNG picture in the document, or lists the icons that match a search.
 * One command handler does both and forks on whether an id was given. With an id it finds the
 * icon, derives a pixel size from the printed size, renders the PNG and hands it to
 * insert_picture_bytes, which stores, scales and places it as it does a picture from a file.
 * Without one it answers with the matching icons and queues a request to open the icon dialog. The
 * listing goes through the exported search_icons, so other callers of that function get the same
 * matches.
 */
#include "engine/cmd/insert/icons.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/prop_values.h"
#include "engine/availability.h"
#include "engine/cmd/insert/pictures.h"
#include "engine/params.h"
#include "engine/session.h"
#include "render/pixmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

constexpr float kDefaultIconPoints = 72;
constexpr float kLeastIconPoints = 4;
constexpr float kLargestIconPoints = doc::kMaxLength;  // the longest length the model keeps
// Icons are drawn at 300 pixels to the inch of their printed size, within these bounds, so that a
// small icon still prints cleanly and a large one does not bloat the document.
constexpr double kIconPixelsPerInch = 300;
// The bounds take hold at the ends of the size range: below about 15.4 points the drawing stays at
// 64 pixels, and above about 245.8 points it stays at 1024.
constexpr long kLeastIconPixels = 64;
constexpr long kLargestIconPixels = 1024;

// Writing the text as a JSON string adds the quotation marks and escapes any inside it, so an odd
// id or colour stays readable in an error message.
std::string quoted(std::string_view text) { return json::Value(text).to_compact(); }

// White space as Unicode has it separates the words of a query.
std::vector<std::string> query_words(std::string_view query)
{
    std::vector<std::string> words;
    std::string word;
    std::size_t i = 0;
    // Steps by whole characters rather than bytes, so a space that takes several bytes is
    // recognised and dropped as one, and other characters are copied with their bytes unchanged.
    while (i < query.size()) {
        const auto decoded = base::utf8::decode(query, i);
        if (base::is_unicode_whitespace(decoded.scalar)) {
            if (!word.empty())
                words.push_back(base::to_ascii_lower(word));
            word.clear();
        } else {
            word.append(query.substr(i, decoded.length));
        }
        i += decoded.length;
    }
    // The last word has no space after it to push it, so it is added here; a query of spaces alone
    // leaves the list empty.
    if (!word.empty())
        words.push_back(base::to_ascii_lower(word));
    return words;
}

// Each word may be found in a different field, and part of a field is enough: "arr" finds "arrow".
// An empty word list matches every icon. The id and the keywords are compared as stored, while the
// words are lower-cased, so library entries need lower-case ids and keywords to be found.
bool icon_matches(const render::IconRecord& icon, const std::vector<std::string>& words)
{
    const std::string name = base::to_ascii_lower(icon.label);
    const std::string category = base::to_ascii_lower(render::icon_category_name(icon.category));
    const auto keywords = icon.keyword_list();
    return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
        return icon.name.find(word) != std::string_view::npos || name.find(word) != std::string::npos ||
               category.find(word) != std::string::npos ||
               std::any_of(keywords.begin(), keywords.end(),
                           [&](std::string_view keyword) { return keyword.find(word) != std::string_view::npos; });
    });
}

// A missing category and an unknown one both come back as none, which search_icons reads as the
// whole library rather than as an error.
std::optional<render::IconCategory> category_param(const json::Value& params)
{
    const auto text = param_str(params, "category");
    return text ? icon_category_named(*text) : std::nullopt;
}

json::Value icon_to_json(const render::IconRecord& icon)
{
    json::Value keywords = json::Value::array();
    for (const std::string_view keyword : icon.keyword_list())
        keywords.push(json::Value(keyword));
    return json::Value::object({{"id", json::Value(icon.name)},
                                {"name", json::Value(icon.label)},
                                {"category", json::Value(render::icon_category_name(icon.category))},
                                {"keywords", std::move(keywords)}});
}

// Leaves the document alone: the icons go back in the result, and the dialog is asked for through
// the session's interface requests. A missing query counts as an empty one.
[[nodiscard]] Result<json::Value> list_icons(Session& session, const json::Value& params)
{
    json::Value icons = json::Value::array();
    for (const render::IconRecord* icon : search_icons(param_str(params, "query").value_or(""), category_param(params)))
        icons.push(icon_to_json(*icon));
    session.interface_requests.push_back(json::Value::object({{"open", json::Value("icons")}}));
    return json::Value::object({{"icons", std::move(icons)}});
}

[[nodiscard]] Result<json::Value> insert_icon(Session& session, const json::Value& params)
{
    // Only a missing id leads to the listing; an id that names no icon is an error. Query and
    // category are read only when listing.
    const auto id = param_str(params, "id");
    if (!id)
        return list_icons(session, params);
    const render::IconRecord* icon = render::find_icon(base::trim_whitespace(*id));
    if (!icon)
        return tl::make_unexpected(
            CommandError::bad_params("no icon " + quoted(*id) + " (insert.icon without an id lists them)"));

    // Black unless a colour is given. An unreadable colour stops the command here, before anything
    // is drawn or stored.
    doc::Rgb colour{0, 0, 0};
    if (const auto text = param_str(params, "color")) {
        const auto parsed = doc::parse_color(*text);
        if (!parsed)
            return tl::make_unexpected(CommandError::bad_params("bad color " + quoted(*text) + ": use RRGGBB"));
        colour = *parsed;
    }
    // A size out of range is moved to the nearest bound, not refused: 1 point becomes 4.
    const float size =
        std::clamp(param_f32(params, "size").value_or(kDefaultIconPoints), kLeastIconPoints, kLargestIconPoints);
    // 72 points give 300 pixels; 12 points would give 50 and are raised to 64.
    const long pixels =
        std::clamp(std::lround(kIconPixelsPerInch * double(size) / 72.0), kLeastIconPixels, kLargestIconPixels);
    // Red goes in the lowest byte, the reverse of how RRGGBB reads: 156082 is packed as 0x826015.
    const std::uint32_t packed =
        std::uint32_t(colour.r) | (std::uint32_t(colour.g) << 8) | (std::uint32_t(colour.b) << 16);
    std::vector<std::uint8_t> png = render::encode_png(render::render_icon(icon->name, std::uint32_t(pixels), packed));
    if (png.empty())
        return tl::make_unexpected(CommandError::failed("couldn't draw the icon"));

    // The size is passed as the picture's width, so the height follows from the drawn proportions
    // and the width may still be cut to the text width. The label becomes the alternative text.
    json::Value result = TRY(insert_picture_bytes(session, std::move(png), size, std::string(icon->label)));
    result.set("icon", json::Value(icon->name));
    return result;
}

constexpr ParamSpec kIconParams[] = {
    {.name = "id", .type = ParamType::String, .description = "left out, the library is listed"},
    {.name = "color", .type = ParamType::String, .description = "RRGGBB"},
    {.name = "size", .type = ParamType::Number, .fallback = "72", .min = kLeastIconPoints, .max = kLargestIconPoints,
     .description = "points"},
    {.name = "query", .type = ParamType::String, .description = "listing: words to look for"},
    {.name = "category", .type = ParamType::String, .description = "listing: one category"},
};

constexpr std::array kIconCommands = {
    CommandSpec{"insert.icon", "Icons", "Insert \u203a Illustrations", "",
                "{\"id\"?: string (omit to list the library), \"color\"?: \"RRGGBB\", \"size\"?: pt, \"query\"?: "
                "string, \"category\"?: string}",
                always_available, insert_icon, true, {}, declare_params(kIconParams)},
};

}

std::optional<render::IconCategory> icon_category_named(std::string_view name)
{
    // The position in the name list is cast straight to the category, so the names must stay in
    // the order of the enum's values.
    const std::string_view trimmed = base::trim_whitespace(name);
    for (std::size_t i = 0; i < render::kIconCategoryNames.size(); ++i)
        if (base::equals_ignore_ascii_case(trimmed, render::kIconCategoryNames[i]))
            return static_cast<render::IconCategory>(i);
    return std::nullopt;  // a name of no category filters nothing
}

std::vector<const render::IconRecord*> search_icons(std::string_view query,
                                                   std::optional<render::IconCategory> category)
{
    const std::vector<std::string> words = query_words(query);
    std::vector<const render::IconRecord*> found;
    // The result points at the table's own records instead of copying them, so the pointers hold
    // only as long as the table does.
    for (const render::IconRecord& icon : render::icon_table())
        if ((!category || icon.category == *category) && icon_matches(icon, words))
            found.push_back(&icon);
    return found;
}

std::span<const CommandSpec> icon_insert_commands() { return kIconCommands; }

}
