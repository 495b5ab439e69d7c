/*
 * Attaches a template to a document, detaches it, reports it, and copies its styles in. The
 * attached template is just a path in the document's settings; the file is read again for each
 * update. An update resolves the path, loads the template as a separate document, replaces the
 * default formatting and then merges the styles, matching them by name. Loading finishes before
 * styles or lists are written, so a template that can't be read leaves them as they were. The
 * merge works in passes, because references between copied styles can be rewired only once each
 * one has its id in the destination.
 */
#include "engine/cmd/file/template_commands.h"

#include "base/base64.h"
#include "base/try.h"
#include "base/utf8.h"
#include "engine/availability.h"
#include "engine/io/open_save.h"
#include "engine/locale.h"
#include "engine/params.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <unordered_set>

namespace calvera::engine {

namespace {

namespace fs = std::filesystem;

// Both kinds count on every platform, since a stored template path may come from another system.
bool is_separator(char c) { return c == '/' || c == '\\'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The size test comes first, so a text shorter than the prefix can't match on its part.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && base::equals_ignore_ascii_case(text.substr(0, prefix.size()), prefix);
}

// "%" and two hexadecimal digits become that byte; any other "%" stays (RFC 3986 2.1).
std::string percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text; "%4" at the end stays as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = base::ascii_hex_value(text[i + 1]);
            const int low = base::ascii_hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // Skips the digits, so a decoded "%" is not read again: "%2541" gives "%41", not
                // "A".
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of a "file:" URL after its scheme, as a local path; none for another host.
std::optional<std::string> file_url_path(std::string_view rest)
{
    // Decoding comes before the host is looked at, so an escaped slash counts as a slash in the
    // tests below. Bytes that don't form UTF-8 are replaced.
    std::string text = base::utf8::decode_lossy(percent_decode(rest));
    if (text.empty())
        return std::nullopt;
    if (text.size() > 1 && text.starts_with("//")) {
        if (text == "//")
            return std::nullopt;
        // Index 2 exists, as "//" alone has returned already. An empty host is dropped:
        // "///t/a.dotx" becomes "/t/a.dotx".
        if (text[2] == '/') {
            text.erase(0, 2);
        } else {
            // The view points into `text`, so the new value is built as a separate string before
            // it is assigned. "//localhost/t/a.dotx" keeps the slash at index 9 and gives
            // "/t/a.dotx".
            const std::string_view host = std::string_view(text).substr(2);
            if (host.size() >= 10 && starts_with_ignoring_case(host, "localhost") && host[9] == '/')
                text = std::string(host.substr(9));
            else
                return std::nullopt;
        }
    }
    // "file:///C:/t.dotx" names a drive path.
    if (text.size() > 2 && text[0] == '/' && is_ascii_letter(text[1]) && text[2] == ':')
        text.erase(0, 1);
    // May still be relative: "file:a.dotx" gives "a.dotx", which resolve_local_path then joins to
    // the base folder.
    return text;
}

// True for "C:t.dotx" as well, without a separator, so such a path is not joined to the base
// folder.
bool is_drive_path(std::string_view text) { return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':'; }

// The extension that picks the reader, ASCII lower-cased; empty when the last component has none.
std::string reader_extension(const std::string& path)
{
    // A name that merely starts with a dot has no extension: ".dotx" gives an empty text, "a.DOTX"
    // gives "dotx".
    const fs::path p(path);
    const std::string name = p.filename().string();
    if (name.empty() || name == "." || name == "..")
        return {};
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return base::to_ascii_lower(std::string_view(name).substr(dot + 1));
}

// The view points into the session's own string and must not outlive it. A document without a file
// gives none, and relative template paths then stay relative.
std::optional<std::string_view> base_path(const Session& session)
{
    if (session.file_path)
        return std::string_view(*session.file_path);
    return std::nullopt;
}

// Names are compared without ASCII case, while style ids are compared exactly.
bool same_name(std::string_view a, std::string_view b) { return base::equals_ignore_ascii_case(a, b); }

const doc::Style* first_with_id(const std::vector<doc::Style>& styles, std::string_view id)
{
    for (const auto& s : styles)
        if (s.id == id)
            return &s;
    return nullptr;
}

// The pointer goes into the vector, so it holds only until a style is added or removed, or the
// sheet is replaced.
doc::Style* first_with_id(std::vector<doc::Style>& styles, std::string_view id)
{
    for (auto& s : styles)
        if (s.id == id)
            return &s;
    return nullptr;
}

// This is how a merge recognises the same style in two documents, whose ids may differ.
const doc::Style* first_named(const std::vector<doc::Style>& styles, std::string_view name)
{
    for (const auto& s : styles)
        if (same_name(s.name, name))
            return &s;
    return nullptr;
}

// Translates a source style id for the destination: first through the styles copied in this merge,
// then through a destination style of the same name. For a source "a1" named "Body" that was not
// copied, a destination "Body" under "x7" gives "x7". Otherwise the reference is dropped, since
// the bare source id might name an unrelated style there.
std::optional<std::string> remap_style_reference(const std::vector<doc::Style>& source,
                                                 const std::vector<doc::Style>& destination,
                                                 const std::map<std::string, std::string>& ids, std::string_view id)
{
    if (const auto it = ids.find(std::string(id)); it != ids.end())
        return it->second;
    const doc::Style* s = first_with_id(source, id);
    if (!s)
        return std::nullopt;
    if (const doc::Style* d = first_named(destination, s->name))
        return d->id;
    return std::nullopt;
}

json::Value names_array(const std::vector<std::string>& names)
{
    json::Value out = json::Value::array();
    for (const auto& n : names)
        out.push(json::Value(n));
    return out;
}

// The list reference of a copied style: the same number when the source list was met before in
// this merge, else a copy of the source's list definition under fresh ids.
std::optional<doc::NumRef> copy_numbering(doc::Document& destination, const doc::Document& source,
                                          const std::map<std::string, std::string>& ids,
                                          std::map<std::uint32_t, std::uint32_t>& nums, doc::NumRef ref)
{
    // Passed through without looking for a list. Fresh list ids start at 1, so a copied list never
    // gets 0.
    if (ref.num == 0)
        return ref;
    // Keeps styles of one source list together: two styles at levels 0 and 1 of the same list
    // share one copied list.
    if (const auto it = nums.find(ref.num); it != nums.end())
        return doc::NumRef{it->second, ref.level};
    const auto& src = *source.numbering;
    const auto num = std::find_if(src.nums.begin(), src.nums.end(), [&](const doc::Num& n) { return n.id == ref.num; });
    // A reference to a list or definition the source lacks gives none, and merge_styles then
    // clears the style's numbering.
    if (num == src.nums.end())
        return std::nullopt;
    const auto abstract = std::find_if(src.abstracts.begin(), src.abstracts.end(),
                                       [&](const doc::AbstractNum& a) { return a.id == num->abstractId; });
    if (abstract == src.abstracts.end())
        return std::nullopt;
    const auto& dst = *destination.numbering;
    // Counted in 64 bits so that one past the largest 32-bit id doesn't wrap to 0 and collide; the
    // test below refuses it instead. Lists 1, 2 and 7 in the destination make the new one 8.
    std::uint64_t abstract_id = 0;
    for (const auto& a : dst.abstracts)
        abstract_id = std::max<std::uint64_t>(abstract_id, std::uint64_t{a.id} + 1);
    std::uint64_t list_id = 1;
    for (const auto& n : dst.nums)
        list_id = std::max<std::uint64_t>(list_id, std::uint64_t{n.id} + 1);
    if (abstract_id > UINT32_MAX || list_id > UINT32_MAX)
        return std::nullopt;
    doc::AbstractNum copy;
    copy.id = static_cast<std::uint32_t>(abstract_id);
    copy.name = abstract->name;
    copy.levels = abstract->levels;
    for (auto& level : copy.levels) {
        if (!level.style)
            continue;
        // A level may name a style by its source id. It takes the copied style's new id, or stays
        // when the destination has a style with that id, or is cleared so that it doesn't dangle.
        const std::string was = level.style.str();
        if (const auto it = ids.find(was); it != ids.end())
            level.style = it->second;
        else if (!first_with_id(destination.styles->styles, was))
            level.style.reset();
    }
    doc::Num list;
    list.id = static_cast<std::uint32_t>(list_id);
    list.abstractId = copy.id;
    list.startOverrides = num->startOverrides;
    list.levelOverrides = num->levelOverrides;
    // Fetched after the last read through `dst`, because make_mut may replace the shared value
    // that `dst` refers to.
    auto& numbering = destination.numbering.make_mut();
    numbering.abstracts.push_back(std::move(copy));
    numbering.nums.push_back(std::move(list));
    // Remembered so that the next style of this source list finds the copy instead of making
    // another.
    nums.emplace(ref.num, static_cast<std::uint32_t>(list_id));
    return doc::NumRef{static_cast<std::uint32_t>(list_id), ref.level};
}

// --- the commands ----------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> templates_command(Session& session, const json::Value&)
{
    return template_status(session);
}

[[nodiscard]] Result<json::Value> update_styles_command(Session& session, const json::Value& params)
{
    // A given path wins over the attached one and does not attach it.
    std::string path;
    if (const auto given = param_str(params, "path"))
        path = std::string(*given);
    else if (session.document.settings->attachedTemplate)
        path = session.document.settings->attachedTemplate.str();
    else
        return tl::make_unexpected(CommandError::bad_params("no template is attached; give `path`"));
    const auto data = param_str(params, "data");
    // A failed load returns here, before the document is touched. With `data` the path still
    // matters, as its extension picks the reader.
    const doc::Document loaded = TRY(load_template_document(path, data, base_path(session)));
    json::Value result = update_styles_from_template(session.document, loaded);
    session.modified = true;
    return result;
}

// Only records the path; the template is not opened unless `update` is true, so a path to a
// missing file can be attached.
[[nodiscard]] Result<json::Value> attach_template_command(Session& session, const json::Value& params)
{
    const auto given = param_str(params, "path");
    if (!given)
        return tl::make_unexpected(CommandError::bad_params("`path` (string) is required"));
    const std::string_view trimmed = base::trim_whitespace(*given);
    if (trimmed.empty())
        return tl::make_unexpected(CommandError::bad_params("`path` is empty"));
    if (trimmed.size() > kMaxTemplatePathBytes)
        return tl::make_unexpected(CommandError::bad_params("`path` is too long"));
    // Taken after the path checks, so a refused path leaves the settings unshared and unchanged.
    auto& settings = session.document.settings.make_mut();
    settings.attachedTemplate = trimmed;
    // Left out, `linkStyles` keeps the value it had.
    if (const auto link = param_bool(params, "linkStyles"))
        settings.linkStyles = *link;
    // Can be built before the update, because the update changes styles and lists but not these
    // settings.
    json::Value status = template_status(session);
    if (param_bool(params, "update") == true) {
        // Carries the trimmed path, so the update reads exactly the template just attached.
        json::Value update = json::Value::object({{"path", std::string(trimmed)}});
        if (const auto data = param_str(params, "data"))
            update.set("data", json::Value(*data));
        status.set("updated", TRY(update_styles_command(session, update)));
    }
    return status;
}

// Styles copied earlier stay in the document; only the path and the linking flag go.
[[nodiscard]] Result<json::Value> detach_template_command(Session& session, const json::Value&)
{
    auto& settings = session.document.settings.make_mut();
    settings.attachedTemplate.reset();
    settings.linkStyles = false;
    return template_status(session);
}

// Sets the flag only; no style is copied here.
[[nodiscard]] Result<json::Value> link_styles_command(Session& session, const json::Value& params)
{
    auto& settings = session.document.settings.make_mut();
    settings.linkStyles = param_bool(params, "value").value_or(!settings.linkStyles);
    return template_status(session);
}

// Attaching can bring styles from the template: the protection guard judges these as formatting.
constexpr CommandTraits kTemplateTraits{.protection = ProtectionClass::Formatting};
constexpr CommandTraits kTemplateQuery{.records_formatting = false, .protection = ProtectionClass::Exempt};

constexpr ParamSpec kAttachParams[] = {
    {.name = "path", .type = ParamType::String, .required = true},
    {.name = "linkStyles", .type = ParamType::Boolean, .description = "update the styles from the template on opening"},
    {.name = "update", .type = ParamType::Boolean, .fallback = "false", .description = "copy the template's styles now"},
    {.name = "data", .type = ParamType::String, .description = "the template's bytes in base64"},
};
constexpr ParamSpec kLinkStylesParams[] = {{.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};
constexpr ParamSpec kUpdateStylesParams[] = {
    {.name = "path", .type = ParamType::String, .description = "left out, the attached template"},
    {.name = "data", .type = ParamType::String, .description = "the template's bytes in base64"},
};

// The boolean after each handler is false just for the query; the other four handlers write to the
// document. The JSON shape in each entry repeats its parameter list, so the two must change
// together.
constexpr std::array kTemplateCommands = {
    CommandSpec{"tools.templates", "Templates and Add-ins", "View \u203a Templates", "", "{}", always_available,
                templates_command, false, kTemplateQuery, kNoParams},
    CommandSpec{"tools.attachTemplate", "Attach Template", "View \u203a Templates \u203a Templates and Add-ins", "",
                R"({"path": string, "linkStyles"?: bool, "update"?: bool, "data"?: base64})", always_available,
                attach_template_command, true, kTemplateTraits, declare_params(kAttachParams)},
    CommandSpec{"tools.detachTemplate", "Detach Template", "View \u203a Templates \u203a Templates and Add-ins", "",
                "{}", always_available, detach_template_command, true, kTemplateTraits, kNoParams},
    CommandSpec{"tools.linkStyles", "Automatically Update Document Styles",
                "View \u203a Templates \u203a Templates and Add-ins", "", R"({"value"?: bool})", always_available,
                link_styles_command, true, kTemplateTraits, declare_params(kLinkStylesParams)},
    CommandSpec{"tools.updateStyles", "Update Styles from Template",
                "View \u203a Templates \u203a Templates and Add-ins", "", R"({"path"?: string, "data"?: base64})",
                always_available, update_styles_command, true, kTemplateTraits, declare_params(kUpdateStylesParams)},
};

}

// Gives a local path, or none for another host, another URL scheme, a network path or empty text.
// The result is neither normalised nor checked for existence.
std::optional<std::string> resolve_local_path(std::string_view raw, std::optional<std::string_view> base)
{
    const std::string_view text = base::trim_whitespace(raw);
    std::string path;
    if (text.size() >= 5 && starts_with_ignoring_case(text, "file:")) {
        auto local = file_url_path(text.substr(5));
        if (!local)
            return std::nullopt;
        path = std::move(*local);
    } else {
        if (text.empty() || text.find("://") != std::string_view::npos)
            return std::nullopt;
        path = std::string(text);
    }
    // Two separators in any mix begin a network path.
    if (path.size() > 1 && is_separator(path[0]) && is_separator(path[1]))
        return std::nullopt;
    // A relative path is taken from the folder of the base file: "t/x.dotx" with
    // "/docs/report.docx" gives "/docs/t/x.dotx". A base without a folder or a file name leaves
    // the path as given.
    if (!path.starts_with('/') && !path.starts_with("\\\\") && !is_drive_path(path) && base) {
        const fs::path parent = fs::path(std::string(*base)).parent_path();
        const std::string last = fs::path(std::string(*base)).filename().string();
        if (!last.empty() && !parent.empty())
            return (parent / path).string();
    }
    return path;
}

Result<doc::Document> load_template_document(std::string_view path, std::optional<std::string_view> data,
                                             std::optional<std::string_view> base)
{
    // Repeats the attach command's limit, because a path can also arrive from the update command
    // or from the document's own settings.
    if (path.size() > kMaxTemplatePathBytes)
        return tl::make_unexpected(CommandError::bad_params("`path` is too long"));
    const auto local = resolve_local_path(path, base);
    if (!local)
        return tl::make_unexpected(CommandError::failed("`" + std::string(path) + "` is not a local file"));
    // Judged on the resolved path and before any reading; plain text is refused because it has no
    // styles to copy.
    const std::string extension = reader_extension(*local);
    if (extension.empty() || extension == "txt" || extension == "text")
        return tl::make_unexpected(
            CommandError::bad_params("`" + std::string(path) + "` is not a document or template with styles"));
    const Locale locale;  // the readers' defaults: language "en", region "US"
    // With bytes given, nothing is read from the path; it only serves as the name for the reader.
    if (data) {
        const auto bytes = base::base64_decode(*data);
        if (!bytes)
            return tl::make_unexpected(CommandError::bad_params("bad base64"));
        auto opened = open_bytes_with_locale(base::utf8::decode_lossy(*local), *bytes, std::nullopt, locale);
        if (!opened)
            return tl::make_unexpected(CommandError::failed(opened.error().message()));
        return std::move(opened->document);
    }
    // The automation read policy is asked first, as for every file a command reads.
    auto opened = open_path_with_locale(*local, std::nullopt, locale);
    if (!opened)
        return tl::make_unexpected(CommandError::failed(opened.error().message()));
    return std::move(opened->document);
}

// Copies the requested styles and what they depend on, and answers the names added, replaced and
// skipped. A style of the same name is overwritten under the destination's id, so text that uses
// it there takes the new look.
json::Value merge_styles(doc::Document& destination, const doc::Document& source, std::span<const std::string> requested)
{
    const auto& src = source.styles->styles;
    // Phase 1: the requested styles with the styles they need, last in first out.
    std::vector<std::string> work(requested.begin(), requested.end());
    std::unordered_set<std::string> seen;
    std::unordered_set<std::string> selected;
    // Stops at the limit as well; styles still waiting are then left out and appear in none of the
    // three lists.
    while (!work.empty() && selected.size() < kMaxMergedStyles) {
        const std::string id = std::move(work.back());
        work.pop_back();
        // Also ends cycles: of two styles based on each other, each is visited once.
        if (!seen.insert(id).second)
            continue;
        const doc::Style* s = first_with_id(src, id);
        if (!s)
            continue;
        selected.insert(id);
        // The partner comes along only when the link is mutual; a one-way link is not followed.
        if (s->linked) {
            const doc::Style* other = first_with_id(src, *s->linked);
            if (other && other->linked && *other->linked == id)
                work.emplace_back(*s->linked);
        }
        // A parent is pulled in only when the destination has no style of that name, so copying a
        // single style doesn't overwrite the destination's parent. A parent that was requested
        // itself is copied anyway.
        if (s->basedOn) {
            const doc::Style* parent = first_with_id(src, *s->basedOn);
            if (parent && !first_named(destination.styles->styles, parent->name))
                work.emplace_back(*s->basedOn);
        }
    }

    // Phase 2: each selected style written under the id it takes in the destination.
    std::map<std::string, std::string> ids;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> added;
    std::vector<std::string> replaced;
    std::vector<std::string> skipped;
    // Goes through the source's order, not the order of discovery, so the result lists and new
    // styles follow the template.
    for (const auto& t : src) {
        if (!selected.contains(t.id))
            continue;
        // Fetched anew in each round, since the write at the end of the previous one may have
        // replaced or regrown the sheet.
        const auto& dst = destination.styles->styles;
        std::string target;
        if (const doc::Style* same = first_named(dst, t.name)) {
            // A style of another kind is not overwritten, as the text using it expects the old
            // kind. It gets no entry in `ids`, so references to it fall back to the name lookup.
            const doc::Style* holder = first_with_id(dst, same->id);
            if (holder && holder->kind != t.kind) {
                skipped.push_back(t.name);
                continue;
            }
            replaced.push_back(t.name);
            target = same->id;
        } else {
            added.push_back(t.name);
            // The source id is kept when free. If the destination already uses it for a style of
            // another name, a new id is made from the name.
            target = first_with_id(dst, t.id) ? doc::unique_style_id(*destination.styles, t.name) : t.id;
        }
        const doc::Style* existing = first_with_id(dst, target);
        doc::Style copy = t;
        copy.id = target;
        // A style the destination marks as built in stays so, even when the template's copy is not
        // marked.
        copy.builtin = existing && existing->builtin ? true : t.builtin;
        doc::upsert_style(destination.styles.make_mut(), std::move(copy));
        // Phase 3 translates references through this map, so it must be complete before that phase
        // starts: a style may be based on one that comes later in the source.
        ids[t.id] = target;
        pairs.emplace_back(t.id, target);
    }

    // Phase 3: references between the copied styles, and their lists, rewired.
    std::map<std::uint32_t, std::uint32_t> nums;
    for (const auto& [source_id, target] : pairs) {
        const doc::Style* t = first_with_id(src, source_id);
        if (!t)
            continue;
        const auto& dst = destination.styles->styles;
        std::optional<std::string> based_on;
        if (t->basedOn)
            based_on = remap_style_reference(src, dst, ids, *t->basedOn);
        std::optional<std::string> next;
        if (t->next)
            next = remap_style_reference(src, dst, ids, *t->next);
        std::optional<std::string> linked;
        // Looks only among the copied styles, without the name lookup: a destination style that
        // was not copied would not link back.
        if (t->linked)
            if (const auto it = ids.find(t->linked.str()); it != ids.end())
                linked = it->second;
        std::optional<doc::NumRef> numbering;
        if (t->para.numbering)
            numbering = copy_numbering(destination, source, ids, nums, *t->para.numbering);
        // Looked up after the last read through `dst`, as make_mut may replace the sheet. The new
        // references are held as own strings, so they survive that.
        doc::Style* d = first_with_id(destination.styles.make_mut().styles, target);
        if (!d)
            continue;
        // Empty values are written too: the copy from phase 2 still holds the source's ids, which
        // could name other styles here.
        d->basedOn = based_on ? base::OptStr(*based_on) : base::OptStr();
        d->next = next ? base::OptStr(*next) : base::OptStr();
        d->linked = linked ? base::OptStr(*linked) : base::OptStr();
        d->para.numbering = numbering;
    }
    return json::Value::object(
        {{"added", names_array(added)}, {"replaced", names_array(replaced)}, {"skipped", names_array(skipped)}});
}

json::Value update_styles_from_template(doc::Document& document, const doc::Document& source)
{
    // The defaults are replaced outright, and `sheet` is not used again once the merge begins to
    // write.
    auto& sheet = document.styles.make_mut();
    sheet.defaultChr = source.styles->defaultChr;
    sheet.defaultPara = source.styles->defaultPara;
    // Requests every style of the template, within merge_styles' limit. Styles that only the
    // document has are kept.
    std::vector<std::string> all;
    for (const auto& s : source.styles->styles)
        all.push_back(s.id);
    return merge_styles(document, source, all);
}

// `template` is null when none is attached, so the key is present either way.
json::Value template_status(const Session& session)
{
    const auto& settings = *session.document.settings;
    return json::Value::object({{"template", settings.attachedTemplate ? json::Value(settings.attachedTemplate.view())
                                                                        : json::Value(nullptr)},
                                {"linkStyles", settings.linkStyles}});
}

// The table has static storage, so the span stays valid for the whole run.
std::span<const CommandSpec> template_commands() { return kTemplateCommands; }

}
