#pragma once

// The `mcp` sub-command after its options are checked: the backend, the confinement, the server.

#include "cli.h"

#include "engine/file_access.h"

#include <optional>
#include <string>
#include <variant>

namespace calvera::cli {

// The confinement of the two automation roots: none when neither is given; a root that cannot be
// opened ends the run with the policy's text.
[[nodiscard]] std::variant<engine::SharedFileAccessPolicy, Failure> automation_policy(
    const std::optional<std::string>& read_root, const std::optional<std::string>& write_root);

// Serves MCP on standard input and output until the input ends. `connect` names a running desktop
// program to bridge to; `author` names the headless session's author.
[[nodiscard]] CliOutcome serve_mcp(engine::SharedFileAccessPolicy policy, const std::optional<std::string>& author,
                                   const std::optional<std::string>& connect);

}
