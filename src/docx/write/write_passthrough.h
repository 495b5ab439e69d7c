#pragma once

// Putting kept package content back on save: the copier gives every kept part a name no other part
// of the new package takes, copies it with every kept part its relationships reach, re-creates
// their relationships with the stored ids, and relates the kept roots from the main document part
// or from the package. It also hands out the numbered names of parts the writer generates itself,
// so generated and kept names never clash.

#include "doc/document.h"
#include "docx/package/kept_parts.h"
#include "docx/write/write_context.h"
#include "docx/write/write_docx.h"
#include "docx/write/write_rels.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

inline constexpr std::string_view kEmbedWriteLogTarget = "scribova_docx::write::embed";
inline constexpr std::string_view kRelVbaProjectType = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";

struct KeptOutputPart {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string contentType;
    RelationshipRegistry rels;
};

// A kept part's name to the name of its copy in the package being written.
using KeptVisitedMap = std::map<std::string, std::string, std::less<>>;

// Names the writer produces itself (relationships parts, document properties but the thumbnail,
// headers and footers); a kept part never keeps one. Takes a name in ASCII lower case.
[[nodiscard]] bool is_generated_part_name(std::string_view lower);

class KeptPartCopier {
public:
    explicit KeptPartCopier(const doc::Document& document);

    // Marks a name the package already uses (compared ignoring ASCII case).
    void reserve_name(std::string_view name);
    // The requested name when free, else its stem with "_2", "_3", ... before the extension; a
    // generated name is first replaced by "word/embeddings/part.xml". The result is reserved.
    [[nodiscard]] std::string allocate_part_name(std::string_view requested);
    // prefix + n + suffix for the first n = 1, 2, ... that is free; reserved.
    [[nodiscard]] std::string reserve_numbered_name(std::string_view prefix, std::string_view suffix);
    // One name per prefix, all with the same smallest free n; reserved.
    [[nodiscard]] std::vector<std::string> reserve_numbered_names(std::span<const std::string_view> prefixes,
                                                                  std::string_view suffix);

    [[nodiscard]] bool is_kept_part(std::string_view name) const;
    // Copies the part and what its relationships reach, each part once per visited map; the output
    // positions of the parts added go to `produced`. Nothing when the part is not kept.
    [[nodiscard]] std::optional<std::string> copy_kept_part(std::string_view name, KeptVisitedMap& visited,
                                                            std::vector<std::size_t>& produced);
    // Bytes of the parts and of what they reach, plus 4096 per part, each part counted once.
    [[nodiscard]] std::uint64_t kept_parts_size(std::span<const std::string> names) const;
    // copy_kept_part through the one map of the whole save, so a part reached twice is copied once.
    [[nodiscard]] std::optional<std::string> copy_shared_part(std::string_view name);
    // The one map of the whole save, for callers that choose between it and a map of their own.
    KeptVisitedMap& shared_copies() { return m_shared; }
    // A part copied so far, by the position copy_kept_part reported.
    KeptOutputPart& output_part(std::size_t position) { return m_output.at(position); }

    void copy_kept_font_table(RelationshipRegistry& main_rels);
    // The kept roots of one owner ("D": the main document part, "P": the package).
    void copy_custom_xml_roots(std::string_view owner, RelationshipRegistry& rels);
    void copy_unmodelled_roots(std::string_view owner, RelationshipRegistry& rels);

    [[nodiscard]] std::vector<KeptOutputPart> take_output_parts();

    const KeptParts& index() const { return m_index; }
    std::uint64_t duplicationBudget = 268'435'456;
    std::uint64_t markupBudget = 134'217'728;

private:
    void copy_roots(std::string_view key, std::string_view owner, RelationshipRegistry& rels, bool custom_xml_only);
    [[nodiscard]] const base::Bytes* kept_bytes(std::string_view name) const;
    [[nodiscard]] bool is_free(const std::string& lower) const;

    std::vector<KeptOutputPart> m_output;
    const doc::MediaMap& m_passthrough;
    std::set<std::string, std::less<>> m_used;
    std::map<std::string, std::uint32_t, std::less<>> m_counters;
    KeptVisitedMap m_shared;
    KeptParts m_index;
};

// The closing step of the save for kept content: the kept font table, then the custom XML roots
// ("D", then "P") and the unmodelled roots ("D", then "P"), all queued on the pending list with
// their relationships registered. The copies take no name `parts` or the pending list already hold.
// The copier of the save, made on first use.
[[nodiscard]] KeptPartCopier& kept_part_copier(WriterContext& ctx);
// Kept run markup with every relationship id it names related again in `rels` (the registry of the
// part being written), the parts of internal targets copied into the package. Nothing when an id
// has no recorded relationship or its part cannot be copied: the markup would point elsewhere.
[[nodiscard]] std::optional<std::string> relate_kept_markup(WriterContext& ctx, std::string_view xml,
                                                            RelationshipRegistry& rels);

void queue_kept_parts(WriterContext& ctx, RelationshipRegistry& main_rels, RelationshipRegistry& package_rels,
                      const DocxParts& parts);

// The VBA project and its related parts for the macro flavours, as parts to add in order (the
// related parts first, the project last, its registry relating them); its relationship goes into
// the main document's registry. Nothing, with a warning, for a flavour that cannot hold macros.
[[nodiscard]] std::vector<PendingPart> vba_project_parts(const doc::Document& document, DocxKind kind,
                                                         RelationshipRegistry& main_rels, const DocxParts& parts);

// "docProps/custom.xml" for the document's custom properties.
[[nodiscard]] std::string write_custom_props_part(const std::vector<doc::CustomProp>& props);
// When the document has custom properties: their part with its Override, related from the package.
void add_custom_props_part(const doc::Document& document, RelationshipRegistry& package_rels, DocxParts& parts,
                           std::vector<std::pair<std::string, std::string>>& overrides);

}
