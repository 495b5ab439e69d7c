/*
 * Turns a document's body into a flat list of headings and answers questions about that list. A
 * recursive walk collects the entries, and the cache repeats it only when a block handle or the
 * style sheet differs from the last time. The caret lookup and the section move both work on the
 * finished list and rely on its document order. The move is only planned here, as a block range, a
 * direction and a number of steps; nothing in the document is changed.
 */
#include "ui/panes/navigation_outline.h"

#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/props/resolve.h"
#include "doc/table.h"

#include <algorithm>

namespace calvera::ui {
namespace {

// The walk stops at this depth of nested tables, as the model's own walks do.
constexpr std::size_t kTableDepthLimit = 16;

// `prefix` is the path of the cell being walked, shared by all levels of the recursion. Each call
// must leave it as it found it, or later paths would be wrong.
void collect(const doc::Document& document, const doc::BlockList& blocks, doc::BlockPath& prefix, std::size_t depth,
             std::vector<HeadingEntry>& out)
{
    const doc::StyleSheet& sheet = *document.styles;
    for (std::uint32_t i = 0; i < blocks.size(); ++i) {
        const doc::Block& block = *blocks[i];
        if (const doc::Paragraph* paragraph = block.paragraph()) {
            const doc::ParaProps& props = paragraph->props();
            // The fallback name matters only for the "TOC" test; the level is resolved from the
            // properties themselves.
            const std::string_view style = props.style ? props.style.view() : std::string_view("Normal");
            if (style.starts_with("TOC"))
                continue;
            const auto level = doc::resolve_para_style(sheet, props).outlineLevel;
            if (!level)
                continue;
            const std::string text = doc::visible_text(*paragraph);
            const std::string_view trimmed = base::trim_whitespace(text);
            if (trimmed.empty())
                continue;
            doc::BlockPath path = prefix;
            path.push_back(i);
            // `trimmed` is a view into the local `text`, so the entry takes its own copy.
            out.push_back({std::move(path), *level, std::string(trimmed)});
        } else if (const doc::Table* table = block.table(); table && depth < kTableDepthLimit) {
            for (std::uint32_t r = 0; r < table->rows.size(); ++r) {
                for (std::uint32_t c = 0; c < table->rows[r].cells.size(); ++c) {
                    // A cell adds three indices, so a paragraph that is block 2 of row 1, cell 0
                    // in table block 4 gets the path 4, 1, 0, 2.
                    prefix.insert(prefix.end(), {i, r, c});
                    collect(document, table->rows[r].cells[c].blocks, prefix, depth + 1, out);
                    prefix.resize(prefix.size() - 3);
                }
            }
        }
    }
}

}

std::vector<HeadingEntry> navigation_headings(const doc::Document& document)
{
    std::vector<HeadingEntry> out;
    doc::BlockPath prefix;
    collect(document, document.body, prefix, 0, out);
    return out;
}

std::optional<std::size_t> current_heading(std::span<const HeadingEntry> headings, const doc::BlockPath& caret)
{
    // Headings come in document order, so the last one not after the caret is the current one.
    const auto after = std::upper_bound(headings.begin(), headings.end(), caret,
                                        [](const doc::BlockPath& at, const HeadingEntry& h) { return at < h.path; });
    if (after == headings.begin())
        return std::nullopt;
    // With headings at blocks 0, 4 and 9 and the caret in block 4, the search stops at 9 and the
    // result is 1.
    return static_cast<std::size_t>(after - headings.begin() - 1);
}

bool heading_is_rtl(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const base::utf8::Decoded d = base::utf8::decode(text, i);
        i += d.length;
        const char32_t cp = d.scalar;
        // The Hebrew and Arabic blocks with their neighbours, then the presentation forms. A
        // single such character anywhere is enough, even after Latin text.
        if ((cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF))
            return true;
    }
    return false;
}

const std::vector<HeadingEntry>& HeadingsCache::headings(const doc::Document& document)
{
    const doc::BlockList& body = document.body;
    // Compares handles, not contents, so an unchanged body costs one cheap test a block. The size
    // test comes first and keeps the loop within `m_body`.
    bool same = m_valid && m_styles && m_styles->shares_with(document.styles) && m_body.size() == body.size();
    for (std::size_t i = 0; same && i < body.size(); ++i)
        same = m_body[i].shares_with(body[i]);
    if (!same) {
        m_headings = navigation_headings(document);
        m_body = body;
        m_styles = document.styles;
        m_valid = true;
        ++m_builds;
    }
    // The list belongs to the cache, and a later call with a changed document replaces its
    // contents.
    return m_headings;
}

std::optional<SectionMove> plan_section_move(std::span<const HeadingEntry> headings, std::size_t from,
                                             std::size_t slot, std::size_t body_size)
{
    if (from >= headings.size() || slot > headings.size() || headings[from].path.size() != 1)
        return std::nullopt;
    const HeadingEntry& moved = headings[from];
    const std::uint32_t start = moved.path.front();
    // Without a later heading at this level or above, the section runs to the last block. An empty
    // body would wrap here, but the `start >= body_size` test below rejects it.
    std::uint32_t end = static_cast<std::uint32_t>(body_size) - 1;
    for (std::size_t k = from + 1; k < headings.size(); ++k) {
        if (headings[k].level <= moved.level) {
            // A heading inside a table counts by its table's block index, so the section ends
            // before the whole table.
            end = headings[k].path.front() - 1;
            break;
        }
    }
    const std::uint32_t target = slot == headings.size() ? static_cast<std::uint32_t>(body_size)
                                                         : headings[slot].path.front();
    // A target from the section's own start to just past its end would leave the order as it is.
    if (start >= body_size || end < start || (target >= start && target <= end + 1))
        return std::nullopt;
    const std::size_t size = end - start + 1;
    SectionMove out;
    if (target < start) {
        const std::size_t between = start - target;
        // Section 5 to 6 going to 1 has four blocks between, so blocks 1 to 4 move down two steps.
        // Section 5 to 8 going to 3 has only two between, so the section itself moves up two.
        if (size <= between)
            out = SectionMove{target, start - 1, true, size, target};  // the blocks between go down past it
        else
            out = SectionMove{start, end, false, between, target};
    } else {
        const std::size_t between = target - end - 1;
        // Taking the section out shifts the target back by its size: section 2 to 3 placed before
        // block 8 ends with its heading at 6, after blocks 4 to 7 have gone up two steps.
        const auto after = static_cast<std::uint32_t>(target - size);
        if (size <= between)
            out = SectionMove{end + 1, target - 1, false, size, after};  // the blocks between go up past it
        else
            out = SectionMove{start, end, true, between, after};
    }
    return out;
}

}
