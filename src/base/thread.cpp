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

std::optional<std::thread> start_thread(std::string name, std::function<void()> body)
{
    try {
        return std::thread([name = std::move(name), body = std::move(body)]() mutable {
            t_thread_name = name;
            if (!name.empty()) {
                // The kernel keeps 15 bytes and a terminator.
                const std::string short_name = name.substr(0, utf8::floor_boundary(name, std::min<std::size_t>(name.size(), 15)));
                (void)::pthread_setname_np(::pthread_self(), short_name.c_str());
            }
            try {
                body();
            } catch (const std::exception& e) {
                log::error(kTarget, "thread " + name + " ended by an exception: " + e.what());
            } catch (...) {
                log::error(kTarget, "thread " + name + " ended by an exception");
            }
        });
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

std::string_view current_thread_name()
{
    return t_thread_name;
}

}
