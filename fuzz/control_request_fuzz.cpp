// Feeds arbitrary bytes to the control connection's request reader as reads deliver them, in
// pieces of varying size: the framing cuts lines, each line goes to the line handler, and the
// connection ends where the socket's would (a line too long, a refusal that closes). A line handed
// on to the interface must have passed the key check, and the framing must cut the same lines
// whatever the pieces.

#include "ui/shell/control_server.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace calvera;

// Small enough that inputs reach the limit.
constexpr std::size_t kMaxLine = 300;

struct Outcome {
    std::vector<std::string> lines;
    bool too_long = false;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome read_connection(std::string_view input, std::uint8_t pattern, bool handle)
{
    // A fixed key, so that inputs can learn it and reach the authenticated paths.
    static const std::string kKey(64, 'a');
    Outcome out;
    ui::ControlLineFramer framer(kMaxLine);
    ui::ConnectionState state;
    std::size_t at = 0;
    std::size_t step = 0;
    std::string line;
    while (true) {
        const ui::ControlLineFramer::Status status = framer.next(line);
        if (status == ui::ControlLineFramer::Status::TooLong) {
            out.too_long = true;
            return out;
        }
        if (status == ui::ControlLineFramer::Status::NeedMore) {
            if (at >= input.size())
                return out;
            const std::size_t size = pattern == 0 ? input.size() : 1 + ((pattern * (step + 3)) % 97);
            const std::string_view piece = input.substr(at, size);
            framer.append(piece);
            at += piece.size();
            ++step;
            continue;
        }
        if (line.size() + 1 > kMaxLine || line.find('\n') != std::string::npos)
            std::abort();
        out.lines.push_back(line);
        if (!handle)
            continue;
        const bool was_authenticated = state.authenticated;
        ui::LineOutcome outcome = ui::handle_control_line(state, line, kKey);
        if (outcome.action == ui::LineOutcome::Action::Forward && !state.authenticated)
            std::abort();
        if (was_authenticated && !state.authenticated)
            std::abort();
        if (outcome.action == ui::LineOutcome::Action::ReplyAndClose) {
            if (!outcome.reply.is_object())
                std::abort();
            return out;
        }
        (void)ui::with_id(std::move(outcome.reply), outcome.id).to_compact();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)read_connection(input, data[0], true);
    // The framing alone, in pieces and whole: the same lines, and the same end.
    if (read_connection(input, data[0], false) != read_connection(input, 0, false))
        std::abort();
    return 0;
}
