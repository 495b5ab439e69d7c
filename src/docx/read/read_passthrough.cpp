/*
 * Collects the parts and markup that the document model does not hold, so that they can be written
 * back on saving. Raw bytes and small tab-separated manifests go into the document's passthrough
 * map under their keys. embed_part follows relationships from a starting part and records what it
 * reaches in the context's registry. capture_graphic_xml and keep_run_markup add to that same
 * registry, so they must run before read_passthrough, which gathers the remaining roots and writes
 * the registry's manifest at its end.
 */
#include "docx/read/read_passthrough.h"

#include "base/utf8.h"
#include "docx/package/kept_parts.h"
#include "docx/read/read_docx.h"
#include "docx/package/settings_merge.h"
#include "docx/warnings.h"
#include "docx/xml.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace calvera::docx {

namespace {

constexpr std::size_t kMaxVbaRelated = 64;
// Bounds each relationship list on its own and counts the relationships looked at, whether or not
// they end up kept.
constexpr std::size_t kMaxRootRelationships = 1024;
// Limits the different ids that one captured element may name; a repeated id counts once.
constexpr std::size_t kMaxCaptureIds = 64;
// This is 1 MiB, measured with the added namespace declarations included.
constexpr std::size_t kMaxCaptureBytes = 1048576;
constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kSettingsType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";

// Relationship kinds (the last segment of the type) that some step of the reader handles.
constexpr std::array<std::string_view, 36> kKnownKinds = {
    "officeDocument",   "core-properties",    "extended-properties", "custom-properties", "styles",
    "numbering",        "settings",           "theme",               "fontTable",         "footnotes",
    "endnotes",         "comments",           "commentsExtended",    "commentsIds",       "commentsExtensible",
    "customXml",        "vbaProject",         "header",              "footer",            "image",
    "hyperlink",        "oleObject",          "package",             "chart",             "chartEx",
    "diagramData",      "diagramDrawing",     "diagramLayout",       "diagramQuickStyle", "diagramColors",
    "video",            "audio",              "media",               "control",           "subDocument",
    "ink",
};

// A name as a warning shows it: in double quotes, with quotes, backslashes and controls escaped.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static constexpr char digits[] = "0123456789abcdef";
                out += "\\u{";
                if (static_cast<unsigned char>(c) >= 0x10)
                    out += '1';
                out += digits[static_cast<unsigned char>(c) & 15];
                out += '}';
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

// The content types are read on first use and then kept in the context, so the returned reference
// stays good between calls.
const ContentTypes& content_types(ReaderContext& ctx)
{
    if (!ctx.embedded.contentTypes)
        ctx.embedded.contentTypes = read_content_types(ctx.package);
    return *ctx.embedded.contentTypes;
}

// With replace off, the first bytes stored under a key stay, so a part reached by two routes is
// not stored over.
void keep_bytes(ReaderContext& ctx, std::string_view key, const base::Bytes& bytes, bool replace)
{
    auto& map = ctx.doc.passthrough.make_mut();
    if (replace || !map.contains(std::string(key)))
        map.insert_or_assign(std::string(key), bytes);
}

// Callers build a manifest whole before storing it, so a second text for the same key replaces the
// first instead of being added to it.
void keep_text(ReaderContext& ctx, std::string_view key, const std::string& text)
{
    ctx.doc.passthrough.make_mut().insert_or_assign(std::string(key),
                                                    base::make_bytes(std::vector<std::uint8_t>(text.begin(), text.end())));
}

// Fields are not escaped here. A tab or line break inside one would shift the columns or split the
// record, which is why callers test theirs with has_line_break_or_tab first.
void append_line(std::string& out, std::initializer_list<std::string_view> fields)
{
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            out += '\t';
        out += field;
        first = false;
    }
    out += '\n';
}

// Takes what follows the last slash, so the settings type above gives "settings"; a type without a
// slash is returned whole.
std::string_view kind_of(std::string_view type)
{
    const std::size_t slash = type.rfind('/');
    return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

// Because the last segment alone is compared, types that differ just in their namespace base count
// as the same kind.
bool is_unmodelled_kind(const Relationship& rel)
{
    return std::find(kKnownKinds.begin(), kKnownKinds.end(), kind_of(rel.rel_type)) == kKnownKinds.end();
}

bool ends_with_ignore_case(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           base::equals_ignore_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

// A kept part is written back as it came, so one that claims to be XML and is not well-formed
// would make the saved package malformed: it is left out, with a warning, instead.
bool well_formed_if_xml(std::string_view name, std::string_view type, const base::Bytes& bytes)
{
    const std::string lower_type = base::to_ascii_lower(type);
    // Either the name or the content type is enough to claim XML, so a part named data.bin with
    // type image/svg+xml is parsed too.
    const bool is_xml = ends_with_ignore_case(name, ".xml") || ends_with_ignore_case(name, ".rels") ||
                        lower_type.ends_with("/xml") || lower_type.ends_with("+xml");
    if (!is_xml)
        return true;
    // The parse is just a test: its tree is dropped, and the original bytes are what gets kept.
    auto parsed = parse_part_xml(name, std::span<const std::uint8_t>(bytes->data(), bytes->size()));
    if (parsed)
        return true;
    warn(kReadLogTarget, "docx: not keeping part " + std::string(name) + " for saving: " + parsed.error().message());
    return false;
}

// Which ids a walk collects: all, or only those of the markup that its XML text keeps. Elements of
// unknown namespaces are left out of the text, so the ids only they name are neither renamed nor
// recorded.
enum class IdScope : std::uint8_t { All, Written };

// Gathers the values of r: attributes and of o:relid, each once, in the order they are first met.
// rename_relationship_ids selects attributes by the same test, so the two must be changed
// together.
void collect_ids(const XmlNode& node, std::vector<std::string>& ids, std::size_t depth, bool& overflow,
                 std::size_t limit, IdScope scope)
{
    // A name that starts with "?:" belongs to an unknown namespace. In the Written scope its whole
    // subtree is skipped, because the XML text leaves it out as well.
    if (depth > kMaxXmlWalkDepth || overflow || (scope == IdScope::Written && node.name.starts_with("?:")))
        return;
    for (const auto& [key, value] : node.attrs) {
        if (!key.starts_with("r:") && key != "o:relid")
            continue;
        if (std::find(ids.begin(), ids.end(), value) != ids.end())
            continue;
        // Only a further new id overflows: with a limit of 64 the 64th is stored, and the 65th
        // different one sets the flag, which also stops the rest of the walk.
        if (ids.size() >= limit) {
            overflow = true;
            return;
        }
        ids.push_back(value);
    }
    for (const auto& child : node.children)
        if (const XmlNode* element = child.element())
            collect_ids(*element, ids, depth + 1, overflow, limit, scope);
}

// The first match wins if an id is repeated. The pointer leads into the caller's list and lasts no
// longer than that list does.
const Relationship* rel_with_id(std::span<const Relationship> rels, std::string_view id)
{
    for (const auto& rel : rels)
        if (rel.id == id)
            return &rel;
    return nullptr;
}

// One pass of the roots steps over a relationship list; `wanted` decides which relationships it
// looks at, and only those count against the per-list bound.
template <typename Wanted>
void keep_roots(ReaderContext& ctx, std::string& lines, std::string_view label, std::span<const Relationship> rels,
                Wanted wanted)
{
    // Counting starts after the filter, so unwanted relationships do not use up the bound, while
    // wanted ones with unusable fields or failed parts do.
    std::size_t examined = 0;
    for (const Relationship& rel : rels) {
        if (rel.external || !wanted(rel))
            continue;
        if (examined++ >= kMaxRootRelationships)
            break;
        if (rel.rel_type.empty() || rel.target.empty() || has_line_break_or_tab(rel.rel_type) ||
            has_line_break_or_tab(rel.target))
            continue;
        // A line is written only once its part is in the registry, so the manifest does not name a
        // root that was not kept.
        if (!embed_part(ctx, rel.target))
            continue;
        append_line(lines, {label, rel.rel_type, rel.target});
    }
}

}  // namespace

// Registers a single part with its content type but without relationships, which embed_part fills
// in afterwards. When it returns false, neither the registry nor the passthrough map has changed.
bool store_embedded_part(ReaderContext& ctx, std::string_view name)
{
    const std::string lower = base::to_ascii_lower(name);
    // The main part, relationship parts and the content type list describe the package itself, so
    // they are not carried as somebody else's content. A tab or line break in a name would break
    // the manifest.
    if (has_line_break_or_tab(name) || lower.ends_with(".rels") || lower == "[content_types].xml" ||
        base::equals_ignore_ascii_case(name, ctx.mainPart)) {
        warn(kEmbedLogTarget, "docx: not carrying part " + std::string(name) + " for an embedded object");
        return false;
    }
    if (ctx.embedded.registry.size() >= kMaxKeptParts) {
        warn(kEmbedLogTarget,
             "docx: more than " + std::to_string(kMaxKeptParts) + " parts for embedded objects; the rest are dropped");
        return false;
    }
    // Bytes are read only when parts are to be kept. Otherwise a test for existence takes the
    // place of the read, so a missing part is refused in both modes.
    const bool carried = current_carried_parts() == CarriedParts::Kept;
    const base::Bytes* bytes = carried ? read_part_bytes(ctx.package, name) : nullptr;
    if (carried ? (!bytes || !*bytes) : !has_part(ctx.package, name)) {
        warn(kEmbedLogTarget, "docx: part " + std::string(name) + " of an embedded object is missing");
        return false;
    }
    std::string type = content_type_for_part(content_types(ctx), name).value_or(std::string(kOctetStream));
    // The type becomes a manifest field as well, so one that is empty or would break the line
    // gives way to the generic type.
    if (type.empty() || has_line_break_or_tab(type))
        type = kOctetStream;
    // Nothing the caller writes carries the part: it is named, so the walk goes on as it would,
    // and its bytes are never inflated.
    if (!carried) {
        ctx.embedded.registry.insert_or_assign(std::string(name), KeptPart{std::move(type), {}});
        return true;
    }
    if (!well_formed_if_xml(name, type, *bytes))
        return false;
    keep_bytes(ctx, name, *bytes, false);
    ctx.embedded.registry.insert_or_assign(std::string(name), KeptPart{std::move(type), {}});
    return true;
}

// The result tells whether the part itself is registered. The parts it leads to are optional: one
// that cannot be stored costs its relationship, not the whole walk.
bool embed_part(ReaderContext& ctx, std::string_view name)
{
    if (ctx.embedded.registry.contains(name))
        return true;
    if (!store_embedded_part(ctx, name))
        return false;
    // An explicit stack takes the place of recursion, so a long chain of parts cannot exhaust the
    // call stack. Parts are registered before they are pushed, which ends cycles: if A names B and
    // B names A, reading B finds A registered and records just the relationship.
    std::vector<std::string> work{std::string(name)};
    while (!work.empty()) {
        const std::string source = std::move(work.back());
        work.pop_back();
        std::vector<Relationship> kept;
        for (Relationship& rel : read_relationships(ctx.package, source)) {
            // The cap looks at relationships kept so far, so those skipped below do not count
            // towards it.
            if (kept.size() >= kMaxKeptPartRelationships) {
                warn(kEmbedLogTarget, "docx: part " + source + " has more than " +
                                          std::to_string(kMaxKeptPartRelationships) +
                                          " relationships; the rest are dropped");
                break;
            }
            if (has_line_break_or_tab(rel.id) || has_line_break_or_tab(rel.rel_type) ||
                has_line_break_or_tab(rel.target))
                continue;
            // Of several relationships with the same id the first is kept, which matches how
            // rel_with_id searches.
            if (rel_with_id(kept, rel.id))
                continue;
            // An external target has no part in the package, so its relationship is kept as it
            // stands. A part that is already registered is not queued again.
            if (!rel.external && !ctx.embedded.registry.contains(rel.target)) {
                if (!store_embedded_part(ctx, rel.target))
                    continue;
                work.push_back(rel.target);
            }
            kept.push_back(std::move(rel));
        }
        // The entry is looked up only now because storing the targets has added others to the
        // registry since this part was registered.
        if (auto it = ctx.embedded.registry.find(source); it != ctx.embedded.registry.end())
            it->second.rels = std::move(kept);
    }
    return true;
}

// No value means more ids than the limit allows, which callers must tell apart from an empty list,
// where the element names none.
std::optional<std::vector<std::string>> collect_relationship_ids(const XmlNode& node, std::size_t limit)
{
    std::vector<std::string> ids;
    bool overflow = false;
    collect_ids(node, ids, 0, overflow, limit, IdScope::All);
    if (overflow)
        return std::nullopt;
    return ids;
}

// Ink parts share their relationship kind with custom XML, so the kind alone does not decide; the
// content type does.
bool names_ink_part(ReaderContext& ctx, std::span<const Relationship> rels, std::string_view id)
{
    const Relationship* rel = rel_with_id(rels, id);
    if (!rel || rel->external || !rel_type_matches(rel->rel_type, kRelCustomXml))
        return false;
    return content_type_for_part(content_types(ctx), rel->target) == "application/inkml+xml";
}

// Produces XML for one element that can be parsed by itself, away from the root that declared its
// prefixes. All namespaces in the table are declared, used or not. There is no value when the
// element writes as nothing or the result is too large.
std::optional<std::string> standalone_fragment(const XmlNode& node)
{
    std::string body;
    write_xml_tree(node, body);
    if (body.empty())
        return std::nullopt;
    std::string declarations;
    for (const auto& [prefix, uri] : kNamespaces) {
        declarations += " xmlns:";
        declarations += prefix;
        declarations += "=\"";
        xml_escape_into(declarations, uri);
        declarations += '"';
    }
    // The text begins with an angle bracket and the element name, so this offset lies directly
    // after the name: for w:p it is 1 + 3 = 4, just before any attributes.
    body.insert(1 + node.name.size(), declarations);
    if (body.size() > kMaxCaptureBytes)
        return std::nullopt;
    return body;
}

// The ids inside the element are all or nothing: if one has no relationship, or its part cannot be
// embedded, the result is empty, since the fragment would hold a reference that leads nowhere.
doc::Shared<doc::Embedded> capture_graphic_xml(ReaderContext& ctx, const XmlNode& element,
                                               std::span<const Relationship> rels,
                                               std::span<const std::string> extra_ids)
{
    auto ids = collect_relationship_ids(element, kMaxCaptureIds);
    if (!ids)
        return {};
    doc::Embedded embedded;
    for (const std::string& id : *ids) {
        const Relationship* rel = rel_with_id(rels, id);
        if (!rel)
            return {};
        if (!rel->external && !embed_part(ctx, rel->target))
            return {};
        embedded.refs.push_back({rel->id, rel->rel_type, rel->target, rel->external});
    }
    // Extra ids are optional by contrast: one that is already covered, unknown, external or
    // impossible to embed is passed over and the capture goes on.
    for (const std::string& id : extra_ids) {
        if (std::find(ids->begin(), ids->end(), id) != ids->end())
            continue;
        const Relationship* rel = rel_with_id(rels, id);
        if (!rel || rel->external || !embed_part(ctx, rel->target))
            continue;
        embedded.refs.push_back({rel->id, rel->rel_type, rel->target, false});
    }
    auto fragment = standalone_fragment(element);
    if (!fragment)
        return {};
    embedded.xml = std::move(*fragment);
    return doc::Shared<doc::Embedded>(std::move(embedded));
}

// Stops at the same depth as collect_ids, so no id the collector could reach is left unrenamed.
void rename_relationship_ids(XmlNode& node, const std::vector<std::pair<std::string, std::string>>& names,
                             std::size_t depth)
{
    if (depth > kMaxXmlWalkDepth)
        return;
    for (auto& [key, value] : node.attrs) {
        if (!key.starts_with("r:") && key != "o:relid")
            continue;
        for (const auto& [from, to] : names)
            if (value == from) {
                value = to;
                // Each value is replaced at most once. Without this break, the pairs a to b and b
                // to c would turn a into c.
                break;
            }
    }
    for (auto& child : node.children)
        if (XmlNode* element = child.element())
            rename_relationship_ids(*element, names, depth + 1);
}

// A relationship id has meaning just within its own part, so kept markup is given ids of its own.
// The function returns the text with the new ids and records their relationships in the store.
// Markup with no ids, or with too many, is returned with its ids unchanged.
std::string keep_run_markup(ReaderContext& ctx, const XmlNode& element, std::span<const Relationship> rels)
{
    std::vector<std::string> ids;
    bool overflow = false;
    collect_ids(element, ids, 0, overflow, kMaxCaptureIds, IdScope::Written);
    if (overflow || ids.empty())
        return element.to_xml();
    std::vector<std::pair<std::string, std::string>> names;
    for (const std::string& id : ids) {
        EmbeddedPartStore& store = ctx.embedded;
        // The counter lives in the context, not in this call, so rId5 from two different parts can
        // become rIdK1 and rIdK2 without a clash.
        std::string name = "rIdK" + std::to_string(++store.markupIds);
        const Relationship* rel = rel_with_id(rels, id);
        const bool usable = rel && !has_line_break_or_tab(rel->rel_type) && !has_line_break_or_tab(rel->target) &&
                            !rel->rel_type.empty() && !rel->target.empty() &&
                            (rel->external || embed_part(ctx, rel->target));
        // The last field tells an external target, E, from a part inside the package, I.
        if (usable)
            append_line(store.markupRels, {name, rel->rel_type, rel->target, rel->external ? "E" : "I"});
        // An id that cannot be carried is renamed too but has no recorded line, so its old text
        // cannot be mistaken for the id of an unrelated relationship.
        names.emplace_back(id, std::move(name));
    }
    // The caller's tree is const and stays as it was; the renaming works on a copy.
    XmlNode copy = element;
    rename_relationship_ids(copy, names, 0);
    return copy.to_xml();
}

// Keeps the macro project and the parts it names directly. The first project relationship decides,
// and the bytes go under a fixed key whatever the part was called in the package.
void keep_vba_project(ReaderContext& ctx, std::span<const Relationship> main_rels)
{
    const Relationship* project = nullptr;
    for (const Relationship& rel : main_rels) {
        if (rel.rel_type == kRelVbaProject) {
            project = &rel;
            break;
        }
    }
    if (!project || project->external)
        return;
    const base::Bytes* bytes = read_part_bytes(ctx.package, project->target);
    if (!bytes || !*bytes || (*bytes)->empty())
        return;
    keep_bytes(ctx, kVbaProjectPart, *bytes, true);

    const ContentTypes& types = content_types(ctx);
    std::string manifest;
    std::size_t carried = 0;
    // This goes one level deep: relationships of the related parts are not followed.
    for (const Relationship& rel : read_relationships(ctx.package, project->target)) {
        if (rel.external)
            continue;
        std::string target = rel.target;
        // The prefix is matched without regard to case and then rewritten, because the test below
        // is exact: "Word/vbaData.xml" becomes "word/vbaData.xml".
        if (target.size() >= 5 && base::equals_ignore_ascii_case(std::string_view(target).substr(0, 5), "word/"))
            target.replace(0, 5, "word/");
        const std::string type = content_type_for_part(types, target).value_or(std::string(kOctetStream));
        // A related part must lie under word/ and must not be the project, under its package name
        // or its fixed key, since both share one map. The three manifest fields must also fit on
        // one line.
        const bool refused = !target.starts_with("word/") || target == "word/" || ends_with_ignore_case(target, ".rels") ||
                             base::equals_ignore_ascii_case(target, project->target) ||
                             base::equals_ignore_ascii_case(target, kVbaProjectPart) || rel.rel_type.empty() ||
                             has_line_break_or_tab(rel.rel_type) || has_line_break_or_tab(target) ||
                             has_line_break_or_tab(type);
        if (refused) {
            // A refused name may contain the very control characters it was refused for, so it is
            // quoted for the log.
            warn(kReadLogTarget, "docx: not carrying VBA-related part " + quoted(target));
            continue;
        }
        const base::Bytes* part = read_part_bytes(ctx.package, target);
        if (!part || !*part) {
            warn(kReadLogTarget, "docx: VBA-related part " + target + " is missing; keeping the project without it");
            continue;
        }
        // Parts that were refused, missing or malformed do not count. Once 64 are carried, the
        // next one that exists ends the loop.
        if (carried >= kMaxVbaRelated) {
            warn(kReadLogTarget, "docx: more than " + std::to_string(kMaxVbaRelated) +
                                     " VBA-related parts; the rest are dropped");
            break;
        }
        if (!well_formed_if_xml(target, type, *part))
            continue;
        append_line(manifest, {rel.rel_type, target, type});
        keep_bytes(ctx, target, *part, false);
        ++carried;
    }
    if (!manifest.empty())
        keep_text(ctx, kVbaRelatedKey, manifest);
}

void keep_custom_xml_roots(ReaderContext& ctx, std::span<const Relationship> package_rels,
                           std::span<const Relationship> main_rels)
{
    const bool has_sources = !ctx.doc.sources->empty();
    auto wanted = [&](const Relationship& rel) {
        if (!rel_type_matches(rel.rel_type, kRelCustomXml))
            return false;
        // Candidates are parsed just when the model holds sources; without them a Sources part is
        // kept like any other. A part that does not parse is not excluded here.
        if (has_sources) {
            // Bibliography sources are already in the model; their part is written from it.
            if (auto root = read_xml_part(ctx.package, rel.target); root && *root && (*root)->local_name() == "Sources")
                return false;
        }
        return true;
    };
    std::string lines;
    // P marks roots from the package's relationships and D those from the main document's.
    keep_roots(ctx, lines, "P", package_rels, wanted);
    keep_roots(ctx, lines, "D", main_rels, wanted);
    if (!lines.empty())
        keep_text(ctx, kCustomXmlRootsKey, lines);
}

// Looks for the id together with its double quotes, so rId7 is not found inside "rId70". This is a
// plain text search, so any attribute with exactly that value counts as naming it.
std::vector<std::string> unmodelled_ids_named_in(std::string_view main_text, std::span<const Relationship> main_rels)
{
    std::vector<std::string> named;
    for (const Relationship& rel : main_rels) {
        if (is_unmodelled_kind(rel) && main_text.find("\"" + rel.id + "\"") != std::string_view::npos)
            named.push_back(rel.id);
    }
    return named;
}

// The list of ids in the context has to be filled before this call. A main document relationship
// that the text names is not a free-standing root, so the D pass leaves it out; the P pass has no
// such filter.
void keep_unmodelled_roots(ReaderContext& ctx, std::span<const Relationship> package_rels,
                           std::span<const Relationship> main_rels)
{
    const std::vector<std::string>& named = ctx.unmodelledIdsInMain;
    std::string lines;
    keep_roots(ctx, lines, "P", package_rels, is_unmodelled_kind);
    keep_roots(ctx, lines, "D", main_rels, [&](const Relationship& rel) {
        return is_unmodelled_kind(rel) && std::find(named.begin(), named.end(), rel.id) == named.end();
    });
    if (!lines.empty())
        keep_text(ctx, kUnmodelledRootsKey, lines);
}

// The markup relationships are written even when the registry is empty, because kept markup may
// name external targets alone.
void keep_embedded_parts(ReaderContext& ctx)
{
    if (!ctx.embedded.markupRels.empty())
        keep_text(ctx, kKeptMarkupRelsKey, ctx.embedded.markupRels);
    if (ctx.embedded.registry.empty())
        return;
    keep_text(ctx, kEmbeddedPartsKey, embedded_parts_manifest(ctx.embedded.registry));
}

// The manifest step must stay last, since the custom XML and unmodelled steps still add parts to
// the registry. The macro step stores its bytes directly and does not use the registry.
void read_passthrough(ReaderContext& ctx, std::span<const Relationship> package_rels,
                      std::span<const Relationship> main_rels)
{
    keep_vba_project(ctx, main_rels);
    keep_custom_xml_roots(ctx, package_rels, main_rels);
    keep_unmodelled_roots(ctx, package_rels, main_rels);
    keep_embedded_parts(ctx);
}

void keep_settings_original(ReaderContext& ctx, std::span<const Relationship> main_rels)
{
    for (const Relationship& rel : main_rels) {
        if (!rel_type_matches(rel.rel_type, kSettingsType))
            continue;
        if (rel.external)
            return;
        // The original bytes are kept only if the settings text calls for it, so in other cases
        // the key stays absent.
        if (const base::Bytes* bytes = read_part_bytes(ctx.package, rel.target); bytes && *bytes)
            if (settings_need_keeping(bytes_text(*bytes)))
                keep_bytes(ctx, kSettingsOrigKey, *bytes, true);
        // The first settings relationship decides, even when its part is missing or does not need
        // keeping.
        return;
    }
}

}
