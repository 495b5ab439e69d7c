/*
 * Runs a citation command on a worker thread while the document stays with the thread that owns
 * it. Starting a command gives the worker the sending ends of two channels, one for its calls and
 * one for its final outcome. The worker queues a call, wakes the owner and blocks until the reply
 * comes. The owner must keep pumping: each pump serves the queued calls against the editing
 * session, then looks for the outcome, which ends the command and frees the runner for the next.
 * An alert is held back with its reply channel and stops the serving until it is answered.
 */
#include "zotero/runner.h"

#include "base/log.h"
#include "base/thread.h"

#include <limits>

namespace calvera::zotero {

namespace {

constexpr std::string_view kRunnerLog = "scribova_zotero::session";
constexpr std::string_view kClosedText = "Norvel Calvera closed the document";
constexpr std::string_view kAnswerHelp =
    "give `button`: Zotero's number for it (OK/Yes 1, No/Cancel 0; with Yes/No/Cancel: Yes 2, No 1, Cancel 0)";

std::string joined_names()
{
    std::string out;
    for (std::size_t i = 0; i < kCitationCommandNames.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += kCitationCommandNames[i];
    }
    return out;
}

std::string joined(const std::vector<std::string>& items, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        out += items[i];
    }
    return out;
}

// An unsigned value above the signed maximum gives none instead of wrapping to a negative number,
// as do a null pointer and values of other kinds.
std::optional<std::int64_t> signed_integer(const json::Value* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_i64())
        return value->i64();
    if (value->is_u64() && value->u64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(value->u64());
    return std::nullopt;
}

}

// The number is what goes back to the manager, not the button's place: in set 3, "Yes" comes first
// but answers 2. An unknown set gets a single OK.
std::vector<AlertButton> alert_buttons(std::int64_t buttons)
{
    switch (buttons) {
    case 1:
        return {{"OK", 1}, {"Cancel", 0}};
    case 2:
        return {{"Yes", 1}, {"No", 0}};
    case 3:
        return {{"Yes", 2}, {"No", 1}, {"Cancel", 0}};
    default:
        return {{"OK", 1}};
    }
}

// 0 is the number of No and Cancel, so an alert nobody saw is not taken as consent.
std::int64_t DesktopBridgeHost::show_alert(std::string_view text, std::int64_t, std::int64_t)
{
    base::log::warn(kRunnerLog, "Zotero alert not shown: " + std::string(text));
    return 0;
}

void DesktopBridgeHost::activate()
{
    if (m_focus)
        m_focus();
}

CitationReply forward_citation_call(const base::chan::Sender<CitationCallRequest>& calls,
                                    const std::function<void()>& wake, const CitationCall& call)
{
    // A new channel for each call, so a reply can't reach the wrong one.
    auto reply = base::chan::unbounded<CitationReply>();
    if (!calls.send(CitationCallRequest{call, std::move(reply.sender)}))
        return reply_error(std::string(kClosedText));
    if (wake)
        wake();
    // Ends without a value when the owner drops the reply channel unanswered, as it does when the
    // runner is destroyed during an alert.
    auto answered = reply.receiver.recv();
    if (!answered)
        return reply_error(std::string(kClosedText));
    return std::move(*answered);
}

CitationRunner::CitationRunner(CitationSessionConfig config, std::function<void()> wake)
    : m_config(config), m_wake(std::move(wake))
{
}

CitationRunner::~CitationRunner()
{
    // The worker sees its reply channels close and goes on until the manager ends the session.
    m_alert.reset();
    m_calls.reset();
    m_done.reset();
}

CitationScriptResult CitationRunner::script(const engine::Session& session, std::string_view id,
                                            const json::Value& params)
{
    if (!id.starts_with(kCommandPrefix))
        return NotCitationCommand{};
    const std::string_view suffix = id.substr(kCommandPrefix.size());
    if (suffix == "status") {
        json::Value status = json::Value::object();
        status.set("busy", m_running ? json::Value(citation_command_name(*m_running)) : json::Value());
        status.set("waitingForAnswer", m_alert ? json::Value(m_alert->text) : json::Value());
        // Still the result of the previous command while a new one runs.
        status.set("last", m_last_result ? *m_last_result : json::Value());
        return status;
    }
    if (suffix == "answer") {
        const auto button = params.is_object() ? signed_integer(params.get("button")) : std::nullopt;
        if (!button)
            return CommandFailure{std::string(kAnswerHelp)};
        return answer(*button);
    }
    const auto command = citation_command_from_name(suffix);
    if (!command)
        return CommandFailure{"unknown Zotero command `" + std::string(suffix) + "`; use one of " + joined_names()};
    if (m_running)
        return CommandFailure{"Zotero is still working on " + std::string(citation_command_name(*m_running)) +
                              "; finish in Zotero's window first"};

    auto calls = base::chan::unbounded<CitationCallRequest>();
    auto done = base::chan::unbounded<CitationRunOutcome>();
    const CitationSessionConfig config = m_config;
    // The thread gets copies and holds no reference to the runner, since it can outlive it. The
    // callback is therefore called from the worker thread, possibly after the runner is gone, and
    // must allow for both.
    const std::function<void()> wake = m_wake;
    const CitationCommand chosen = *command;
    auto body = [config, wake, chosen, calls_tx = std::move(calls.sender), done_tx = std::move(done.sender)]() mutable {
        auto ran = citation_session_run(config, chosen, [&](const CitationCall& call) {
            return forward_citation_call(calls_tx, wake, call);
        });
        calls_tx.reset();
        if (ran)
            (void)done_tx.send(CitationRunOutcome(std::move(*ran)));
        else
            (void)done_tx.send(CitationRunOutcome(ran.error().message()));
        if (wake)
            wake();
    };
    // The members are set only once the thread has started, so a refusal leaves the runner idle.
    // Calls sent before then wait in the channel.
    if (!base::spawn_thread("zotero", std::move(body)))
        return CommandFailure{"could not start the Zotero connection: the system refused a new thread"};
    m_calls = std::move(calls.receiver);
    m_done = std::move(done.receiver);
    m_running = chosen;
    m_generation = session.generation;
    base::log::info(kRunnerLog, "Zotero: " + std::string(citation_command_name(chosen)) + " started");
    m_notice = "Waiting for Zotero…";
    return json::Value::object({{"started", json::Value(citation_command_name(chosen))}});
}

bool CitationRunner::pump(engine::Session& session, BridgeHost& host)
{
    if (!m_running)
        return false;
    bool moved = false;
    // A waiting alert keeps the loop from running, on later pumps too, until `answer` clears it.
    while (!m_alert) {
        auto received = m_calls.try_recv();
        if (received.status != base::chan::RecvStatus::Ok)
            break;
        CitationCallRequest request = std::move(*received.value);
        m_call_log.push_back(request.call.method);
        // A replaced document must not receive edits meant for the old one, so its generation is
        // compared for each call.
        const bool same_document = session.generation == m_generation;
        if (request.call.method == "Document_displayAlert" && same_document) {
            const auto& args = request.call.args;
            CitationAlert alert;
            alert.reply = std::move(request.reply);
            // The text is the second argument and the button set the fourth. A missing or unusable
            // set becomes 0, which shows as a single OK.
            alert.text = args.size() > 1 && args[1].is_string() ? std::string(args[1].str()) : std::string();
            alert.buttons = args.size() > 3 ? signed_integer(&args[3]).value_or(0) : 0;
            m_alert = std::move(alert);
            break;
        }
        if (!same_document) {
            (void)request.reply.send(reply_error("Norvel Calvera replaced the document this command started in"));
            continue;
        }
        // A changed revision shows that the call edited the document; selecting a field counts as
        // well because it moves the caret.
        const std::uint64_t revision = session.revision;
        CitationReply reply = bridge_handle_call(m_bridge, session, host, request.call);
        // A worker that stopped waiting drops the reply; nothing to do about it here.
        (void)request.reply.send(std::move(reply));
        if (session.revision != revision || request.call.method == "Field_select")
            moved = true;
    }
    // The worker waits for each reply, so its outcome can't overtake an unserved call. A channel
    // closed without an outcome is treated as a failure, or the runner would stay busy for good.
    auto outcome = m_done.try_recv();
    if (outcome.status == base::chan::RecvStatus::Ok)
        finish(std::move(*outcome.value));
    else if (outcome.status == base::chan::RecvStatus::Disconnected)
        finish(CitationRunOutcome(std::string(kClosedText)));
    return moved;
}

// Needs a running command, whose name is copied before the state is cleared. Dropping the alert
// here also takes its question off the screen.
void CitationRunner::finish(CitationRunOutcome outcome)
{
    const std::string name(citation_command_name(*m_running));
    m_running.reset();
    m_calls.reset();
    m_done.reset();
    m_alert.reset();
    const std::string log = joined(m_call_log, ", ");
    m_call_log.clear();
    if (const auto* failure = std::get_if<std::string>(&outcome)) {
        base::log::warn(kRunnerLog, "Zotero: " + name + " failed: " + *failure);
        m_last_result = json::Value::object({{"command", json::Value(name)}, {"error", json::Value(*failure)}});
        m_notice = *failure;
        return;
    }
    const auto& done = std::get<CitationSessionOutcome>(outcome);
    // Ending without completing is not a failure: it has no "error" entry and is announced as
    // cancelled.
    std::string line = "Zotero: " + name + " " + (done.completed ? "completed" : "ended without completing") +
                       " after " + std::to_string(done.calls) + " calls (" + log + ")";
    if (!done.errors.empty())
        line += "\n; errors: " + joined(done.errors, " | ");
    base::log::info(kRunnerLog, line);
    json::Value errors = json::Value::array();
    for (const auto& text : done.errors)
        errors.push(json::Value(text));
    m_last_result = json::Value::object({{"command", json::Value(name)},
                                         {"completed", json::Value(done.completed)},
                                         {"calls", json::Value(done.calls)},
                                         {"errors", std::move(errors)}});
    m_notice = done.completed ? "Zotero: done" : "Zotero: cancelled";
}

CitationScriptResult CitationRunner::answer(std::int64_t button)
{
    if (!m_alert)
        return CommandFailure{"Zotero isn't asking anything"};
    // Set 3 accepts 0 to 2, the others 0 or 1. A number out of range leaves the alert open for
    // another try.
    const std::int64_t highest = m_alert->buttons == 3 ? 2 : 1;
    if (button < 0 || button > highest)
        return CommandFailure{"button must be 0–" + std::to_string(highest) + " for this question: " + m_alert->text};
    (void)m_alert->reply.send(CitationReply(json::Value(button)));
    m_alert.reset();
    // Pumping stopped at the alert, so the owner is woken to serve the calls that follow.
    if (m_wake)
        m_wake();
    return json::Value::object({{"answered", json::Value(button)}});
}

}
