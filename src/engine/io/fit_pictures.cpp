/*
 * Scales down the inline pictures of a document's body to one width, the smallest text width among
 * its sections. That width is worked out once and carried through a recursive walk over paragraphs
 * and table cells. Each paragraph is tested read-only first, and is opened for editing only when
 * it holds a picture to shrink.
 */
#include "engine/io/fit_pictures.h"

#include "doc/block.h"
#include "doc/story.h"

#include <algorithm>
#include <cmath>

namespace calvera::engine {

namespace {

constexpr std::size_t kMaxTableDepth = 64;

float narrowest_text_width(const doc::Document& document)
{
    const auto width_of = [](const doc::SectionProps& s) {
        // A page 612 wide with margins of 72 on both sides and no gutter gives 468. Margins that
        // use up the page give 18, which the final clamp raises to 36.
        return std::max(s.pageW - s.marginLeft - s.marginRight - s.gutter, 18.0f);
    };
    float width = width_of(document.lastSection);
    for (const auto& entry : doc::section_list(document))
        width = std::min(width, width_of(entry.props));
    return std::clamp(width, 36.0f, 4000.0f);
}

bool fits(const doc::Paragraph& paragraph, float width)
{
    return std::none_of(paragraph.objects().begin(), paragraph.objects().end(), [&](const doc::InlineObject& object) {
        const auto* image = std::get_if<doc::InlineObject::Image>(&object.value);
        // An infinite or NaN width is passed over, since no usable scale can be derived from it.
        return image && image->placement.wrap == doc::WrapKind::Inline && std::isfinite(image->w) && image->w > width;
    });
}

void fit_blocks(doc::BlockList& blocks, float width, std::size_t depth)
{
    for (auto& shared : blocks) {
        const doc::Block& block = *shared;
        if (const doc::Paragraph* paragraph = block.paragraph()) {
            if (fits(*paragraph, width))
                continue;
            auto edit = doc::make_block_mut(shared).paragraph()->edit();
            for (auto& object : edit.objects()) {
                auto* image = std::get_if<doc::InlineObject::Image>(&object.value);
                // Repeats the test of fits for each object, because one oversized picture opens
                // the whole paragraph, including pictures that must stay as they are.
                if (!image || image->placement.wrap != doc::WrapKind::Inline || !std::isfinite(image->w) ||
                    image->w <= width)
                    continue;
                // The height goes first because the scale needs the old width: 600 by 300 in a
                // width of 468 becomes 468 by 234. The floor of 1 keeps very flat pictures from
                // vanishing.
                image->h = std::max(image->h * (width / image->w), 1.0f);
                image->w = width;
            }
            continue;
        }
        // The body is depth 0, so tables at depths 0 to 63 are entered and deeper ones are left
        // unchanged.
        if (depth >= kMaxTableDepth)
            continue;
        doc::Table& table = *doc::make_block_mut(shared).table();
        for (auto& row : table.rows)
            for (auto& cell : row.cells)
                fit_blocks(cell.blocks, width, depth + 1);
    }
}

}

void fit_pictures_to_text_width(doc::Document& document)
{
    fit_blocks(document.body, narrowest_text_width(document), 0);
}

}
