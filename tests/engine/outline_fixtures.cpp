/*
 * Builds the styled document and session the outline tests start from, and sets which headings are
 * collapsed.
 */
#include "outline_fixtures.h"

namespace calvera::engine {
namespace outline_fixtures {

void with_headings(doc::Document& d)
{
    // Blocks 2, 4 and 6 are left out and stay body text; the indexes fit only a document of at
    // least eight blocks.
    const std::vector<std::pair<std::uint32_t, const char*>> styles = {
        {0, "Heading1"}, {1, "Heading2"}, {3, "Heading3"}, {5, "Heading2"}, {7, "Heading1"}};
    for (const auto& [block, style] : styles)
        doc::make_block_mut(d.body[block]).paragraph()->edit().props().style = style;
}

Session outline_session()
{
    auto document = doc::document_from_plain_text(kOutlineText);
    with_headings(document);
    auto session = session_new(std::move(document));
    session.view.mode = ViewMode::Outline;
    return session;
}

void collapse_blocks(Session& session, std::vector<std::uint32_t> blocks)
{
    // The list is replaced, not extended, so table rows can share one session.
    session.outline.collapsed.clear();
    for (const auto block : blocks)
        session.outline.collapsed.emplace_back(block, heading_key(testing::body_paragraph(session, block).text()));
}

}
}
