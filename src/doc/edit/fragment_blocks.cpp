/*
 * Converts loose blocks to a whole document or to plain text, and plain text back to blocks. Text
 * is read out through a temporary document, so that the story's own text routine does the work.
 */
#include "doc/edit/fragment_blocks.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include <utility>

namespace calvera::doc {

Document document_from_blocks(std::span<const Block> blocks)
{
    Document doc = new_document();
    BlockList body;
    body.reserve(blocks.size());
    for (const Block& block : blocks)
        body.push_back(share_block(clone_block(block)));
    doc.body = std::move(body);
    return doc;
}

std::string fragment_plain_text(std::span<const Block> blocks)
{
    return story_plain_text(document_from_blocks(blocks), StoryRef::body(), PlainTextMode::Visible);
}

Fragment blocks_from_plain_text(std::string_view text)
{
    Fragment fragment;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        fragment.blocks.emplace_back(paragraph_from_text(line, CharProps{}));
        // Tested after the line is added, so the piece behind the last line feed counts even when
        // empty: "a\r\n" gives "a" and an empty paragraph.
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return fragment;
}

}
