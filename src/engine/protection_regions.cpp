// The comparison of what protection keeps from changing, before and after a command: the document
// reduced to its locked text, objects and paragraph marks. It copies and compares whole property
// records and inline objects, which is most of the guard's code, so it compiles apart from the checks.

#include "engine/protection.h"

#include "engine/protection_internal.h"

#include "base/utf8.h"
#include "doc/control.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::engine {

using protection_detail::kObjectChar;
using protection_detail::stories_in_order;

namespace {

// One element of the content that protection keeps from changing.
struct TextSegment {
    std::string text;
    doc::CharProps props;
    friend bool operator==(const TextSegment&, const TextSegment&) = default;
};
struct ObjectSegment {
    // Keeping the object as none still records that a character stood there, so adding or removing
    // it shows up as a difference.
    std::optional<doc::InlineObject> object;  // none for a U+FFFC with no object behind it
    friend bool operator==(const ObjectSegment&, const ObjectSegment&) = default;
};
struct MarkSegment {
    doc::ParaProps props;
    doc::CharProps mark;
    friend bool operator==(const MarkSegment&, const MarkSegment&) = default;
};
using LockedSegment = std::variant<TextSegment, ObjectSegment, MarkSegment>;

// The place of a control marker, ordered so that a set can hold it; the offset is in bytes.
struct MarkerPlace {
    doc::BlockPath path;
    std::uint64_t offset = 0;
    friend auto operator<=>(const MarkerPlace&, const MarkerPlace&) = default;
};

// With no editor the document is judged as protected for form filling: the contents of controls
// whose lock lets them be edited are left out. Otherwise the regions open to the editor are.
std::vector<LockedSegment> locked_segments(const doc::Document& document, const std::optional<std::string_view>& editor)
{
    const bool forms = !editor;
    // Ids of the ranges open to the editor. The walk below recognises their markers by id alone.
    std::set<std::uint32_t> editable;
    if (!forms) {
        for (const PermissionRange& range : permission_ranges(document))
            if (user_may_edit(range, *editor))
                editable.insert(range.id);
    }

    std::vector<LockedSegment> segments;
    for (const doc::StoryRef story : stories_in_order(document)) {
        // Ids of the editor's ranges that are open at this point. They may overlap, so this is a
        // list to search and not a strict stack.
        std::vector<std::uint32_t> open;
        // One entry for each control open at this point, telling whether its content may be
        // edited.
        std::vector<bool> stack;
        std::set<MarkerPlace> control_markers;
        if (forms) {
            for (const doc::ControlEntry& entry : doc::content_controls_in_story(document, story)) {
                control_markers.insert({entry.start.path, entry.start.off});
                control_markers.insert({entry.end.path, entry.end.off});
            }
        }
        // Tells whether the current place is locked. For forms the innermost control decides: a
        // locked control inside an editable one is locked again. For ranges, one open range is
        // enough to make the place editable.
        const auto outside = [&] { return forms ? stack.empty() || !stack.back() : open.empty(); };

        for (const doc::BlockPath& path : doc::story_paragraph_paths(document, story)) {
            const doc::Paragraph* paragraph = doc::paragraph_at(document, story, path);
            if (!paragraph)
                continue;
            const std::string& text = paragraph->text();
            const auto& objects = paragraph->objects();
            // Counts object characters through the whole paragraph, across its runs, to pair each
            // one with its entry in `objects`.
            std::size_t k = 0;
            std::uint64_t run_start = 0;
            for (const doc::Run& run : paragraph->runs()) {
                const std::uint64_t start = run_start;
                run_start += run.len;
                // Skips a run that does not fit the text or would cut a character in two. The
                // start is tested first so that the subtraction cannot wrap below zero.
                if (start > text.size() || run.len > text.size() - start ||
                    !base::utf8::is_char_boundary(text, start) || !base::utf8::is_char_boundary(text, start + run.len))
                    continue;
                std::string buffer;
                // Has to run before `open` or `stack` changes, because it asks `outside` at the
                // moment of the call. After an editable region had opened, the locked text
                // gathered before it would be dropped.
                const auto flush = [&] {
                    if (outside() && !buffer.empty())
                        segments.emplace_back(TextSegment{std::move(buffer), *run.props});
                    buffer.clear();
                };
                const std::uint64_t end = start + run.len;
                for (std::uint64_t at = start; at < end;) {
                    const std::uint64_t next = base::utf8::next_boundary(text, at);
                    const std::string_view character = std::string_view(text).substr(at, next - at);
                    if (character != kObjectChar) {
                        if (outside())
                            buffer += character;
                        at = next;
                        continue;
                    }
                    const doc::InlineObject* object = k < objects.size() ? &objects[k] : nullptr;
                    ++k;
                    // Only markers that the story's control list reports may change the state;
                    // others are compared like any other object.
                    const bool marker = control_markers.contains({path, at});
                    if (forms && object && marker && std::holds_alternative<doc::InlineObject::ControlStart>(object->value)) {
                        flush();
                        const auto lock = std::get<doc::InlineObject::ControlStart>(object->value).control.lock;
                        stack.push_back(doc::control_content_editable(lock));
                    } else if (forms && object && marker &&
                               std::holds_alternative<doc::InlineObject::ControlEnd>(object->value)) {
                        flush();
                        // An end with no control open is passed over, as popping an empty vector
                        // is undefined.
                        if (!stack.empty())
                            stack.pop_back();
                    } else if (const auto* start_marker =
                                   !forms && object ? std::get_if<doc::InlineObject::PermStart>(&object->value) : nullptr;
                               start_marker && editable.contains(start_marker->id)) {
                        flush();
                        open.push_back(start_marker->id);
                    } else if (const auto* end_marker =
                                   !forms && object ? std::get_if<doc::InlineObject::PermEnd>(&object->value) : nullptr;
                               end_marker && editable.contains(end_marker->id)) {
                        flush();
                        // Closes the latest opening with this id: 3, 5, 3 becomes 3, 5.
                        if (auto last = std::find(open.rbegin(), open.rend(), end_marker->id); last != open.rend())
                            open.erase(std::next(last).base());
                    } else if (outside()) {
                        // Writes out the text before the object first, so that the segments keep
                        // document order. Markers of ranges the editor may not use come here as
                        // well, so moving or deleting one in locked content counts as a change.
                        flush();
                        segments.emplace_back(ObjectSegment{object ? std::optional(*object) : std::nullopt});
                    }
                    at = next;
                }
                flush();
            }
            // The mark is judged by the state at the end of the paragraph. Splitting a paragraph
            // inside an open region therefore adds no segment, since the new mark lies in the
            // region.
            if (outside())
                segments.emplace_back(MarkSegment{paragraph->props(), paragraph->mark()});
        }
    }
    return segments;
}

}

// Segments carry no offsets or paths, so locked content that merely shifts still compares equal.
// With a region around "cd" in "ab cd ef", both sides give "ab ", " ef" and the mark, whatever
// replaces "cd"; a letter typed after "ab" changes the first segment and the answer is false.
bool edits_within_editable_regions(const doc::Document& before, const doc::Document& after, std::string_view author)
{
    // The mode is taken from the document before the command and used for both sides, so the two
    // are reduced by the same rule even if the command changed the protection setting.
    const bool forms = before.settings->protection && *before.settings->protection == "forms";
    const std::optional<std::string_view> editor = forms ? std::nullopt : std::optional(author);
    return locked_segments(before, editor) == locked_segments(after, editor);
}

}
