#pragma once

#include <string>
#include <string_view>

namespace calvera::base::detail {

[[noreturn]] void assertion_failed(const char* expression, const char* file, int line);
[[noreturn]] void must_failed(const char* expression, const std::string& message);

}

// A broken invariant of our own code: a bug, so crash loudly. Never used for bad input.
#define CALVERA_ASSERT(condition)                                                   \
    do {                                                                            \
        if (!(condition)) [[unlikely]]                                              \
            ::calvera::base::detail::assertion_failed(#condition, __FILE__, __LINE__); \
    } while (0)
