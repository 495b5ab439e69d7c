/*
 * Collects the body and every part as stories, visits each paragraph in them and swaps one style
 * id in up to three places: the paragraph, its mark and its runs. A read-only check comes first,
 * so paragraphs that do not use the style are neither opened for writing nor counted.
 */
#include "doc/styles/restyle.h"

#include "doc/paragraph.h"
#include "doc/story.h"

#include <vector>

namespace calvera::doc {

namespace {

// An unset style matches no id, not even an empty one.
bool names(const OptStr& style, std::string_view id) { return style && style.view() == id; }

bool uses_style(const Paragraph& paragraph, std::string_view id)
{
    if (names(paragraph.props().style, id) || names(paragraph.mark().style, id))
        return true;
    for (const auto& run : paragraph.runs()) {
        if (names(run.props->style, id))
            return true;
    }
    return false;
}

}

std::size_t restyle_document(Document& document, std::string_view id, std::optional<std::string_view> replacement)
{
    // Left unset without a replacement, so the assignments below clear the reference.
    const OptStr next = replacement ? OptStr(*replacement) : OptStr();
    std::vector<StoryRef> stories{StoryRef::body()};
    for (const auto& [part_id, part] : *document.parts)
        stories.push_back(StoryRef::part(part_id));
    std::size_t changed = 0;
    for (const auto story : stories) {
        for (const auto& path : story_paragraph_paths(document, story)) {
            const auto* found = paragraph_at(document, story, path);
            if (!found || !uses_style(*found, id))
                continue;
            auto writable = paragraph_mut_at(document, story, path);
            if (!writable)
                continue;
            Paragraph& paragraph = **writable;
            {
                // The inner block ends this edit before normalize_runs works on the same
                // paragraph.
                auto edit = paragraph.edit();
                if (names(paragraph.props().style, id))
                    edit.props().style = next;
                if (names(paragraph.mark().style, id))
                    edit.mark().style = next;
                for (auto& run : edit.runs()) {
                    if (names(run.props->style, id))
                        run.props.make_mut().style = next;
                }
            }
            normalize_runs(paragraph);
            ++changed;
        }
    }
    return changed;
}

}
