/*
 * Closes document tabs without losing unsaved changes unasked. A close request first shuts the
 * unmodified tabs, then raises a prompt for one modified document or a review dialog for several.
 * The progress lives in state.close: the prompt, the review, a queue of saves and the one save
 * under way. Saves run one at a time on the active tab; a finished save closes its tab, and the
 * next pump takes the following entry. A failure empties the queue but leaves the review open with
 * the message. The frame handler must keep running, since it polls the file dialog and drives the
 * queue.
 */
#include "ui/close_flow.h"

#include "base/log.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "ui/app_state.h"
#include "ui/control_dispatch.h"
#include "ui/document_tabs.h"
#include "ui/file_dialog_runner.h"
#include "ui/revision_names.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace calvera::ui {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLog = "scribova_ui::workspace";
constexpr std::string_view kNotInReview = "document is not part of this close dialog";
constexpr std::string_view kNoSuchTab = "no such document tab";
constexpr std::string_view kNoReview = "no close dialog is open";
constexpr std::string_view kRecoveryUnavailable = "Local recovery is unavailable; leave the document open or save it first.";
constexpr std::string_view kPasswordNotKept =
    "Password-protected documents must be saved before closing; recovery does not store an unencrypted copy.";

CloseReply failure(std::string_view text)
{
    return tl::make_unexpected(std::string(text));
}

// A successful reply that is not final: it names the dialog or work still outstanding, such as
// {"pending": "saveChanges"}.
json::Value pending(std::string_view what)
{
    return json::Value::object({{"pending", what}});
}

// False is still a successful reply. It tells the caller that the close did not go ahead, for
// example after a cancel, while real errors go through failure().
json::Value done(bool value)
{
    return json::Value::object({{"done", value}});
}

// A dialog asked for on someone's behalf: pending while it is open, refused while another one is,
// or the answer when it came at once.
CloseReply started_dialog_reply(const FileDialogOutcome& outcome)
{
    if (std::holds_alternative<DialogIgnored>(outcome))
        return failure(kWaitForOperation);
    if (const auto* reply = std::get_if<DialogReply>(&outcome))
        return *reply;
    return pending("saveAsLocation");
}

bool contains(const std::vector<std::uint64_t>& ids, std::uint64_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Params that are not an object, a missing key and a value of another type all give nullopt, so
// callers cannot tell them apart. The text and flag readers below follow the same rule.
std::optional<std::uint64_t> param_id(const json::Value& params, std::string_view key)
{
    const json::Value* v = params.is_object() ? params.get(key) : nullptr;
    if (!v || !v->is_u64())
        return std::nullopt;
    return v->u64();
}

std::optional<std::string_view> param_text(const json::Value& params, std::string_view key)
{
    const json::Value* v = params.is_object() ? params.get(key) : nullptr;
    if (!v || !v->is_string())
        return std::nullopt;
    return v->str();
}

std::optional<bool> param_flag(const json::Value& params, std::string_view key)
{
    const json::Value* v = params.is_object() ? params.get(key) : nullptr;
    if (!v || !v->is_bool())
        return std::nullopt;
    return v->boolean();
}

// No recovery service keeps documents across runs yet, so no document can be left for later: the
// flow then says so instead of closing it. A password-protected document would never be kept.
std::optional<std::string> recovery_notice(const engine::Session& session)
{
    if (session.password)
        return std::string(kPasswordNotKept);
    return std::string(kRecoveryUnavailable);
}

// The generation identifies the document a tab holds at this moment. A dialog that is answered
// later carries it, so that the answer can be matched to that document.
std::optional<std::uint64_t> tab_generation(const AppState& state, std::uint64_t tab)
{
    const OpenTab open = find_open_tab(state, tab);
    if (!open.session)
        return std::nullopt;
    return open.session->generation;
}

// The pointer goes into review.rows, so it is valid until a row is erased or the review is reset;
// closing a tab can do the first.
CloseRow* find_row(CloseReview& review, std::uint64_t tab)
{
    for (CloseRow& row : review.rows)
        if (row.tab == tab)
            return &row;
    return nullptr;
}

// The summaries of the open tabs among `ids`, in tab order.
std::vector<CloseRow> tab_summaries(const AppState& state, const std::vector<std::uint64_t>& ids)
{
    std::vector<CloseRow> rows;
    // Walking the tab order makes the order of `ids` irrelevant and drops ids without a tab. Order
    // {3, 1, 2} with ids {2, 3} gives rows 3, 2, and a repeated id still gives one row.
    for (std::uint64_t id : state.workspace.tab_order) {
        if (!contains(ids, id))
            continue;
        const OpenTab open = find_open_tab(state, id);
        if (!open.session)
            continue;
        CloseRow row;
        row.title = untitled_document_name(*open.session, *open.display_name);
        row.path = open.session->file_path;
        row.tab = id;
        row.modified = open.session->modified;
        rows.push_back(std::move(row));
    }
    return rows;
}

// The name a row suggests for Save As: a numbered revision beside the file, or the title with a
// document extension.
std::string suggested_row_name(const CloseRow& row)
{
    // The folder is dropped because the row edits a bare file name; close_row_save_target puts the
    // folder back. When no next revision can be found the suggestion is an empty string.
    if (row.path) {
        auto next = next_revision_path(*row.path);
        return next ? fs::path(*next).filename().string() : std::string();
    }
    // A title that already ends in an extension the save dialog offers keeps it.
    std::string name = row.title;
    // The extension is compared in lower case, so "PLAN.DOCX" and "plan.docx" are treated alike.
    // An extension without a format label is kept and ".docx" is added after it.
    const std::string ext = base::to_ascii_lower(path_extension(name));
    if (save_format_label(ext).empty())
        name += ".docx";
    auto next = next_revision_name(name);
    return next ? *next : std::string();
}

// Called after documents have left the review. The quit flag has to be read before the reset,
// because it is stored in the review itself; cancelling a review takes another path and does not
// let the window close.
void remove_review_if_empty(AppState& state)
{
    CloseFlow& flow = state.close;
    if (flow.review && flow.review->ids.empty()) {
        if (flow.review->quit)
            flow.may_close_window = true;
        flow.review.reset();
    }
}

// Expects pump_close_saves to have activated the entry's tab and set flow.saving. There are three
// ways on: a plain save to the existing file, a direct write to the target chosen in the review,
// or a Save As dialog that runs "ui.documents.saved" afterwards. In each case success has to end
// in complete_close_save and anything else in fail_pending_saves, or the queue stays blocked.
void run_queue_save(AppState& state, const CloseSaveEntry& entry)
{
    CloseFlow& flow = state.close;
    // Copied out because completing or failing the save resets flow.saving.
    const std::uint64_t generation = flow.saving->generation;
    auto complete = [&] {
        if (auto completed = complete_close_save(state, entry.tab, generation); !completed)
            fail_pending_saves(state, completed.error());
    };
    auto saved_then_complete = [&](const CloseReply& reply) {
        if (!reply) {
            fail_pending_saves(state, reply.error());
            return;
        }
        // A reply of "saved" is not enough: a document still marked modified has changes that the
        // file lacks, so closing it would lose them. The queue stops instead.
        if (reply_says_saved(reply) && !state.session.modified)
            complete();
        else
            fail_pending_saves(state, std::string(kSavingCancelled));
    };

    // Save As entries skip this branch even when the document has a file, because they must go to
    // a new one.
    if (state.session.file_path && !entry.save_as) {
        if (!state.session.modified) {
            complete();
            return;
        }
        saved_then_complete(dispatch_command(state, "file.save", json::Value::object()));
        return;
    }
    // The row may be missing if the review is gone; the code below then falls back to the dialog
    // with an empty name.
    const CloseRow* row = flow.review ? find_row(*flow.review, entry.tab) : nullptr;
    // Just the review's "apply" choice sets save_all_for_close, and it has already checked the
    // names and folders, so no dialog is needed. The separate Save As choices leave the flag off
    // and ask for a location. An untitled document without a chosen folder is asked about too,
    // since there is no folder to write into.
    if (entry.save_as && flow.save_all_for_close && (state.session.file_path || (row && row->location))) {
        auto target = close_row_save_target(state, state.session.file_path);
        if (!target) {
            fail_pending_saves(state, target.error());
            return;
        }
        saved_then_complete(save_to_new_file(state, *target));
        return;
    }
    std::string name;
    if (entry.save_as && flow.save_all_for_close && row)
        name = row->name;
    // These arguments come back to complete_close_save, which compares both with flow.saving
    // before it closes anything.
    const json::Value args = json::Value::object({{"document", generation}, {"id", entry.tab}});
    const FileDialogOutcome outcome = open_file_dialog(
        state, SaveFileRequest{name}, SaveAsPurpose{SaveAsThenRun{"ui.documents.saved", args, generation}});
    // A dialog that answered at once may already have completed the save and cleared flow.saving.
    // If it is still set and no dialog is open, nothing is left to finish the save, so it is
    // failed here to free the queue.
    if (!std::holds_alternative<DialogStarted>(outcome) && state.close.saving)
        fail_pending_saves(state, std::string(kSavingCancelled));
}

// Needs an open review. The entries are checked before the queue is replaced, so a refused request
// changes nothing. The first save starts inside this call and may even finish there, yet the reply
// is still "pending".
CloseReply queue_saves(AppState& state, std::vector<CloseSaveEntry> entries)
{
    // Not to be used after the pump below, which can reset the review.
    CloseReview& review = *state.close.review;
    for (const CloseSaveEntry& e : entries)
        if (!contains(review.ids, e.tab))
            return failure(kNotInReview);
    state.close.queue.assign(entries.begin(), entries.end());
    pump_close_saves(state);
    return pending("saveDocuments");
}

// Stops at the first tab that fails to close; the tabs before it stay closed. The list must not be
// the review's own ids, because closing a tab erases from them.
CloseReply close_review_tabs(AppState& state, const std::vector<std::uint64_t>& tabs, bool discard)
{
    for (std::uint64_t tab : tabs)
        if (auto closed = close_document_tab(state, tab, discard); !closed)
            return failure(closed.error());
    return json::Value();
}

json::Value row_json(const CloseRow& row)
{
    // Indexed by the numeric value of RowChoice, so the order here has to match the enum.
    // edit_close_row accepts the same three words.
    static constexpr std::string_view kChoices[] = {"save", "saveAs", "later"};
    return json::Value::object({
        {"checked", row.checked},
        {"choice", kChoices[static_cast<std::size_t>(row.row_choice)]},
        {"dontSave", row.dont_save},
        {"id", row.tab},
        {"location", row.location ? json::Value(*row.location) : json::Value()},
        {"name", row.name},
        {"path", row.path ? json::Value(*row.path) : json::Value()},
        {"title", row.title},
    });
}

// Without a review the reply still reports the tab the Save Changes prompt asks about, or null, so
// a client can see which of the two dialogs is up.
json::Value review_json(const AppState& state)
{
    const CloseFlow& flow = state.close;
    if (!flow.review)
        return json::Value::object({{"open", false}, {"prompt", flow.prompt ? json::Value(flow.prompt->tab) : json::Value()}});
    json::Value rows = json::Value::array();
    for (const CloseRow& row : flow.review->rows)
        rows.push(row_json(row));
    return json::Value::object({{"busy", flow.review->busy},
                                {"error", flow.review->error},
                                {"open", true},
                                {"quit", flow.review->quit},
                                {"rows", std::move(rows)}});
}

// Edits of one review row: "checked", "dontSave", "choice" (save, saveAs, later) and "name".
CloseReply edit_close_row(AppState& state, const json::Value& params)
{
    CloseFlow& flow = state.close;
    if (!flow.review)
        return failure(kNoReview);
    // A request without a usable id is a plain read of the dialog's state, and is answered even
    // while a save is running.
    if (!param_id(params, "id"))
        return review_json(state);
    // Saves still in the queue read the row's name and location when their turn comes, so the rows
    // are frozen until the work ends.
    if (flow.saving || flow.review->busy)
        return failure(kWaitForOperation);
    CloseRow* row = find_row(*flow.review, *param_id(params, "id"));
    if (!row)
        return failure(kNotInReview);
    // Parsed before any field is written, so that a bad choice refuses the request and leaves the
    // row as it was.
    std::optional<RowChoice> choice;
    if (auto text = param_text(params, "choice")) {
        if (*text == "save")
            choice = RowChoice::Save;
        else if (*text == "saveAs")
            choice = RowChoice::SaveAs;
        else if (*text == "later")
            choice = RowChoice::Later;
        else
            return failure("choice must be save, saveAs or later");
    }
    // Fields left out of the request keep their value. The name is stored as typed; it is checked
    // when the choice is applied.
    if (auto checked = param_flag(params, "checked"))
        row->checked = *checked;
    if (auto dont_save = param_flag(params, "dontSave"))
        row->dont_save = *dont_save;
    if (choice)
        row->row_choice = *choice;
    if (auto name = param_text(params, "name"))
        row->name = std::string(*name);
    return review_json(state);
}

}

// Times before the epoch count as 0. Whole seconds and the rest are converted apart and then
// added: 1.5 s becomes 1 and 500000000 ns, which gives 1500.0.
double millis_since_epoch(std::chrono::system_clock::time_point when)
{
    const auto since = when.time_since_epoch();
    if (since.count() < 0)
        return 0;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
    return (static_cast<double>(seconds.count()) + static_cast<double>(nanos.count()) / 1e9) * 1000.0;
}

double now_millis()
{
    return millis_since_epoch(std::chrono::system_clock::now());
}

// The position in the table is the answer's code, and answer_save_changes compares against those
// numbers: 0 save, 2 later, 3 dontSave, 4 cancel. Moving an entry changes what an answer does. The
// match is exact, including case.
std::optional<std::uint8_t> parse_close_answer(std::string_view answer)
{
    static constexpr std::string_view kAnswers[] = {"save", "saveAs", "later", "dontSave", "cancel"};
    for (std::uint8_t i = 0; i < std::size(kAnswers); ++i)
        if (kAnswers[i] == answer)
            return i;
    return std::nullopt;
}

// The positions are the case labels of answer_close_review and the values in the frame handler's
// button table. The first four, 0 to 3, act on a single document and need its id, so a new choice
// for one document cannot simply go at the end.
std::optional<std::uint8_t> parse_close_choice(std::string_view choice)
{
    static constexpr std::string_view kChoices[] = {"save",           "saveAs", "browseSaveAs", "remove", "saveAll",
                                                    "saveAsAll",      "removeSelected", "apply",  "later",  "cancel"};
    for (std::uint8_t i = 0; i < std::size(kChoices); ++i)
        if (kChoices[i] == choice)
            return i;
    return std::nullopt;
}

// The review is looked at first, so its key wins if a prompt is set as well.
std::optional<std::string> open_close_dialog_key(const AppState& state)
{
    if (state.close.review)
        return std::string("closeDocuments");
    if (state.close.prompt)
        return std::string("saveChanges");
    return std::nullopt;
}

// The active document lives directly in `state` and the others in background_tabs, so closing the
// active one also has to put another document in its place. Unsaved changes are not checked here:
// callers must have saved the document or settled that they may go.
tl::expected<void, std::string> close_document_tab(AppState& state, std::uint64_t id, bool)
{
    // Ending a document's recovery record has nothing to end while no recovery service runs.
    Workspace& ws = state.workspace;
    // Id 0 stands for no tab, as active_tab is set to 0 when no document is left. It is therefore
    // sent to the lookup among the background tabs.
    if (id != 0 && id == ws.active_tab) {
        const auto at = std::find(ws.tab_order.begin(), ws.tab_order.end(), id);
        const std::size_t i = at == ws.tab_order.end() ? 0 : static_cast<std::size_t>(at - ws.tab_order.begin());
        // The right neighbour takes over, or the left one when the last tab closes. With order {4,
        // 7, 9}, closing 7 shows 9 and closing 9 shows 7.
        std::optional<std::uint64_t> successor;
        if (i + 1 < ws.tab_order.size())
            successor = ws.tab_order[i + 1];
        else if (i > 0 && i - 1 < ws.tab_order.size())
            successor = ws.tab_order[i - 1];
        if (!ws.background_tabs.empty()) {
            // The last background tab is the fallback for when the successor is not found among
            // the background tabs.
            auto incoming = ws.background_tabs.end() - 1;
            if (successor) {
                auto found = std::find_if(ws.background_tabs.begin(), ws.background_tabs.end(),
                                          [&](const DocumentTab& t) { return t.id == *successor; });
                if (found != ws.background_tabs.end())
                    incoming = found;
            }
            // Moved out and erased before the exchange, since erasing invalidates the iterator.
            // The settings are carried over while state.session is still the outgoing document.
            DocumentTab tab = std::move(*incoming);
            ws.background_tabs.erase(incoming);
            carry_session_settings(state.session, tab.state.session);
            exchange_document_state(state, tab);
            engine::reset_layout_caches(state.session);
            // `tab` now holds the closed document, which goes here.
        } else {
            // No other document is left, so a new empty one fills the place without getting a tab.
            engine::Session fresh = engine::session_new(doc::new_document());
            carry_session_settings(state.session, fresh);
            replace_active_document(state, std::move(fresh));
            state.ribbon_tab = "Home";
            state.display_name.reset();
            ws.active_tab = 0;
            // Read after the replacement, so that it is the generation of the new document and not
            // of the closed one.
            ws.start_placeholder = state.session.generation;
            // With no document left the File view greets the person on its start page.
            state.backstage = true;
            state.canvas_focus_request = true;
        }
    } else {
        const auto found = std::find_if(ws.background_tabs.begin(), ws.background_tabs.end(),
                                        [&](const DocumentTab& t) { return t.id == id; });
        if (found == ws.background_tabs.end())
            return tl::make_unexpected(std::string(kNoSuchTab));
        ws.background_tabs.erase(found);
    }
    // Reached by both branches, and not before now because the search for a successor needs the
    // closed tab's position in the order.
    std::erase(ws.tab_order, id);
    ws.tab_times.erase(id);
    CloseFlow& flow = state.close;
    // Ids and rows lose the tab together to stay in step. An emptied review is left standing on
    // purpose: the callers still use it, and remove_review_if_empty ends it afterwards and handles
    // quitting.
    if (flow.review) {
        std::erase(flow.review->ids, id);
        std::erase_if(flow.review->rows, [&](const CloseRow& row) { return row.tab == id; });
    }
    if (flow.prompt && flow.prompt->tab == id)
        flow.prompt.reset();
    return {};
}

// Ids without an open tab are skipped and are no error. `quit` means that the window should close
// once the documents are gone; it is passed on through the prompt or the review until no tab
// remains.
CloseReply start_close_review(AppState& state, const std::vector<std::uint64_t>& ids, bool quit)
{
    if (auto busy = operation_gate(state))
        return failure(*busy);
    CloseFlow& flow = state.close;
    // A second request while a review is open does not add its ids; it just reports the dialog
    // that is already up.
    if (flow.review)
        return pending("closeDocuments");
    std::vector<CloseRow> modified;
    // The summaries are collected once, before the first tab closes. That matters because `ids`
    // can be the workspace's own tab_order, which close_document_tab erases from.
    for (CloseRow& row : tab_summaries(state, ids)) {
        if (row.modified) {
            modified.push_back(std::move(row));
            continue;
        }
        if (auto closed = close_document_tab(state, row.tab, true); !closed) {
            if (auto kept = close_document_tab(state, row.tab, false); !kept)
                return failure(kept.error());
        }
    }
    if (modified.empty()) {
        // Closing the window drops every tab: quitting after a part of them goes on with the rest,
        // so that none with unsaved changes goes unasked.
        if (quit && !state.workspace.tab_order.empty())
            return start_close_review(state, state.workspace.tab_order, true);
        if (quit)
            flow.may_close_window = true;
        return done(true);
    }
    // The prompt stores "ui.documents.closeOne" for the same tab as its follow-up. After a save,
    // that command finds the document unmodified and closes it; after Don't Save the tab is
    // already gone. With `quit` set it then moves on to the tabs that remain.
    if (modified.size() == 1) {
        const std::uint64_t tab = modified.front().tab;
        if (auto activated = activate_document_tab(state, tab); !activated)
            return failure(activated.error());
        // The prompt asks about the document, so the document is what shows behind it.
        state.backstage = false;
        // The generation is taken after the activation, when state.session is the document being
        // asked about.
        flow.prompt = SaveChangesPrompt{tab, modified.front().title, "ui.documents.closeOne",
                                        json::Value::object({{"id", tab}, {"quit", quit}}), state.session.generation};
        return pending("saveChanges");
    }
    if (auto busy = operation_gate(state))
        return failure(*busy);
    CloseReview review;
    for (CloseRow& row : modified) {
        // The suggestion is kept a second time in default_names, so that close_row_save_target can
        // tell an untouched name from one the person edited. This has to happen before the rows
        // are moved into the review.
        row.name = suggested_row_name(row);
        review.default_names[row.tab] = row.name;
        review.ids.push_back(row.tab);
    }
    review.rows = std::move(modified);
    flow.prompt.reset();
    // Checked before the increment so that the counter cannot wrap and hand out an id again. The
    // Save As location dialog carries the id to name the review it belongs to.
    if (flow.review_counter == std::numeric_limits<std::uint64_t>::max())
        return failure("close review id exhausted");
    review.review_id = ++flow.review_counter;
    review.quit = quit;
    flow.review = std::move(review);
    return pending("closeDocuments");
}

// With order {1, 2, 3} and id 2, "right" gives {3} and "others" gives {1, 3}. "right" on the last
// tab gives an empty list, which counts as done. Unlike closeAll, "all" passes quit as false, so
// the window stays open.
CloseReply close_tabs_in_scope(AppState& state, const json::Value& params)
{
    if (auto busy = operation_gate(state))
        return failure(*busy);
    if (state.close.review)
        return failure(kWaitForOperation);
    constexpr std::string_view kBadScope = "scope must be all, others or right";
    const auto scope = param_text(params, "scope");
    if (!scope)
        return failure(kBadScope);
    const std::vector<std::uint64_t>& order = state.workspace.tab_order;
    if (*scope == "all")
        return start_close_review(state, order, false);
    const auto id = param_id(params, "id");
    if (!id)
        return failure("id must be a document tab identifier");
    const auto at = std::find(order.begin(), order.end(), *id);
    if (at == order.end())
        return failure(kNoSuchTab);
    std::vector<std::uint64_t> ids;
    if (*scope == "right") {
        ids.assign(at + 1, order.end());
    } else if (*scope == "others") {
        for (std::uint64_t each : order)
            if (each != *id)
                ids.push_back(each);
    } else {
        return failure(kBadScope);
    }
    return start_close_review(state, ids, false);
}

// Does nothing when no review is open or when documents are still left in it.
void finish_close_review(AppState& state)
{
    remove_review_if_empty(state);
}

// `choice` is a code from parse_close_choice, and `id` matters for codes 0 to 3 alone. Saving
// choices go through the queue, browsing opens a dialog, and the rest act before the call returns.
CloseReply answer_close_review(AppState& state, std::uint8_t choice, std::uint64_t id)
{
    CloseFlow& flow = state.close;
    if (!flow.review)
        return failure(kNoReview);
    // This holds for cancel too, so the review cannot be dismissed from under a running save.
    if (operation_gate(state) || flow.saving)
        return failure(kWaitForOperation);
    if (choice <= 3 && !contains(flow.review->ids, id))
        return failure(kNotInReview);
    CloseReview& review = *flow.review;
    // Returns a list of its own, because closing tabs erases rows while the result is being
    // walked.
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
        return queue_saves(state, {CloseSaveEntry{id, choice == 1}});
    case 4:
    case 5: {
        std::vector<CloseSaveEntry> entries;
        for (std::uint64_t tab : checked_rows())
            entries.push_back(CloseSaveEntry{tab, choice == 5});
        return queue_saves(state, std::move(entries));
    }
    case 2: {
        const auto generation = tab_generation(state, id);
        if (!generation)
            return failure(kNoSuchTab);
        CloseRow* row = find_row(review, id);
        if (!row)
            return failure(kNotInReview);
        // A location has no meaning for a document that will be discarded, so the contradiction is
        // refused before a dialog opens.
        if (row->dont_save)
            return failure("clear Don't Save before choosing a Save As location");
        // The answer can arrive frames later, so the purpose names the review, the tab and the
        // generation it was asked for.
        const FileDialogOutcome outcome =
            open_file_dialog(state, SaveFileInRequest{row->name, row->location},
                             CloseSaveLocationPurpose{review.review_id, id, *generation});
        return started_dialog_reply(outcome);
    }
    case 3: {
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
        // Every Save As row is checked before anything is written, so one bad name or folder stops
        // the whole choice with all documents still open. A missing location is accepted here and
        // settled when the row is saved.
        for (const CloseRow& row : review.rows) {
            if (row.dont_save || row.row_choice != RowChoice::SaveAs)
                continue;
            if (auto valid = file_name_is_valid(row.name); !valid)
                return failure(revision_error_text(valid.error()));
            std::error_code error;
            if (row.location && !fs::is_directory(*row.location, error))
                return failure("choose an existing folder");
            if (!is_editable_document_path(row.name))
                return failure(kChooseEditable);
        }
        // Rows to be left for later are checked before the first save as well. The refusal appears
        // in the dialog and as a notice, and the queue has not been filled yet.
        for (const CloseRow& row : review.rows) {
            if (row.dont_save || row.row_choice != RowChoice::Later)
                continue;
            const OpenTab open = find_open_tab(state, row.tab);
            if (!open.session)
                return failure(kNoSuchTab);
            if (auto notice = recovery_notice(*open.session)) {
                fail_pending_saves(state, *notice);
                return failure(*notice);
            }
        }
        // Don't Save rows are left out and are closed when the queue runs dry. For rows save,
        // saveAs and dontSave, two entries are queued and the third document goes last; with
        // nothing but Don't Save rows the queue is empty and they close at once.
        std::vector<CloseSaveEntry> entries;
        for (const CloseRow& row : review.rows)
            if (!row.dont_save && row.row_choice != RowChoice::Later)
                entries.push_back(CloseSaveEntry{row.tab, row.row_choice == RowChoice::SaveAs});
        // Set before the queue starts, since both the save step and the final closing depend on
        // it.
        flow.save_all_for_close = true;
        return queue_saves(state, std::move(entries));
    }
    case 8: {
        // The whole list is checked before the first close, so the choice keeps all the documents
        // or none.
        for (std::uint64_t tab : review.ids) {
            const OpenTab open = find_open_tab(state, tab);
            if (!open.session)
                return failure(kNoSuchTab);
            if (auto notice = recovery_notice(*open.session)) {
                const std::string message = "Recovery could not preserve all documents: " + *notice;
                fail_pending_saves(state, message);
                return failure(message);
            }
        }
        // A copy is passed because closing a tab erases its id from review.ids, which would upset
        // the loop.
        if (auto closed = close_review_tabs(state, std::vector<std::uint64_t>(review.ids), false); !closed)
            return closed;
        finish_close_review(state);
        return json::Value::object({{"done", true}, {"preserved", true}});
    }
    // The remaining documents stay open, and may_close_window is not set, so a quit ends here too.
    case 9:
        flow.review.reset();
        flow.queue.clear();
        flow.save_all_for_close = false;
        return done(false);
    default:
        return failure("unknown close choice");
    }
}

// Starts at most one entry per call. flow.saving is the lock: it is set below and cleared by
// complete_close_save or fail_pending_saves, and calls in between return at once.
void pump_close_saves(AppState& state)
{
    CloseFlow& flow = state.close;
    if (flow.saving)
        return;
    if (flow.queue.empty()) {
        // Saved documents left the review when their saves completed, so the rows still here are
        // the ones marked Don't Save.
        if (flow.save_all_for_close) {
            flow.save_all_for_close = false;
            if (flow.review) {
                // Copied, as close_document_tab erases from the review's rows while this loop
                // runs.
                const std::vector<CloseRow> rows = flow.review->rows;
                for (const CloseRow& row : rows) {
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
    if (auto activated = activate_document_tab(state, entry.tab); !activated) {
        fail_pending_saves(state, activated.error());
        return;
    }
    if (flow.review)
        flow.review->busy = true;
    // Must be set after the activation, to record the right generation, and before run_queue_save,
    // which reads it and can complete the save before returning.
    flow.saving = CloseSaving{entry.tab, state.session.generation};
    run_queue_save(state, entry);
}

// Reached straight from run_queue_save, or through "ui.documents.saved" once a Save As dialog has
// written the file. It closes the tab and frees the queue but does not start the next entry; the
// next pump does.
CloseReply complete_close_save(AppState& state, std::uint64_t tab, std::uint64_t generation)
{
    CloseFlow& flow = state.close;
    if (state.pending_file_dialog)
        return failure(kWaitForOperation);
    // The tab is closed only if the save under way, the active tab and the loaded document are
    // still the ones the save began with, and nothing was edited since. Otherwise the new edits
    // would be lost with the tab.
    if (!flow.saving || flow.saving->tab != tab || flow.saving->generation != generation ||
        state.session.generation != generation || state.workspace.active_tab != tab || state.session.modified)
        return failure("the document changed while saving; it is still open");
    if (auto closed = close_document_tab(state, tab, true); !closed)
        return failure(closed.error());
    flow.saving.reset();
    if (flow.review) {
        flow.review->busy = false;
        remove_review_if_empty(state);
    }
    return json::Value::object({{"saved", true}});
}

// The common way out when closing cannot go on. Documents already saved stay closed and the others
// stay open. The review is kept, no longer busy and with the message in it, so the person can
// correct the row and choose again.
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

// Works on the active tab's row, so the tab must be activated first. `current` is the path of the
// document's present file, or nullopt for an untitled one. Nothing is written here; the result is
// the path for the save that follows.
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
    // A chosen folder comes first. Without one, an untouched suggestion is worked out again from
    // the current file, as other files may have appeared since the dialog opened. An edited name
    // goes beside the current file: "final.docx" for /docs/plan.docx gives /docs/final.docx.
    if (row->location) {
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
    if (!is_editable_document_path(target))
        return tl::make_unexpected(std::string(kChooseEditable));
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is missing still counts as an
    // existing file. A path that is not there is the normal case and no error.
    const bool exists = fs::exists(fs::symlink_status(target, error));
    if (error && error != std::errc::no_such_file_or_directory)
        return tl::make_unexpected(error.message());
    if (exists) {
        // An existing file is never overwritten.
        auto next = next_revision_path(target);
        if (!next)
            return tl::make_unexpected(revision_error_text(next.error()));
        target = *next;
    }
    // Comes last because the step to a free name may have changed the target.
    if (auto refused = path_open_in_other_tab(state, target))
        return tl::make_unexpected(*refused);
    return target;
}

// Compares with the background tabs alone, as the active document is the one being saved. Links
// and ".." are resolved first, so two spellings of a path match, and weakly_canonical also accepts
// a target that does not exist yet.
std::optional<std::string> path_open_in_other_tab(const AppState& state, const std::string& target)
{
    auto canonical = [](const std::string& path) {
        std::error_code error;
        const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
        return error ? fs::path(path).lexically_normal() : resolved;
    };
    const fs::path wanted = canonical(target);
    for (const DocumentTab& tab : state.workspace.background_tabs) {
        if (!tab.state.session.file_path)
            continue;
        const fs::path other = canonical(*tab.state.session.file_path);
        if (other == wanted || other.string() == wanted.string())
            return std::string("This file is already open in another tab. Choose a different name.");
    }
    return std::nullopt;
}

// Cancel and Don't Save end here at once. Saving to an existing file is done within the call,
// while Save As and untitled documents continue in a dialog. Once the document is settled, the
// command stored in the prompt runs.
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
    // Copied because follow_up clears flow.prompt and then still needs the command and its
    // arguments.
    const SaveChangesPrompt prompt = *flow.prompt;
    // Saving and the checks below work on the active session, so the prompt's tab has to be the
    // active one.
    if (auto activated = activate_document_tab(state, prompt.tab); !activated)
        return failure(activated.error());
    if (state.session.generation != prompt.document) {
        // Another document took the tab since the prompt asked: its answer was not about this one.
        flow.prompt.reset();
        return failure("the document changed since the prompt opened; it is still open");
    }
    auto follow_up = [&]() -> CloseReply {
        flow.prompt.reset();
        return dispatch_command(state, prompt.command, prompt.args);
    };
    // The tab is closed before the follow-up runs, or the command would find it modified and ask
    // again.
    if (*parsed == 3) {
        if (auto closed = close_document_tab(state, prompt.tab, true); !closed)
            return failure(closed.error());
        return follow_up();
    }
    if (*parsed == 0 && state.session.file_path) {
        auto saved = dispatch_command(state, "file.save", json::Value::object());
        // The prompt is not cleared on this path, so the person can choose another answer.
        if (!saved) {
            const std::string error = saved.error();
            base::log::warn(kLog, "save from the Save Changes prompt failed: " + error);
            show_notice(state, "Couldn't save " + prompt.name + ", so it is still open and nothing was lost: " + error);
            return failure(error);
        }
        if (!reply_says_saved(saved))
            return done(false);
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
    // The stored command travels with the dialog and runs after the save. The prompt is not
    // cleared here; it goes when its tab is closed.
    const FileDialogOutcome outcome =
        open_file_dialog(state, SaveFileRequest{save_as_suggested_name(state)},
                         SaveAsPurpose{SaveAsThenRun{prompt.command, prompt.args, prompt.document}});
    return started_dialog_reply(outcome);
}

// Returns nullopt for an id that is not handled here, which is different from a handled command
// that failed.
std::optional<CloseReply> close_flow_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id == "ui.documents.closeAll") {
        // Has to come before tab_order is read, so that a tab it adds is part of the review.
        adopt_untabbed_document(state);
        return start_close_review(state, state.workspace.tab_order, true);
    }
    if (id == "ui.documents.closeGroup")
        return close_tabs_in_scope(state, params);
    if (id == "ui.documents.closeOne") {
        const auto tab = param_id(params, "id");
        if (!tab)
            return failure("id must be a document tab id");
        return start_close_review(state, {*tab}, param_flag(params, "quit").value_or(false));
    }
    if (id == "ui.documents.choice") {
        const auto text = param_text(params, "choice");
        const auto choice = text ? parse_close_choice(*text) : std::nullopt;
        if (!choice)
            return failure("unknown close choice");
        const auto tab = param_id(params, "id");
        // Codes 0 to 3 name one document. The other choices ignore the id, so 0 is passed for
        // them.
        if (*choice <= 3 && !tab)
            return failure("id must be a document tab id");
        return answer_close_review(state, *choice, tab.value_or(0));
    }
    if (id == "ui.documents.saved") {
        const auto tab = param_id(params, "id");
        // "document" holds the generation that run_queue_save put into the arguments, not a tab
        // id.
        const auto generation = param_id(params, "document");
        if (!tab || !generation)
            return failure("id must be a document tab id");
        return complete_close_save(state, *tab, *generation);
    }
    if (id == "ui.saveChanges") {
        const auto answer = param_text(params, "answer");
        if (!answer)
            return failure("`answer` must be save, saveAs, later, dontSave or cancel");
        return answer_save_changes(state, *answer);
    }
    if (id == "ui.closeDialog")
        return edit_close_row(state, params);
    return std::nullopt;
}

// The order matters: a finished file dialog is handled first because it may complete a save, then
// the answers from the dialogs, and last the queue, which can use the freed slot in the same
// frame.
void handle_close_flow_frame(AppState& state)
{
    (void)poll_file_dialog(state);
    CloseFlow& flow = state.close;
    // Taking the answer out before it is handled means that a refused one is reported once and not
    // tried again in the next frame.
    if (auto answer = std::exchange(flow.prompt_answer, std::nullopt)) {
        if (auto replied = answer_save_changes(state, *answer); !replied)
            show_notice(state, replied.error());
    }
    // A button press that arrives when the review is already gone is taken out and dropped.
    if (auto action = std::exchange(flow.pending_action, std::nullopt); action && flow.review) {
        // The dialog's buttons are the review's choices: apply, save all, decide later, cancel.
        static constexpr std::uint8_t kChoiceOf[] = {2, 7, 4, 8, 9};
        const std::uint8_t choice = kChoiceOf[static_cast<std::size_t>(action->kind)];
        CloseReply replied = json::Value();
        // Browse is the one button tied to a row. It comes as a row index and is turned into the
        // tab id here; an index past the end is ignored without an error.
        if (action->kind != CloseDialogActionKind::BrowseSaveAs)
            replied = answer_close_review(state, choice, 0);
        else if (action->row < flow.review->rows.size())
            replied = answer_close_review(state, choice, flow.review->rows[action->row].tab);
        if (!replied) {
            // Handling the choice may have ended the review, so it is checked again before the
            // message is stored in it.
            if (flow.review)
                flow.review->error = replied.error();
            show_notice(state, replied.error());
        }
    }
    pump_close_saves(state);
}

}
