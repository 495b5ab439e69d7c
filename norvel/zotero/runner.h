#pragma once

// A citation session seen from the thread that owns the document: the "ui.zotero." commands that
// start one of the six citation commands, report the state and answer an alert; the pump that
// serves the calls the session's worker thread queues, one at a time and in order, against the
// editing session; and the summary of the last finished session. It holds no toolkit state: the
// program hands it a wake-up callback (a repaint request) and draws the alert itself from
// `pending_alert`.

#include "base/chan.h"
#include "engine/session.h"
#include "json/value.h"
#include "zotero/bridge.h"
#include "zotero/client.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::zotero {

inline constexpr std::string_view kCommandPrefix = "ui.zotero.";

// One call on its way from the worker thread, with the channel its one reply goes back on.
struct CitationCallRequest {
    CitationCall call;
    base::chan::Sender<CitationReply> reply;
};

// The worker's single final message: the outcome, or the failure's shown text.
using CitationRunOutcome = std::variant<CitationSessionOutcome, std::string>;

struct CitationAlert {
    base::chan::Sender<CitationReply> reply;
    std::string text;
    std::int64_t buttons = 0;
};

struct AlertButton {
    std::string_view label;
    std::int64_t answer = 0;
};
// The buttons of a button set, left to right.
[[nodiscard]] std::vector<AlertButton> alert_buttons(std::int64_t buttons);

// The id does not begin with "ui.zotero.".
struct NotCitationCommand {};
struct CommandFailure {
    std::string text;
};
using CitationScriptResult = std::variant<NotCitationCommand, json::Value, CommandFailure>;

// The handler of the worker thread: forwards the call and waits for its reply with no time limit.
[[nodiscard]] CitationReply forward_citation_call(const base::chan::Sender<CitationCallRequest>& calls,
                                                  const std::function<void()>& wake, const CitationCall& call);

// The host the desktop program lends the bridge: its pump answers alerts through the user itself,
// so an alert reaching the bridge is only logged; "Document_activate" asks for the window's focus.
class DesktopBridgeHost final : public BridgeHost {
public:
    explicit DesktopBridgeHost(std::function<void()> focus) : m_focus(std::move(focus)) {}
    [[nodiscard]] std::int64_t show_alert(std::string_view text, std::int64_t icon, std::int64_t buttons) override;
    void activate() override;

private:
    std::function<void()> m_focus;
};

class CitationRunner {
public:
    explicit CitationRunner(CitationSessionConfig config = {}, std::function<void()> wake = {});
    CitationRunner(const CitationRunner&) = delete;
    CitationRunner& operator=(const CitationRunner&) = delete;
    ~CitationRunner();

    // An interface command by id ("ui.zotero.refresh", "ui.zotero.status", "ui.zotero.answer").
    [[nodiscard]] CitationScriptResult script(const engine::Session& session, std::string_view id,
                                              const json::Value& params);
    // Serves what the worker queued and takes the outcome; never waits. Returns whether a served
    // call changed the document or moved the caret.
    bool pump(engine::Session& session, BridgeHost& host);
    [[nodiscard]] CitationScriptResult answer(std::int64_t button);

    [[nodiscard]] bool running() const { return m_running.has_value(); }
    [[nodiscard]] const std::optional<CitationAlert>& pending_alert() const { return m_alert; }
    [[nodiscard]] const std::optional<json::Value>& last_result() const { return m_last_result; }
    // The status-bar notice the last event left ("Waiting for Zotero…", "Zotero: done", a failure).
    [[nodiscard]] const std::string& notice() const { return m_notice; }
    [[nodiscard]] BridgeState& bridge_state() { return m_bridge; }

private:
    void finish(CitationRunOutcome outcome);

    CitationSessionConfig m_config;
    std::function<void()> m_wake;
    BridgeState m_bridge;
    std::optional<CitationCommand> m_running;
    base::chan::Receiver<CitationCallRequest> m_calls;
    base::chan::Receiver<CitationRunOutcome> m_done;
    std::optional<CitationAlert> m_alert;
    std::vector<std::string> m_call_log;
    std::optional<json::Value> m_last_result;
    std::uint64_t m_generation = 0;
    std::string m_notice;
};

}
