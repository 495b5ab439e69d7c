#pragma once

// What a laid-out paragraph depends on besides its own content, which its change stamp stands
// for. A field that does not apply to the paragraph holds a neutral value, so that a paragraph
// without page fields, notes, equations or STYLEREF fields keeps its key when pages, note numbers
// or headings change elsewhere.

#include "doc/lists/numbering.h"
#include "doc/paragraph.h"
#include "layout/cell_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace calvera::layout {

struct Exclusion;
struct LayoutState;

// The values page fields show where the paragraph stands.
struct PageFieldValues {
    std::uint32_t page_number = 1;
    std::uint32_t page_count = 1;
    std::uint32_t section_page_count = 1;
    std::uint32_t section_number = 1;
    std::uint64_t bookmark_pages_digest = 0;  // of the bookmark-to-page list PAGEREF reads

    friend bool operator==(const PageFieldValues&, const PageFieldValues&) = default;
};

// Floats take part through their bit patterns only, so 0.0 and -0.0 differ and a NaN equals the
// same NaN; the defaulted equality compares exactly those integers.
struct ParagraphLayoutKey {
    std::uint64_t change_stamp = 0;
    std::uint32_t width_bits = 0;
    // A fingerprint of the list label (its text and every field of its level) instead of a
    // rendering of it: the key is built for every paragraph of every layout.
    std::optional<std::uint64_t> label_fingerprint;
    std::optional<PageFieldValues> page_fields;  // only for a paragraph with page-dependent fields
    std::uint64_t overrides_hash = 0;
    std::uint64_t cell_text_hash = 0;
    std::uint64_t note_numbers_hash = 0;
    std::uint64_t exclusions_hash = 0;
    std::uint32_t equation_base = 0;
    std::optional<std::uint32_t> read_line_spacing;
    std::uint32_t grid_line_pitch = 0;
    std::uint32_t grid_char_pitch = 0;
    std::uint32_t grid_base_size = 0;
    std::uint8_t snap_to_chars = 0;
    std::uint8_t fit_objects = 0;
    std::uint8_t hide_deleted = 0;
    // The page-number format of the section, with the page fields only: one header shows "5" on a
    // page of one section and "v" on the page of the same number in the next.
    doc::NumFormat page_number_format = doc::NumFormat::Decimal;
    std::uint64_t styleref_hash = 0;

    friend bool operator==(const ParagraphLayoutKey&, const ParagraphLayoutKey&) = default;
};

// Keys live in several maps and sets of every layout context; keep them small.
static_assert(sizeof(ParagraphLayoutKey) <= 136);

// Agrees with equality: every field enters, optionals with their presence.
struct ParagraphLayoutKeyHash {
    std::size_t operator()(const ParagraphLayoutKey& key) const;
};

struct KeyedParagraph {
    ParagraphLayoutKey key;
    // The equation counter before this paragraph, also when it has no numbered rows: paragraph
    // layout numbers its rows from here.
    std::uint32_t first_equation_number = 0;
};

// Builds the key. Not pure: it advances the state's equation counter by the paragraph's numbered
// equation rows and notes in the state that the document uses page-count fields.
[[nodiscard]] KeyedParagraph paragraph_layout_key(LayoutState& state, const doc::Paragraph& paragraph,
                                                  const CellText* cell_text, std::span<const Exclusion> exclusions,
                                                  float width, const doc::ListLabel* label);

// Fingerprints of the key's parts; SipHash-1-3 with zero keys, stable within the process.
[[nodiscard]] std::uint64_t list_label_fingerprint(const doc::ListLabel& label);
[[nodiscard]] std::uint64_t cell_text_fingerprint(const CellText& cell_text);
[[nodiscard]] std::uint64_t exclusions_fingerprint(std::span<const Exclusion> exclusions);

}
