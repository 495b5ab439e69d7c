/*
 * Hands requests straight to control_dispatch on a private AppState, past the server and its
 * channel, and gives the tests plain values to compare.
 */
#include "control_dispatch_fixtures.h"

#include "doc/construct.h"
#include "ui/shell/control_server.h"

#include <utility>

namespace calvera::ui {
namespace control_dispatch_fixtures {

Dispatcher::Dispatcher() : state{engine::session_new(doc::new_document())} {}

json::Value Dispatcher::call(std::string method, json::Value params)
{
    ControlRequest request{std::move(method), std::move(params), {}};
    ControlOutcome outcome = control_dispatch(state, request);
    // An outcome that holds no JSON value yet is reported as the string "pending".
    auto* reply = std::get_if<json::Value>(&outcome.value);
    return reply ? *reply : json::Value("pending");
}

std::vector<InputEvent> Dispatcher::take_queue()
{
    return std::exchange(state.control_input_queue, {});
}

json::Value params(std::string_view text)
{
    // The parse result is dereferenced unchecked, so the text must be valid JSON.
    return *json::parse(text);
}

}
}
