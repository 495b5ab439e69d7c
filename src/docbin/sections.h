#pragma once

// What hangs on character positions outside the main run of text: sections, the header and
// footer stories, notes, text boxes and bookmarks.

#include "docbin/fib.h"
#include "docbin/story.h"
#include "doc/section.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace calvera::docbin {

inline constexpr std::size_t kMaxSections = 1024;
inline constexpr std::size_t kMaxHeaderCps = 6151;
inline constexpr std::size_t kMaxTextBoxes = 10'000;
inline constexpr std::size_t kMaxNotes = 10'000;
inline constexpr std::size_t kMaxBookmarks = 10'000;
inline constexpr std::size_t kMaxBookmarkNameUnits = 40;
inline constexpr std::size_t kMaxParts = 50'000;

struct DocSection {
    doc::SectionProps props;
    std::uint32_t end_cp = 0;
};

// The six header and footer stories a section may have, in the order the file gives them.
enum class HeaderSlot : std::uint8_t { EvenHeader, OddHeader, EvenFooter, OddFooter, FirstHeader, FirstFooter };

// The story read for one header or footer of a section.
struct HeaderRef {
    std::size_t section;
    HeaderSlot slot;
    std::uint32_t id;
};

struct CpRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    friend bool operator==(const CpRange&, const CpRange&) = default;
};

struct TextBoxEntry {
    std::uint32_t shape_id = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

struct NoteEntry {
    std::uint32_t ref_cp = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

[[nodiscard]] std::vector<DocSection> read_sections(ByteSpan main_stream, ByteSpan table_stream, const Fib& fib);
[[nodiscard]] std::vector<CpRange> read_header_ranges(ByteSpan table_stream, const Fib& fib);
[[nodiscard]] std::vector<TextBoxEntry> read_textbox_entries(ByteSpan table_stream, std::optional<FcLcb> at);
[[nodiscard]] std::optional<std::vector<std::uint32_t>> read_plc_cps(ByteSpan table_stream, std::uint32_t fc,
                                                                     std::uint32_t lcb, std::size_t element_size);
[[nodiscard]] std::vector<NoteEntry> read_note_entries(ByteSpan table_stream, const Fib& fib, FibPair refs,
                                                       FibPair texts);
[[nodiscard]] std::vector<BookmarkMark> read_bookmarks(ByteSpan table_stream, const Fib& fib);
// Gives the paragraph ending each section but the last (within the main text, which ends at
// `text_end`) its section's properties with the headers and footers read for it; `last` gets the
// last section's.
void place_sections(const std::vector<DocSection>& sections, const std::vector<HeaderRef>& header_refs,
                    std::uint32_t text_end, std::vector<ParagraphRecord>& records, doc::SectionProps& last);
// Where the sections end, ascending.
[[nodiscard]] std::vector<std::uint32_t> section_end_cps(const std::vector<DocSection>& sections);

}
