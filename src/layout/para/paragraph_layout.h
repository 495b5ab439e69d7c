#pragma once

// One paragraph of the model laid out at one width: its effective format, its text cut into
// clusters (shaped text, tabs, breaks, hidden text, inline objects), the drop cap, the list label,
// the character grid, break opportunities and hyphenation points, and finally its lines. Nothing
// here fails: every paragraph gives a layout, and fixed caps bound the work.

#include "doc/document.h"
#include "doc/lists/numbering.h"
#include "doc/paragraph.h"
#include "doc/section.h"
#include "layout/para/field_results.h"
#include "layout/para/para_build.h"
#include "layout/para/para_layout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calvera::layout {

// The section's document grid as layout uses it.
struct GridMetrics {
    std::optional<float> line_pitch;
    std::optional<float> char_pitch;
    float base_font_size = 0;
    bool snap_to_chars = false;

    friend bool operator==(const GridMetrics&, const GridMetrics&) = default;
};

[[nodiscard]] GridMetrics doc_grid_metrics(const doc::Document& document, const doc::SectionProps& section);

struct NoteNumber {
    std::uint32_t number = 1;
    doc::NumFormat format = doc::NumFormat::Decimal;
};

// Where a page begins inside a paragraph that runs over several pages.
struct PageStart {
    std::size_t offset = 0;
    std::uint32_t page = 1;
};

// What the fields of a paragraph need: the per-page context, the page the paragraph starts on,
// the page starts inside it, and the numbers of the notes it refers to.
struct ParaFields {
    FieldContext context;
    std::uint32_t page_number = 1;
    std::vector<PageStart> page_starts;  // ascending by offset
    std::unordered_map<std::uint32_t, NoteNumber> note_numbers;  // by note id; looked up only
};

struct ProofingSettings {
    bool on = false;
    std::uint8_t options[3] = {0, 0, 0};
};

// What the page driver decides for one paragraph before laying it out. Borrowed for the call.
struct ParaLayoutEnv {
    std::optional<doc::ListLabel> label;  // the label text and a copy of its list level
    std::vector<Exclusion> exclusions;    // floats already placed, in the paragraph's coordinates
    std::optional<float> line_spacing_override;
    const doc::Document* document = nullptr;  // required
    std::uint32_t equation_counter = 0;
    // What a table style gives the paragraphs and the text of a cell.
    const doc::ParaProps* table_para = nullptr;
    const doc::CharProps* table_chr = nullptr;
    ParaFields fields;
    float width = 0;
    bool show_hidden = false;
    bool show_field_codes = false;
    bool hide_deletions = false;
    bool fit_pictures = false;
    GridMetrics grid;
    ProofingSettings proofing;
    NumeralMode numerals = NumeralMode::Arabic;
    // Shaper results to reuse and add to; the page driver passes its context's.
    ShapeCache* shape_cache = nullptr;
};

[[nodiscard]] ParaLayout layout_paragraph(const doc::Paragraph& paragraph, const ParaLayoutEnv& env);

// layout_paragraph with the text shaped in windows of at most `window_chars` characters instead of
// the usual bound; the result is the same. It lets tests show that with short paragraphs.
[[nodiscard]] ParaLayout layout_paragraph_in_windows(const doc::Paragraph& paragraph, const ParaLayoutEnv& env,
                                                     std::size_t window_chars);

// Every letter is upper case; characters that are not letters are ignored.
[[nodiscard]] bool all_letters_upper(std::string_view word);

}
