// The helpers the bridge's operations share, and the insertion of a new citation field: where a
// citation may go, the note it gets when the style puts citations in notes, its two markers and
// first text, and the new field's id in the numbering.

#include "zotero/bridge_internal.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/fragment.h"
#include "doc/edit/range_edit.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/executor.h"
#include "engine/undo.h"

#include <algorithm>

namespace calvera::zotero::detail {

namespace {

constexpr std::string_view kCitationPlaceholder = "{Citation}";

bool same_place(const doc::Pos& a, const doc::Pos& b)
{
    return a.story == b.story && a.path == b.path && a.off == b.off;
}

}

// The body sorts before every other story, and the others sort by id; within one story the path
// decides, then the offset. Equal positions give false both ways, as a strict ordering must.
bool pos_less(const doc::Pos& a, const doc::Pos& b)
{
    if (!(a.story == b.story)) {
        if (a.story.is_body() != b.story.is_body())
            return a.story.is_body();
        return a.story.id < b.story.id;
    }
    if (a.path != b.path)
        return doc::path_less(a.path, b.path);
    return a.off < b.off;
}

bool is_note_part(const doc::Document& document, doc::StoryRef story)
{
    if (!story.is_part())
        return false;
    const auto found = document.parts->find(story.id);
    return found != document.parts->end() &&
           (found->second.kind == doc::PartKind::Footnote || found->second.kind == doc::PartKind::Endnote);
}

bool can_hold_citation(const doc::Document& document, doc::StoryRef story)
{
    return story.is_body() || is_note_part(document, story);
}

// The sync comes first so that the place of an id in `field_ids` is also the index of its field in
// the fresh list; the lookup below relies on the two running in parallel.
BridgeResult<FoundField> field_by_id(BridgeState& state, const engine::Session& session, std::uint64_t id)
{
    auto fields = sync_field_ids(state, session);
    const auto at = std::find(state.field_ids.begin(), state.field_ids.end(), id);
    if (at == state.field_ids.end())
        return fail("no field with id " + std::to_string(id));
    const auto index = static_cast<std::size_t>(at - state.field_ids.begin());
    return FoundField{index, std::move(fields[index])};
}

// Call it before the first change of an operation, since a step pushed later would already hold
// part of the edit. Further calls do nothing while `undo_taken` is set, so several edits are
// undone together.
void begin_bridge_undo(BridgeState& state, engine::Session& session)
{
    if (state.undo_taken)
        return;
    engine::push_undo(session, kUndoLabel);
    state.undo_taken = true;
}

// Clamping comes last because normalizing can change the text that the selection points into.
void after_bridge_edit(engine::Session& session)
{
    doc::normalize_document(session.document);
    engine::mark_document_changed(session);
    engine::clamp_selection(session);
}

// A selection is replaced by what comes next: its range is deleted, and the position the deletion
// returns becomes the caret. After a failed deletion this function leaves the selection as it was.
BridgeResult<doc::Pos> take_insertion_point(engine::Session& session)
{
    doc::Pos pos = session.selection.focus;
    if (!session.selection.collapsed()) {
        const auto [start, end] = engine::selection_range(session.selection);
        auto deleted = doc::delete_range(session.document, start, end);
        if (!deleted)
            return fail(doc::fmt_doc_error(deleted.error()));
        pos = *deleted;
    }
    session.selection = engine::selection_caret(pos);
    return pos;
}

void ensure_bibliography_style(engine::Session& session)
{
    if (doc::style_by_exact_id(*session.document.styles, kBibliographyStyle))
        return;
    doc::Style style;
    style.id = std::string(kBibliographyStyle);
    style.name = std::string(kBibliographyStyle);
    style.kind = doc::StyleKind::Paragraph;
    style.basedOn = "Normal";
    style.next = std::string(kBibliographyStyle);
    doc::upsert_style(session.document.styles.make_mut(), std::move(style));
}

doc::CharProps char_props_before(const doc::Document& document, const doc::Pos& pos)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    if (!paragraph)
        return {};
    if (paragraph->runs().empty())
        return paragraph->mark();
    if (pos.off == 0)
        return *paragraph->runs().front().props;
    // An offset on the border of two runs takes the formatting of the left one. With runs of 3 and
    // 4 bytes, offset 3 stops at the first run (3 >= 3) and offset 4 at the second (7 >= 4).
    std::uint64_t end = 0;
    for (const doc::Run& run : paragraph->runs()) {
        end += run.len;
        if (end >= pos.off)
            return *run.props;
    }
    return paragraph->mark();
}

// The undo step must already have been taken, and the caller reads the session's selection again
// afterwards to learn where the citation goes.
BridgeResult<void> run_note_command(engine::Session& session, doc::NoteKind kind)
{
    // The command's change joins the transaction's undo step instead of taking its own.
    session.join_next = true;
    auto ran = engine::execute(session, kind == doc::NoteKind::Footnote ? "references.footnote" : "references.endnote",
                               json::Value::object());
    if (!ran)
        return fail(ran.error().message());
    return {};
}

doc::Fragment fragment_of(std::vector<doc::Paragraph> paragraphs)
{
    doc::Fragment fragment;
    fragment.blocks.reserve(paragraphs.size());
    for (doc::Paragraph& paragraph : paragraphs)
        fragment.blocks.emplace_back(std::move(paragraph));
    return fragment;
}

BridgeResult<InsertedField> bridge_insert_field(BridgeState& state, engine::Session& session, std::int64_t note_type,
                                                const doc::Fragment* content)
{
    // Checked before the undo step and the first edit, so a refused place leaves the document
    // untouched.
    const doc::Pos start = engine::selection_range(session.selection).first;
    if (!can_hold_citation(session.document, start.story))
        return fail("a citation can't go here (only in the text, a footnote or an endnote)");
    if (session.selection.collapsed())
        session.selection = engine::selection_caret(doc::skip_marker_objects(session.document, session.selection.focus));
    (void)sync_field_ids(state, session);
    begin_bridge_undo(state, session);

    // A caret that already stands in a footnote or endnote gets no second note: the citation goes
    // straight into that text, as it does for other note types.
    if ((note_type == 1 || note_type == 2) && session.selection.focus.story.is_body()) {
        if (auto made = run_note_command(session, note_type == 1 ? doc::NoteKind::Footnote : doc::NoteKind::Endnote);
            !made)
            return fail(made.error());
    }
    // Kept until the end, because the start marker goes in here and the new field is found again
    // by this position.
    const doc::Pos pos = TRY(take_insertion_point(session));

    doc::CharProps props = char_props_before(session.document, pos);
    // A citation typed right after a note mark must not become a superscript mark itself.
    if (props.style && (*props.style).ends_with("Reference"))
        props.style.reset();

    // Each insertion returns the position after what it put in, and the next one starts there:
    // start marker, visible text, end marker. The instruction is the bare prefix for now, with an
    // empty code.
    auto after_start = doc::insert_object_at(session.document, pos, doc::InlineObject(doc::InlineObject::FieldStart{
                                                                        std::string(kFieldPrefix), false, false}),
                                             props);
    if (!after_start)
        return fail(doc::fmt_doc_error(after_start.error()));
    auto after_result = content ? doc::insert_blocks_at(session.document, *after_start, *content)
                                : doc::insert_text_at(session.document, *after_start, kCitationPlaceholder, props);
    if (!after_result)
        return fail(doc::fmt_doc_error(after_result.error()));
    auto after_end =
        doc::insert_object_at(session.document, *after_result, doc::InlineObject(doc::InlineObject::FieldEnd{}), props);
    if (!after_end)
        return fail(doc::fmt_doc_error(after_end.error()));
    // Past the end marker, so that further typing lands outside the field.
    session.selection = engine::selection_caret(*after_end);
    after_bridge_edit(session);

    auto fields = collect_citation_fields(session.document);
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [&](const CitationField& field) { return same_place(field.start, pos); });
    if (found == fields.end())
        return fail("the new field was not found");
    const auto j = static_cast<std::size_t>(found - fields.begin());
    const std::uint64_t id = ++state.id_counter;
    // The ids were matched to the fields before the edit, so one field more means the old ids
    // still fit around the new one. With ids 4 and 7, a counter at 7 and the new field second, the
    // list becomes 4, 8, 7.
    if (fields.size() == state.field_ids.size() + 1) {
        state.field_ids.insert(state.field_ids.begin() + static_cast<std::ptrdiff_t>(j), id);
    } else {
        // The count differs when, for example, the deleted selection held a field. Every field
        // then gets a new id and the old ids no longer resolve. With `id` 8, three fields and the
        // new one second, the loop gives 9, 10, 11 and the list ends as 9, 8, 11.
        state.field_ids.clear();
        for (std::size_t i = 0; i < fields.size(); ++i)
            state.field_ids.push_back(++state.id_counter);
        state.field_ids[j] = id;
    }
    return InsertedField{id, std::move(fields[j])};
}

}
