#pragma once

// The MCP server: JSON-RPC 2.0, one message per line, answered in order. Only protocol faults are
// JSON-RPC errors; a tool's failure is a tool result.

#include "json/value.h"
#include "mcp/mcp_backend.h"
#include "mcp/error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::mcp {

inline constexpr std::string_view kServerName = "calvera";
inline constexpr std::string_view kServerTitle = "Norvel Calvera";
inline constexpr std::string_view kServerVersion = "0.8.21";
inline constexpr std::string_view kDefaultProtocolVersion = "2025-06-18";

// A longer input line is answered with a parse error and skipped, so that one runaway line cannot
// take all memory. A document sent inline as Base64 fits well below it.
inline constexpr std::size_t kMaxLineBytes = std::size_t{64} << 20;

inline constexpr std::int64_t kParseError = -32700;
inline constexpr std::int64_t kInvalidRequest = -32600;
inline constexpr std::int64_t kMethodNotFound = -32601;
inline constexpr std::int64_t kInvalidParams = -32602;
inline constexpr std::int64_t kInternalError = -32603;
inline constexpr std::int64_t kResourceNotFound = -32002;

// The product page named in the server's description: the program's one build setting of it.
[[nodiscard]] std::string_view product_page();

class McpServer {
public:
    explicit McpServer(std::unique_ptr<McpBackend> backend) : m_backend(std::move(backend)) {}

    [[nodiscard]] McpBackend& backend() { return *m_backend; }

    // The output line for one input line (without its line end), or none.
    [[nodiscard]] std::optional<std::string> handle_line(std::string_view line);
    // One message, never a batch: the response, or none for a notification or an ignored message.
    [[nodiscard]] std::optional<json::Value> handle_rpc_message(const json::Value& message);

private:
    json::Value dispatch(std::string_view method, const json::Value& id, const json::Value& params);
    json::Value initialize(const json::Value& params);
    json::Value read_resource(const json::Value& id, const json::Value& params);

    std::unique_ptr<McpBackend> m_backend;
};

[[nodiscard]] json::Value error_response(const json::Value& id, std::int64_t code, std::string message);

// Standard input cut into lines as the server reads them, apart from the descriptor: each piece
// read is fed in, and every line it completes (without its line feed and a carriage return just
// before it) is handed on. A line that grows past the limit is handed on once as overlong, at
// once, and the rest of it is passed over up to its line feed.
class StdioLineReader {
public:
    struct Line {
        std::string_view text;
        bool overlong = false;
    };
    // False from the handler stops the reading: the rest of the piece is not looked at.
    using Handler = std::function<bool(const Line&)>;

    explicit StdioLineReader(std::size_t max_line_bytes) : m_max(max_line_bytes) {}

    // False when the handler stopped it.
    bool feed(std::string_view bytes, const Handler& handler);
    // The end of input: a last line without line feed is a line too.
    bool finish(const Handler& handler);

private:
    bool complete(const Handler& handler);

    std::size_t m_max;
    std::string m_line;
    bool m_overlong = false;  // the rest of the current line is being passed over
};

struct ServeOptions {
    std::size_t max_line_bytes = kMaxLineBytes;
};

// Reads lines from `input_fd` and writes each answer with its line feed to `output_fd` in one go,
// until end of input. A line that is not UTF-8 is answered with a parse error like any other. Fails
// with Input (a read error) or Output (a write error; is_broken_pipe() when the reader went away).
[[nodiscard]] Result<void> serve_stdio(McpServer& server, int input_fd, int output_fd, ServeOptions options = {});

}
