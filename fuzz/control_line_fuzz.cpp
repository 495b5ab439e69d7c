// Feeds arbitrary lines to the control connection's line handler, one connection per input, the
// input split into lines at line feeds. A refused line ends the connection, as it does on a
// socket; a line handed on to the interface must have passed the key check.

#include "ui/shell/control_server.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera;
    // A fixed key, so that inputs can learn it and reach the authenticated paths.
    static const std::string kKey(64, 'a');
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    ui::ConnectionState state;
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        const std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
        const bool was_authenticated = state.authenticated;
        ui::LineOutcome outcome = ui::handle_control_line(state, line, kKey);
        if (outcome.action == ui::LineOutcome::Action::Forward && !state.authenticated)
            std::abort();
        if (outcome.action == ui::LineOutcome::Action::ReplyAndClose) {
            if (!outcome.reply.is_object())
                std::abort();
            break;
        }
        if (was_authenticated && !state.authenticated)
            std::abort();
        (void)ui::with_id(std::move(outcome.reply), outcome.id).to_compact();
    }
    return 0;
}
