/*
 * Tests the candidates in order with the non-throwing check, so a path that fails it yields to the
 * next.
 */
#include "base/path_candidates.h"

#include <filesystem>
#include <system_error>

namespace calvera::base {

std::optional<std::string> first_regular_file(std::vector<std::string> candidates)
{
    for (std::string& candidate : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec))
            return std::move(candidate);
    }
    return std::nullopt;
}

}
