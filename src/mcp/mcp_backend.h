#pragma once

// What the MCP server's tools talk to: a method name and JSON parameters in, a JSON value or an
// error text out. Kept apart from the backends so that the server, the tools and the bridge name it
// without the editing session.

#include "json/value.h"
#include "mcp/error.h"

#include <string>
#include <string_view>

namespace calvera::mcp {

class McpBackend {
public:
    virtual ~McpBackend() = default;
    // Errors are of kind Call; their text goes to the agent unchanged.
    [[nodiscard]] virtual Result<json::Value> call(std::string_view method, json::Value params) = 0;
    // True when the backend drives a running desktop program.
    [[nodiscard]] virtual bool is_app() const = 0;
    // One line naming the backend, for the server's instructions.
    [[nodiscard]] virtual std::string describe() const = 0;
};

}
