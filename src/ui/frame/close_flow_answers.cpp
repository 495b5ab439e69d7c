// The close flow's answers: the close dialog's and the Save Changes prompt's, the saves they queue,
// and the commands that drive them; they compile apart from the dialog's rows and its start.

#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/close_flow.h"
#include "ui/frame/recovery_preview.h"

#include "ui/frame/close_flow_internal.h"
#include "ui/i18n/i18n.h"

#include "base/log.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/frame/document_tabs.h"
#include "ui/dialogs/file_dialog_runner.h"
#include "ui/dialogs/revision_names.h"

#include <algorithm>
#include <filesystem>

namespace calvera::ui {

using namespace close_flow_detail;

namespace fs = std::filesystem;

// Choices 0 to 3 act on the one document named by id; the others ignore id and work from the
// review itself. Choices that save hand entries to queue_saves, and pump_close_saves takes them
// from the queue one at a time. While a save is running each choice is refused, cancelling
// included, so the review cannot change under it.
CloseReply answer_close_review(AppState& state, std::uint8_t choice, std::uint64_t id)
{
    CloseFlow& flow = state.close;
    if (!flow.review)
        return failure(kNoReview);
    if (operation_gate(state) || flow.saving)
        return failure(kWaitForOperation);
    // Callers pass 0 as the id for choices above 3, so the membership test must stay limited to
    // the single-document choices.
    if (choice <= 3 && !contains(flow.review->ids, id))
        return failure(kNotInReview);
    CloseReview& review = *flow.review;
    // Collects tab ids by value, so the closing and queueing steps below do not walk the review's
    // own rows.
    auto checked_rows = [&] {
        std::vector<std::uint64_t> tabs;
        for (const CloseRow& row : review.rows)
            if (row.checked)
                tabs.push_back(row.tab);
        return tabs;
    };
    switch (choice) {
    case 0:
    case 1:
        // The second field asks for Save As: choice 0 queues a plain save of this document, choice
        // 1 a Save As.
        return queue_saves(state, {CloseSaveEntry{id, choice == 1}});
    case 4:
    case 5: {
        // The same pair for the checked rows. With rows 3 and 8 checked and 5 not, choice 5 queues
        // {3, true} and {8, true}, while choice 4 queues the same tabs with false.
        std::vector<CloseSaveEntry> entries;
        for (std::uint64_t tab : checked_rows())
            entries.push_back(CloseSaveEntry{tab, choice == 5});
        return queue_saves(state, std::move(entries));
    }
    case 2: {
        // The generation goes into the dialog's purpose with the review id and tab, so the chosen
        // location can be matched to this document and not to another one that later sits in the
        // same tab.
        const auto generation = tab_generation(state, id);
        if (!generation)
            return failure(kNoSuchTab);
        CloseRow* row = find_row(review, id);
        if (!row)
            return failure(kNotInReview);
        if (row->dont_save)
            return failure("clear Don't Save before choosing a Save As location");
        const FileDialogOutcome outcome =
            open_file_dialog(state, SaveFileInRequest{row->name, row->location},
                             CloseSaveLocationPurpose{review.review_id, id, *generation});
        return started_dialog_reply(outcome);
    }
    case 3: {
        // Passing true drops the recovery copy too, since the user chose to let this document go.
        if (auto closed = close_document_tab(state, id, true); !closed)
            return failure(closed.error());
        finish_close_review(state);
        return json::Value::object({{"removed", id}});
    }
    case 6: {
        if (auto closed = close_review_tabs(state, checked_rows(), true); !closed)
            return closed;
        finish_close_review(state);
        return done(true);
    }
    case 7: {
        // Each Save As row is checked before anything is queued, so one bad name, folder or format
        // refuses the whole batch instead of stopping halfway with some documents already saved
        // and closed.
        for (const CloseRow& row : review.rows) {
            if (row.dont_save || row.row_choice != RowChoice::SaveAs)
                continue;
            if (auto valid = file_name_is_valid(row.name); !valid)
                return failure(revision_error_text(valid.error()));
            std::error_code error;
            // A row without a chosen folder passes here; close_row_save_target works out its
            // folder when the save runs. The error_code overload keeps a file system failure from
            // throwing, and it then counts as no folder.
            if (row.location && !fs::is_directory(*row.location, error))
                return failure("choose an existing folder");
            if (!is_editable_document_path(row.name))
                return failure(kChooseEditable);
        }
        // Rows left for later will be closed unsaved with their recovery copy kept, so a notice
        // about that copy stops the batch before the first save.
        for (const CloseRow& row : review.rows) {
            if (row.dont_save || row.row_choice != RowChoice::Later)
                continue;
            if (auto notice = recovery_notice(state, row.tab)) {
                fail_pending_saves(state, *notice);
                return failure(*notice);
            }
        }
        std::vector<CloseSaveEntry> entries;
        // Later and Don't Save rows get no queue entry. They stay in the review until
        // pump_close_saves finds the queue empty and closes them.
        for (const CloseRow& row : review.rows)
            if (!row.dont_save && row.row_choice != RowChoice::Later)
                entries.push_back(CloseSaveEntry{row.tab, row.row_choice == RowChoice::SaveAs});
        // Tells pump_close_saves to close the remaining rows once the queue has drained. Without
        // it those documents would stay open after the saves.
        flow.save_all_for_close = true;
        return queue_saves(state, std::move(entries));
    }
    case 8: {
        // Asks about each document before closing the first, so a missing recovery copy leaves the
        // whole review open.
        for (std::uint64_t tab : review.ids) {
            if (auto notice = recovery_notice(state, tab)) {
                const std::string message = "Recovery could not preserve all documents: " + *notice;
                fail_pending_saves(state, message);
                return failure(message);
            }
        }
        // False keeps the recovery copies, which are what preserves the unsaved work here. The ids
        // are copied because closing tabs may alter the review that holds them.
        if (auto closed = close_review_tabs(state, std::vector<std::uint64_t>(review.ids), false); !closed)
            return closed;
        finish_close_review(state);
        return json::Value::object({{"done", true}, {"preserved", true}});
    }
    case 9:
        // No save can be running at this point, as the check at the top refused that case.
        // Documents already saved and closed stay closed; the rest stay open.
        flow.review.reset();
        flow.queue.clear();
        flow.save_all_for_close = false;
        return done(false);
    default:
        return failure("unknown close choice");
    }
}

// Takes at most one step per call: it waits while a save runs, starts the next queued one, or
// finishes the review when the queue is empty. The wait ends when complete_close_save or
// fail_pending_saves clears flow.saving.
void pump_close_saves(AppState& state)
{
    CloseFlow& flow = state.close;
    if (flow.saving)
        return;
    if (flow.queue.empty()) {
        if (flow.save_all_for_close) {
            // Cleared before closing, so the closing pass runs once and is not repeated on the
            // next frame.
            flow.save_all_for_close = false;
            if (flow.review) {
                // Works on a copy, because closing a tab may change the review's rows during the
                // loop.
                const std::vector<CloseRow> rows = flow.review->rows;
                for (const CloseRow& row : rows) {
                    // Don't Save doubles as the order to discard recovery. Say A is Save As, B is
                    // Later and C is Don't Save: once A's save is done, B closes with its copy
                    // kept and C with its copy dropped. A failure stops the loop, and rows closed
                    // before it stay closed.
                    if (auto closed = close_document_tab(state, row.tab, row.dont_save); !closed) {
                        fail_pending_saves(state, closed.error());
                        return;
                    }
                }
            }
        }
        remove_review_if_empty(state);
        return;
    }
    const CloseSaveEntry entry = flow.queue.front();
    flow.queue.pop_front();
    // The tab must be active before the save starts: the generation below is read from
    // state.session, which belongs to the active tab, and close_row_save_target looks up the
    // active tab's row.
    if (auto activated = activate_document_tab(state, entry.tab); !activated) {
        fail_pending_saves(state, activated.error());
        return;
    }
    if (flow.review)
        flow.review->busy = true;
    // Recorded before the save begins, because complete_close_save turns down a completion that
    // does not match this tab and generation.
    flow.saving = CloseSaving{entry.tab, state.session.generation};
    run_queue_save(state, entry);
}

// Closes a document only when the finished save is the one in progress and nothing has changed
// since. With {tab 7, generation 3} being saved, a call with 7 and 3 closes tab 7 if it is still
// active, still holds generation 3 and is unmodified; an edit made during the save keeps it open.
CloseReply complete_close_save(AppState& state, std::uint64_t tab, std::uint64_t generation)
{
    CloseFlow& flow = state.close;
    if (state.pending_file_dialog)
        return failure(kWaitForOperation);
    if (!flow.saving || flow.saving->tab != tab || flow.saving->generation != generation ||
        state.session.generation != generation || state.workspace.active_tab != tab || state.session.modified)
        return failure("the document changed while saving; it is still open");
    // The content is in its file by now, so the recovery copy can go with the tab.
    if (auto closed = close_document_tab(state, tab, true); !closed)
        return failure(closed.error());
    // Frees the queue: the next pump_close_saves call may start the following entry.
    flow.saving.reset();
    if (flow.review) {
        flow.review->busy = false;
        remove_review_if_empty(state);
    }
    return json::Value::object({{"saved", true}});
}

// The common stop for the whole flow. It drops the prompt, the waiting saves and the running one,
// but keeps the review with its rows and the error text, so the user can correct the choice and
// try again. Documents not yet closed stay open.
void fail_pending_saves(AppState& state, const std::string& message)
{
    CloseFlow& flow = state.close;
    flow.prompt.reset();
    flow.queue.clear();
    flow.saving.reset();
    flow.save_all_for_close = false;
    if (flow.review) {
        flow.review->error = message;
        flow.review->busy = false;
    }
    base::log::warn(kLog, "closing documents stopped: " + message);
    show_notice(state, message);
}

// Works out the path for the active tab's close row; `current` is the document's present file, if
// it has one. With current /docs/a.docx, a chosen folder /out and name b.docx give /out/b.docx.
// Without a chosen folder, b.docx gives /docs/b.docx, and an untouched default name gives the next
// revision of a.docx.
tl::expected<std::string, std::string> close_row_save_target(AppState& state, const std::optional<std::string>& current)
{
    CloseFlow& flow = state.close;
    CloseRow* row = flow.review ? find_row(*flow.review, state.workspace.active_tab) : nullptr;
    if (!row)
        return tl::make_unexpected(std::string("no close row is active"));
    if (auto valid = file_name_is_valid(row->name); !valid)
        return tl::make_unexpected(revision_error_text(valid.error()));
    std::string target;
    const auto default_name = flow.review->default_names.find(row->tab);
    if (row->location) {
        // A chosen folder wins over the current file's folder, even when the name is still the
        // default.
        target = (fs::path(*row->location) / row->name).string();
    } else if (current && default_name != flow.review->default_names.end() && default_name->second == row->name) {
        auto next = next_revision_path(*current);
        if (!next)
            return tl::make_unexpected(revision_error_text(next.error()));
        target = *next;
    } else if (current) {
        target = (fs::path(*current).parent_path() / row->name).string();
    } else {
        // An untitled document without a chosen folder has no folder to save into.
        return tl::make_unexpected(std::string("choose an existing folder"));
    }
    // Tested on the built path and not on the row's name, because the revision branch above does
    // not use that name to form the target.
    if (!is_editable_document_path(target))
        return tl::make_unexpected(std::string(kChooseEditable));
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // existing file and is not written through.
    const bool exists = fs::exists(fs::symlink_status(target, error));
    // A missing file is the normal case here. Other errors, such as denied access, leave it
    // unknown whether a file is there, so the save is refused.
    if (error && error != std::errc::no_such_file_or_directory)
        return tl::make_unexpected(error.message());
    if (exists) {
        // An existing file is never overwritten.
        auto next = next_revision_path(target);
        if (!next)
            return tl::make_unexpected(revision_error_text(next.error()));
        target = *next;
    }
    // Has to come last, since the step above may just have switched to a different name.
    if (auto refused = path_open_in_other_tab(state, target))
        return tl::make_unexpected(*refused);
    return target;
}

// Returns the message to show when a background tab holds the target, or none when the path is
// free. The active document is not compared, so its own path is not reported.
std::optional<std::string> path_open_in_other_tab(const AppState& state, const std::string& target)
{
    // Brings different spellings of a path to one form; weakly_canonical also accepts a file that
    // does not exist yet. If resolving fails, the path is only tidied as text, so
    // /docs/x/../a.docx still becomes /docs/a.docx.
    auto canonical = [](const std::string& path) {
        std::error_code error;
        const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
        return error ? fs::path(path).lexically_normal() : resolved;
    };
    const fs::path wanted = canonical(target);
    for (const DocumentTab& tab : state.workspace.background_tabs) {
        // An untitled document has no path that could clash.
        if (!tab.state.session.file_path)
            continue;
        const fs::path other = canonical(*tab.state.session.file_path);
        if (other == wanted || other.string() == wanted.string())
            return std::string(tr_noop("This file is already open in another tab. Choose a different name."));
    }
    return std::nullopt;
}

// Settles the prompt for one document and then runs the command that was waiting on it. The parsed
// answers are 0 save, 1 save as, 2 later, 3 don't save and 4 cancel. When a save fails, the prompt
// stays set and the waiting command does not run.
CloseReply answer_save_changes(AppState& state, std::string_view answer)
{
    CloseFlow& flow = state.close;
    const auto parsed = parse_close_answer(answer);
    if (!parsed)
        return failure("`answer` must be save, saveAs, later, dontSave or cancel");
    if (!flow.prompt)
        return failure("no Save Changes prompt is open");
    if (*parsed == 2)
        return failure("Decide later is not offered for a single document; answer save, dontSave or cancel");
    if (*parsed == 4) {
        flow.prompt.reset();
        return done(false);
    }
    // A copy, because flow.prompt is reset below while the tab, command and arguments are still
    // needed.
    const SaveChangesPrompt prompt = *flow.prompt;
    if (auto activated = activate_document_tab(state, prompt.tab); !activated)
        return failure(activated.error());
    if (state.session.generation != prompt.document) {
        // Another document took the tab since the prompt asked: its answer was not about this one.
        flow.prompt.reset();
        return failure("the document changed since the prompt opened; it is still open");
    }
    auto follow_up = [&]() -> CloseReply {
        // Reset before dispatching: the command may open a prompt of its own, and resetting
        // afterwards would wipe that one.
        flow.prompt.reset();
        return dispatch_command(state, prompt.command, prompt.args);
    };
    if (*parsed == 3) {
        if (auto closed = close_document_tab(state, prompt.tab, true); !closed)
            return failure(closed.error());
        return follow_up();
    }
    // Save on a document without a file skips this block and ends in the Save As dialog below,
    // just as answer 1 does.
    if (*parsed == 0 && state.session.file_path) {
        auto saved = dispatch_command(state, "file.save", json::Value::object());
        if (!saved) {
            const std::string error = saved.error();
            base::log::warn(kLog, "save from the Save Changes prompt failed: " + error);
            show_notice(state, "Couldn't save " + prompt.name + ", so it is still open and nothing was lost: " + error);
            return failure(error);
        }
        // The command can succeed without having saved; the waiting command must not run then.
        if (!reply_says_saved(saved))
            return done(false);
        // Still modified after a successful save means the file does not hold everything, so going
        // on could lose the difference.
        if (state.session.modified) {
            show_notice(state, "That format doesn't keep everything, so the document is still open. Save it as a Word "
                               "document (.docx) to go on.");
            return done(false);
        }
        auto ran = follow_up();
        if (!ran)
            return ran;
        return json::Value::object({{"done", true}, {"result", std::move(*ran)}});
    }
    // The dialog answers on a later frame, so the waiting command travels in its purpose, along
    // with the generation it was meant for.
    const FileDialogOutcome outcome =
        open_file_dialog(state, SaveFileRequest{save_as_suggested_name(state)},
                         SaveAsPurpose{SaveAsThenRun{prompt.command, prompt.args, prompt.document}});
    return started_dialog_reply(outcome);
}

namespace {

InterfaceResult close_all(AppState& state, std::string_view, const json::Value&)
{
    // Must come first: the review is built from tab_order, and a document without a tab would be
    // left out of it.
    adopt_untabbed_document(state);
    return window_answer(start_close_review(state, state.workspace.tab_order, true));
}

InterfaceResult close_group(AppState& state, std::string_view, const json::Value& params)
{
    return window_answer(close_tabs_in_scope(state, params));
}

InterfaceResult discard_recovery(AppState& state, std::string_view, const json::Value& params)
{
    return window_answer(recovery_discard_answer(state, params));
}

InterfaceResult recovery(AppState& state, std::string_view, const json::Value& params)
{
    return window_answer(recovery_command(state, params));
}

InterfaceResult close_one(AppState& state, std::string_view, const json::Value& params)
{
    const auto tab = param_id(params, "id");
    if (!tab)
        return window_answer(failure("id must be a document tab id"));
    return window_answer(start_close_review(state, {*tab}, param_flag(params, "quit").value_or(false)));
}

InterfaceResult close_choice(AppState& state, std::string_view, const json::Value& params)
{
    const auto text = param_text(params, "choice");
    const auto choice = text ? parse_close_choice(*text) : std::nullopt;
    if (!choice)
        return window_answer(failure("unknown close choice"));
    const auto tab = param_id(params, "id");
    // Only the single-document choices need an id; for the others a missing one becomes 0, which
    // answer_close_review ignores.
    if (*choice <= 3 && !tab)
        return window_answer(failure("id must be a document tab id"));
    return window_answer(answer_close_review(state, *choice, tab.value_or(0)));
}

InterfaceResult close_saved(AppState& state, std::string_view, const json::Value& params)
{
    const auto tab = param_id(params, "id");
    // The "document" parameter carries the session generation that the save started with, not a
    // tab id.
    const auto generation = param_id(params, "document");
    if (!tab || !generation)
        return window_answer(failure("id must be a document tab id"));
    return window_answer(complete_close_save(state, *tab, *generation));
}

InterfaceResult save_changes(AppState& state, std::string_view, const json::Value& params)
{
    const auto answer = param_text(params, "answer");
    if (!answer)
        return window_answer(failure("`answer` must be save, saveAs, later, dontSave or cancel"));
    return window_answer(answer_save_changes(state, *answer));
}

InterfaceResult close_dialog_row(AppState& state, std::string_view, const json::Value& params)
{
    return window_answer(edit_close_row(state, params));
}

constexpr InterfaceCommandSpec kCloseFlowCommands[] = {
    {"ui.documents.closeAll", "{}", nullptr, close_all},
    {"ui.documents.closeGroup", "{scope: all | others | left | right, id?}", nullptr, close_group},
    {"ui.documents.closeOne", "{id, quit?}", nullptr, close_one},
    {"ui.documents.choice", "{choice, id?}", nullptr, close_choice},
    {"ui.documents.saved", "{id, document}", nullptr, close_saved},
    {"ui.saveChanges", "{answer: save | saveAs | later | dontSave | cancel}", nullptr, save_changes},
    {"ui.closeDialog", "{id, choice?, dontSave?, name?}", nullptr, close_dialog_row},
    {"ui.recovery", "{action: status | preview | save | saveAs | closePreview, id?}", nullptr, recovery},
    {"ui.recoveryDiscard", "{id?}", nullptr, discard_recovery},
};

}

std::span<const InterfaceCommandSpec> close_flow_commands()
{
    // The table has static storage, so the returned span stays valid for the life of the program.
    return kCloseFlowCommands;
}

// Pending input is handled before the queue is pumped, so a save requested in this frame can also
// start in it.
void handle_close_flow_frame(AppState& state)
{
    (void)poll_file_dialog(state);
    CloseFlow& flow = state.close;
    // Taken out before it is handled, so an answer that fails is reported once and not retried
    // each frame.
    if (auto answer = std::exchange(flow.prompt_answer, std::nullopt)) {
        if (auto replied = answer_save_changes(state, *answer); !replied)
            show_notice(state, replied.error());
    }
    // The action is consumed even when no review is open, so a late click cannot act on the next
    // review.
    if (auto action = std::exchange(flow.pending_action, std::nullopt); action && flow.review) {
        // The dialog's buttons are the review's choices: apply, save all, decide later, cancel.
        static constexpr std::uint8_t kChoiceOf[] = {2, 7, 4, 8, 9};
        // The table is indexed by the action kind's numeric value, so its order must follow
        // CloseDialogActionKind.
        const std::uint8_t choice = kChoiceOf[static_cast<std::size_t>(action->kind)];
        // Starts as a success: a browse action whose row index is past the end of the list is
        // dropped without an error.
        CloseReply replied = json::Value();
        if (action->kind != CloseDialogActionKind::BrowseSaveAs)
            replied = answer_close_review(state, choice, 0);
        else if (action->row < flow.review->rows.size())
            replied = answer_close_review(state, choice, flow.review->rows[action->row].tab);
        if (!replied) {
            // Checked again, because handling the choice may have removed the review.
            if (flow.review)
                flow.review->error = replied.error();
            show_notice(state, replied.error());
        }
    }
    pump_close_saves(state);
}

}
