// Writing vowel marks into the document and taking them out: the one applier every tashkeel
// command hands its replacements to, and "Remove All Tashkeel".

#include "doc/control.h"
#include "doc/edit/edit.h"
#include "doc/edit/range_edit.h"
#include "doc/story.h"
#include "engine/cmd/fields/controls.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/text/text_input.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "proof/arabic/tashkeel_text.h"
#include "proof/paragraph_spelling.h"

namespace calvera::engine {

namespace {

// Each control marker is one U+FFFC.
constexpr std::uint64_t kMarkerBytes = 3;

// Built from the strict pos_before, so two equal positions count as at or before.
bool at_or_before(const doc::Pos& a, const doc::Pos& b) { return !pos_before(b, a); }

// Moves the byte offset within the same paragraph; the path stays as it is and the offset isn't
// checked against the text's length.
doc::Pos shifted(doc::Pos pos, std::uint64_t by)
{
    pos.off += by;
    return pos;
}

// The two lock values that stop the control itself from being removed. Whether its contents may
// change is asked separately, through doc::control_content_editable.
bool deletes_locked(doc::ControlLock lock)
{
    return lock == doc::ControlLock::SdtLocked || lock == doc::ControlLock::SdtContentLocked;
}

// The locks are checked for every edit before the first one is made, so a refusal changes nothing.
std::optional<std::string_view> lock_refusal(const Session& session, doc::StoryRef story,
                                             const std::vector<TashkeelEdit>& edits)
{
    const std::vector<doc::ControlEntry> controls = doc::content_controls_in_story(session.document, story);
    for (const TashkeelEdit& edit : edits) {
        for (const doc::ControlEntry& control : controls) {
            // The edit must take in both markers. control.end is where the closing marker begins,
            // so its three bytes are added: with markers at 10 and 20, an edit over 10..23 covers
            // the control and one over 10..22 doesn't.
            const bool covers_whole =
                at_or_before(edit.start, control.start) && at_or_before(shifted(control.end, kMarkerBytes), edit.end);
            if (covers_whole) {
                if (deletes_locked(control.control.lock))
                    return "This content control can't be deleted.";
                continue;
            }
            // With markers at 10 and 20 the contents are 13..20. An edit over 5..13 stops right
            // after the opening marker and doesn't reach inside; one over 5..14 does.
            const bool reaches_inside =
                pos_before(edit.start, control.end) && pos_before(shifted(control.start, kMarkerBytes), edit.end);
            if (reaches_inside && !doc::control_content_editable(control.control.lock))
                return "The contents of this content control can't be edited.";
        }
    }
    return std::nullopt;
}

[[nodiscard]] Result<void> apply_one(Session& session, const TashkeelEdit& edit)
{
    // With tracking on, the replacement is made as text entered over a selection of the edit's
    // range. This moves session.selection, so apply_tashkeel_edits has to set the caret again
    // after its loop.
    if (session.document.settings->trackChanges) {
        session.selection = Selection{edit.start, edit.end};
        return insert_text_at_caret(session, edit.text, EndLists::No);
    }
    // The formatting is read before the deletion, while the run that holds the first replaced byte
    // is still there. The new text is then inserted with it; without a paragraph at that path,
    // default properties are used.
    doc::CharProps props;
    if (const doc::Paragraph* paragraph = doc::paragraph_at(session.document, edit.start.story, edit.start.path))
        props = run_props_holding(*paragraph, edit.start.off);
    const auto deleted = doc::delete_range(session.document, edit.start, edit.end);
    if (!deleted)
        return tl::make_unexpected(command_error_from_doc(deleted.error()));
    // An empty replacement is a plain removal, as tashkeel_remove_marks asks for, and is done once
    // the range is deleted.
    if (!edit.text.empty()) {
        const auto inserted = doc::insert_text_at(session.document, edit.start, edit.text, props);
        if (!inserted)
            return tl::make_unexpected(command_error_from_doc(inserted.error()));
    }
    return {};
}

}

// The edits must all lie in `story`, in ascending order and without overlaps, because the loop
// walks them backwards without sorting. A failed edit ends the loop and is returned at once;
// nothing here takes back the edits already made. The caret is set as given, not moved to follow
// the changed text.
Result<void> apply_tashkeel_edits(Session& session, doc::StoryRef story, const std::vector<TashkeelEdit>& edits,
                                  const doc::Pos& caret)
{
    if (const auto refusal = lock_refusal(session, story, edits))
        return tl::make_unexpected(refuse_with_status(session, *refusal));
    // From the last to the first, so the offsets of the earlier edits stay valid.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        if (auto applied = apply_one(session, *edit); !applied)
            return applied;
    }
    session.selection = selection_caret(caret);
    return {};
}

Result<json::Value> tashkeel_remove_marks(Session& session, const json::Value& params)
{
    bool keep_shadda = document_tashkeel_policy(session.document).keep_shadda;
    // A boolean parameter overrides the document's policy; a value of another type is ignored.
    if (const json::Value* keep = params.get("keepShadda"); keep && keep->is_bool())
        keep_shadda = keep->boolean();
    auto target = tashkeel_target_range(session);
    if (!target)
        return tl::make_unexpected(target.error());
    std::vector<TashkeelEdit> edits;
    std::size_t changed_words = 0;
    for (std::size_t i = target->first; i <= target->last; ++i) {
        const doc::BlockPath& path = target->paths[i];
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, target->story, path);
        if (!paragraph)
            continue;
        const std::string& text = paragraph->text();
        std::vector<proof::TextRange> spans = proof::tashkeel_mark_removal_ranges(text, keep_shadda);
        // The spans were worked out for the whole paragraph. One that starts before the target is
        // dropped whole, not cut: with the target starting at 10, a span 8..12 stays in the text.
        if (i == target->first)
            std::erase_if(spans, [&](const proof::TextRange& span) { return span.start < target->start.off; });
        // Without an end position the target runs to the end of its last paragraph, so nothing is
        // dropped there.
        if (i == target->last && target->end)
            std::erase_if(spans, [&](const proof::TextRange& span) { return span.end > target->end->off; });
        // A word counts once however many spans fall in it, while `changed` counts the spans. This
        // reads the text before any edit is made, as the spans' offsets refer to it.
        for (const proof::WordSpan& word : proof::split_words(text)) {
            const bool marked = std::any_of(spans.begin(), spans.end(), [&](const proof::TextRange& span) {
                return span.start < word.end && word.start < span.end;
            });
            changed_words += marked ? 1 : 0;
        }
        for (const proof::TextRange& span : spans)
            edits.push_back({doc::Pos{target->story, path, span.start}, doc::Pos{target->story, path, span.end}, ""});
    }
    // The target's start lies at or before every edit, so it's still the right caret position
    // after the removals.
    if (auto applied = apply_tashkeel_edits(session, target->story, edits, target->start); !applied)
        return tl::make_unexpected(applied.error());
    const std::size_t changed = edits.size();
    session.status_message = changed == 0 ? std::string("Nothing to change in the selection.")
                                          : "Removed tashkeel in " + std::to_string(changed) + " place" +
                                                (changed == 1 ? "" : "s") + ".";
    return json::Value::object(
        {{"changed", changed}, {"changedWords", changed_words}, {"keepShadda", keep_shadda}});
}

}
