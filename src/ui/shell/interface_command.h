#pragma once

// The desktop's own commands: the "ui." ids that act on the window rather than the document
// (tabs, panes, dialogs, the close flow, synthetic input). They are declared as records like the
// engine's commands and fail with the engine's error type, so that a caller decides by the kind
// and the cause and never by the text.

#include "engine/availability.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <span>
#include <string_view>

namespace calvera::ui {

struct AppState;

using InterfaceResult = engine::Result<json::Value>;
using InterfaceAvailabilityFn = engine::AvailabilityReason (*)(const AppState&);
// The id comes along because several commands share the entry point of the part of the window
// that answers them.
using InterfaceHandlerFn = InterfaceResult (*)(AppState&, std::string_view id, const json::Value& params);

struct InterfaceCommandSpec {
    std::string_view id;
    std::string_view params;  // the parameter sketch, documentation only
    InterfaceAvailabilityFn availability = nullptr;
    InterfaceHandlerFn handler = nullptr;
    // Whether the command has something behind these parameters, so that a button naming others
    // is greyed rather than refused when pressed; none when it takes any.
    bool (*takes)(const json::Value& params) = nullptr;
    // The reply waits for a presented frame (a screenshot): only the control channel, which can
    // hold a reply back, runs it; the handler answers any other caller.
    bool waits_for_frame = false;
};

// Every interface command: the control channel's input and window commands first, then those of
// the window's parts.
[[nodiscard]] std::span<const InterfaceCommandSpec> interface_commands();

// The record of `id`, or none when no interface command has that id.
[[nodiscard]] const InterfaceCommandSpec* interface_command(std::string_view id);

// The reason `spec` cannot run now (a static text), or none.
[[nodiscard]] engine::AvailabilityReason interface_command_unavailable(const AppState& state,
                                                                       const InterfaceCommandSpec& spec);

// Runs `spec` after its availability check: NotAvailable carries "{id}: {reason}".
[[nodiscard]] InterfaceResult run_interface_command(AppState& state, const InterfaceCommandSpec& spec,
                                                    const json::Value& params);

// The answer of a part of the window that words its refusals as text: such a refusal is a failure
// of the command (Failed), its text kept.
[[nodiscard]] InterfaceResult window_answer(tl::expected<json::Value, std::string> answer);

// The control channel's own commands (pointer, keys, window, state report, screenshots), kept
// beside the channel's dispatch.
[[nodiscard]] std::span<const InterfaceCommandSpec> control_channel_commands();

}
