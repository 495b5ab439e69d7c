/*
 * Takes the paragraph at the caret through a translation request and back into the document.
 * Opening selects the paragraph and records the session's generation, revision and selection;
 * running and accepting both compare that record with the session and refuse when it no longer
 * matches. The request runs on a worker thread that shares a cancel flag and a one-place channel
 * with the pane, while the pane's own fields are written by the functions here. The dialog body
 * polls the channel in every frame, draws the state and then acts on the buttons.
 */
#include "ui/panes/agents_pane.h"

#include "ui/panes/ai/pane_controls.h"

#include "ai-config/agents_panel.h"
#include "ai-config/errors.h"
#include "ai-config/storage.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/edit/ocr_text.h"
#include "engine/executor.h"
#include "ocr/ocr_job.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui {

namespace {

// The saved settings' first choice for this program's task, resolved to its profile.
[[nodiscard]] tl::expected<ai::ResolvedAiRoute, std::string> saved_route()
{
    auto root = ai::ai_config_root();
    if (!root)
        return tl::make_unexpected(std::string("Shared AI settings are unavailable."));
    auto config = ai::load_ai_config(*root);
    if (!config)
        return tl::make_unexpected(std::string("Shared AI settings are unavailable."));
    const ai::AppRoutes* app = config->apps.get(std::string(ai::kOwnApp));
    const ai::TaskRoute* route = app ? app->tasks.get(std::string(kAgentsTask)) : nullptr;
    // No entry for the program, none for the task and an empty list of choices all count as having
    // no route; the test also keeps `front()` from being called on an empty list.
    if (!route || route->choices.empty())
        return tl::make_unexpected(std::string(ai::message(ai::AiRequestError::NoRoute, ai::RequestContext::Translation)));
    auto resolved = ai::resolve_ai_route(*config, ai::kOwnApp, kAgentsTask, route->choices.front());
    if (!resolved)
        return tl::make_unexpected(std::string(ai::message(resolved.error(), ai::RequestContext::Translation)));
    return *resolved;
}

// Compares the session with the record made on opening. Moving the caret is enough to make it
// false, since the selection then differs, and so is an operation gate being up.
bool request_holds(const AppState& state, const AgentsPane& pane)
{
    return !operation_gate(state) && state.session.generation == pane.generation &&
           state.session.revision == pane.revision && state.session.selection == pane.selection;
}


}

AgentsPane& agents_pane(AppState& state)
{
    if (!state.agents)
        state.agents = std::make_shared<AgentsPane>();
    return *state.agents;
}

// Reads `state.agents` directly because the accessor would create the pane; a job counts only
// while this panel's dialog is the open one.
bool agents_task_running(const AppState& state)
{
    return state.agents && state.agents->job && state.dialog && state.dialog->kind == kAgentsDialog;
}

void open_agents_pane(AppState& state)
{
    AgentsPane& pane = agents_pane(state);
    // The worker holds its own share of the flag, so it can still read it after the pane has
    // dropped the job; its late answer is then ignored.
    if (pane.job)
        pane.job->cancel->store(true);
    // The sender is moved out first because resetting the pane would discard it.
    AgentsSender send = std::move(pane.send);
    pane = AgentsPane{};
    pane.send = std::move(send);
    const doc::Pos focus = state.session.selection.focus;
    const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, focus.story, focus.path);
    if (paragraph && !base::trim_whitespace(paragraph->text()).empty()) {
        // The selection spans the whole paragraph, from offset 0 to the text's size, wherever in
        // it the caret stood: a text of size 12 is selected from 0 to 12.
        doc::Pos start = focus;
        start.off = 0;
        doc::Pos end = focus;
        end.off = paragraph->text().size();
        state.session.selection = engine::Selection{start, end};
        pane.text = paragraph->text();
        const bool arabic = ocr::is_mostly_arabic(pane.text);
        pane.source = arabic ? "ar" : "en";
        pane.target = arabic ? "en" : "ar";
    } else {
        pane.message = std::string(kAgentsNoParagraph);
    }
    // Recorded after the selection was widened; taken earlier, the record would differ from the
    // session at once and every run would be refused as stale.
    pane.generation = state.session.generation;
    pane.revision = state.session.revision;
    pane.selection = state.session.selection;
    // A missing paragraph is reported ahead of a missing route, so the route's error is shown only
    // when no message is set yet.
    if (auto route = saved_route())
        pane.route = std::move(*route);
    else if (!pane.message)
        pane.message = route.error();
    state.dialog = Dialog{std::string(kAgentsDialog), json::Value::object(), json::Value::object()};
}

bool run_agents_task(AppState& state)
{
    AgentsPane& pane = agents_pane(state);
    if (pane.job || !pane.route || pane.text.empty())
        return false;
    if (!request_holds(state, pane)) {
        pane.message = std::string(kAgentsStale);
        return false;
    }
    // The click is the permission for this route: the request carries it as the allowed one.
    auto request = ai::build_translation_request(*pane.route, *pane.route, pane.source, pane.target, pane.text);
    if (!request) {
        pane.message = std::string(ai::message(request.error(), ai::RequestContext::Translation));
        return false;
    }
    // One worker sends one answer, so a capacity of 1 lets it finish without waiting for the
    // interface to poll.
    auto [sender, receiver] = base::chan::bounded<AgentsOutcome>(1);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // Copied, not moved, so that the pane still has its sender for another run.
    AgentsSender send = pane.send ? pane.send : AgentsSender(ai::run_translation_request);
    const bool started = base::spawn_thread(
        "ai task", [request = std::move(*request), sender = std::move(sender), cancel, send = std::move(send)]() mutable {
            (void)sender.send(send(std::move(request), *cancel));
        });
    if (!started) {
        pane.message = std::string(ai::message(ai::AiRequestError::Unavailable, ai::RequestContext::Translation));
        return false;
    }
    // The job is stored only once the thread has started. A failed start leaves the pane idle with
    // its earlier result in place, and a successful one clears that result and the message.
    pane.job = AgentsJob{std::move(receiver), std::move(cancel)};
    pane.result.reset();
    pane.message.reset();
    return true;
}

void poll_agents_task(AppState& state)
{
    if (!state.agents || !state.agents->job)
        return;
    AgentsPane& pane = *state.agents;
    auto received = pane.job->answers.try_recv();
    // Both statuses mean that no answer is there yet, so the job stays and the next frame asks
    // again.
    if (received.status == base::chan::RecvStatus::Empty || received.status == base::chan::RecvStatus::TimedOut)
        return;
    pane.job.reset();
    // The channel ended without delivering an answer, which is reported as the service being
    // unavailable instead of leaving the pane waiting.
    if (received.status != base::chan::RecvStatus::Ok) {
        pane.message = std::string(ai::message(ai::AiRequestError::Unavailable, ai::RequestContext::Translation));
        return;
    }
    // The first dereference reaches the outcome, which tests true when it holds a translation; the
    // second takes the text out of it.
    if (*received.value)
        pane.result = std::move(**received.value);
    else
        pane.message = std::string(ai::message(received.value->error(), ai::RequestContext::Translation));
}

tl::expected<json::Value, std::string> accept_agents_result(AppState& state)
{
    AgentsPane& pane = agents_pane(state);
    if (!pane.result)
        return tl::make_unexpected(std::string("no result to accept"));
    // Checked again because the document may have changed since the answer came in. The pane keeps
    // the English message, which the dialog body compares and translates itself, while the caller
    // gets the translated one.
    if (!request_holds(state, pane)) {
        pane.message = std::string(kAgentsStale);
        return tl::make_unexpected(std::string(tr(kAgentsStale)));
    }
    engine::ensure_session_command(state.session, engine::translate_text_spec());
    auto replaced = engine::execute(state.session, "edit.translateText", json::Value::object({{"text", *pane.result}}));
    // On failure the result stays in the pane, as the command was given a copy, so the user can
    // try Accept again.
    if (!replaced) {
        pane.message = replaced.error().message();
        return tl::make_unexpected(replaced.error().message());
    }
    AgentsSender send = std::move(pane.send);
    pane = AgentsPane{};
    pane.send = std::move(send);
    state.canvas_focus_request = true;
    return std::move(*replaced);
}

std::optional<tl::expected<json::Value, std::string>> agents_command(AppState& state, std::string_view id)
{
    if (id != "ui.agents")
        return std::nullopt;
    open_agents_pane(state);
    return json::Value::object({{"dialog", std::string(kAgentsDialog)}});
}

bool agents_pane_body(AppState& state, Dialog& dialog)
{
    AgentsPane& pane = agents_pane(state);
    // Polling before anything is drawn lets an answer show up in the same frame in which it is
    // received.
    poll_agents_task(state);
    if (pane.result && !request_holds(state, pane))
        pane.message = std::string(kAgentsStale);
    // Staleness is recognised by comparing the text, so the message must be stored in English and
    // translated only when shown.
    const bool stale = pane.message && *pane.message == kAgentsStale;
    const bool rtl = dialog_rtl();

    section_heading(tr_noop("Task"));
    form_label(tr_noop("Translation"));
    if (pane.route) {
        const std::string route = pane.route->profile.name + " · " + pane.route->profile.model;
        start_mirrored_row(ImGui::CalcTextSize(route.c_str()).x);
        form_text(route);
        record_dialog_control(state, "agents.route");
    }
    section_heading(tr_noop("Selected paragraph"));
    text_box(state, "agents.source", pane.text, kAgentsWidth);
    if (pane.job) {
        form_label(tr_noop("Waiting for the provider…"));
        record_dialog_control(state, "agents.running");
    }
    if (pane.message) {
        form_message_label(state, wrapped(tr(*pane.message), kAgentsWidth, rtl));
        record_dialog_control(state, "agents.message");
    }
    if (pane.result) {
        section_heading(tr_noop("Result"));
        text_box(state, "agents.result", *pane.result, kAgentsWidth);
    }

    ImGui::Dummy(ImVec2(0, 8));
    const std::string_view run_label = pane.result ? tr_noop("Run again") : tr_noop("Run");
    // Three buttons and the two gaps between them: with a minimum width of 90 and a spacing of 8
    // the row takes 286.
    const float row = 3 * kPaneButtonMinWidth + 2 * ImGui::GetStyle().ItemSpacing.x;
    start_mirrored_row(row);
    bool run = false, accept = false, close = false;
    const bool can_run = pane.route && !pane.text.empty() && !pane.job && !stale;
    const bool can_accept = pane.result && !pane.job && !stale;
    const auto run_button = [&] { run = pane_button(state, run_label, "agents.run", can_run, !pane.result); };
    const auto accept_button = [&] { accept = pane_button(state, tr_noop("Accept"), "agents.accept", can_accept, true); };
    const auto close_button = [&] { close = pane_button(state, tr_noop("Close"), "agents.close", true, false); };
    // ImGui places items from left to right in the order of the calls, so the mirrored row submits
    // the same buttons in reverse.
    if (rtl) {
        close_button();
        ImGui::SameLine();
        accept_button();
        ImGui::SameLine();
        run_button();
    } else {
        run_button();
        ImGui::SameLine();
        accept_button();
        ImGui::SameLine();
        close_button();
    }
    // Written before the clicks take effect, so the form describes what this frame has drawn.
    dialog.form = json::Value::object({{"running", pane.job.has_value()},
                                       {"result", pane.result ? *pane.result : std::string()},
                                       {"message", pane.message ? *pane.message : std::string()}});
    if (run)
        (void)run_agents_task(state);
    // A refused Accept does not close the panel; it stays open and shows the message left in the
    // pane.
    if (accept && accept_agents_result(state))
        return true;
    // The false turns key repeat off, so a held Escape counts as one press.
    if (close || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        // The flag is raised before the reset, which gives up the pane's access to it.
        if (pane.job)
            pane.job->cancel->store(true);
        pane.job.reset();
        return true;
    }
    return false;
}

}
