#pragma once

// The navigation pane's outline: the body's headings in document order, each with its level and
// its trimmed visible text, and which of them the caret stands under. The pane keeps the outline
// in a cache that is rebuilt whenever a block of the body or the style sheet changed, so it follows
// every edit at once without walking the whole body in every frame.

#include "doc/document.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::ui {

struct HeadingEntry {
    doc::BlockPath path;    // table block, row and cell triples, then the paragraph's block index
    std::uint8_t level = 0;  // 0 for the top level
    std::string text;

    friend bool operator==(const HeadingEntry&, const HeadingEntry&) = default;
};

// Every paragraph of the body, table cells included, whose resolved style carries an outline
// level; paragraphs of the table-of-contents styles ("TOC…") and those with no visible text are
// left out.
[[nodiscard]] std::vector<HeadingEntry> navigation_headings(const doc::Document& document);

// The outline of the document last asked for. Blocks are copied before any change, so the same
// block handles and the same style sheet mean the same headings; the cache holds the handles (not
// their addresses), so a freed block's address coming back cannot pass for it.
class HeadingsCache {
public:
    [[nodiscard]] const std::vector<HeadingEntry>& headings(const doc::Document& document);
    // How many times the outline was built, for the tests that check it is kept.
    [[nodiscard]] std::uint64_t builds() const { return m_builds; }

private:
    doc::BlockList m_body;
    std::optional<base::Cow<doc::StyleSheet>> m_styles;
    std::vector<HeadingEntry> m_headings;
    std::uint64_t m_builds = 0;
    bool m_valid = false;
};

// The last heading at or before the caret's paragraph (paths compared index by index, a prefix
// before what it begins); none when the caret stands before every heading.
[[nodiscard]] std::optional<std::size_t> current_heading(std::span<const HeadingEntry> headings,
                                                         const doc::BlockPath& caret);

// Whether the text holds a character of a right-to-left script: its row is then laid out from the
// right edge, whatever the interface's direction.
[[nodiscard]] bool heading_is_rtl(std::string_view text);

// Moving the section of a heading (the heading and the blocks up to the next heading at its level
// or above) so that it stands before the heading `slot` (the list's size: at the end of the body).
// The move is made of single-block steps of the paragraph move, whichever side takes fewer: either
// the section passes the blocks between, or those blocks pass the section. Only a heading of the
// body's own level moves. None when the section would not move.
struct SectionMove {
    std::uint32_t first = 0;  // the blocks selected for the steps, both included
    std::uint32_t last = 0;
    bool down = false;        // each step moves them one block down, else up
    std::size_t steps = 0;
    std::uint32_t heading_after = 0;  // the block index of the moved heading once done
};
[[nodiscard]] std::optional<SectionMove> plan_section_move(std::span<const HeadingEntry> headings, std::size_t from,
                                                           std::size_t slot, std::size_t body_size);

}
