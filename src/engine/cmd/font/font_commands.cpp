/*
 * Implements the commands that add, list and remove user fonts, plus the one that asks the
 * interface to load system fonts. The handlers work on the font database returned by
 * fonts::font_db(), not on fonts held by the session. Adding and removing change that database
 * first, then reset the session's layout caches and set its status message, so a failure returns
 * before those two steps. Work that needs the user is only queued in interface_requests and
 * answered with a pending reply.
 */
#include "engine/cmd/font/font_commands.h"

#include "base/base64.h"
#include "base/files.h"
#include "base/try.h"
#include "base/utf8.h"
#include "engine/file_access.h"
#include "engine/layout_caret_geometry.h"
#include "engine/params.h"
#include "engine/session.h"
#include "fonts/font_db.h"
#include "fonts/user_fonts.h"

#include <fmt/format.h>

#include <array>

namespace calvera::engine {

namespace {

using json::Value;

// Base64 of the largest font file, 50 MB.
constexpr std::size_t kMaxFontDataChars = 69'905'071;

// Shared by the add, list and remove replies, so a font has the same shape in each. A record with
// a regular and a bold face of one family gives one entry in "families" but two in "faces"; "path"
// is null when the record holds none.
Value font_entry(const fonts::UserFontRecord& record)
{
    json::Array families;
    for (const std::string& family : fonts::unique_family_names(record))
        families.emplace_back(family);
    json::Array faces;
    for (const auto& [family, style] : record.faces)
        faces.push_back(Value::object({{"family", family}, {"style", style}}));
    return Value::object({{"file", record.file},
                          {"families", Value(std::move(families))},
                          {"faces", Value(std::move(faces))},
                          {"path", record.path ? Value(*record.path) : Value()}});
}

// Only queues the request: nothing has been opened when this returns, so callers answer with
// "pending" instead of a result.
void ask_interface(Session& session, std::string_view what)
{
    session.interface_requests.push_back(Value::object({{"open", what}}));
}

[[nodiscard]] Result<json::Value> font_add(Session& session, const json::Value& params)
{
    // A link is refused before the other sources are looked at, so "url" fails the command even
    // when "data" or "path" is also given.
    if (param_str(params, "url"))
        return tl::make_unexpected(CommandError::failed(
            R"(adding a font from a link isn't available yet: download the font file and add it with {"path"} or {"data"})"));
    std::vector<std::uint8_t> bytes;
    std::string name;
    if (const auto data = param_str(params, "data")) {
        // The encoded length is checked so that oversized text is never decoded into memory. A
        // file of 52,428,800 bytes takes 69,905,068 base64 characters with padding, which still
        // fits under the limit.
        if (data->size() > kMaxFontDataChars)
            return tl::make_unexpected(CommandError::failed("the font file is larger than 50 MB"));
        auto decoded = base::base64_decode(*data);
        if (!decoded)
            return tl::make_unexpected(CommandError::bad_params("bad base64 data"));
        bytes = std::move(*decoded);
        // Raw bytes carry no file name, so "font" stands in when the caller gives none; for a file
        // on disk the whole path is passed as the name.
        name = std::string(param_str(params, "name").value_or("font"));
    } else if (const auto path = param_str(params, "path")) {
        // The path must pass this check before the file is opened; when it is refused, TRY returns
        // the error and nothing is read.
        TRY(automation_read_path(*path));
        auto read = base::read_file_limited(*path, base::kFontFileLimit, "font file");
        if (!read)
            return tl::make_unexpected(CommandError::failed(read.error().message()));
        bytes = std::move(*read);
        name = std::string(*path);
    } else {
        // With neither source given, no font is added by this call: the interface is asked for a
        // file and the reply says only that the request is pending.
        ask_interface(session, "addFont");
        return Value::object({{"pending", true}});
    }
    auto added = fonts::add_user_font(fonts::font_db(), name, bytes);
    if (!added)
        return tl::make_unexpected(CommandError::failed(added.error().message()));
    // Cached layout may rest on the fonts known before this one was added, so it is dropped once
    // the database has changed.
    reset_layout_caches(session);
    const std::string families = fmt::format("{}", fmt::join(fonts::unique_family_names(added->record), ", "));
    session.status_message =
        added->warning ? fmt::format("Added {} ({})", families, *added->warning) : fmt::format("Added {}", families);
    Value entry = font_entry(added->record);
    // The object is rebuilt from a copy of its members plus the warning. The copy is complete
    // before the assignment replaces the object it was read from.
    if (added->warning)
        *entry.as_object() = json::Object::from_unsorted([&] {
            std::vector<json::Member> members(entry.as_object()->begin(), entry.as_object()->end());
            members.push_back({"warning", Value(*added->warning)});
            return members;
        }());
    return entry;
}

[[nodiscard]] Result<json::Value> font_list(Session&, const json::Value& params)
{
    fonts::FontDb& db = fonts::font_db();
    json::Array entries;
    for (const fonts::UserFontRecord& record : fonts::user_font_records(db))
        entries.push_back(font_entry(record));
    const auto folder = fonts::user_fonts_folder(db);
    std::vector<json::Member> members{{"fonts", Value(std::move(entries))}, {"folder", folder ? Value(*folder) : Value()}};
    // The list of every known family is added only for a true boolean; a missing "all" or a value
    // of another type counts as false.
    if (const Value* all = params.get("all"); all && all->as_bool().value_or(false)) {
        json::Array families;
        for (const std::string& family : fonts::known_families(db))
            families.emplace_back(family);
        members.push_back({"families", Value(std::move(families))});
    }
    return Value(json::Object::from_unsorted(std::move(members)));
}

[[nodiscard]] Result<json::Value> font_remove(Session& session, const json::Value& params)
{
    const auto family = param_str(params, "family");
    // A missing family and one made only of whitespace both end as empty text, so the one check
    // below refuses them before the database is touched.
    const std::string_view trimmed = family ? base::trim_whitespace(*family) : std::string_view();
    if (trimmed.empty())
        return tl::make_unexpected(CommandError::bad_params("family is required"));
    auto removed = fonts::remove_user_font(fonts::font_db(), trimmed);
    if (!removed)
        return tl::make_unexpected(CommandError::failed(removed.error().message()));
    reset_layout_caches(session);
    session.status_message = fmt::format("Removed {}", trimmed);
    json::Array entries;
    // One family name can yield several removed records, so the reply lists each record instead of
    // echoing the name.
    for (const fonts::UserFontRecord& record : *removed)
        entries.push_back(font_entry(record));
    return Value::object({{"removed", Value(std::move(entries))}});
}

[[nodiscard]] Result<json::Value> font_load_system(Session& session, const json::Value&)
{
    ask_interface(session, "loadSystemFonts");
    return Value::object({{"pending", true}});
}

constexpr std::string_view kFontGroup = "Home › Font";

// These entries only describe the parameters; the precedence of url, then data, then path comes
// from the order of the tests in font_add.
constexpr ParamSpec kAddParams[] = {
    {.name = "url", .type = ParamType::String, .description = "refused: a font comes from a file"},
    {.name = "path", .type = ParamType::String, .description = "a TTF, OTF, TTC, WOFF or WOFF2 file"},
    {.name = "data", .type = ParamType::String, .description = "the file's bytes in base64, before path"},
    {.name = "name", .type = ParamType::String, .fallback = "\"font\"", .description = "the file name for data"},
};
constexpr ParamSpec kListParams[] = {
    {.name = "all", .type = ParamType::Boolean, .fallback = "false", .description = "also every available family"}};
constexpr ParamSpec kRemoveParams[] = {{.name = "family", .type = ParamType::String, .required = true}};

constexpr std::array kFontCommands = {
    CommandSpec{"font.add", "Add Font…", kFontGroup, "",
                R"({"path"?: string, "data"?: base64, "name"?: string (file name for "data")} — a TTF, OTF, TTC, WOFF or WOFF2 file; none: pick a file)",
                always_available, font_add, false, {}, declare_params(kAddParams)},
    CommandSpec{"font.list", "Added Fonts", kFontGroup, "", R"({"all"?: bool (also every available family)})",
                always_available, font_list, false, {}, declare_params(kListParams)},
    CommandSpec{"font.remove", "Remove Added Font", kFontGroup, "", R"({"family": string})", always_available,
                font_remove, false, {}, declare_params(kRemoveParams)},
    CommandSpec{"font.loadSystem", "Load System Installed Fonts…", kFontGroup, "", "{}", always_available,
                font_load_system, false, {}, kNoParams},
};

}

// The span points into a constant array with static storage, so callers may keep it for the life
// of the program.
std::span<const CommandSpec> font_commands() { return kFontCommands; }

}
