/*
 * Reports an uncaught exception, or another cause of std::terminate, before the process aborts.
 * install_panic_hook registers on_terminate, which takes the message from the current exception
 * and has panic_report word it. Text between backticks is elided on the way.
 */
#include "ui/shell/panic.h"

#include "base/log.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace calvera::ui {

namespace {

constexpr std::string_view kPanicTarget = "NorvelCalvera::logging";

[[noreturn]] void on_terminate()
{
    std::string report;
    std::string message;
    bool have_message = false;
    if (std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing is how the exception's type, and so its message, is reached. An exception
            // not derived from std::exception is reported as "(no message)".
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            message = e.what();
            have_message = true;
        } catch (...) {
        }
    }
    report = panic_report("", have_message ? &message : nullptr);
    if (base::log::enabled(base::log::Level::Error, kPanicTarget)) {
        base::log::error(kPanicTarget, report);
    } else {
        std::string line = "calvera: " + report + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    // A terminate handler must not return.
    std::abort();
}

}

// "open `a.txt` failed" becomes "open `…` failed"; after an unclosed backtick, the whole rest is
// elided.
std::string elide_quoted(std::string_view message)
{
    std::string out;
    bool inside = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t tick = message.find('`', start);
        const std::string_view piece = message.substr(start, tick == std::string_view::npos ? tick : tick - start);
        if (inside)
            out += "…";
        else
            out += piece;
        if (tick == std::string_view::npos)
            break;
        out += '`';
        inside = !inside;
        start = tick + 1;
    }
    return out;
}

std::string panic_report(std::string_view location, const std::string* message)
{
    const std::string where = location.empty() ? std::string("an unknown place") : std::string(location);
    const std::string text = message ? elide_quoted(*message) : std::string("(no message)");
    return "panic at " + where + ": " + text;
}

void install_panic_hook()
{
    std::set_terminate(on_terminate);
}

}
