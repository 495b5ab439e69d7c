#pragma once

// The document model into the flow model, for the text-format writers. Only the body is flattened.
// What the writers cannot look up is resolved here (character styles, list kinds, paragraph kinds,
// picture formats) and what they cannot carry is dropped (spacing and indents, hidden text,
// floating geometry, shapes). The text of a text box joins the paragraph of its shape.

#include "doc/block.h"
#include "doc/document.h"
#include "doc/paragraph.h"
#include "doc/props/props.h"
#include "formats/flow/flow_model.h"
#include "formats/flow/limits.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::formats::flow {

// Tracked changes: kept as `ins`/`del` marks for writers that can show them (RTF, ODT); otherwise
// deleted text is left out and inserted text is plain text.
enum class Revisions : std::uint8_t { Drop, Keep };
// Footnote and endnote references: left out, or kept as Note items holding the note's blocks for
// writers that can place notes (HTML). Notes inside notes are left out.
enum class Notes : std::uint8_t { Drop, Keep };

[[nodiscard]] FlowDoc export_blocks(const doc::Document& document, Revisions revisions, Notes notes = Notes::Drop);
// The blocks export_blocks gives (notes dropped), handed to `each` a body block at a time, in
// order: a writer that needs no more than what came before writes a long document without its
// whole flow held at once.
void export_blocks_in_turn(const doc::Document& document, Revisions revisions,
                           const std::function<void(std::vector<FlowBlock>&)>& each);

struct ParagraphClass {
    ParaKind kind = ParaKind::Normal;
    std::uint8_t heading_level = 0;
    ListKind list = ListKind::None;
    std::uint8_t list_level = 0;

    friend bool operator==(const ParagraphClass&, const ParagraphClass&) = default;
};
[[nodiscard]] ParagraphClass classify_paragraph(const doc::Document& document, const doc::Paragraph& paragraph);

struct RevisionMarks {
    std::optional<FlowRevision> ins;
    std::optional<FlowRevision> del;
};
// A mark names its revision by index; an index outside the list gives an anonymous mark.
[[nodiscard]] RevisionMarks export_revision_marks(std::span<const doc::Revision> revisions,
                                                  const doc::CharProps& props);

// The list state of a writer that spells labels out: per level 0..8 a counter and the kind of the
// last item there. Fresh (all zero) at the start of each block sequence.
struct ListMarkerState {
    std::array<std::uint32_t, kListLevelCount> counters{};
    std::array<ListKind, kListLevelCount> kinds{};

    friend bool operator==(const ListMarkerState&, const ListMarkerState&) = default;
};
// Advances the state for one item and returns its label: "•", "◦", "▪" for bullets, "{n}." in
// decimal, lower-case letters or lower-case roman numerals for numbers, chosen by level modulo 3.
[[nodiscard]] std::string list_marker_text(ListMarkerState& state, ListKind kind, std::uint8_t level);

// The text of a flattened paragraph for plain-text writers: span texts, symbol fonts mapped to the
// characters they show, and equations as linear text; pictures, bookmarks and drawing texts give
// nothing.
[[nodiscard]] std::string paragraph_export_text(const FlowPara& para);

// The size of the document's body text, its "Normal" paragraphs without direct formatting, in half
// points: what the writers give their default text, since spans carry only sizes set on the text.
[[nodiscard]] int body_text_half_points(const doc::Document& document);

}
