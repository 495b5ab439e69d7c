/*
 * Opens a zip archive as a table of parts by name and answers questions about it: bytes, XML,
 * content types, relationships and notes. Opening on demand reads only the directory and leaves
 * null bytes in the table, with shared state beside it from which a lookup inflates the part on
 * first use, under a mutex. Opening whole runs the same steps, then inflates everything in archive
 * order and drops that state. Relationship targets are resolved to part names as they are read, so
 * they can go straight into the lookups. An on-demand table only views the archive bytes, so the
 * caller must keep those alive as long as the table.
 */
#include "docx/package/package.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/wordml_names.h"
#include "zip/zip_reader.h"
#include "docx/warnings.h"
#include "docx/xml.h"

#include <algorithm>
#include <mutex>

namespace calvera::docx {

namespace {

std::string_view strip_leading_slashes(std::string_view name)
{
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    return name;
}

// ECMA-376 Part 2 §6.2.2.3: no segment of a part name is ".."; a name that climbs out of the package
// would also escape the folder of anything that later unpacks or rewrites it.
bool climbs_out(std::string_view name)
{
    std::size_t start = 0;
    while (start <= name.size()) {
        // A backslash separates too, so "word\..\x" is caught like "word/../x". Only a segment
        // that is exactly ".." counts; "a..b" passes.
        auto end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// The one form in which content type keys are both stored and looked up: "/word/Document.xml"
// becomes "word/document.xml".
std::string normalise_key(std::string_view key)
{
    return base::to_ascii_lower(strip_leading_slashes(key));
}

std::string folder_of(std::string_view name)
{
    auto slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
}

// Adds to segments already there, so a ".." in a target can remove a folder of its source. At the
// root a ".." has nothing to remove and is dropped, so a result cannot climb above the package.
// The views point into `path`, which must outlive them.
void append_segments(std::vector<std::string_view>& segments, std::string_view path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        auto segment = path.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
}

// Gives the part name a relationship target means. From "word/document.xml",
// "../customXml/item1.xml#a" loses its fragment, then "word" is removed by "..", leaving
// "customXml/item1.xml". A target with a leading "/" starts from the root and ignores the source.
std::string resolve_target(std::string_view source, std::string_view target)
{
    target = target.substr(0, target.find('#'));
    std::vector<std::string_view> segments;
    // Declared outside the branch because `segments` holds views into it until the result is
    // joined.
    std::string folder;
    if (!target.starts_with('/')) {
        folder = folder_of(strip_leading_slashes(source));
        append_segments(segments, folder);
    }
    append_segments(segments, target);
    std::string out;
    for (auto segment : segments) {
        if (!out.empty())
            out += '/';
        out += segment;
    }
    return out;
}

// Unlike append_segments, this keeps "." and ".." as they are and drops only empty segments.
std::vector<std::string_view> split_segments(std::string_view name)
{
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        if (end > start)
            segments.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

std::string_view last_segment(std::string_view text)
{
    auto slash = text.rfind('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

}

// What an on-demand table needs to inflate its parts later. The mutex guards `pending` and
// `failure`, which change after opening; the other fields are set while opening and then left
// alone.
struct DeferredParts {
    struct Pending {
        std::size_t entry = 0;        // index into `entries`
        std::uint64_t cap = 0;        // the budget left to the part when the package was opened
        // Tells a part not yet read from one that was read and failed, since both have null bytes.
        bool tried = false;
        base::Bytes bytes;            // null until inflated, and when inflating failed
    };

    // A view, not a copy: the archive must stay in memory while parts may still be inflated.
    std::span<const std::uint8_t> archive;
    std::vector<zip::ZipEntry> entries;
    std::map<std::string, Pending, std::less<>> pending;  // by part name, as the table keys it
    std::size_t reserve = 0;
    // Owned by the caller and written whenever a part fails to inflate, which for an on-demand
    // table can be long after opening.
    std::vector<UnreadableEntry>* unreadable = nullptr;
    std::optional<DocxError> failure;
    std::mutex mutex;
};

namespace {

// Inflates one part with the bounds the package was opened with. The texts are those of a package
// read whole, so a damaged part reads the same whenever it is asked for.
const base::Bytes* inflate_pending(DeferredParts& deferred, const std::string& name, DeferredParts::Pending& part)
{
    // The caller holds the mutex, except in open_package, where nobody else can reach the state. A
    // second request gets the first result, good or bad, without touching the archive.
    if (part.tried)
        return part.bytes ? &part.bytes : nullptr;
    // Set before the read, so that a damaged part is reported once and not tried again.
    part.tried = true;
    const zip::ZipEntry& entry = deferred.entries[part.entry];
    const std::uint64_t declared = entry.size;
    // An entry that inflates past its declared size lies about itself, and the lie is how a small
    // package claims little and takes a great deal: the read stops one byte past it.
    const std::uint64_t wanted = std::min(part.cap, declared) + 1;
    auto read = zip::read_entry(deferred.archive, entry, wanted, deferred.reserve);
    if (!read) {
        std::string why = zip::zip_fault_text(read.error().fault);
        warn(kPackageLogTarget, "docx: zip entry " + name + " unreadable: " + why);
        if (deferred.unreadable)
            deferred.unreadable->push_back({name, std::move(why)});
        return nullptr;
    }
    std::vector<std::uint8_t>& data = read->data;
    std::optional<DocxError> crossed;
    // Opening let no entry through that declares more than its cap. With 100 bytes declared and a
    // cap of 1000, at most 101 are asked for, and getting 101 means the header understated the
    // size. When the declared size equals the cap, the same overrun is reported as the size limit
    // instead.
    if (data.size() > declared && declared < part.cap)
        crossed = DocxError::limit("part " + name + " inflates past the " + std::to_string(declared) +
                                   " bytes its header declares");
    else if (data.size() > part.cap)
        crossed = DocxError::limit("part " + name + " decompresses past the size limit");
    if (crossed) {
        // The first crossed limit is kept; later ones do not replace it.
        if (!deferred.failure)
            deferred.failure = std::move(crossed);
        return nullptr;
    }
    // The read leaves a byte of room at most for an honest entry; only a large slack is worth a copy.
    if (data.capacity() - data.size() > data.size() / 8)
        data.shrink_to_fit();
    part.bytes = base::make_bytes(std::move(data));
    return &part.bytes;
}

}

// Decides from the directory and entry headers alone, inflating nothing. A broken entry is
// skipped, but too many entries, a crossed size bound or a ".." segment refuses the whole package.
Result<PartTable> open_package_on_demand(std::span<const std::uint8_t> bytes, const PackageLimits& limits,
                                         std::vector<UnreadableEntry>* unreadable)
{
    auto directory = zip::read_directory(bytes);
    if (!directory)
        return tl::make_unexpected(DocxError::zip(zip::zip_fault_text(directory.error())));
    if (directory->size() > limits.max_entries)
        return tl::make_unexpected(DocxError::limit(std::to_string(directory->size()) + " zip entries"));

    auto deferred = std::make_shared<DeferredParts>();
    deferred->archive = bytes;
    deferred->entries = std::move(*directory);
    deferred->reserve = limits.max_reserve_bytes;
    deferred->unreadable = unreadable;
    PartTable table;
    // The budgets are spent on the sizes the directory declares, in its order: an entry cannot
    // inflate past its declared size without being refused, so nothing read later can overdraw
    // what is checked here.
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < deferred->entries.size(); ++i) {
        const zip::ZipEntry& entry = deferred->entries[i];
        // A skipped entry is only logged: it does not go into `unreadable` and takes nothing from
        // the budget.
        if (auto fault = zip::check_entry(bytes, entry)) {
            warn(kPackageLogTarget,
                 "docx: skipping unreadable zip entry " + std::to_string(i) + ": " + zip::zip_fault_text(*fault));
            continue;
        }
        // The smaller of the part bound and what is left of the total; the test before the
        // subtraction keeps the unsigned difference from wrapping. With a total of 500, 450 spent
        // and a part bound of 100, the cap is 50, so an entry declaring 60 passes the part check
        // below and fails the cap check.
        const std::uint64_t cap = std::min(total >= limits.max_total_bytes ? 0 : limits.max_total_bytes - total,
                                           limits.max_part_bytes);
        std::string_view entry_name = entry.name;
        // Folder entries are no parts and are passed over before they are charged or checked for
        // "..".
        if (entry_name.ends_with('/') || entry_name.ends_with('\\'))
            continue;
        std::string name(strip_leading_slashes(entry_name));
        if (climbs_out(name))
            return tl::make_unexpected(
                DocxError::zip("invalid Zip archive: part name " + name + " has a \"..\" segment"));
        const std::uint64_t declared = entry.size;
        if (declared > limits.max_part_bytes)
            return tl::make_unexpected(
                DocxError::limit("part " + name + " declares " + std::to_string(declared) + " bytes"));
        if (declared > cap)
            return tl::make_unexpected(DocxError::limit("part " + name + " decompresses past the size limit"));
        // Charged for every entry that gets this far, even when a later entry of the same name
        // replaces it.
        total += declared;
        // The last entry of a name wins, in this map and in the table alike. This line copies the
        // name and must come before the next one, which moves it away.
        deferred->pending.insert_or_assign(name, DeferredParts::Pending{i, cap, false, nullptr});
        // Null bytes with a pending record mean present but not yet read.
        table.insert_or_assign(std::move(name), nullptr);
    }
    table.deferred = std::move(deferred);
    return table;
}

// A part that crossed a limit looks to a lookup just like an unreadable one. Asking here after the
// lookups tells the two apart; the answer covers only parts requested so far.
std::optional<DocxError> deferred_failure(const PartTable& table)
{
    if (!table.deferred)
        return std::nullopt;
    std::lock_guard lock(table.deferred->mutex);
    return table.deferred->failure;
}

Result<PartTable> open_package(std::span<const std::uint8_t> bytes, const PackageLimits& limits,
                               std::vector<UnreadableEntry>* unreadable)
{
    PartTable table = TRY(open_package_on_demand(bytes, limits, unreadable));
    // Taking the state off the table makes the result a plain one that no longer needs the
    // archive. No lock is taken below because this function is now the only holder.
    std::shared_ptr<DeferredParts> deferred = std::move(table.deferred);
    // Entry order, so that the warnings come as the archive lists its parts.
    std::vector<std::pair<std::size_t, std::string>> order;
    order.reserve(deferred->pending.size());
    for (const auto& [name, part] : deferred->pending)
        order.emplace_back(part.entry, name);
    std::sort(order.begin(), order.end());
    // The map runs in name order, hence the sorted list. Each name came from `pending`, so the
    // find below cannot miss.
    for (const auto& [entry, name] : order) {
        auto& part = deferred->pending.find(name)->second;
        const base::Bytes* bytes = inflate_pending(*deferred, name, part);
        // A crossed limit fails the whole open, while a damaged entry merely loses its place in
        // the table.
        if (deferred->failure)
            return tl::make_unexpected(*deferred->failure);
        if (bytes)
            table.insert_or_assign(name, *bytes);
        else
            table.erase(name);
    }
    return table;
}

namespace {

// Returns the address of the bytes, either in the table or in the deferred state, and null only
// when inflating failed. A table entry with null bytes and no pending record comes back as a
// pointer to null bytes, so callers have to test both levels.
const base::Bytes* bytes_of_entry(const PartTable& table, const std::string& key, const base::Bytes& bytes)
{
    if (bytes || !table.deferred)
        return &bytes;
    DeferredParts& deferred = *table.deferred;
    std::lock_guard lock(deferred.mutex);
    auto pending = deferred.pending.find(key);
    if (pending == deferred.pending.end())
        return &bytes;
    return inflate_pending(deferred, key, pending->second);
}

}

// Tries the exact name first, then walks the table ignoring ASCII case, where the first match in
// table order wins. May inflate the part, so even a const table can do work and log here.
const base::Bytes* find_part(const PartTable& table, std::string_view name)
{
    name = strip_leading_slashes(name);
    if (auto it = table.find(name); it != table.end())
        return bytes_of_entry(table, it->first, it->second);
    for (const auto& [key, bytes] : table)
        if (key.size() == name.size() && base::equals_ignore_ascii_case(key, name))
            return bytes_of_entry(table, key, bytes);
    return nullptr;
}

// Answers without inflating, so it is cheap, but true does not promise that the part can be read:
// a damaged entry of an on-demand table still counts as present.
bool has_part(const PartTable& table, std::string_view name)
{
    name = strip_leading_slashes(name);
    const auto named = [&](const auto& entry) {
        if (entry.second)
            return true;
        if (!table.deferred)
            return false;
        std::lock_guard lock(table.deferred->mutex);
        return table.deferred->pending.contains(entry.first);
    };
    if (auto it = table.find(name); it != table.end())
        return named(*it);
    for (const auto& entry : table)
        if (entry.first.size() == name.size() && base::equals_ignore_ascii_case(entry.first, name))
            return named(entry);
    return false;
}

// Takes a part out of the table, inflating it first if needed. The entry goes even when its bytes
// turn out unreadable, and the result is then null, as it is for an unknown name.
base::Bytes extract_part(PartTable& table, std::string_view name)
{
    name = strip_leading_slashes(name);
    auto it = table.find(name);
    if (it == table.end())
        it = std::find_if(table.begin(), table.end(), [&](const auto& entry) {
            return entry.first.size() == name.size() && base::equals_ignore_ascii_case(entry.first, name);
        });
    if (it == table.end())
        return nullptr;
    const base::Bytes* found = bytes_of_entry(table, it->first, it->second);
    // Copied before the reset below, because `found` may point at the very field that is cleared
    // there.
    base::Bytes out = found ? *found : nullptr;
    if (table.deferred) {
        // Locked only now: bytes_of_entry takes the same mutex itself, and std::mutex must not be
        // locked twice by one thread.
        std::lock_guard lock(table.deferred->mutex);
        if (auto pending = table.deferred->pending.find(it->first); pending != table.deferred->pending.end())
            pending->second.bytes.reset();
    }
    // Last, since the lookup above still uses the key held in this entry.
    table.erase(it);
    return out;
}

// Three outcomes: a root, an empty optional when the part is absent or its bytes could not be
// read, and an error only when the bytes are there but do not parse.
Result<std::optional<XmlNode>> read_xml_part(const PartTable& table, std::string_view name)
{
    const base::Bytes* bytes = find_part(table, name);
    if (!bytes || !*bytes)
        return std::optional<XmlNode>();
    auto root = parse_xml(std::span<const std::uint8_t>(**bytes));
    if (!root)
        return tl::make_unexpected(std::move(root).error());
    return std::optional<XmlNode>(std::move(*root));
}

// Never fails: without a usable part both maps stay empty, and content_type_for_part then finds
// nothing.
ContentTypes read_content_types(const PartTable& table)
{
    ContentTypes types;
    auto root = read_xml_part(table, "[Content_Types].xml");
    if (!root) {
        warn(kPackageLogTarget, "docx: ignoring unreadable [Content_Types].xml: " + root.error().message());
        return types;
    }
    if (!*root)
        return types;
    for (const auto& child : (*root)->children) {
        const XmlNode* element = child.element();
        if (!element)
            continue;
        auto key = element->attr("PartName");
        if (!key)
            key = element->attr("Extension");
        auto content_type = element->attr("ContentType");
        if (!key || !content_type)
            continue;
        // Any element not named "Override" counts as a default, whichever of the two key
        // attributes it carries.
        auto& map = element->local_name() == "Override" ? types.overrides : types.defaults;
        // The first entry for a key stays; later duplicates are ignored.
        map.try_emplace(normalise_key(*key), std::string(*content_type));
    }
    return types;
}

// An override for the exact part beats the default for its extension. "/word/media/image1.PNG" is
// first sought as "word/media/image1.png", then as "png".
std::optional<std::string> content_type_for_part(const ContentTypes& types, std::string_view part_name)
{
    auto key = normalise_key(part_name);
    if (auto it = types.overrides.find(key); it != types.overrides.end())
        return it->second;
    auto dot = key.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    if (auto it = types.defaults.find(std::string_view(key).substr(dot + 1)); it != types.defaults.end())
        return it->second;
    return std::nullopt;
}

// The relationships of "word/document.xml" are read from "word/_rels/document.xml.rels"; an empty
// source gives "_rels/.rels", those of the package itself. A missing or malformed part gives an
// empty list, the malformed one with a warning.
std::vector<Relationship> read_relationships(const PartTable& table, std::string_view source)
{
    source = strip_leading_slashes(source);
    std::string rels_name;
    if (auto slash = source.rfind('/'); slash != std::string_view::npos)
        rels_name = std::string(source.substr(0, slash)) + "/_rels/" + std::string(source.substr(slash + 1)) + ".rels";
    else
        rels_name = "_rels/" + std::string(source) + ".rels";

    std::vector<Relationship> rels;
    auto root = read_xml_part(table, rels_name);
    if (!root) {
        warn(kPackageLogTarget, "docx: ignoring unreadable relationships " + rels_name + ": " + root.error().message());
        return rels;
    }
    if (!*root)
        return rels;
    for (const auto& child : (*root)->children) {
        const XmlNode* element = child.element();
        if (!element || element->local_name() != "Relationship")
            continue;
        auto id = element->attr("Id");
        auto target = element->attr("Target");
        // Id and Target are required, while a missing Type is kept as an empty string.
        if (!id || !target)
            continue;
        Relationship rel;
        rel.id = std::string(*id);
        rel.rel_type = std::string(element->attr("Type").value_or(""));
        auto mode = element->attr("TargetMode");
        rel.external = mode && mode->size() == 8 && base::equals_ignore_ascii_case(*mode, "External");
        // An external target stays exactly as written, as it need not name a part. An internal one
        // becomes a full part name without a leading slash.
        rel.target = rel.external ? std::string(*target) : resolve_target(source, *target);
        rels.push_back(std::move(rel));
    }
    return rels;
}

// The transitional and strict forms of a relationship type differ in their base but share the last
// segment, so "footnotes" under either base matches.
bool rel_type_matches(std::string_view a, std::string_view b)
{
    return a == b || last_segment(a) == last_segment(b);
}

// Only the first relationship of the type is tried. An absent part and one that does not parse
// both give an empty result, so the caller cannot tell them apart.
std::optional<XmlNode> find_related_xml(std::span<const Relationship> rels, const PartTable& table,
                                        std::string_view rel_type)
{
    auto it = std::find_if(rels.begin(), rels.end(),
                           [&](const Relationship& rel) { return rel_type_matches(rel.rel_type, rel_type); });
    if (it == rels.end())
        return std::nullopt;
    auto root = read_xml_part(table, it->target);
    if (!root)
        return std::nullopt;
    return std::move(*root);
}

// Notes and relationships are gathered independently: when the notes part does not parse, `notes`
// stays empty but `rels` is still read.
RelatedNotes collect_related_notes(std::span<const Relationship> rels, const PartTable& table,
                                   std::string_view rel_type, std::string_view element_name)
{
    RelatedNotes result;
    auto it = std::find_if(rels.begin(), rels.end(),
                           [&](const Relationship& rel) { return rel_type_matches(rel.rel_type, rel_type); });
    if (it == rels.end())
        return result;
    if (auto root = read_xml_part(table, it->target); root && *root)
        result.notes = index_notes_by_id((*root)->children, element_name);
    // Relationship ids inside the notes belong to the notes part, not to the document, so its own
    // list is returned with them.
    result.rels = read_relationships(table, it->target);
    return result;
}

NotesById index_notes_by_id(std::span<const XmlChild> children, std::string_view element_name)
{
    NotesById notes;
    for (const auto& child : children) {
        const XmlNode* element = child.element();
        // Elements with a type attribute are left out; separator notes, which are not real note
        // content, carry one. The name is compared in full, prefix included.
        if (!element || element->name != element_name || element->attr(w::kType))
            continue;
        auto id = element->attr(w::kId);
        if (!id)
            continue;
        // Copies the element, so the result outlives the parsed tree. The last note with an id
        // wins.
        notes.insert_or_assign(std::string(*id), *element);
    }
    return notes;
}

// The inverse of resolve_target for internal targets. From "word/document.xml", "word/media/a.png"
// becomes "media/a.png" and "customXml/item1.xml" becomes "../customXml/item1.xml".
std::string relative_target(std::string_view source, std::string_view target)
{
    auto from = split_segments(source);
    auto to = split_segments(target);
    // The file name is not a folder, so it never counts as common: a part that points to itself
    // gets its own file name, not an empty target.
    std::size_t from_folders = from.empty() ? 0 : from.size() - 1;
    std::size_t to_folders = to.empty() ? 0 : to.size() - 1;
    std::size_t common = 0;
    while (common < from_folders && common < to_folders && from[common] == to[common])
        ++common;
    std::string out;
    for (std::size_t i = common; i < from_folders; ++i) {
        if (!out.empty())
            out += '/';
        out += "..";
    }
    for (std::size_t i = common; i < to.size(); ++i) {
        if (!out.empty())
            out += '/';
        out += to[i];
    }
    // A colon in the first segment would make a URI reader take what precedes it for a scheme, so
    // "a:b.xml" is written as "./a:b.xml". Later segments may hold colons.
    auto first = std::string_view(out).substr(0, out.find('/'));
    if (first.find(':') != std::string_view::npos)
        out.insert(0, "./");
    return out;
}

}
