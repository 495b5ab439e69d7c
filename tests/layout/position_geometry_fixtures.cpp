/*
 * Turns paragraphs into a laid-out document for the tests, using the print options and a fresh
 * context for each layout.
 */
#include "position_geometry_fixtures.h"

namespace calvera::layout {
namespace position_geometry_fixtures {

doc::Document document_of(const std::vector<doc::Paragraph>& paragraphs)
{
    doc::Document document = doc::new_document();
    // Emptied first, so that a block's index equals its paragraph's index in the list, which
    // body() and run_of rely on.
    document.body.clear();
    for (const auto& paragraph : paragraphs)
        document.body.push_back(doc::share_block(doc::Block(paragraph)));
    return document;
}

DocLayout lay_out(const doc::Document& document)
{
    LayoutContext context;
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    return layout;
}

DocLayout lay_out(const std::vector<doc::Paragraph>& paragraphs) { return lay_out(document_of(paragraphs)); }

doc::Pos body(std::uint32_t block, std::uint64_t off) { return doc::Pos{doc::StoryRef::body(), {block}, off}; }

}
}
