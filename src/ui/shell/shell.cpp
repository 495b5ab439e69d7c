/*
 * Turns the argument list into launch options or an immediate exit, and vets a stored window
 * geometry before it is restored. Nothing here prints or ends the process: texts and status go
 * back to the caller in ExitNow. Arguments are read in two passes, the first setting aside those
 * that are not UTF-8, the second reading options from the valid rest. No state is kept between
 * calls.
 */
#include "ui/shell/shell.h"

#include "base/utf8.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

constexpr std::string_view kUsage =
    "calvera — the Norvel Calvera desktop app\n"
    "\n"
    "USAGE:\n"
    "  calvera [--sample] [--control PORT] [FILE…]\n"
    "\n"
    "OPTIONS:\n"
    "  --sample            open the sample document\n"
    "  --control PORT      start the localhost control server on PORT, for agents and scripts\n"
    "                      (or set SCRIBOVA_CONTROL_PORT); see docs/control-protocol.md\n"
    "  --version           print the version\n"
    "  -h, --help          print this help\n";

bool finite_point(const Point2& p, float limit)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= limit && std::fabs(p.y) <= limit;
}

}

std::string_view usage_text()
{
    return kUsage;
}

std::optional<std::uint16_t> parse_port(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Testing after each digit keeps value at 65535 or less before the next multiplication, so
        // no length of input can overflow 32 bits; "65536" fails at its last digit.
        if (value > 65535)
            return std::nullopt;
    }
    if (value == 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

CommandLine parse_command_line(const std::vector<std::string>& args)
{
    LaunchOptions options;
    std::vector<std::string> text_args;
    // Points into args, which does not change, rather than into text_args, whose growth would
    // leave the pointer dangling.
    const std::string* last_text = nullptr;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (base::utf8::is_valid(arg)) {
            text_args.push_back(arg);
            last_text = &arg;
            continue;
        }
        // Undecodable bytes right after --control stand where its port belongs, so they end the
        // run instead of becoming a file. The number in the message counts from 1, without the
        // program name.
        if (last_text && *last_text == "--control") {
            return ExitNow{2, "",
                           "calvera: argument " + std::to_string(i + 1) + " is not valid Unicode: " +
                               base::utf8::decode_lossy(arg) + "\n"};
        }
        options.raw_files.push_back(arg);
    }

    // A port error waits until the loop ends, so a later --help or --version still wins:
    // "--control 0 --help" prints the help with status 0. In "--control --help" the second word is
    // taken as the port's value and reported as bad.
    bool port_error = false;
    std::optional<std::string> bad_value;
    for (std::size_t i = 0; i < text_args.size(); ++i) {
        const std::string& arg = text_args[i];
        if (arg == "-h" || arg == "--help")
            return ExitNow{0, std::string(kUsage), ""};
        if (arg == "--version")
            return ExitNow{0, std::string(kProductName) + " " + std::string(kVersion) + "\n", ""};
        if (arg == "--sample") {
            options.sample = true;
        } else if (arg == "--control") {
            if (i + 1 >= text_args.size()) {
                port_error = true;
                bad_value.reset();
                continue;
            }
            const std::string& value = text_args[++i];
            if (auto port = parse_port(value)) {
                options.control_port = *port;
            } else {
                port_error = true;
                bad_value = value;
            }
        } else {
            options.files.push_back(arg);
        }
    }
    if (port_error) {
        std::string message = "calvera: --control needs a port number from 1 to 65535";
        if (bad_value)
            message += ", got " + *bad_value;
        return ExitNow{2, "", message + "\n"};
    }
    return options;
}

std::optional<WindowGeometry> check_saved_window(const WindowGeometry& saved)
{
    // The finite test has to be there: NaN <= 0 is false, so the sign tests alone would let NaN
    // through.
    if (!std::isfinite(saved.width) || !std::isfinite(saved.height) || saved.width <= 0 || saved.height <= 0)
        return std::nullopt;
    WindowGeometry out;
    out.width = std::min(std::max(saved.width, kMinWidth), kMaxRestoredSide);
    out.height = std::min(std::max(saved.height, kMinHeight), kMaxRestoredSide);
    // A bad position or monitor is dropped by itself and the size survives.
    if (saved.position && finite_point(*saved.position, kPositionLimit))
        out.position = saved.position;
    // NaN fails "> 0" and infinity fails the upper bound, so no separate finite test is needed.
    if (saved.monitor && saved.monitor->x > 0 && saved.monitor->y > 0 && saved.monitor->x <= kMaxRestoredSide &&
        saved.monitor->y <= kMaxRestoredSide)
        out.monitor = saved.monitor;
    out.maximized = saved.maximized;
    return out;
}

}
