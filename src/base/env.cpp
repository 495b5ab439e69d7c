/*
 * Reads and changes the process environment under one shared mutex: the readers hold it shared,
 * while set, unset and the guard hold it exclusively. It orders only callers that come through
 * these functions; a direct getenv or setenv is outside it. The guard does its removals once and
 * aborts when one fails. Values are handed out as copies, not as pointers into the environment.
 */
#include "base/env.h"

#include "base/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>

extern char** environ;

namespace calvera::base::env {

namespace {

std::shared_mutex& env_lock()
{
    // Made on first use, so a call during another file's static initialisation still finds a
    // constructed lock.
    static std::shared_mutex lock;
    return lock;
}

std::once_flag& guard_once()
{
    static std::once_flag once;
    return once;
}

// setenv and unsetenv refuse such names; a NUL would silently cut the name short.
bool is_valid_name(std::string_view name)
{
    return !name.empty() && name.find('=') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}

void apply_env_guard(GuardKeeps keeps)
{
    // The first call's `keeps` decides; later calls change nothing, and one made meanwhile waits
    // until the removals are done.
    std::call_once(guard_once(), [keeps] {
        std::unique_lock names_lock(env_lock());
        // Each removal walks the whole environment, so only the names that are set are removed: one
        // walk finds them, where removing every listed name walked it once per name.
        std::array<bool, kRemovedEnvVars.size()> present{};
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            const std::string_view name = text.substr(0, text.find('='));
            for (std::size_t i = 0; i < kRemovedEnvVars.size(); ++i)
                if (kRemovedEnvVars[i] == name)
                    present[i] = true;
        }
        // The loop below takes this same lock for each name, and a thread must not lock a
        // shared_mutex it already holds.
        names_lock.unlock();
        for (std::size_t i = 0; i < kRemovedEnvVars.size(); ++i) {
            const std::string_view name = kRemovedEnvVars[i];
            if (keeps == GuardKeeps::CommandLineReads &&
                std::find(kCommandLineReadEnvVars.begin(), kCommandLineReadEnvVars.end(), name) !=
                    kCommandLineReadEnvVars.end())
                continue;
            const std::string owned(name);
            int error = 0;
            {
                std::unique_lock lock(env_lock());
                if (!is_valid_name(name))
                    error = EINVAL;
                else if (present[i] && ::unsetenv(owned.c_str()) != 0)
                    error = errno;
            }
            if (error != 0) {
                // Going on would leave an override in force that nothing may see, so stop here.
                std::fprintf(stderr, "failed to remove environment variable `\"%s\"`: %s\n", owned.c_str(),
                             std::strerror(error));
                std::abort();
            }
        }
    });
}

std::optional<std::string> get(std::string_view name)
{
    if (!is_valid_name(name))
        return std::nullopt;
    // A string_view need not end in a NUL, which getenv relies on, so the name is copied.
    const std::string owned(name);
    std::shared_lock lock(env_lock());
    const char* value = std::getenv(owned.c_str());
    if (value == nullptr)
        return std::nullopt;
    // Copied while the lock is still held, because a later set or unset may change or free what
    // getenv points to.
    return std::string(value);
}

std::optional<std::string> get_utf8(std::string_view name)
{
    auto value = get(name);
    if (value && !utf8::is_valid(*value))
        return std::nullopt;
    return value;
}

bool is_set(std::string_view name)
{
    // A variable set to an empty value counts as set, and so does one that is not UTF-8.
    return get(name).has_value();
}

std::vector<std::string> snapshot()
{
    std::vector<std::string> entries;
    std::shared_lock lock(env_lock());
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

bool set(std::string_view name, std::string_view value)
{
    // A NUL in the value would end it early once passed as a C string.
    if (!is_valid_name(name) || value.find('\0') != std::string_view::npos)
        return false;
    const std::string owned_name(name);
    const std::string owned_value(value);
    std::unique_lock lock(env_lock());
    return ::setenv(owned_name.c_str(), owned_value.c_str(), 1) == 0;
}

bool unset(std::string_view name)
{
    if (!is_valid_name(name))
        return false;
    const std::string owned(name);
    std::unique_lock lock(env_lock());
    // Removing a name that is not set succeeds as well.
    return ::unsetenv(owned.c_str()) == 0;
}

}
