#pragma once

// The mutable record of one run of the page driver while it pours a section's blocks into pages,
// opening pages, and the vertical alignment of a page's body when it is closed.

#include "doc/props/props.h"
#include "doc/section.h"
#include "layout/doc_layout.h"
#include "layout/page_item.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace calvera::layout {

struct Exclusion;

// One laid-out footnote, or the part of one that is still to be placed; content at (0, 0).
struct NoteEntry {
    std::vector<PageItem> items;
    std::uint32_t note_id = 0;
    float height = 0;
    bool continued = false;  // the remainder of a note that began on an earlier page

    friend bool operator==(const NoteEntry&, const NoteEntry&) = default;
};

// Laid-out separator content with its height; an empty slot counts 12 pt high.
struct NoteSlot {
    std::vector<PageItem> items;
    float height = 0;

    friend bool operator==(const NoteSlot&, const NoteSlot&) = default;
};

enum class NoteSlotKind : std::uint8_t { Separator, ContinuationSeparator, ContinuationNotice };

inline constexpr float kEmptySeparatorHeight = 12;
// The body keeps at least this much height whatever the footer takes.
inline constexpr float kMinBodyHeight = 36;
// Half the endless page height: the body limits of an endless page.
inline constexpr float kEndlessBodyLimit = 4.2535293e37F;
inline constexpr float kNoFooterTop = std::numeric_limits<float>::max();
// Every fit comparison allows this much.
inline constexpr float kFitTolerance = 0.01F;

// What the spacing rules of the next body paragraph read of the last one placed; no style id:
// there is none (the flow starts so and a table clears it).
struct PreviousParagraph {
    std::optional<std::string> style_id;
    float space_after = 0;  // as actually added below it
    bool contextual_spacing = false;
    bool space_after_auto = false;
    bool had_list_label = false;
};

// The text frame the last body paragraph went into, on the page being filled: the paragraph right
// after it with the same frame joins that frame below its text, as one box.
struct FrameStack {
    doc::TextFrame frame;
    Rect rect;
    std::uint64_t block = 0;
};

struct BalanceLimit {
    std::uint64_t page = 0;
    float height = 0;
};

struct PageFlow {
    std::optional<BalanceLimit> balance_limit;  // while a column height is being tried
    PageList pages;                             // the last one is being filled
    std::vector<doc::ColumnBox> column_boxes;   // x from the left edge of the text area
    std::vector<NoteEntry> pending_notes;       // referenced on the current page
    std::vector<NoteEntry> carried_notes;       // remainders for the next page
    std::vector<Exclusion> page_exclusions;
    std::vector<Rect> page_kept_apart;  // the boxes of the page's floats that may not be overlapped
    std::vector<Rect> page_frames;
    std::vector<std::uint64_t> gap_items;  // body item indices where a new block begins
    std::vector<std::uint64_t> page_marks;
    std::array<std::optional<NoteSlot>, 3> note_separators;
    std::optional<std::uint32_t> pending_page_number;  // a restart asked for by a new section
    const doc::SectionProps* section = nullptr;
    std::uint64_t section_index = 0;
    std::uint64_t first_body_item = 0;  // the first item after the page decorations
    float cursor_y = 0;
    float body_top = 0;
    float limit_bottom = 0;  // after the room kept for footnotes
    std::uint32_t page_number = 0;
    float body_bottom = 0;  // before the footnote reserve
    std::uint32_t line_counter = 0;
    std::uint64_t column_index = 0;
    float columns_bottom = 0;
    float content_bottom = 0;
    float footer_top = kNoFooterTop;
    bool section_started = false;
    bool notes_beneath_text = false;
    bool page_notes_beneath_text = false;
    bool endless = false;
    doc::PageVAlign valign = doc::PageVAlign::Top;  // of the section the current page began in
    PreviousParagraph previous_paragraph;
    // A page break left only markers on its paragraph's last line: that paragraph adds no space
    // after and the next one none before.
    bool skip_space_before = false;
    bool next_section_breaks_page = false;  // the next section does not start continuous
    std::optional<std::uint64_t> column_break_page;  // where an explicit column break was last placed
    std::optional<FrameStack> last_frame;              // emptied at every new page
    // While deletions are hidden, a paragraph whose mark is deleted runs on into the next one: the
    // body blocks up to this one were placed with an earlier paragraph.
    std::optional<std::uint64_t> joined_through;

    PageFlow();
    ~PageFlow();
    PageFlow(const PageFlow&);
    PageFlow& operator=(const PageFlow&);
    PageFlow(PageFlow&&) noexcept;
    PageFlow& operator=(PageFlow&&) noexcept;
};

// pageW - marginLeft - marginRight - gutter, at least 18.
[[nodiscard]] float text_width(const doc::SectionProps& section);
// The room the pending footnotes take below the body: their separator and their heights; 0 without.
[[nodiscard]] float note_reserve(const PageFlow& flow);

// The body's bottom less the room of the pending footnotes and, on the page a column-balancing
// trial fills, no lower than the trial's column height allows.
void limit_bottom_by_notes(PageFlow& flow);

// Closes the page being filled (vertical alignment, then its footnotes) and opens the next one with
// its number, page borders, column separators, body rectangle and limits. `body_top` is what
// measure_header_band gave for this page, or marginTop.
void begin_page(PageFlow& flow, std::uint64_t first_block, float body_top);

// Moves the body of the last page down as the alignment of the section it began in asks.
void apply_vertical_alignment(PageFlow& flow);

// The width of the current column box, or the text width past the columns.
[[nodiscard]] float column_width(const PageFlow& flow);
// The page x of the current column's left edge (the text area's past the columns).
[[nodiscard]] float column_x(const PageFlow& flow);
// The cursor is at the top of the body, within the fit tolerance.
[[nodiscard]] bool at_body_top(const PageFlow& flow);
// To the next column when one is left, else to a new page that starts at `body_top`.
void move_on(PageFlow& flow, std::uint64_t first_block, float body_top);

}
