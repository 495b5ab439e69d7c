#include "engine/cmd/file/template_branding.h"

#include "base/try.h"
#include "doc/control.h"
#include "doc/edit/edit.h"
#include "doc/edit/range_edit.h"
#include "doc/story.h"
#include "engine/selection.h"
#include "templates/branding.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace calvera::engine {

namespace {

// The ControlStart's U+FFFC in UTF-8.
constexpr std::uint64_t kMarkerBytes = 3;

// The run holding the first byte of the new content, or the paragraph mark where no run reaches
// that far (an empty control at the paragraph's end). The placeholder's character style does not
// pass to a value the user chose.
doc::CharProps props_at(const doc::Document& document, const doc::Pos& at)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(document, at.story, at.path);
    if (!paragraph)
        return {};
    doc::CharProps props = paragraph->mark();
    std::uint64_t end = 0;
    for (const doc::Run& run : paragraph->runs()) {
        end += run.len;
        if (end > at.off) {
            props = *run.props;
            break;
        }
    }
    if (props.style && *props.style == "PlaceholderText")
        props.style.reset();
    return props;
}

std::vector<doc::StoryRef> stories_of(const doc::Document& document)
{
    std::vector<doc::StoryRef> out{doc::StoryRef::body()};
    for (const auto& [id, part] : *document.parts)
        out.push_back(doc::StoryRef::part(id));
    return out;
}

}

Result<void> fill_branding_controls(doc::Document& document, const templates::BrandingPlan& plan)
{
    std::set<std::string, std::less<>> given, placed;
    for (const auto& [tag, value] : plan.replacements) {
        given.insert(value);
        for (const doc::StoryRef story : stories_of(document)) {
            std::vector<doc::ControlEntry> matching;
            for (doc::ControlEntry& entry : doc::content_controls_in_story(document, story))
                if (entry.control.tag == tag)
                    matching.push_back(std::move(entry));
            // Controls are listed in the order they end: from the last one back, an edit never moves
            // a control still to be filled.
            std::sort(matching.begin(), matching.end(), [](const doc::ControlEntry& a, const doc::ControlEntry& b) {
                return pos_before(b.start, a.start);
            });
            for (const doc::ControlEntry& entry : matching) {
                doc::Pos content = entry.start;
                content.off += kMarkerBytes;
                const doc::CharProps props = props_at(document, content);
                TRY(doc::delete_range(document, content, entry.end));
                TRY(doc::insert_text_at(document, content, value, props));
                if (doc::ContentControl* control = doc::control_at_mut(document, entry.start))
                    control->showingPlaceholder = false;
                placed.insert(value);
            }
        }
    }
    // The catalogue names a tag the variant's file does not hold: the value would be lost unseen.
    if (placed != given)
        return tl::make_unexpected(CommandError::failed(std::string(templates::kBrandingNeedsControls)));
    return {};
}

}
