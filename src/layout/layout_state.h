#pragma once

// The state of one run of the page driver, handed to every layout sub-step: the references the
// run works from, the values page fields show, the note numbers, the list counters and the small
// memos and flags that the paragraph key and the page-count retry read.

#include "doc/document.h"
#include "doc/lists/numbering.h"
#include "doc/props/resolve.h"
#include "layout/cell_text.h"
#include "layout/layout_options.h"
#include "layout/para/paragraph_layout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace calvera::layout {

struct FieldContext;
struct LayoutContext;
struct ParaLayout;
struct ParagraphLayoutRequest;

// Paragraph layout as the paragraph cache calls it on a miss: a new, unshared layout. Empty: the
// paragraph layout of the para module (tests put a stand-in here).
using ParagraphLayouter =
    std::function<std::shared_ptr<ParaLayout>(const doc::Paragraph&, const ParagraphLayoutRequest&)>;

// The number of one footnote or endnote.
struct NoteNumberEntry {
    std::uint64_t section = 0;
    std::uint32_t number = 0;
    std::uint32_t sequence = 0;  // per kind, from 1
    doc::NumFormat format = doc::NumFormat::Decimal;

    friend bool operator==(const NoteNumberEntry&, const NoteNumberEntry&) = default;
};

// By the note's part id.
using NoteNumbers = std::unordered_map<std::uint32_t, NoteNumberEntry>;

// Over the entries in ascending (part id, number, format) order, so that map order never matters.
[[nodiscard]] std::uint64_t note_numbers_digest(const NoteNumbers& numbers);

struct PageFieldState {
    std::uint32_t page_number = 1;
    std::uint32_t page_count = 1;
    std::uint32_t section_page_count = 1;
    std::uint32_t section_number = 1;
    doc::NumFormat page_number_format = doc::NumFormat::Decimal;
};

// Where a box of a linked text-box chain takes up the chain's text: a top-level block of the head's
// story and a byte offset in it; `used_up` when the boxes before it hold all of it.
struct ChainStart {
    std::uint32_t block = 0;
    std::uint64_t offset = 0;
    bool used_up = false;

    friend bool operator==(const ChainStart&, const ChainStart&) = default;
};

// Its copies, moves and destructor are compiled once, in layout_state.cpp: the run state holds
// maps, memos and the resolved format of the next paragraph.
struct LayoutState {
    LayoutState();
    LayoutState(const LayoutState&);
    LayoutState(LayoutState&&) noexcept;
    LayoutState& operator=(const LayoutState&);
    LayoutState& operator=(LayoutState&&) noexcept;
    ~LayoutState();

    const doc::Document* document = nullptr;
    LayoutContext* context = nullptr;
    const LayoutOptions* options = nullptr;
    ParagraphLayouter paragraph_layouter;

    // None except while the final pass lays out each page's headers and footers.
    const FieldContext* field_context = nullptr;
    PageFieldState page_fields;
    std::uint64_t bookmark_pages_digest = 0;
    std::shared_ptr<const NoteNumbers> note_numbers = std::make_shared<const NoteNumbers>();
    std::uint64_t note_digest = note_numbers_digest(NoteNumbers{});
    std::shared_ptr<const std::string> title;
    std::shared_ptr<const std::string> author;
    doc::ListCounters list_counters;
    // From each text offset on, PAGE fields of the paragraph being laid out show the page number.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> page_field_overrides;
    // The fingerprint memo of cell formatting; emptied whole when full.
    std::vector<std::pair<CellText, std::uint64_t>> cell_text_hashes;
    std::vector<std::uint64_t> invisible_paragraphs;  // sorted, unique top-level block indices
    // Paragraph formats of the run, resolved with each style chain walked once; made on first use.
    std::shared_ptr<doc::StyleResolver> style_resolver;
    // The format of one body paragraph, resolved ahead by the fit test of the paragraph before it,
    // so that its own placement does not resolve it again.
    std::optional<std::pair<std::uint64_t, doc::ResolvedParaFormat>> next_body_format;
    GridMetrics grid;  // of the current section
    // Laid-out line-number labels by number, shared by every page that shows them.
    std::unordered_map<std::uint32_t, std::shared_ptr<const ParaLayout>> line_number_labels;
    std::uint32_t equation_counter = 0;
    // By text-box part id, for the boxes of chains laid out so far: each box of a chain is then laid
    // out once, not again for every box after it.
    std::unordered_map<std::uint32_t, ChainStart> chain_starts;
    bool hide_deleted = false;  // deleted text is hidden in the story being laid out
    bool total_page_field_seen = false;
    bool watch_total_page_fields = true;
    bool mirror = false;
};

inline constexpr std::size_t kMaxCellTextHashes = 64;

}
