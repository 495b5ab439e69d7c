/*
 * Runs a body under a thread name and turns an exception that escapes it into an error log line.
 * start_thread does so on a new thread, spawn_thread detaches that thread, and run_named borrows
 * the calling one; the body runs through run_logged in each case. The full name sits in a
 * thread-local string, while the system gets a shortened copy.
 */
#include "base/thread.h"

#include "base/log.h"
#include "base/utf8.h"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

namespace calvera::base {

namespace {

thread_local std::string t_thread_name;

constexpr std::string_view kTarget = "calvera_base::thread";

}

bool spawn_thread(std::string name, std::function<void()> body)
{
    std::optional<std::thread> thread = start_thread(std::move(name), std::move(body));
    if (!thread)
        return false;
    thread->detach();
    return true;
}

namespace {

// A two-byte character at offsets 14 and 15 would straddle the cut, so the name then ends at 14.
void set_system_name(const std::string& name)
{
    // The kernel keeps 15 bytes and a terminator.
    const std::string short_name = name.substr(0, utf8::floor_boundary(name, std::min<std::size_t>(name.size(), 15)));
    (void)::pthread_setname_np(::pthread_self(), short_name.c_str());
}

void run_logged(const std::string& name, const std::function<void()>& body)
{
    // An exception leaving the function of a std::thread would call std::terminate.
    try {
        body();
    } catch (const std::exception& e) {
        log::error(kTarget, "thread " + name + " ended by an exception: " + e.what());
    } catch (...) {
        log::error(kTarget, "thread " + name + " ended by an exception");
    }
}

}

std::optional<std::thread> start_thread(std::string name, std::function<void()> body)
{
    try {
        return std::thread([name = std::move(name), body = std::move(body)]() mutable {
            t_thread_name = name;
            if (!name.empty())
                set_system_name(name);
            run_logged(name, body);
        });
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

void run_named(const std::string& name, const std::function<void()>& body)
{
    // Kept so that nested calls each bring back the name of the level around them.
    std::string own = std::exchange(t_thread_name, name);
    const bool rename = !name.empty() && name != own;
    if (rename)
        set_system_name(name);
    run_logged(name, body);
    if (rename)
        set_system_name(own);
    t_thread_name = std::move(own);
}

std::string_view current_thread_name()
{
    return t_thread_name;
}

}
