#include "engine/cmd/references/references.h"
#include "engine/cmd/references/references_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/citation.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/story_walks.h"
#include "doc/edit/fragment.h"
#include "doc/lists/numbering.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/availability.h"
#include "engine/cmd/fields/fields.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_formula.h"
#include "engine/params.h"
#include "engine/session.h"
#include "layout/para/field_results.h"
#include "layout/run_preparation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace calvera::engine {

namespace {

// The section break at or after the block; none when only the document's last section follows.
const doc::SectionProps* section_break_from(const doc::BlockList& body, std::size_t block)
{
    for (std::size_t i = block; i < body.size(); ++i) {
        if (const doc::Paragraph* paragraph = body[i]->paragraph(); paragraph && paragraph->section())
            return paragraph->section();
    }
    return nullptr;
}

}

doc::SectionProps section_holding_block(const doc::Document& doc, std::size_t block)
{
    // Only the section that answers is copied, and the walk stops at its end.
    if (doc.body.empty() || block < doc.body.size()) {
        const auto* found = section_break_from(doc.body, block);
        return found ? *found : doc.lastSection;
    }
    // Past the body's end: the first section.
    const auto* first = section_break_from(doc.body, 0);
    return first ? *first : doc.lastSection;
}

BodySections::BodySections(const doc::Document& doc)
{
    for (auto& entry : doc::section_list(doc))
        m_ends.emplace_back(entry.block, std::move(entry.props));
}

const doc::SectionProps& BodySections::holding(std::size_t block) const
{
    // section_list always ends with the document's last section.
    const auto found = std::lower_bound(m_ends.begin(), m_ends.end(), block,
                                        [](const auto& end, std::size_t b) { return end.first < b; });
    return found != m_ends.end() ? found->second : m_ends.front().second;
}

Result<void> remove_body_blocks(doc::Document& doc, std::size_t from, std::size_t count)
{
    auto& body = doc.body;
    // Removal leaves an empty paragraph behind only where the body would end in a table or be
    // empty; away from the body's end, one splice is exactly the blocks removed one by one.
    if (from + count < body.size() && !body.back()->is_table()) {
        const auto first = body.begin() + static_cast<std::ptrdiff_t>(from);
        body.erase(first, first + static_cast<std::ptrdiff_t>(count));
        return {};
    }
    for (std::size_t k = 0; k < count; ++k)
        (void)TRY(doc::remove_block_at(doc, kBody, {static_cast<std::uint32_t>(from)}));
    return {};
}

Result<void> insert_body_blocks(doc::Document& doc, std::size_t at, std::vector<doc::Block> blocks)
{
    if (blocks.empty())
        return {};
    if (at > doc.body.size()) {
        TRY(doc::insert_block_at(doc, kBody, {static_cast<std::uint32_t>(at)}, std::move(blocks.front())));
        return {};
    }
    doc::BlockList shared;
    shared.reserve(blocks.size());
    for (auto& block : blocks)
        shared.push_back(doc::share_block(std::move(block)));
    doc.body.insert(doc.body.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(shared.begin()),
                    std::make_move_iterator(shared.end()));
    return {};
}

namespace {

// The laid-out page that shows the position. A header, footer or note stands on several pages: in
// the caret's own story it is the page the caret is drawn on, elsewhere the first.
std::optional<std::size_t> laid_page_at(const Session& session, const doc::Pos& pos)
{
    const auto* geometry = session.caret.geometry;
    if (!geometry)
        return std::nullopt;
    const bool caret_story = !pos.story.is_body() && pos.story == session.selection.focus.story;
    const auto rect = geometry->caret_rect(pos, caret_story ? session.caret.page_hint : 0);
    return rect ? std::optional(rect->page) : std::nullopt;
}

}

std::uint32_t page_number_at(const Session& session, const doc::Pos& pos)
{
    const auto page = laid_page_at(session, pos);
    return page ? session.caret.geometry->page_number(*page) : 1;
}

ShownPage shown_page_at(const Session& session, const doc::Pos& pos)
{
    const auto& doc = session.document;
    const auto page = laid_page_at(session, pos);
    ShownPage shown{page ? session.caret.geometry->page_number(*page) : 1, doc::NumFormat::Decimal};
    if (pos.story.is_body()) {
        if (!pos.path.empty())
            shown.format = section_holding_block(doc, pos.path[0]).pageNumFormat;
        return shown;
    }
    // Outside the body the position takes the numbering of the page it is seen on; not laid out,
    // that is the first page, in the first section.
    const auto section = page ? session.caret.geometry->page_section(*page) : std::nullopt;
    const auto sections = doc::section_list(doc);
    if (section && *section < sections.size())
        shown.format = sections[*section].props.pageNumFormat;
    else
        shown.format = section_holding_block(doc, 0).pageNumFormat;
    return shown;
}

ShownPage shown_page_at(const Session& session, const doc::Pos& pos, const BodySections& sections)
{
    ShownPage page{page_number_at(session, pos), doc::NumFormat::Decimal};
    if (pos.story.is_body() && !pos.path.empty())
        page.format = sections.holding(pos.path[0]).pageNumFormat;
    return page;
}

std::string page_text(const ShownPage& page, std::optional<doc::NumFormat> format)
{
    return doc::format_list_number(format.value_or(page.format), page.number);
}

std::string page_text_at(const Session& session, const doc::Pos& pos) { return page_text(shown_page_at(session, pos)); }

}
