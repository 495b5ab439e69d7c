/*
 * Applies styles to the selection, and creates, edits, deletes, lists, shows and hides the entries
 * of the document's style sheet. Handlers that take a style accept its id or display name, resolve
 * it against the sheet and then work with a copied id, because a pointer into the sheet may not
 * survive a write. Style creation and the exported para_* functions share apply_style, while
 * styles_apply goes through the executor to "para.style". Writes reach the sheet through make_mut
 * or style_mut. The styles.* commands are gathered in one constexpr table, which style_commands
 * returns as a span.
 */
#include "engine/cmd/styles/styles.h"
#include "engine/cmd/styles/styles_internal.h"

#include "base/case_map.h"
#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/overlay.h"
#include "doc/props/resolve.h"
#include "doc/paragraph_fields.h"
#include "doc/styles/restyle.h"
#include "doc/story.h"
#include "doc/styles/style_sheet_fields.h"
#include "engine/cmd/text/format_char.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/para/para_lists.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_styles.h"
#include "engine/executor.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "json/reader.h"
#include "json/record_io.h"
#include "jsonform/instances.h"

#include <algorithm>
#include <array>
#include <string>

namespace calvera::engine {

namespace {

using styles_detail::bad;
using styles_detail::by_exact_id;
using styles_detail::kNormal;
using styles_detail::style_mut;
using styles_detail::styles_update_to_match;

// Puts a created style ahead of styles without a priority in the recommended order, and behind
// those numbered below 50.
constexpr std::uint32_t kNewStylePriority = 50;
// Stands in for a missing priority when sorting; the manager's rows still report such a priority
// as null.
constexpr std::uint32_t kUnsetPriority = 99;

[[nodiscard]] Result<std::string_view> required_string(const json::Value& params, std::string_view key)
{
    return param_str_required(params, key);
}

// The id of the style the parameter names, by id or by display name.
[[nodiscard]] Result<std::string> find_style(const Session& session, const json::Value& params)
{
    const auto text = TRY(required_string(params, "style"));
    const auto* style = doc::style_by_id(*session.document.styles, text);
    if (!style)
        return tl::make_unexpected(bad("no style `" + std::string(text) + "`"));
    // Returned as an owned string, not a pointer: callers go on to ask for a mutable style, which
    // may replace the sheet the pointer led into.
    return style->id;
}

// Parses JSON into a default-constructed T, so fields the JSON leaves out keep their defaults. A
// read error becomes a bad-parameters error carrying the reader's message.
template <typename T>
[[nodiscard]] Result<T> read_record(const json::Value& value)
{
    json::TreeReader reader(value);
    T out{};
    if (auto read = json::read_into(reader, out); !read)
        return tl::make_unexpected(bad(read.error().message()));
    return out;
}

// Tests the id, not the display name, and is case-sensitive. The prefix covers more than the
// numbered headings: a custom id such as "HeadingNote" matches too.
bool clears_list(std::string_view id) { return id == "Normal" || id == "Title" || id.starts_with("Heading"); }

// Puts a style on the selection. A character style goes into the character properties and the
// function returns there. Otherwise the id is written to the selected paragraphs, and direct
// formatting is thinned out only if the selection lies within one paragraph.
[[nodiscard]] Result<json::Value> apply_style(Session& session, std::string_view given)
{
    const auto* style = doc::style_by_id(*session.document.styles, given);
    if (!style)
        return tl::make_unexpected(bad("no style `" + std::string(given) + "`"));
    // Owned, because the lambdas below use it while the document is being edited and `style`
    // points into the document's sheet.
    const std::string id = style->id;
    if (style->kind == doc::StyleKind::Character) {
        return for_each_selected_paragraph(session,
                                           [&id](doc::CharProps& props) { props.style = base::OptStr(id); });
    }
    const bool leaves_list = clears_list(id);
    TRY(update_selected_paragraphs(session, [&id, leaves_list](doc::ParaProps& props) {
        props.style = base::OptStr(id);
        // In WordprocessingML, numbering id 0 switches off numbering that a style would bring, so
        // such a record is kept. Removing it would let the style's own numbering appear.
        if (leaves_list && props.numbering && props.numbering->num != 0)
            props.numbering.reset();
    }));
    const auto [start, end] = selection_range(session.selection);
    // Within one paragraph the style's fonts, sizes and colour should show; over several the user's
    // direct formatting is kept.
    if (start.story == end.story && start.path == end.path) {
        auto paragraph = doc::paragraph_mut_at(session.document, start.story, start.path);
        if (!paragraph)
            return tl::make_unexpected(command_error_from_doc(paragraph.error()));
        // Clears the three font slots, both sizes and the colour. Other direct properties, such as
        // bold or italic, stay on the text.
        auto strip = [](doc::CharProps& props) {
            props.font = {};
            props.fontCs = {};
            props.fontEa = {};
            props.size.reset();
            props.sizeCs.reset();
            props.color.reset();
        };
        // The range is the whole paragraph, even when one word is selected or the selection is
        // just a caret.
        const auto length = (*paragraph)->text().size();
        if (auto applied = doc::apply_char_props(**paragraph, 0, length, strip); !applied)
            return tl::make_unexpected(command_error_from_doc(applied.error()));
        // The paragraph mark has character properties of its own, outside the text range handled
        // above. Without this step it would keep the old font, size and colour.
        auto edit = (*paragraph)->edit();
        doc::CharProps mark = (*paragraph)->mark();
        strip(mark);
        edit.set_mark(mark);
    }
    // Typing properties held from before would otherwise still cover the new style for the next
    // typed text. The character-style branch returns earlier and doesn't reach this line.
    session.typing_props.reset();
    return selection_to_json(session);
}

// Turns an id known at compile time into a function with the usual handler signature. The
// parameters are ignored.
template <const char* id>
[[nodiscard]] Result<json::Value> fixed_style(Session& session, const json::Value&)
{
    return apply_style(session, id);
}

// Named arrays, because C++ doesn't accept a string literal as a template argument for a pointer
// parameter.
constexpr char kHeading1[] = "Heading1";
constexpr char kHeading2[] = "Heading2";
constexpr char kHeading3[] = "Heading3";

// A paragraph style and a character style that name each other are one linked style.
bool links_back(const Session& session, const doc::Style& style, doc::StyleKind other_kind)
{
    if (!style.linked)
        return false;
    const auto* other = by_exact_id(session, style.linked.view());
    // The other style must exist, be of the expected kind and point back by exact id. If A links
    // to B while B links to C, A doesn't count as linked.
    return other && other->kind == other_kind && other->linked && other->linked.view() == style.id;
}

std::string_view kind_name(doc::StyleKind kind) { return json::enum_name(kind); }

// Builds one row of the style manager. The parent and the linked style are looked up by exact id,
// and either may be absent from the sheet.
json::Value manager_entry(const Session& session, const doc::Style& style)
{
    std::string_view type = kind_name(style.kind);
    if (style.kind == doc::StyleKind::Paragraph && style.linked) {
        const auto* other = by_exact_id(session, style.linked.view());
        // Looser than links_back: a link to an id that isn't in the sheet also gives "linked". A
        // link to an existing style that doesn't point back leaves the type as "paragraph".
        if (!other || (other->kind == doc::StyleKind::Character && other->linked && other->linked.view() == style.id))
            type = "linked";
    }
    const bool table = style.kind == doc::StyleKind::Table;
    const auto* parent = style.basedOn ? by_exact_id(session, style.basedOn.view()) : nullptr;
    auto out = json::Value::object();
    out.set("id", json::Value(style.id));
    out.set("name", json::Value(style.name));
    out.set("type", json::Value(std::string(type)));
    // Table Normal and Table Grid come with every document even when the file does not mark them.
    out.set("builtIn", json::Value(style.builtin || (table && is_default_table_style(style))));
    // A hidden style reports false even while `quick` is set, so unhiding it brings it back to the
    // gallery. Table styles report false whatever their flags.
    out.set("inGallery", json::Value(style.quick && !style.hidden && !table));
    out.set("hidden", json::Value(style.hidden));
    // The parent's display name, not its id. Null means either that there is no parent or that its
    // id isn't in the sheet.
    out.set("basedOn", parent ? json::Value(parent->name) : json::Value());
    out.set("priority", style.priority ? json::Value(*style.priority) : json::Value());
    out.set("format", style_format_summary(style));
    return out;
}

// --- Handlers ----------------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> styles_create(Session& session, const json::Value& params)
{
    const auto given = TRY(required_string(params, "name"));
    const std::string name(base::trim_whitespace(given));
    if (name.empty())
        return tl::make_unexpected(bad("name is empty"));
    const auto& sheet = *session.document.styles;
    // The lookup covers ids as well as names, so a new style can't take a name that is already
    // another style's id; later lookups by that text would be ambiguous.
    if (doc::style_by_id(sheet, name))
        return tl::make_unexpected(CommandError::failed("a style named `" + name + "` already exists"));
    const std::string id = doc::unique_style_id(sheet, name);
    // The id generator gives up after its numbers run out; a new style must never replace one.
    if (doc::style_by_exact_id(sheet, id))
        return tl::make_unexpected(CommandError::failed("no free id for a style named `" + name + "`"));
    doc::Style style;
    style.kind = doc::StyleKind::Paragraph;
    style.name = name;
    style.id = id;
    const auto based = param_str(params, "basedOn");
    const auto* parent = based ? doc::style_by_id(sheet, *based) : nullptr;
    // A parent that is left out and one that isn't found both lead to Normal.
    style.basedOn = parent ? base::OptStr(parent->id) : base::OptStr("Normal");
    style.next = id;
    style.priority = kNewStylePriority;
    style.quick = true;
    const auto* from_selection = params.get("fromSelection");
    // Only an explicit false skips the selection's formatting; leaving the parameter out captures
    // it.
    if (!(from_selection && from_selection->as_bool() == std::optional(false))) {
        const auto& focus = session.selection.focus;
        if (const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path)) {
            style.para = paragraph->props();
            // Taken from the paragraph at the focus end. Its style reference, list membership and
            // change records belong to that one paragraph and would otherwise be carried into
            // every paragraph using the new style.
            style.para.style = {};
            style.para.numbering.reset();
            style.para.numChange.reset();
            style.para.fmtChange.reset();
            style.chr = doc::char_props_at(*paragraph, focus.off);
            // Likewise, the character style, the link and the tracked-change records belong to the
            // text at the focus, not to a reusable style.
            style.chr.style = {};
            style.chr.link = {};
            style.chr.ins.reset();
            style.chr.del.reset();
            style.chr.fmtChange.reset();
        }
    }
    // `sheet` and `parent` refer to the sheet as it was before this write, which make_mut may
    // replace; don't use them below this line.
    doc::upsert_style(session.document.styles.make_mut(), std::move(style));
    // Comes after the insertion because apply_style looks the id up in the sheet.
    TRY(apply_style(session, id));
    return json::Value::object({{"id", json::Value(id)}});
}

// Parses both property records before asking for the mutable style, so a malformed `chr` or `para`
// fails with nothing changed.
[[nodiscard]] Result<json::Value> styles_modify(Session& session, const json::Value& params)
{
    const std::string id = TRY(find_style(session, params));
    std::optional<doc::CharProps> chr;
    std::optional<doc::ParaProps> para;
    if (const auto* value = params.get("chr"))
        chr = TRY(read_record<doc::CharProps>(*value));
    if (const auto* value = params.get("para"))
        para = TRY(read_record<doc::ParaProps>(*value));
    auto* style = style_mut(session, id);
    if (!style)
        return tl::make_unexpected(bad("no such style"));
    if (const auto next = param_str(params, "next"))
        style->next = base::OptStr(*next);
    // A blank name is ignored, not refused, and the style keeps its old one.
    if (const auto name = param_str(params, "name"); name && !base::trim_whitespace(*name).empty())
        style->name = std::string(*name);
    // Laid over the existing properties instead of replacing them: a `chr` that gives just a size
    // leaves the style's font in place.
    if (chr)
        doc::overlay_char_props(style->chr, *chr);
    if (para)
        doc::overlay_para_props(style->para, *para);
    return selection_to_json(session);
}

// Removes a custom style together with its linked partner, then hands the content that used each
// of them to that style's own parent.
[[nodiscard]] Result<json::Value> styles_delete(Session& session, const json::Value& params)
{
    const std::string id = TRY(find_style(session, params));
    const auto* style = by_exact_id(session, id);
    // Tables refer to their styles from their own properties; the table-style deletion moves them
    // off the style and rebases the styles built on it.
    if (style->kind == doc::StyleKind::Table)
        return delete_table_style(session, id);
    if (style->builtin)
        return tl::make_unexpected(CommandError::failed("`" + id + "` is a built-in style and can't be deleted"));
    // Holds copied ids, since `style` and `other` point into the sheet and mustn't be used once
    // the first removal has run.
    std::vector<std::string> removing{id};
    if (style->linked) {
        const auto* other = by_exact_id(session, style->linked.view());
        // The partner goes too only if it is custom and links back. A built-in partner, or one
        // linked elsewhere, stays in the sheet.
        if (other && !other->builtin && other->linked && other->linked.view() == id)
            removing.push_back(other->id);
    }
    std::size_t restyled = 0;
    auto deleted = json::Value::array();
    for (const auto& name : removing) {
        // Returns the removed style, whose basedOn is still needed below to find the replacement.
        const auto removed = doc::remove_style(session.document.styles.make_mut(), name);
        if (!removed)
            continue;
        std::optional<std::string> replacement;
        if (removed->basedOn) {
            const auto* parent = by_exact_id(session, removed->basedOn.view());
            // The parent must be of the same kind. If "Note" is based on "Quote" and both are
            // paragraph styles, Note's paragraphs move to Quote; with a missing or different-kind
            // parent the replacement stays empty.
            if (parent && parent->kind == removed->kind)
                replacement = parent->id;
        }
        // Summed over both halves of a linked pair: if the two calls return 3 and 2, the reply
        // says 5.
        restyled += doc::restyle_document(session.document, name, replacement);
        deleted.push(json::Value(name));
    }
    return json::Value::object({{"deleted", std::move(deleted)}, {"restyled", json::Value(restyled)}});
}

[[nodiscard]] Result<json::Value> styles_manage(Session& session, const json::Value& params)
{
    // The default when `sort` is left out. An unknown word is refused below, not treated as this
    // default.
    StyleOrder order = StyleOrder::Recommended;
    if (const auto sort = param_str(params, "sort")) {
        if (*sort == "alphabetical")
            order = StyleOrder::Alphabetical;
        else if (*sort != "recommended")
            return tl::make_unexpected(bad("unknown sort `" + std::string(*sort) + "` (recommended|alphabetical)"));
    }
    auto list = json::Value::array();
    for (auto& entry : style_manager_entries(session, order))
        list.push(std::move(entry));
    // The rows are returned to the caller and, separately, the interface is asked to open its
    // dialog. No style changes here.
    session.interface_requests.push_back(json::Value::object({{"open", "manageStyles"}}));
    return list;
}

[[nodiscard]] Result<json::Value> styles_set_visibility(Session& session, const json::Value& params)
{
    const std::string id = TRY(find_style(session, params));
    const auto gallery = param_bool(params, "gallery");
    const auto hidden = param_bool(params, "hidden");
    // Both are optional on their own, but a call with neither has nothing to set.
    if (!gallery && !hidden)
        return tl::make_unexpected(bad("give `gallery` and/or `hidden`"));
    auto* style = style_mut(session, id);
    if (hidden)
        style->hidden = *hidden;
    // Runs after `hidden`, so a request for the gallery wins: {"gallery": true, "hidden": true}
    // ends with `quick` set and `hidden` false. With gallery false, `hidden` is left alone.
    if (gallery) {
        style->quick = *gallery;
        if (*gallery)
            style->hidden = false;
    }
    // The same gallery rule as in manager_entry; keep the two alike, or this reply and the manager
    // will disagree.
    const bool table = style->kind == doc::StyleKind::Table;
    return json::Value::object({{"style", json::Value(id)},
                                {"inGallery", json::Value(style->quick && !style->hidden && !table)},
                                {"hidden", json::Value(style->hidden)}});
}

// A plain listing in sheet order. Unlike styles_manage it includes numbering styles and both
// halves of a linked pair, and it gives basedOn as an id instead of a name.
[[nodiscard]] Result<json::Value> styles_list(Session& session, const json::Value&)
{
    auto list = json::Value::array();
    for (const auto& style : session.document.styles->styles) {
        list.push(json::Value::object({{"id", json::Value(style.id)},
                                       {"name", json::Value(style.name)},
                                       {"kind", json::Value(std::string(kind_name(style.kind)))},
                                       {"quick", json::Value(style.quick)},
                                       {"basedOn", style.basedOn ? json::Value(std::string(style.basedOn.view()))
                                                                 : json::Value()}}));
    }
    return list;
}

[[nodiscard]] Result<json::Value> styles_pane(Session& session, const json::Value&)
{
    // Flips the pane, whereas styles_apply without a style sets it open however often it is
    // called.
    session.view.stylesPane = !session.view.stylesPane;
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> styles_apply(Session& session, const json::Value& params)
{
    const auto* style = params.get("style");
    // A missing `style` opens the pane; one that is present but blank or not a string is an error.
    if (!style) {
        session.view.stylesPane = true;
        return json::Value::object({{"pane", true}});
    }
    const auto text = style->as_string();
    if (!text)
        return tl::make_unexpected(bad("`style` must be a string (name or id)"));
    if (base::trim_whitespace(*text).empty())
        return tl::make_unexpected(bad("`style` must not be empty"));
    // Goes through the executor instead of calling apply_style, so the change runs as "para.style"
    // under that command's own registration. This command is registered without kStyleChange.
    return execute(session, "para.style", json::Value::object({{"style", std::string(*text)}}));
}

[[nodiscard]] Result<json::Value> styles_add_to_gallery(Session& session, const json::Value& params)
{
    const std::string id = TRY(find_style(session, params));
    // The dereference relies on find_style having just found this id in the same sheet. Only
    // `quick` changes: a hidden style stays hidden, unlike with styles_set_visibility and gallery
    // true.
    style_mut(session, id)->quick = param_bool(params, "value").value_or(true);
    return selection_to_json(session);
}

constexpr CommandTraits kStyleChange{.protection = ProtectionClass::Formatting};

constexpr ParamSpec kStyleParam{.name = "style", .type = ParamType::String, .required = true, .description = "a style's id or name"};
constexpr ParamSpec kCreateParams[] = {
    {.name = "name", .type = ParamType::String, .required = true},
    {.name = "basedOn", .type = ParamType::String},
    {.name = "fromSelection", .type = ParamType::Boolean, .description = "take the selection's formatting"},
};
constexpr ParamSpec kModifyParams[] = {
    kStyleParam,
    {.name = "chr", .type = ParamType::Object, .description = "character properties"},
    {.name = "para", .type = ParamType::Object, .description = "paragraph properties"},
    {.name = "name", .type = ParamType::String},
    {.name = "next", .type = ParamType::String, .description = "the style of the paragraph after"},
};
constexpr ParamSpec kUpdateToMatchParams[] = {
    {.name = "style", .type = ParamType::String, .description = "left out: the selection's paragraph style"}};
constexpr ParamSpec kDeleteParams[] = {kStyleParam};
// Keep in step with the words styles_manage compares against; a name added here alone would still
// be refused there.
constexpr std::string_view kSortNames[] = {"recommended", "alphabetical"};
constexpr ParamSpec kManageParams[] = {{.name = "sort", .type = ParamType::String, .choices = kSortNames}};
// At least one of gallery and hidden.
constexpr ParamSpec kVisibilityParams[] = {
    kStyleParam,
    {.name = "gallery", .type = ParamType::Boolean, .description = "shown in the Styles gallery"},
    {.name = "hidden", .type = ParamType::Boolean, .description = "hidden from style lists"},
};
constexpr ParamSpec kApplyParams[] = {
    {.name = "style", .type = ParamType::String, .description = "left out, the Apply Styles box opens"}};
// The fallback text states the default that styles_add_to_gallery applies with value_or(true).
constexpr ParamSpec kAddToGalleryParams[] = {
    kStyleParam, {.name = "value", .type = ParamType::Boolean, .fallback = "true", .description = "false takes it out"}};

// Each row describes its parameters twice, as JSON-like text and as a ParamSpec array. When a
// handler reads a new parameter, both need it.
constexpr std::array kStyleCommands = {
    CommandSpec{"styles.create", "Create a Style", "Home › Styles", "",
                R"({"name": string, "basedOn"?: string, "fromSelection"?: bool})", always_available, styles_create,
                true, kStyleChange, declare_params(kCreateParams)},
    CommandSpec{"styles.modify", "Modify Style", "Home › Styles", "",
                R"({"style": string, "chr"?: CharProps, "para"?: ParaProps, "name"?: string, "next"?: string})",
                always_available, styles_modify, true, kStyleChange, declare_params(kModifyParams)},
    CommandSpec{"styles.updateToMatch", "Update Style to Match Selection", "Home › Styles", "",
                R"({"style"?: string})", always_available, styles_update_to_match, true, kStyleChange,
                declare_params(kUpdateToMatchParams)},
    CommandSpec{"styles.delete", "Delete Style", "Home › Styles", "",
                R"({"style": string (name or id; custom styles only)})", always_available, styles_delete, true,
                kStyleChange, declare_params(kDeleteParams)},
    CommandSpec{"styles.manage", "Manage Styles", "Home › Styles", "",
                R"({"sort"?: "recommended|alphabetical"} → [{id, name, type: "paragraph|character|linked|table", builtIn, inGallery, hidden, basedOn, priority, format}])",
                always_available, styles_manage, false, {}, declare_params(kManageParams)},
    CommandSpec{"styles.setVisibility", "Show or Hide Style", "Home › Styles", "",
                R"({"style": string, "gallery"?: bool (Styles gallery, w:qFormat), "hidden"?: bool (hidden from style lists, w:semiHidden)})",
                always_available, styles_set_visibility, true, kStyleChange, declare_params(kVisibilityParams)},
    CommandSpec{"styles.list", "Styles", "Home › Styles", "", "{}", always_available, styles_list, false, {},
                kNoParams},
    CommandSpec{"styles.pane", "Styles Pane", "Home › Styles", "Mod+Alt+Shift+S", "{}", always_available, styles_pane,
                false, {}, kNoParams},
    CommandSpec{"styles.apply", "Apply Styles", "Home › Styles", "Mod+Shift+S", R"({"style"?: string (name or id)})",
                always_available, styles_apply, false, {}, declare_params(kApplyParams)},
    CommandSpec{"styles.addToGallery", "Add to Style Gallery", "Home › Styles", "",
                R"({"style": string (name or id), "value"?: bool (default true; false takes it out)})", always_available,
                styles_add_to_gallery, true, kStyleChange, declare_params(kAddToGalleryParams)},
};

}

// Takes an id or a display name, since apply_style does the lookup. Despite the function's name, a
// character style is accepted too and goes to the selected text.
Result<json::Value> para_style(Session& session, const json::Value& params)
{
    const auto given = TRY(required_string(params, "style"));
    return apply_style(session, given);
}

// This and the three heading functions need their style to exist in the document's sheet;
// otherwise they return apply_style's "no style" error.
Result<json::Value> para_normal(Session& session, const json::Value& params) { return fixed_style<kNormal>(session, params); }
Result<json::Value> para_heading1(Session& session, const json::Value& params)
{
    return fixed_style<kHeading1>(session, params);
}
Result<json::Value> para_heading2(Session& session, const json::Value& params)
{
    return fixed_style<kHeading2>(session, params);
}
Result<json::Value> para_heading3(Session& session, const json::Value& params)
{
    return fixed_style<kHeading3>(session, params);
}

// Collects the styles with their sort keys, sorts them and only then builds the JSON rows.
// Numbering styles are left out.
std::vector<json::Value> style_manager_entries(const Session& session, StyleOrder order)
{
    // Holds the lower-cased name, so it is computed once per style and not in each comparison.
    struct Listed {
        const doc::Style* style;
        std::string lower_name;
        std::uint32_t priority;
    };
    std::vector<Listed> listed;
    for (const auto& style : session.document.styles->styles) {
        if (style.kind == doc::StyleKind::Numbering)
            continue;
        // The paragraph half stands for the pair and is listed as "linked"; without this check the
        // pair would show up twice.
        if (style.kind == doc::StyleKind::Character && links_back(session, style, doc::StyleKind::Paragraph))
            continue;
        listed.push_back({&style, base::unicode_lower(style.name), style.priority.value_or(kUnsetPriority)});
    }
    // In recommended order 9 comes before 50, and a style without a priority ties with one set to
    // 99, so names decide. Alphabetical order skips priorities. The stable sort keeps sheet order
    // for names that differ only in case.
    std::stable_sort(listed.begin(), listed.end(), [order](const Listed& a, const Listed& b) {
        if (order == StyleOrder::Recommended && a.priority != b.priority)
            return a.priority < b.priority;
        return a.lower_name < b.lower_name;
    });
    std::vector<json::Value> out;
    for (const auto& item : listed)
        out.push_back(manager_entry(session, *item.style));
    return out;
}

// The span points at a constexpr array with static storage, so callers may keep it.
std::span<const CommandSpec> style_commands() { return kStyleCommands; }

}
