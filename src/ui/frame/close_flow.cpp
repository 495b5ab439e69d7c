/*
 * Closes document tabs, asking about unsaved changes first. start_close_review closes unmodified
 * tabs at once and then leaves either a prompt for one document or a review with a row for each
 * modified tab in state.close. queue_saves fills the save queue, and run_queue_save carries out
 * one entry and reports to complete_close_save or fail_pending_saves. close_document_tab does the
 * removal itself and also takes the tab out of the review and the prompt. Once a quitting review
 * has no ids left, may_close_window is set.
 */
#include "ui/frame/close_flow.h"

#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/close_flow_internal.h"

#include "base/log.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/frame/document_tabs.h"
#include "ui/dialogs/file_dialog_runner.h"
#include "ui/dialogs/protect/restrict_pane.h"
#include "ui/dialogs/revision_names.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace calvera::ui {

namespace close_flow_detail {

namespace fs = std::filesystem;


CloseReply failure(std::string_view text)
{
    return tl::make_unexpected(std::string(text));
}

// The answer while something is still waiting, naming what it is: "saveChanges" for the prompt,
// "closeDocuments" for the review. done is its counterpart for finished work.
json::Value pending(std::string_view what)
{
    return json::Value::object({{"pending", what}});
}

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

// A value of another type counts as missing, so callers cannot tell it from an absent key. The
// text and flag readers below do the same.
std::optional<std::uint64_t> param_id(const json::Value& params, std::string_view key)
{
    const json::Value* v = params.get(key);
    if (!v || !v->is_u64())
        return std::nullopt;
    return v->u64();
}

std::optional<std::string_view> param_text(const json::Value& params, std::string_view key)
{
    const json::Value* v = params.get(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->str();
}

std::optional<bool> param_flag(const json::Value& params, std::string_view key)
{
    const json::Value* v = params.get(key);
    if (!v || !v->is_bool())
        return std::nullopt;
    return v->boolean();
}

std::optional<std::uint64_t> tab_generation(const AppState& state, std::uint64_t tab)
{
    const OpenTab open = find_open_tab(state, tab);
    if (!open.session)
        return std::nullopt;
    return open.session->generation;
}

// The pointer aims into review.rows and goes stale once a row is erased, as close_document_tab
// does.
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
    // Looping over tab_order and testing membership means that an id repeated in `ids` gives one
    // row and an id no longer in the order gives none.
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
    if (row.path) {
        auto next = next_revision_path(*row.path);
        return next ? fs::path(*next).filename().string() : std::string();
    }
    // A title that already ends in an extension the save dialog offers keeps it.
    std::string name = row.title;
    // The extension is lower-cased only for the lookup; the name keeps its own letters. An ending
    // the lookup has no label for stays part of the title, so "Plan v1.2" becomes "Plan
    // v1.2.docx".
    const std::string ext = base::to_ascii_lower(path_extension(name));
    if (save_format_label(ext).empty())
        name += ".docx";
    // An empty string means that no next name could be formed, here as for a row with a path.
    auto next = next_revision_name(name);
    return next ? *next : std::string();
}

// close_document_tab takes ids out of the review but leaves an emptied review standing, so this
// runs after tabs have been closed. The quit flag lives in the review and must be read before the
// reset.
void remove_review_if_empty(AppState& state)
{
    CloseFlow& flow = state.close;
    if (flow.review && flow.review->ids.empty()) {
        if (flow.review->quit)
            flow.may_close_window = true;
        flow.review.reset();
    }
}

// Saves the active document for one queue entry by one of three routes: a plain save, a save to a
// new file without asking, or the Save As dialog. flow.saving must be set and the entry's tab must
// already be the active one, because the routes work on state.session.
void run_queue_save(AppState& state, const CloseSaveEntry& entry)
{
    CloseFlow& flow = state.close;
    // Copied by value, so that `complete` still passes on this save's generation after flow.saving
    // has changed.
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
        // A reply that says saved is not enough: the session must also be unmodified. Otherwise
        // the pending saves fail as cancelled, and the document is not taken for a saved one.
        if (reply_says_saved(reply) && !state.session.modified)
            complete();
        else
            fail_pending_saves(state, std::string(kSavingCancelled));
    };

    if (state.session.file_path && !entry.save_as) {
        // A file with nothing unsaved needs no write and counts as saved at once.
        if (!state.session.modified) {
            complete();
            return;
        }
        saved_then_complete(dispatch_command(state, "file.save", json::Value::object()));
        return;
    }
    // A save that comes from the single-document prompt has no review, so row can be null and the
    // tests below allow for that.
    const CloseRow* row = flow.review ? find_row(*flow.review, entry.tab) : nullptr;
    // When everything is being saved for closing, Save As skips the dialog if the document already
    // has a file or its row has a location. Otherwise the dialog opens, with the row's name as its
    // suggestion in that mode and an empty one elsewhere.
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
    // The dialog can outlast this call, so the tab and generation travel as arguments of the
    // command that follows the save.
    const json::Value args = json::Value::object({{"document", generation}, {"id", entry.tab}});
    const FileDialogOutcome outcome = open_file_dialog(
        state, SaveFileRequest{name}, SaveAsPurpose{SaveAsThenRun{"ui.documents.saved", args, generation}});
    // A dialog that started settles the save later. With any other outcome the saves fail here,
    // unless flow.saving has been cleared in the meantime and nothing is left to fail.
    if (!std::holds_alternative<DialogStarted>(outcome) && state.close.saving)
        fail_pending_saves(state, std::string(kSavingCancelled));
}

// Needs an open review. Every entry is checked before the queue is touched, so one tab from
// outside the review refuses the whole batch and leaves the earlier queue as it was.
CloseReply queue_saves(AppState& state, std::vector<CloseSaveEntry> entries)
{
    CloseReview& review = *state.close.review;
    for (const CloseSaveEntry& e : entries)
        if (!contains(review.ids, e.tab))
            return failure(kNotInReview);
    state.close.queue.assign(entries.begin(), entries.end());
    pump_close_saves(state);
    return pending("saveDocuments");
}

// Stops at the first tab that fails; those closed before it stay closed. `tabs` must not be the
// workspace's tab_order or the review's ids themselves, because close_document_tab erases from
// both while this loop runs.
CloseReply close_review_tabs(AppState& state, const std::vector<std::uint64_t>& tabs, bool discard)
{
    for (std::uint64_t tab : tabs)
        if (auto closed = close_document_tab(state, tab, discard); !closed)
            return failure(closed.error());
    return json::Value();
}

json::Value row_json(const CloseRow& row)
{
    // Indexed by the value of row_choice, so the order here must follow RowChoice.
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

json::Value review_json(const AppState& state)
{
    const CloseFlow& flow = state.close;
    // Without a review the answer has no rows, only the tab of the single-document prompt or null,
    // so readers must look at "open" first.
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
    // A call without an id is a plain query and gets the review as it stands, even while a save is
    // running.
    if (!param_id(params, "id"))
        return review_json(state);
    if (flow.saving || flow.review->busy)
        return failure(kWaitForOperation);
    CloseRow* row = find_row(*flow.review, *param_id(params, "id"));
    if (!row)
        return failure(kNotInReview);
    // The choice is parsed before any field is written, so a bad value leaves the whole row
    // unchanged.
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

using namespace close_flow_detail;

// Whole seconds and the remainder are converted apart and then joined: 1.5 s splits into 1 s and
// 500000000 ns and gives 1500. A time before the epoch gives 0.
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

// The result is the position in kAnswers, so reordering the list changes what callers receive.
// Matching is exact, including letter case.
std::optional<std::uint8_t> parse_close_answer(std::string_view answer)
{
    static constexpr std::string_view kAnswers[] = {"save", "saveAs", "later", "dontSave", "cancel"};
    for (std::uint8_t i = 0; i < std::size(kAnswers); ++i)
        if (kAnswers[i] == answer)
            return i;
    return std::nullopt;
}

// Numbered by its own list: "later" is 8 here but 2 in parse_close_answer, so the two results must
// not be mixed.
std::optional<std::uint8_t> parse_close_choice(std::string_view choice)
{
    static constexpr std::string_view kChoices[] = {"save",           "saveAs", "browseSaveAs", "remove", "saveAll",
                                                    "saveAsAll",      "removeSelected", "apply",  "later",  "cancel"};
    for (std::uint8_t i = 0; i < std::size(kChoices); ++i)
        if (kChoices[i] == choice)
            return i;
    return std::nullopt;
}

// The review is tested first, so its key wins should a prompt be set as well.
std::optional<std::string> open_close_dialog_key(const AppState& state)
{
    if (state.close.review)
        return std::string("closeDocuments");
    if (state.close.prompt)
        return std::string("saveChanges");
    return std::nullopt;
}

// The active document lives in the state itself and the others in background_tabs. Closing the
// active one therefore brings a background tab in, or starts an empty session when there is none;
// closing another just erases it.
tl::expected<void, std::string> close_document_tab(AppState& state, std::uint64_t id, bool discard_recovery)
{
    if (discard_recovery)
        forget_recovery(state, id);
    // The restriction pane of the tab may hold a password being typed: it goes with the tab.
    forget_restrict_pane(state, id);
    Workspace& ws = state.workspace;
    // An active_tab of 0 means that no tab is open, so an id of 0 must not match it.
    if (id != 0 && id == ws.active_tab) {
        const auto at = std::find(ws.tab_order.begin(), ws.tab_order.end(), id);
        const std::size_t i = at == ws.tab_order.end() ? 0 : static_cast<std::size_t>(at - ws.tab_order.begin());
        // The right neighbour follows, else the left one: in the order 3, 5, 8, closing 5 brings
        // up 8 and closing 8 brings up 5.
        std::optional<std::uint64_t> successor;
        if (i + 1 < ws.tab_order.size())
            successor = ws.tab_order[i + 1];
        else if (i > 0 && i - 1 < ws.tab_order.size())
            successor = ws.tab_order[i - 1];
        if (!ws.background_tabs.empty()) {
            // The last background tab steps in when the successor is not found among them.
            auto incoming = ws.background_tabs.end() - 1;
            if (successor) {
                auto found = std::find_if(ws.background_tabs.begin(), ws.background_tabs.end(),
                                          [&](const DocumentTab& t) { return t.id == *successor; });
                if (found != ws.background_tabs.end())
                    incoming = found;
            }
            DocumentTab tab = std::move(*incoming);
            ws.background_tabs.erase(incoming);
            // This has to come before the exchange, while state.session is still the closing
            // document and tab.state.session the incoming one.
            carry_session_settings(state.session, tab.state.session);
            exchange_document_state(state, tab);
            engine::reset_layout_caches(state.session);
            // `tab` now holds the closed document, which goes here.
        } else {
            engine::Session fresh = engine::session_new(doc::new_document());
            carry_session_settings(state.session, fresh);
            replace_active_document(state, std::move(fresh));
            state.ribbon_tab = "Home";
            state.display_name.reset();
            ws.active_tab = 0;
            // Read after replace_active_document, so that the placeholder is known by the
            // generation of the session now in place.
            ws.start_placeholder = state.session.generation;
            ws.start_placeholder_after_close = true;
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
    std::erase(ws.tab_order, id);
    ws.tab_times.erase(id);
    CloseFlow& flow = state.close;
    // Ids and rows are erased together so that they keep describing the same tabs.
    if (flow.review) {
        std::erase(flow.review->ids, id);
        std::erase_if(flow.review->rows, [&](const CloseRow& row) { return row.tab == id; });
    }
    if (flow.prompt && flow.prompt->tab == id)
        flow.prompt.reset();
    return {};
}

// Unmodified tabs are closed even when others still have to be asked about, so they are gone
// whatever the answer. One modified tab leads to the prompt, two or more to the review.
CloseReply start_close_review(AppState& state, const std::vector<std::uint64_t>& ids, bool quit)
{
    if (auto busy = operation_gate(state))
        return failure(*busy);
    CloseFlow& flow = state.close;
    // A request made while a review is open changes nothing in it, neither its ids nor its quit
    // flag.
    if (flow.review)
        return pending("closeDocuments");
    std::vector<CloseRow> modified;
    // The rows are collected before the first close because `ids` may be the workspace's own
    // tab_order, which shrinks as this loop closes tabs.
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
    // When quitting, the call repeats with the tabs that remain: with tabs 1, 2 and 3 and only 1
    // in `ids`, the second call looks at 2 and 3. It ends when no tab is left or one with changes
    // turns up.
    if (modified.empty()) {
        // Closing the window drops every tab: quitting after a part of them goes on with the rest,
        // so that none with unsaved changes goes unasked.
        if (quit && !state.workspace.tab_order.empty())
            return start_close_review(state, state.workspace.tab_order, true);
        if (quit)
            flow.may_close_window = true;
        return done(true);
    }
    if (modified.size() == 1) {
        const std::uint64_t tab = modified.front().tab;
        // Activating first also makes state.session.generation, stored in the prompt below, that
        // of the document asked about.
        if (auto activated = activate_document_tab(state, tab); !activated)
            return failure(activated.error());
        // The prompt asks about the document, so the document is what shows behind it.
        state.backstage = false;
        flow.prompt = SaveChangesPrompt{tab, modified.front().title, "ui.documents.closeOne",
                                        json::Value::object({{"id", tab}, {"quit", quit}}), state.session.generation};
        return pending("saveChanges");
    }
    if (auto busy = operation_gate(state))
        return failure(*busy);
    CloseReview review;
    for (CloseRow& row : modified) {
        // The suggestion is kept twice: row.name can be changed through edit_close_row, while
        // default_names holds the first suggestion by tab.
        row.name = suggested_row_name(row);
        review.default_names[row.tab] = row.name;
        review.ids.push_back(row.tab);
    }
    review.rows = std::move(modified);
    flow.prompt.reset();
    // At its maximum the counter refuses a new review rather than wrapping round, so no review id
    // is given out twice.
    if (flow.review_counter == std::numeric_limits<std::uint64_t>::max())
        return failure("close review id exhausted");
    review.review_id = ++flow.review_counter;
    review.quit = quit;
    flow.review = std::move(review);
    return pending("closeDocuments");
}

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
    // The id is checked before the scope word, so an unknown scope without an id is answered with
    // the id's error.
    const auto id = param_id(params, "id");
    if (!id)
        return failure("id must be a document tab identifier");
    const auto at = std::find(order.begin(), order.end(), *id);
    if (at == order.end())
        return failure(kNoSuchTab);
    std::vector<std::uint64_t> ids;
    // For the last tab this range is empty; start_close_review then finds nothing to close and
    // answers done.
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

// To be called after reviewed tabs have been closed; while ids remain it does nothing.
void finish_close_review(AppState& state)
{
    remove_review_if_empty(state);
}

}
