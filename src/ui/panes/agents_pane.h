#pragma once

// The AI assistant's task panel: the paragraph at the caret is sent, on the user's click, to the
// profile the shared AI settings assign to this program's translation task, on a worker of its
// own; the answer is shown for review and Accept puts it in place of the paragraph as one step of
// the undo history. A provider's refusal shows as its text. The click on Run is the permission to
// send the paragraph to that route, and only to it: a route changed in the settings meanwhile is
// refused by the request itself. A change of the document or the caret makes the answer stale.

#include "ai-config/translation.h"
#include "base/chan.h"
#include "engine/selection.h"
#include "ui/dialogs/dialog.h"

#include <tl/expected.hpp>

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

inline constexpr std::string_view kAgentsDialog = "aiAgents";
inline constexpr std::string_view kAgentsTask = "translate";
inline constexpr float kAgentsWidth = 460;
inline constexpr std::string_view kAgentsStale = "The document or selection changed. Run the task again.";
inline constexpr std::string_view kAgentsNoParagraph = "Place the caret in a paragraph with text.";

using AgentsOutcome = tl::expected<std::string, ai::AiRequestError>;

struct AgentsJob {
    base::chan::Receiver<AgentsOutcome> answers;
    std::shared_ptr<std::atomic<bool>> cancel;
};

using AgentsSender = std::function<AgentsOutcome(ai::TranslationRequest, const std::atomic<bool>&)>;

struct AgentsPane {
    // What the task was asked for: the document, its revision and the paragraph, selected whole.
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    engine::Selection selection;
    std::string text;
    std::string source;  // "ar" or "en", from the paragraph's script; the target is the other
    std::string target;
    std::optional<ai::ResolvedAiRoute> route;
    std::optional<std::string> message;  // English: a route failure, a provider's refusal, a stale answer
    std::optional<AgentsJob> job;
    std::optional<std::string> result;
    // The request itself: the provider client, unless a host stands another sender in. Kept when
    // the panel opens again.
    AgentsSender send;
};

[[nodiscard]] AgentsPane& agents_pane(AppState& state);
[[nodiscard]] bool agents_task_running(const AppState& state);

// Selects the caret's paragraph, reads the route the saved settings give and opens the panel.
void open_agents_pane(AppState& state);
// Starts the request on a worker; false when there is nothing to send or a job runs already.
bool run_agents_task(AppState& state);
// Once a frame: the worker's answer becomes the result or the message.
void poll_agents_task(AppState& state);
// Puts the result in place of the paragraph ("edit.translateText"), one undo step.
[[nodiscard]] tl::expected<json::Value, std::string> accept_agents_result(AppState& state);

// "ui.agents" opens the panel; none for any other id.
[[nodiscard]] std::optional<tl::expected<json::Value, std::string>> agents_command(AppState& state,
                                                                                  std::string_view id);

bool agents_pane_body(AppState& state, Dialog& dialog);

}
