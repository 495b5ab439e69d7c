#include "engine/executor.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/cmd/edit/select.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/objects/connectors.h"
#include "engine/cmd/view/outline.h"
#include "engine/cmd/review/review.h"
#include "engine/command_table.h"
#include "engine/protection.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <string>

namespace calvera::engine {

namespace {

// What a failing document-changing command must put back. The document is kept as an image that
// shares the chunks of the newest undo step; the stacks are kept by what one push can change.
struct Snapshot {
    // The step pushed for this command holds the state to roll back to; without one, own_image does.
    SharedUndoStep pushed;
    DocumentImage own_image;
    Selection selection;
    std::size_t undo_length = 0;
    SharedUndoStep oldest_step;  // the step a push at the limit drops
    std::optional<UndoStack> redo_stack;
    std::uint64_t dropped_steps = 0;
    bool typing_open = false;
    std::optional<CellSelection> cell_selection;
    bool column_mode = false;
    std::optional<doc::CharProps> typing_props;
};

Snapshot take_snapshot(const Session& session)
{
    Snapshot snapshot;
    snapshot.selection = session.selection;
    snapshot.undo_length = session.undo_stack.size();
    if (!session.undo_stack.empty())
        snapshot.oldest_step = session.undo_stack.front();
    // An empty deque still allocates, so an empty redo stack is not copied.
    if (!session.redo_stack.empty())
        snapshot.redo_stack = session.redo_stack;
    snapshot.dropped_steps = session.dropped_steps;
    snapshot.typing_open = session.typing_open;
    snapshot.cell_selection = session.cell_selection;
    snapshot.column_mode = session.column_mode;
    snapshot.typing_props = session.typing_props;
    return snapshot;
}

const DocumentImage& image_of(const Snapshot& snapshot)
{
    return snapshot.pushed ? snapshot.pushed->document : snapshot.own_image;
}

void put_back(Session& session, Snapshot snapshot)
{
    session.document = restore_document(image_of(snapshot));
    session.selection = std::move(snapshot.selection);
    if (session.dropped_steps > snapshot.dropped_steps && snapshot.oldest_step)
        session.undo_stack.insert(session.undo_stack.begin(), std::move(snapshot.oldest_step));
    if (session.undo_stack.size() > snapshot.undo_length)
        session.undo_stack.resize(snapshot.undo_length);
    if (snapshot.redo_stack)
        session.redo_stack = std::move(*snapshot.redo_stack);
    else
        session.redo_stack.clear();
    session.dropped_steps = snapshot.dropped_steps;
    session.typing_open = snapshot.typing_open;
    session.cell_selection = std::move(snapshot.cell_selection);
    session.column_mode = snapshot.column_mode;
    session.typing_props = std::move(snapshot.typing_props);
}

bool macro_records(const CommandSpec& spec)
{
    switch (spec.traits.macro) {
    case MacroRule::IfChangesDocument:
        return spec.changes_document;
    case MacroRule::Always:
        return true;
    case MacroRule::Never:
        return false;
    }
    return false;
}

bool clears_pending_move(const CommandSpec& spec)
{
    switch (spec.traits.pending_move) {
    case PendingMoveRule::ClearsIfChangesDocument:
        return spec.changes_document;
    case PendingMoveRule::Keeps:
        return false;
    case PendingMoveRule::Clears:
        return true;
    }
    return false;
}

// What the command runner does around every handler: a cell selection made for another selection
// is dropped (and with it the extension and column modes), and a command that sets the caret
// outright drops any cell selection and ends column mode. In column mode a caret move grows the
// block, a command that rewrites text runs on each of the block's rows in turn, and a change that
// does not work on the block itself collapses it first.
[[nodiscard]] Result<json::Value> run_command(Session& session, const CommandSpec& spec, const json::Value& params)
{
    if (session.cell_selection && !(session.cell_selection->made_for == session.selection)) {
        session.cell_selection.reset();
        session.extend_mode = false;
        // The selection moved under the column block: there is no block left to extend.
        session.column_mode = false;
    }
    if (spec.traits.sets_caret) {
        session.cell_selection.reset();
        session.column_mode = false;
    }
    if (session.column_mode && spec.traits.grows_column_block)
        return grow_column_block(session, spec.handler, params);
    if (spec.traits.formats_column_rows && column_block_rows(session))
        return run_on_column_rows(session, spec.handler, params);
    if (spec.changes_document && spec.traits.column_block == ColumnBlockUse::ReplacesRows && column_block_rows(session)) {
        // The text or the paste goes in once, at the first row's start, in place of the rows.
        TRY(insertion_point(session));
    } else if (spec.changes_document && spec.traits.column_block == ColumnBlockUse::CollapsesFirst) {
        // A change that is not about the block's text (a table, a picture, a field) must not take
        // the block's place: it goes in at the block's first row, and the block and its mode end.
        if (auto rows = column_block_rows(session)) {
            const doc::Pos at =
                rows->empty() ? session.selection.focus : doc::clamp_pos(session.document, rows->front().anchor);
            session.selection = selection_caret(at);
            session.cell_selection.reset();
        }
        session.column_mode = false;
    }
    return spec.handler(session, params);
}

// The repair every change needs, and the body of its result for the next command. When the
// document before the handler was a normalised one, only the chunks of blocks the handler replaced
// (or moved) can need repair.
void settle_document(Session& session, const BodyImage& before, bool before_normal)
{
    auto& document = session.document;
    BodyImage after = capture_body(document.body, &before);
    std::vector<doc::BlockSpan> touched;
    if (before_normal) {
        for (std::size_t c = 0; c < after.size(); ++c) {
            if (c < before.size() && after[c] == before[c])
                continue;
            const std::size_t begin = c * kImageChunk;
            const std::size_t end = std::min(begin + kImageChunk, document.body.size());
            if (!touched.empty() && touched.back().end == begin)
                touched.back().end = end;
            else
                touched.push_back({begin, end});
        }
    } else {
        touched.push_back({0, document.body.size()});
    }
    if (doc::normalize_document_touched(document, touched))
        after = capture_body(document.body, &after);
    session.normal_body = std::move(after);
}

void record_edit_location(Session& session)
{
    const auto& focus = session.selection.focus;
    auto& history = session.edit_history;
    if (!history.empty() && history.back().story == focus.story && history.back().path == focus.path) {
        history.back() = focus;
    } else {
        history.push_back(focus);
        if (history.size() > kEditHistoryLength)
            history.erase(history.begin());
    }
    session.go_back_count = 0;
}

}

json::Value keep_params(const json::Value& params)
{
    json::Value copy = params;
    if (auto* object = copy.as_object())
        object->erase("password");
    return copy;
}

Result<json::Value> execute(Session& session, std::string_view id, const json::Value& params)
{
    const bool join = session.join_next;
    session.join_next = false;
    // Held for the call: a handler that replaces the session's table cannot pull it from under us.
    const std::shared_ptr<const CommandTable> table = session.commands;

    const CommandSpec* spec = table ? command_spec_by_id(*table, id) : nullptr;
    if (!spec || !spec->handler)
        return tl::make_unexpected(CommandError::unknown_command(std::string(id)));

    if (spec->availability) {
        if (auto reason = spec->availability(session)) {
            std::string text(spec->id);
            text += ": ";
            text += *reason;
            return tl::make_unexpected(CommandError::not_available(std::move(text)));
        }
    }

    const bool changes = spec->changes_document;
    AfterCheck after_check = AfterCheck::None;
    if (changes) {
        after_check = TRY(check_protection(session, *spec, params));
    }
    // The change is to be recorded as a tracked change, so tracking goes on before anything else.
    if (changes && session.document.settings->protection &&
        *session.document.settings->protection == "trackedChanges" && !session.document.settings->trackChanges)
        session.document.settings.make_mut().trackChanges = true;

    if (session.macro && macro_records(*spec))
        session.macro->steps.push_back(MacroStep{std::string(spec->id), keep_params(params)});
    if (changes && spec->traits.repeatable)
        session.last_repeat = RepeatCommand{std::string(spec->id), keep_params(params)};

    if (session.equation_edit) {
        if (spec->traits.ends_equation_edit) {
            auto pos = session.equation_edit->pos;
            session.equation_edit.reset();
            // Just behind the equation's object character, U+FFFC being three bytes.
            pos.off += 3;
            session.selection = selection_caret(pos);
        }
    }

    std::optional<Snapshot> snapshot;
    // Whether the document before the handler is the one the executor last normalised.
    bool before_normal = false;
    if (changes) {
        snapshot = take_snapshot(session);
        const bool typing = spec->traits.typing;
        if (!typing)
            session.typing_open = false;
        const std::size_t depth = session.undo_stack.size();
        const std::uint64_t dropped = session.dropped_steps;
        if (!(join && !session.undo_stack.empty()))
            push_undo(session, typing ? kTypingLabel : spec->label);
        // A step pushed just now holds exactly the state to roll back to.
        const bool pushed = session.undo_stack.size() > depth || session.dropped_steps > dropped;
        if (pushed)
            snapshot->pushed = session.undo_stack.back();
        else
            snapshot->own_image =
                capture_document(session.document, sharing_body(session), sharing_frame(session));
        before_normal = session.normal_body && same_body(image_of(*snapshot).body, *session.normal_body);
    } else if (spec->traits.closes_typing) {
        session.typing_open = false;
    }

    if (clears_pending_move(*spec))
        session.pending_move.reset();

    const Selection before = session.selection;
    auto result = run_command(session, *spec, params);

    if (result && snapshot && after_check == AfterCheck::EditableRegions &&
        !edits_within_editable_regions(restore_document(image_of(*snapshot)), session.document, session.author)) {
        std::string text(spec->id);
        text += ": only the editable regions of this protected document can change";
        result = tl::make_unexpected(CommandError::not_available(std::move(text)));
    }

    if (!result) {
        if (snapshot) {
            if (before_normal)
                session.normal_body = image_of(*snapshot).body;
            put_back(session, std::move(*snapshot));
        }
        session.last_error = result.error().message();
        return result;
    }

    if (changes) {
        if (format_revisions_wanted(session, *spec))
            record_format_revisions(session, *spec, restore_document(image_of(*snapshot)));
        baseline_step(session);
        ++session.revision;
        session.modified = true;
        settle_document(session, image_of(*snapshot).body, before_normal);
        // Moving or resizing a shape carries the connectors glued to it along.
        if (spec->traits.carries_connectors && reroute_connectors(session))
            mark_document_changed(session);
    }
    clamp_selection(session);
    outline_after_command(session, before);
    const bool moved = !(session.selection == before);
    if (!changes && moved)
        session.typing_open = false;
    if (changes && spec->traits.records_edit_location)
        record_edit_location(session);
    if (!spec->traits.keeps_object_selection && (changes || moved))
        session.selected_objects.clear();
    return result;
}

}
