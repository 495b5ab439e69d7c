#pragma once

// The state that every story writer of one save shares. It lives for one write_story call.

#include "docx/write/write_props.h"
#include "docx/write/write_rels.h"

#include "doc/document.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace calvera::docx {

struct HeaderEntry {
    std::string file;  // "header1.xml"
    std::uint32_t id = 0;
    bool footer = false;
};

struct OpenMoveRange {
    std::string id;
    std::uint32_t rev = 0;
    bool to = false;
};

struct PendingPart {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string contentType;
    RelationshipRegistry rels;
};

// The contents field of the first table-of-contents block, held until the entry paragraphs are written.
struct PendingTocField {
    std::string instr;
    bool locked = false;
    bool dirty = false;
    doc::CharProps props;
};

class KeptPartCopier;

// One relationship that kept run markup names, as the reader recorded it.
struct KeptMarkupRel {
    std::string type;
    std::string target;
    bool external = false;
};

struct WriterContext {
    explicit WriterContext(const doc::Document& d) : document(d) {}

    const doc::Document& document;
    std::vector<HeaderEntry> headers;
    std::uint32_t reservedHeaderId = 0xFFFFFFFFu;
    std::array<std::optional<std::uint32_t>, 3> headerMemory;  // default, first, even
    std::uint32_t revisionCounter = 0;
    std::vector<OpenMoveRange> openMoves;
    std::map<std::string, std::string> mediaNames;
    std::set<std::string> usedMedia;
    std::vector<PendingPart> pending;
    // Keyed by the block's place in its list, not by the paragraph: empty paragraphs read from a file
    // share one block, and only the comment's own last paragraph may carry its id.
    std::unordered_map<const doc::SharedBlock*, std::string> paraIds;
    // The place of the paragraph about to be written, for the lookup above.
    const doc::SharedBlock* currentBlock = nullptr;
    std::vector<std::pair<std::uint32_t, std::string>> commentParaIds;
    // The comments whose range markers stand in some story, found on first need: a reply without
    // markers of its own is written at the markers of the comment it answers.
    std::optional<std::map<std::uint32_t, std::vector<std::uint32_t>>> unanchoredReplies;
    std::optional<std::string> pendingRefMark;
    std::optional<std::string> watermark;
    std::vector<std::uint64_t> markerOffsets;
    // The insertion an inline control is being written inside, whole, with its markers: the runs
    // within need no wrapper of their own for it.
    std::optional<std::uint32_t> enclosingInsertion;
    // Inline objects: bookmark numbers by name, model note ids in order of first reference, the
    // note whose story is being written, the table-of-contents capture and the equation count.
    std::unordered_map<std::string, std::uint32_t> bookmarkIds;
    std::vector<std::uint32_t> footnoteRefs;
    std::vector<std::uint32_t> endnoteRefs;
    std::optional<std::pair<doc::NoteKind, std::uint32_t>> currentNote;
    bool tocFirstBlock = false;
    bool tocAfterFirst = false;
    bool tocLastBlock = false;
    std::optional<PendingTocField> pendingToc;
    std::uint32_t equationCounter = 0;
    // Kept run markup: the relationships its ids stand for (read once per save) and the copier that
    // puts the parts they reach into this package, shared with the closing kept-content step.
    std::optional<std::map<std::string, KeptMarkupRel, std::less<>>> keptMarkupRels;
    std::shared_ptr<KeptPartCopier> keptCopier;
    // Drawings: the id counter (it starts above every id the document keeps), the kept shape ids
    // already given out, the stacking order of anchored frames, the chains of linked text boxes
    // (story id to chain number and place) and the text-box stories being written.
    std::uint32_t drawingIdCounter = 0;
    std::set<std::uint32_t> usedShapeIds;
    std::uint32_t anchorOrder = 251658240;
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> textBoxChains;
    std::vector<std::uint32_t> storyStack;
    std::uint32_t storyAdmissions = 0;
    bool drawingStateReady = false;
    std::uint32_t watermarkCount = 0;
};

struct RevisionIdentity {
    std::string id;
    std::string author;
    std::string date;
};

[[nodiscard]] RevisionIdentity revision_identity(WriterContext& ctx, std::uint32_t index);
[[nodiscard]] OwnedAttrs revision_attributes(WriterContext& ctx, std::uint32_t index);

void write_blocks(WriterContext& ctx, std::string& out, const doc::BlockList& blocks, RelationshipRegistry& rels,
                  bool is_body, std::uint32_t depth);
void write_section(WriterContext& ctx, std::string& out, const doc::SectionProps& section, RelationshipRegistry& rels);

// The "word/styles.xml" part.
// The w:name written for a style name: the lower-case forms of the built-in names.
[[nodiscard]] std::string written_style_name(std::string_view name);
[[nodiscard]] std::string write_styles_part(const doc::StyleSheet& styles);

// "word/settings.xml" (its registry receives the attached template) and "word/theme/theme1.xml".
[[nodiscard]] std::string write_settings_part(const doc::Document& document, RelationshipRegistry& rels,
                                              bool footnotes_collected, bool endnotes_collected);
[[nodiscard]] std::string write_theme_part(const doc::Document& document);
// The document's math settings as m:mathPr, the last child of w:settings.
void write_math_props(std::string& out, const doc::MathProps& math);
// "docProps/core.xml" and "docProps/app.xml".
[[nodiscard]] std::string write_core_props_part(const doc::Document& document);
[[nodiscard]] std::string write_app_props_part(const doc::Document& document);
// The lines of a kept text of the passthrough map, read as UTF-8 with invalid sequences replaced and
// a carriage return before a line feed dropped; nothing when the key is absent.
[[nodiscard]] std::optional<std::vector<std::string>> kept_text_lines(const doc::Document& document,
                                                                      std::string_view key);

inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline constexpr std::string_view kWordContentPrefix = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

}
