#pragma once

// Two passes over a finished page draw list. Reading colours draw the Arabic diacritics (tashkeel)
// and, if asked, the punctuation of the text in colours of their own while the letters keep their
// run's colour. Role colouring draws the words of analysed sentences in the colours of their
// grammatical roles, with role underlines. Both split a glyph run into runs of one colour each and
// keep the whole text and text layer on every piece, so extraction still reads the run whole.

#include "layout/paint/draw_item.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::layout::paint {

// Character classes of the reading colours.
inline constexpr std::uint8_t kReadingLetter = 0;
inline constexpr std::uint8_t kReadingDiacritic = 1;
inline constexpr std::uint8_t kReadingPunctuation = 2;
inline constexpr std::uint8_t kReadingUndecided = 255;  // keeps the run's colour

// One class per character of the text.
[[nodiscard]] std::vector<std::uint8_t> classify_reading_chars(std::string_view text);
// The classes with every diacritic removed, order kept.
[[nodiscard]] std::vector<std::uint8_t> drop_diacritic_classes(std::span<const std::uint8_t> classes);

// The list in the same order, each Glyphs run (also inside groups, clips, turns and vertical
// blocks) replaced by one run per stretch of equal colour. Writes the diacritic flag of every
// glyph into the run's source link, where role colouring reads it.
[[nodiscard]] DrawList apply_reading_colours(DrawList items, const ReadingColours& colours);

// --- Role colouring ---------------------------------------------------------------------------

struct RolePalette {
    std::map<std::string, doc::Rgb, std::less<>> roles;
    std::vector<doc::Rgb> word_parts;

    friend bool operator==(const RolePalette&, const RolePalette&) = default;
};

[[nodiscard]] RolePalette reading_colour_table();
// Every channel c of every colour moved a third of the way to white: c + (255 - c) / 3.
[[nodiscard]] RolePalette reading_colour_table_light();

// The source link of a run made of the listed glyphs; an index beyond the link gives an empty
// record.
[[nodiscard]] SourceLink run_subset(const SourceLink& link, std::span<const std::uint32_t> glyphs);
// The same for the glyphs [a, b), clamped to the link's glyphs.
[[nodiscard]] SourceLink run_slice(const SourceLink& link, std::size_t a, std::size_t b);

// The position of the first range that is not a non-empty range of the text ending on character
// boundaries.
[[nodiscard]] std::optional<std::size_t>
first_invalid_range(std::string_view text, std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges);

// The next entry from `from` on for the paragraph at `path` in `story`, and the position after it.
[[nodiscard]] std::optional<std::pair<const ParagraphRoles*, std::size_t>>
next_paragraph_roles(std::span<const ParagraphRoles> paragraphs, std::size_t from, const doc::BlockPath& path,
                     doc::StoryRef story);

// Per glyph the index of the one span holding its whole text place with no other span touching it.
[[nodiscard]] std::vector<std::optional<std::uint32_t>> glyph_span_index(std::span<const GlyphSource> places,
                                                                       const ParagraphRoles& roles);

// Appends the run coloured by the spans of its paragraph, then its role underlines.
void colour_run_by_roles(Glyphs run, const RoleColouring& roles, DrawList& out);

[[nodiscard]] DrawList apply_role_colours(DrawList items, const RoleColouring& roles);

}
