/*
 * Carries parts kept from the document that was read into the saved package, together with the
 * parts they relate to. KeptPartCopier follows the relationships, gives each copy a free name and
 * rewrites the targets to match. One copier lives in the writer context, so markup written with
 * the stories and the final queueing share its used names and finished copies. Relating kept
 * markup comes before queue_kept_parts, which hands the collected parts over to the pending list.
 */
#include "docx/write/write_passthrough.h"

#include "base/utf8.h"
#include "docx/package/package.h"
#include "docx/read/read_passthrough.h"
#include "docx/xml.h"

#include <algorithm>
#include <limits>

namespace calvera::docx {

namespace {

constexpr std::uint32_t kMaxCounter = std::numeric_limits<std::uint32_t>::max();
// Root records past this many lines are ignored.
constexpr std::size_t kMaxRootLines = 2048;
constexpr std::size_t kMaxSizedParts = 4096;
// Added for each part when estimating a size, on top of its bytes.
constexpr std::uint64_t kPartOverhead = 4096;
constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kRelFontTable = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable";
constexpr std::string_view kMainPart = "word/document.xml";
constexpr std::size_t kMaxMarkupIds = 64;

// The names the writer always produces, so a kept part never takes one.
constexpr std::string_view kReservedNames[] = {
    "word/document.xml",         "word/styles.xml",          "word/numbering.xml",
    "word/settings.xml",         "word/theme/theme1.xml",    "word/footnotes.xml",
    "word/endnotes.xml",         "word/comments.xml",        "word/commentsextended.xml",
    "word/commentsids.xml",      "word/commentsextensible.xml", "[content_types].xml",
};

// Compares with the room left below the maximum, so the test itself cannot overflow; a sum that
// would not fit becomes the maximum.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

// Whether a name belongs to a family that the writer numbers or produces itself. Expects lower
// case. "word/header3.xml" does and "docprops/thumbnail.jpeg" does not.
bool is_generated_part_name(std::string_view lower)
{
    if (lower.size() <= 4)
        return false;
    if (lower.ends_with(".rels") || lower.starts_with("_rels/"))
        return true;
    if (lower.starts_with("docprops/") && !lower.starts_with("docprops/thumbnail."))
        return true;
    return (lower.starts_with("word/header") || lower.starts_with("word/footer")) && lower.ends_with(".xml");
}

// Fills the set of used names, held in lower case so that names differing only in case collide.
// Without a manifest record the index stays empty and no part counts as kept.
KeptPartCopier::KeptPartCopier(const doc::Document& document) : m_passthrough(*document.passthrough)
{
    if (const base::Bytes* record = m_passthrough.get(std::string(kEmbeddedPartsKey)))
        m_index = parse_embedded_parts_manifest(bytes_text(*record));
    for (std::string_view name : kReservedNames)
        m_used.emplace(name);
    m_used.emplace("word/vbaproject.bin");
    if (!document.sources->empty()) {
        // The bibliography sources are written under these names.
        m_used.emplace("customxml/item1.xml");
        m_used.emplace("customxml/itemprops1.xml");
    }
    // The second tab-separated field of each line is a part name that is reserved here. It ends at
    // the next tab or at the end of the line; a line without a tab is skipped.
    if (const base::Bytes* related = m_passthrough.get(std::string(kVbaRelatedKey))) {
        for (const std::string& line : record_lines(bytes_text(*related))) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos)
                continue;
            const std::size_t next = line.find('\t', tab + 1);
            m_used.insert(base::to_ascii_lower(
                std::string_view(line).substr(tab + 1, next == std::string::npos ? std::string::npos : next - tab - 1)));
        }
    }
}

void KeptPartCopier::reserve_name(std::string_view name) { m_used.insert(base::to_ascii_lower(name)); }

// Takes the name in lower case; a name with capitals would miss its entry in the set.
bool KeptPartCopier::is_free(const std::string& lower) const
{
    return !is_generated_part_name(lower) && !m_used.contains(lower);
}

// Returns the requested name when it is unused, else a numbered variant, and marks the result as
// used. A name from a generated family is first replaced by a neutral one. If "word/media/a.png"
// is taken, the next results are "word/media/a_2.png" and then "word/media/a_3.png".
std::string KeptPartCopier::allocate_part_name(std::string_view requested_name)
{
    std::string requested(requested_name);
    if (is_generated_part_name(base::to_ascii_lower(requested)))
        requested = "word/embeddings/part.xml";
    if (std::string lower = base::to_ascii_lower(requested); !m_used.contains(lower)) {
        m_used.insert(std::move(lower));
        return requested;
    }
    const std::size_t slash = requested.rfind('/');
    const std::size_t file_start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = requested.rfind('.');
    // The dot has to lie inside the file name and not at its start. A dot in a folder name is no
    // extension, and neither is a leading one.
    const bool has_ext = dot != std::string::npos && dot > file_start;
    const std::string stem = has_ext ? requested.substr(0, dot) : requested;
    const std::string ext = has_ext ? requested.substr(dot) : std::string();
    // The counter is remembered for each requested name, so repeated requests go on from the last
    // number instead of trying all of them again. It starts at 1 and is raised before use, which
    // makes 2 the first suffix.
    const auto it = m_counters.try_emplace(requested, 1u).first;
    for (;;) {
        const bool saturated = it->second == kMaxCounter;
        if (!saturated)
            ++it->second;
        std::string formed = stem + "_" + std::to_string(it->second) + ext;
        std::string lower = base::to_ascii_lower(formed);
        // With the counter at its end every later request would loop; it takes the last name.
        if (is_free(lower) || saturated) {
            m_used.insert(std::move(lower));
            return formed;
        }
    }
}

// Takes the lowest free number from 1 upwards. At the largest counter value the name is taken even
// if it is in use, which ends the loop before n would wrap around.
std::string KeptPartCopier::reserve_numbered_name(std::string_view prefix, std::string_view suffix)
{
    for (std::uint32_t n = 1;; ++n) {
        std::string formed = std::string(prefix) + std::to_string(n) + std::string(suffix);
        std::string lower = base::to_ascii_lower(formed);
        if (is_free(lower) || n == kMaxCounter) {
            m_used.insert(std::move(lower));
            return formed;
        }
    }
}

// Finds one number that is free for every prefix at once, so that related parts carry the same
// number. If number 1 is taken for just one of the prefixes, all of them move on to 2. Nothing is
// reserved until the whole set fits.
std::vector<std::string> KeptPartCopier::reserve_numbered_names(std::span<const std::string_view> prefixes,
                                                                std::string_view suffix)
{
    for (std::uint32_t n = 1;; ++n) {
        std::vector<std::string> names;
        bool free = true;
        for (std::string_view prefix : prefixes) {
            names.push_back(std::string(prefix) + std::to_string(n) + std::string(suffix));
            free = free && is_free(base::to_ascii_lower(names.back()));
        }
        if (free || n == kMaxCounter) {
            for (const std::string& name : names)
                m_used.insert(base::to_ascii_lower(name));
            return names;
        }
    }
}

// Null both when there is no record and when the record holds no data, so a caller may dereference
// a non-null result twice.
const base::Bytes* KeptPartCopier::kept_bytes(std::string_view name) const
{
    const base::Bytes* bytes = m_passthrough.get(std::string(name));
    return bytes && *bytes ? bytes : nullptr;
}

// Needs an entry in the manifest as well as stored bytes; either one alone is not enough to copy a
// part.
bool KeptPartCopier::is_kept_part(std::string_view name) const
{
    return m_index.contains(name) && kept_bytes(name);
}

// Copies a part and everything reachable from it, and returns the new name of the first. `visited`
// maps source names to output names and may be shared between calls; `produced` receives the
// positions of the new parts in m_output. Returns nothing when the part is not kept.
std::optional<std::string> KeptPartCopier::copy_kept_part(std::string_view name, KeptVisitedMap& visited,
                                                          std::vector<std::size_t>& produced)
{
    if (auto it = visited.find(name); it != visited.end())
        return it->second;
    if (!is_kept_part(name))
        return std::nullopt;
    const std::string root = allocate_part_name(name);
    // A part gets its output name when it is found, not when it is written. Two parts that refer
    // to each other can therefore both be given their final targets, and the loop ends because
    // each one is queued once.
    visited.emplace(std::string(name), root);
    std::vector<std::string> work{std::string(name)};
    while (!work.empty()) {
        const std::string source = std::move(work.back());
        work.pop_back();
        const auto entry = m_index.find(source);
        const base::Bytes* bytes = kept_bytes(source);
        if (entry == m_index.end() || !bytes)
            continue;
        const std::string output = visited.at(source);
        RelationshipRegistry rels;
        for (const Relationship& rel : entry->second.rels) {
            if (rel.external) {
                // Relationship ids are kept as they were, since the bytes of the part are copied
                // unchanged and refer to them.
                rels.add_with_id(rel.id, rel.rel_type, rel.target, true);
                continue;
            }
            std::string target;
            if (auto seen = visited.find(rel.target); seen != visited.end()) {
                target = seen->second;
            } else if (is_kept_part(rel.target)) {
                target = allocate_part_name(rel.target);
                visited.emplace(rel.target, target);
                work.push_back(rel.target);
            } else {
                // A relationship to a part that was not kept is dropped, as its target will not
                // exist in the output.
                continue;
            }
            // Both ends may have been renamed, so the target is worked out again from the two
            // output names.
            rels.add_with_id(rel.id, rel.rel_type, relative_target(output, target), false);
        }
        produced.push_back(m_output.size());
        m_output.push_back({output, **bytes,
                            entry->second.contentType.empty() ? std::string(kOctetStream) : entry->second.contentType,
                            std::move(rels)});
    }
    return root;
}

// Estimates the size of the named parts with all they relate to, counting each name once. Two
// parts of 100 and 200 bytes that refer to each other give 300 + 2 * 4096 = 8492. A name without
// stored bytes still adds the overhead.
std::uint64_t KeptPartCopier::kept_parts_size(std::span<const std::string> names) const
{
    std::vector<std::string> stack(names.begin(), names.end());
    // The stack is popped from its end, so reversing it handles the names in the order given.
    std::reverse(stack.begin(), stack.end());
    std::set<std::string, std::less<>> seen;
    std::uint64_t total = 0;
    while (!stack.empty()) {
        const std::string name = std::move(stack.back());
        stack.pop_back();
        // Once the limit is passed, further names are taken off the stack without being counted or
        // followed, which bounds the work.
        if (!seen.insert(name).second || seen.size() > kMaxSizedParts)
            continue;
        if (const base::Bytes* bytes = kept_bytes(name))
            total = saturating_add(total, (*bytes)->size());
        total = saturating_add(total, kPartOverhead);
        if (auto entry = m_index.find(name); entry != m_index.end())
            for (const Relationship& rel : entry->second.rels)
                if (!rel.external)
                    stack.push_back(rel.target);
    }
    return total;
}

// Uses the map shared by the whole save, so a part asked for several times is copied once and
// keeps the same output name.
std::optional<std::string> KeptPartCopier::copy_shared_part(std::string_view name)
{
    std::vector<std::size_t> produced;
    return copy_kept_part(name, m_shared, produced);
}

void KeptPartCopier::copy_kept_font_table(RelationshipRegistry& main_rels)
{
    // A map of its own: parts that the font table relates to are copied for it even if the shared
    // map already has them.
    KeptVisitedMap visited;
    std::vector<std::size_t> produced;
    if (auto name = copy_kept_part("word/fontTable.xml", visited, produced))
        (void)add_relationship(main_rels, kRelFontTable, relative_target(kMainPart, *name));
}

// Each line of the record has three fields: the owner, the relationship type and the part name.
// Lines with another field count or another owner are skipped. Copies go through the shared map,
// and the relationship is added only when the part could be copied.
void KeptPartCopier::copy_roots(std::string_view key, std::string_view owner, RelationshipRegistry& rels,
                                bool custom_xml_only)
{
    const base::Bytes* record = m_passthrough.get(std::string(key));
    if (!record || !*record)
        return;
    std::vector<std::string> lines = record_lines(bytes_text(*record));
    if (lines.size() > kMaxRootLines)
        lines.resize(kMaxRootLines);
    for (const std::string& line : lines) {
        const std::vector<std::string_view> fields = record_fields(line);
        if (fields.size() != 3 || fields[0] != owner)
            continue;
        if (custom_xml_only && !rel_type_matches(fields[1], kRelCustomXml))
            continue;
        std::vector<std::size_t> produced;
        // Owner "P" stands for the package itself, whose targets start at the package root; for
        // other owners they are relative to the main part.
        if (auto name = copy_kept_part(fields[2], m_shared, produced))
            (void)add_relationship(rels, fields[1], relative_target(owner == "P" ? "" : kMainPart, *name));
    }
}

void KeptPartCopier::copy_custom_xml_roots(std::string_view owner, RelationshipRegistry& rels)
{
    copy_roots(kCustomXmlRootsKey, owner, rels, true);
}

void KeptPartCopier::copy_unmodelled_roots(std::string_view owner, RelationshipRegistry& rels)
{
    copy_roots(kUnmodelledRootsKey, owner, rels, false);
}

// Empties the list but keeps the used names and the shared map, so a later call returns only what
// has been copied since.
std::vector<KeptOutputPart> KeptPartCopier::take_output_parts() { return std::exchange(m_output, {}); }

// Creates the copier at first use and returns the same one from then on, which is what keeps names
// unique across all callers.
KeptPartCopier& kept_part_copier(WriterContext& ctx)
{
    if (!ctx.keptCopier) {
        ctx.keptCopier = std::make_shared<KeptPartCopier>(ctx.document);
        // The model's media are named before any story is written; a copy never takes their names.
        for (const auto& [key, file] : ctx.mediaNames)
            ctx.keptCopier->reserve_name("word/media/" + file);
    }
    return *ctx.keptCopier;
}

namespace {

// Reads the table of kept relationship ids once and caches it in the context; a missing record
// caches an empty table. Each line holds the id, the type, the target and a flag that is "E" for
// an external target. The first line for an id wins.
const std::map<std::string, KeptMarkupRel, std::less<>>& kept_markup_rels(WriterContext& ctx)
{
    if (ctx.keptMarkupRels)
        return *ctx.keptMarkupRels;
    auto& table = ctx.keptMarkupRels.emplace();
    const base::Bytes* record = ctx.document.passthrough->get(std::string(kKeptMarkupRelsKey));
    if (!record || !*record)
        return table;
    for (const std::string& line : record_lines(bytes_text(*record))) {
        const std::vector<std::string_view> fields = record_fields(line);
        if (fields.size() != 4 || fields[0].empty() || fields[1].empty() || fields[2].empty())
            continue;
        table.try_emplace(std::string(fields[0]), KeptMarkupRel{std::string(fields[1]), std::string(fields[2]), fields[3] == "E"});
    }
    return table;
}

}  // namespace

// Returns the markup with its relationship ids replaced by new ones registered in `rels`, copying
// the parts they point to. The parsed tree serves only to find the ids; the replacement works on
// the original text, so everything else stays byte for byte. Returns nothing if the markup does
// not parse, an id is unknown or a part cannot be copied.
std::optional<std::string> relate_kept_markup(WriterContext& ctx, std::string_view xml, RelationshipRegistry& rels)
{
    // Kept markup is a fragment without declarations; the namespaces every story root declares
    // give its prefixes their meaning.
    std::string wrapped = "<w:x";
    for (const XmlNamespace& ns : kNamespaces) {
        wrapped += " xmlns:";
        wrapped += ns.prefix;
        wrapped += "=\"";
        wrapped += ns.uri;
        wrapped += '"';
    }
    wrapped += '>';
    wrapped += xml;
    wrapped += "</w:x>";
    auto node = parse_xml(wrapped);
    if (!node)
        return std::nullopt;
    auto ids = collect_relationship_ids(*node, kMaxMarkupIds);
    if (!ids)
        return std::nullopt;
    // Markup without relationships needs no table and no copier.
    if (ids->empty())
        return std::string(xml);
    const auto& table = kept_markup_rels(ctx);
    std::string out(xml);
    for (const std::string& id : *ids) {
        const auto it = table.find(id);
        if (it == table.end())
            return std::nullopt;
        const KeptMarkupRel& rel = it->second;
        std::string new_id;
        if (rel.external) {
            new_id = add_relationship(rels, rel.type, rel.target, true);
        } else {
            const auto copy = kept_part_copier(ctx).copy_shared_part(rel.target);
            if (!copy)
                return std::nullopt;
            // The target is written relative to the folder of the main part, so it resolves
            // correctly for a story part in that same folder.
            new_id = add_relationship(rels, rel.type, relative_target(kMainPart, *copy));
        }
        // The reader made every kept id unique in the document, so its quoted form names only it.
        const std::string from = "\"" + id + "\"";
        const std::string to = "\"" + new_id + "\"";
        // The search goes on behind the inserted id, so replaced text is not scanned again.
        for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
            out.replace(at, from.size(), to);
    }
    return out;
}

// Runs once the other parts are known: their names are reserved before anything is copied here, so
// that a kept part gives way and is renamed. The kept roots of the document and of the package
// follow, and at the end all copies, including those made earlier for markup, move to the pending
// list.
void queue_kept_parts(WriterContext& ctx, RelationshipRegistry& main_rels, RelationshipRegistry& package_rels,
                      const DocxParts& parts)
{
    KeptPartCopier& copier = kept_part_copier(ctx);
    for (const PackagePart& part : parts)
        copier.reserve_name(part.name);
    for (const PendingPart& pending : ctx.pending)
        copier.reserve_name(pending.name);
    copier.copy_kept_font_table(main_rels);
    copier.copy_custom_xml_roots("D", main_rels);
    copier.copy_custom_xml_roots("P", package_rels);
    copier.copy_unmodelled_roots("D", main_rels);
    copier.copy_unmodelled_roots("P", package_rels);
    for (KeptOutputPart& part : copier.take_output_parts())
        ctx.pending.push_back({std::move(part.name), std::move(part.bytes), std::move(part.contentType),
                               std::move(part.rels)});
}

}
