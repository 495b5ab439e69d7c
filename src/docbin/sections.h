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
// Where the sections end, ascending.
[[nodiscard]] std::vector<std::uint32_t> section_end_cps(const std::vector<DocSection>& sections);

}
