/*
 * Lists the open document's styles beside those of another file, copies chosen styles across and
 * renames custom ones. Each of the three handlers takes the session and a JSON parameter object
 * and returns JSON or a CommandError. Listing and copying load the other file through
 * load_template_document. Copying and renaming finish their checks before they touch the session's
 * style sheet, then mark the session as modified. The handlers are reached through the constexpr
 * command table that style_organizer_commands hands out.
 */
#include "engine/cmd/styles/style_organizer.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/styles/style_sheet.h"
#include "engine/availability.h"
#include "engine/cmd/file/template_commands.h"
#include "engine/params.h"
#include "engine/session.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace calvera::engine {

namespace {

// Counted in Unicode scalar values, not bytes, so a name with accented letters may take more than
// 253 bytes.
constexpr std::size_t kMaxStyleNameChars = 253;
// Indexed by the numeric value of doc::StyleKind, so the order must follow that enum. A kind added
// there without a name here would make style_summaries read past the end.
constexpr std::array<std::string_view, 4> kKindNames = {"paragraph", "character", "table", "numbering"};

std::optional<std::string_view> base_path(const Session& session)
{
    return session.file_path ? std::optional<std::string_view>(*session.file_path) : std::nullopt;
}

[[nodiscard]] Result<json::Value> style_organizer_command(Session& session, const json::Value& params)
{
    json::Value result = json::Value::object({{"document", style_summaries(session.document)}});
    // The document's own list is returned either way; `file` is present only when a path was
    // given. If that file fails to load, TRY ends the command with the error and no partial list.
    if (const auto path = param_str(params, "path")) {
        const doc::Document other = TRY(load_template_document(*path, param_str(params, "data"), base_path(session)));
        result.set("file", json::Value::object({{"path", std::string(*path)}, {"styles", style_summaries(other)}}));
    }
    return result;
}

// Resolves every requested style in the source before it merges, so one unknown name rejects the
// whole copy and leaves the document as it was.
[[nodiscard]] Result<json::Value> copy_styles_command(Session& session, const json::Value& params)
{
    const std::string_view path = TRY(param_str_required(params, "path"));
    std::vector<std::string> entries;
    const json::Value* styles = params.get("styles");
    // A single string is taken as a list of one.
    if (styles && styles->is_string()) {
        entries.emplace_back(styles->str());
    } else if (styles && styles->is_array()) {
        for (const json::Value& entry : *styles->as_array()) {
            // Entries that aren't strings are skipped, and those past kMaxMergedStyles are left
            // out: [5, "Quote"] yields just "Quote".
            if (entry.is_string() && entries.size() < kMaxMergedStyles)
                entries.emplace_back(entry.str());
        }
        // Reached for an empty list and also for one without strings, such as [1, null].
        if (entries.empty())
            return tl::make_unexpected(CommandError::bad_params("`styles` is empty"));
    } else {
        return tl::make_unexpected(CommandError::bad_params("`styles` (list of style names) is required"));
    }
    // Loaded after the parameter checks, so a malformed request costs no file read.
    const doc::Document source = TRY(load_template_document(path, param_str(params, "data"), base_path(session)));
    std::vector<std::string> ids;
    for (const std::string& entry : entries) {
        const doc::Style* style = doc::style_by_id(*source.styles, entry);
        if (!style)
            return tl::make_unexpected(CommandError::bad_params(fmt::format("`{}` has no style `{}`", path, entry)));
        // The merge works with ids, while an entry may also be a display name. A style requested
        // by both its name and its id appears here twice.
        ids.push_back(style->id);
    }
    json::Value merged = merge_styles(session.document, source, ids);
    session.modified = true;
    return merged;
}

[[nodiscard]] Result<json::Value> rename_style_command(Session& session, const json::Value& params)
{
    const std::string_view key = TRY(param_str_required(params, "style"));
    const std::string_view given = TRY(param_str_required(params, "name"));
    // Trimmed first, so the length limit and the duplicate check see the name as it will be
    // stored. A name of blanks becomes empty and fails the lower limit.
    const std::string name(base::trim_whitespace(given));
    const std::size_t length = base::utf8::scalar_count(name);
    if (length < 1 || length > kMaxStyleNameChars)
        return tl::make_unexpected(
            CommandError::bad_params(fmt::format("a style name has 1 to {} characters", kMaxStyleNameChars)));
    const doc::Style* found = doc::style_by_id(*session.document.styles, key);
    if (!found)
        return tl::make_unexpected(CommandError::bad_params(fmt::format("no style `{}`", key)));
    if (found->builtin)
        return tl::make_unexpected(
            CommandError::failed(fmt::format("`{}` is a built-in style and can't be renamed", found->name)));
    // Copied because `found` points into a sheet that is about to change.
    const std::string id = found->id;
    for (const doc::Style& other : session.document.styles->styles) {
        // The style itself is left out of the comparison, so changing "quote" to "Quote" is
        // allowed. Folding covers ASCII letters alone: "É" and "é" still count as different.
        if (other.id != id && base::equals_ignore_ascii_case(other.name, name))
            return tl::make_unexpected(CommandError::failed(fmt::format("a style named `{}` already exists", name)));
    }
    // The id stays the same, so references by id, such as another style's basedOn, still lead here
    // after the rename.
    doc::Style renamed = *doc::style_by_exact_id(*session.document.styles, id);
    renamed.name = name;
    doc::upsert_style(session.document.styles.make_mut(), std::move(renamed));
    session.modified = true;
    return json::Value::object({{"id", id}, {"name", name}});
}

// Copying and renaming change styles: the protection guard judges them as formatting.
constexpr CommandTraits kStyleChange{.protection = ProtectionClass::Formatting};
constexpr CommandTraits kStyleQuery{.records_formatting = false, .protection = ProtectionClass::Exempt};

constexpr ParamSpec kOrganizerParams[] = {
    {.name = "path", .type = ParamType::String, .description = "a document or template to list beside this one"},
    {.name = "data", .type = ParamType::String, .description = "that file's bytes in base64"},
};
constexpr ParamSpec kCopyFromParams[] = {
    {.name = "path", .type = ParamType::String, .required = true},
    {.name = "data", .type = ParamType::String, .description = "the file's bytes in base64"},
    {.name = "styles", .type = ParamType::Array, .required = true, .hint = "list of style names"},
};
constexpr ParamSpec kRenameParams[] = {
    {.name = "style", .type = ParamType::String, .required = true, .description = "a custom style's id or name"},
    {.name = "name", .type = ParamType::String, .required = true},
};

constexpr std::array kStyleOrganizerCommands = {
    CommandSpec{"styles.organizer", "Organizer", "View \u203a Templates \u203a Organizer", "",
                R"({"path"?: string, "data"?: base64} → {"document": [style], "file"?: {"path", "styles": [style]}})",
                always_available, style_organizer_command, false, kStyleQuery, declare_params(kOrganizerParams)},
    CommandSpec{"styles.copyFrom", "Copy Styles", "View \u203a Templates \u203a Organizer", "",
                R"({"path": string, "data"?: base64, "styles": [name or id]} → {"added", "replaced", "skipped"})",
                always_available, copy_styles_command, true, kStyleChange, declare_params(kCopyFromParams)},
    CommandSpec{"styles.rename", "Rename Style", "View \u203a Templates \u203a Organizer", "",
                R"({"style": string (name or id; custom styles only), "name": string})", always_available,
                rename_style_command, true, kStyleChange, declare_params(kRenameParams)},
};

}

json::Value style_summaries(const doc::Document& document)
{
    // Pointers are sorted instead of whole styles; they stay valid because the sheet isn't changed
    // while the list is built.
    std::vector<const doc::Style*> styles;
    for (const doc::Style& style : document.styles->styles)
        styles.push_back(&style);
    // Byte order puts ASCII capitals before small letters, so "Title" comes before "body".
    std::stable_sort(styles.begin(), styles.end(), [](const doc::Style* a, const doc::Style* b) { return a->name < b->name; });
    json::Value list = json::Value::array();
    for (const doc::Style* style : styles)
        list.push(json::Value::object({{"id", style->id},
                                       {"name", style->name},
                                       {"type", std::string(kKindNames[static_cast<std::size_t>(style->kind)])},
                                       {"builtIn", style->builtin}}));
    return list;
}

std::span<const CommandSpec> style_organizer_commands() { return kStyleOrganizerCommands; }

}
