#pragma once

// Control requests served on the interface thread: synthetic input, window commands, the state
// report, screenshots and every command of the session's table.

#include "ui/frame/app_state.h"
#include "ui/shell/interface_command.h"

#include <optional>
#include <string>
#include <variant>

namespace calvera::ui {

struct ControlRequest;

struct ScreenshotPending {
    std::optional<std::string> path;
};

struct ControlOutcome {
    std::variant<json::Value, ScreenshotPending> value;
};

// Runs an interface command (one of `interface_commands()`) itself and every other command through
// the session's executor, after the window's own launchers for bare engine commands (a dialog, a
// pane or a file chooser); document-installing commands go to a new tab. The engine's errors come
// back unchanged, kind and cause included.
[[nodiscard]] InterfaceResult execute_command(AppState& state, std::string_view id, const json::Value& params);

// `execute_command` with the error as its display text, for callers that only show it.
[[nodiscard]] TabResult dispatch_command(AppState& state, std::string_view id, const json::Value& params);

[[nodiscard]] ControlOutcome control_dispatch(AppState& state, const ControlRequest& request);

// Drains the request channel, answering each request or deferring its screenshot.
void handle_control_requests(AppState& state, double now_ms);

// The screenshot bookkeeping of one frame, after the requests: answers the pending replies that a
// capture (or the deadline) completes, and returns the serials to capture in this frame. Sets
// `repaint_soon` while anything is outstanding.
[[nodiscard]] std::vector<std::uint64_t> advance_screenshots(AppState& state, double now_ms,
                                                             std::vector<CapturedFrame> captured, bool& repaint_soon);

// The reply a capture gives: Base64 PNG, or the file written at `path`.
[[nodiscard]] json::Value screenshot_reply(const CapturedFrame& frame, const std::optional<std::string>& path);

// The state report of "ui.inspect".
[[nodiscard]] json::Value control_state_snapshot(AppState& state);

// One batch of the queue for this frame: a pointer event alone (after a move to its position), or
// everything up to and including the first key release.
[[nodiscard]] std::vector<InputEvent> take_input_batch(std::vector<InputEvent>& queue);

// The alias table of "ui.key" after the vocabulary's own names.
[[nodiscard]] std::optional<Key> resolve_key_name(std::string_view name);

}
