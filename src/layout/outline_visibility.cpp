#include "layout/outline_visibility.h"

#include "doc/props/resolve.h"

namespace calvera::layout {

namespace {

constexpr std::uint8_t kMaxHeadingLevel = 9;

}

std::vector<std::uint8_t> outline_levels(const doc::BlockList& blocks, const doc::StyleSheet& sheet)
{
    std::vector<std::uint8_t> levels;
    levels.reserve(blocks.size());
    doc::StyleResolver resolver(sheet);
    for (const auto& block : blocks) {
        const doc::Paragraph* paragraph = block->paragraph();
        if (!paragraph) {
            levels.push_back(kBodyTextLevel);
            continue;
        }
        const auto level = resolver.para(paragraph->props()).outlineLevel;
        levels.push_back(level && *level < kMaxHeadingLevel ? static_cast<std::uint8_t>(*level + 1) : kBodyTextLevel);
    }
    return levels;
}

std::vector<bool> outline_hidden_flags(std::span<const std::uint8_t> levels, const OutlineView* view)
{
    std::vector<bool> hidden(levels.size(), false);
    const std::uint8_t shown = view ? view->shown_levels : 0;
    const std::uint8_t limit = shown >= 1 && shown <= kMaxHeadingLevel ? shown : kBodyTextLevel;
    bool collapsing = false;
    std::uint8_t collapse_level = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::uint8_t level = levels[i];
        if (collapsing) {
            if (level > collapse_level) {
                hidden[i] = true;
                continue;
            }
            collapsing = false;
        }
        if (level > limit) {
            hidden[i] = true;
            continue;
        }
        if (level > kMaxHeadingLevel)
            continue;
        if (view && view->collapsed.contains(i)) {
            collapsing = true;
            collapse_level = level;
        }
    }
    return hidden;
}

}
