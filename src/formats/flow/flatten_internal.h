#pragma once

// What the flattener's units share: flatten.cpp walks block lists and tables and holds the public
// entry points, flatten_paragraph.cpp flattens a paragraph's runs and objects, and
// flatten_styles.cpp classifies paragraphs and works out what styles, lists and notes give. Only
// units of this folder include it.

#include "formats/flow/flatten.h"

#include "doc/lists/numbering.h"
#include "doc/props/resolve.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::flow::flatten_detail {

// Nothing but Unicode white space, or empty.
[[nodiscard]] bool is_blank(std::string_view text);
[[nodiscard]] bool border_visible(const std::optional<doc::Border>& border);

// The state of one walk over a document: the resolver and what it has worked out per style.
class Flattener {
public:
    Flattener(const doc::Document& document, Revisions revisions, Notes notes = Notes::Drop)
        : m_document(document), m_resolver(*document.styles), m_revisions(revisions), m_notes(notes)
    {
    }

    std::vector<FlowBlock> block_list(const doc::BlockList& blocks, std::size_t depth, std::size_t nesting);
    // One block of a list, appended to `out` as block_list would.
    void block(const doc::Block& block, std::vector<FlowBlock>& out, std::size_t depth, std::size_t nesting);
    void paragraph(const doc::Paragraph& paragraph, std::vector<FlowBlock>& out);
    ParagraphClass classify(const doc::Paragraph& paragraph);

private:
    FlowTable table(const doc::Table& table, std::size_t depth, std::size_t nesting);
    std::optional<bool> style_bidi(std::string_view style_id);
    ParaKind style_kind(std::string_view style_id);
    SpanStyle span_style(const doc::CharProps& format, const doc::CharProps& direct, bool code_paragraph) const;
    const doc::CharProps& char_style_props(std::string_view style_id);
    void append_text_box_text(const doc::InlineObject& object, std::string& pending, std::size_t depth) const;
    void list_label(const doc::ParaProps& props, FlowPara& para);
    std::optional<FlowInline::Note> note(const doc::InlineObject::NoteRef& ref);

    const doc::Document& m_document;
    doc::StyleResolver m_resolver;
    Revisions m_revisions;
    Notes m_notes;
    bool m_in_note = false;
    doc::ListCounters m_counters;
    std::uint32_t m_footnotes = 0;
    std::uint32_t m_endnotes = 0;
    std::map<std::string, std::optional<bool>, std::less<>> m_style_bidi;
    std::map<std::string, ParaKind, std::less<>> m_style_kinds;
    std::map<std::string, doc::CharProps, std::less<>> m_char_styles;
};

}
