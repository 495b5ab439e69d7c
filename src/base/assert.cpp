/*
 * Prints the failed expression with its place or message to stderr, then aborts, which keeps the
 * noreturn promise of both declarations.
 */
#include "base/assert.h"

#include <cstdio>
#include <cstdlib>

namespace calvera::base::detail {

void assertion_failed(const char* expression, const char* file, int line)
{
    std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", expression, file, line);
    std::abort();
}

void must_failed(const char* expression, const std::string& message)
{
    std::fprintf(stderr, "MUST failed: %s: %s\n", expression, message.c_str());
    std::abort();
}

}
