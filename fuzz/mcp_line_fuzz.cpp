// Feeds arbitrary bytes to the MCP server's standard-input reader in pieces of varying size, as
// reads deliver them, and every line it hands on to the server with a backend that answers from
// the request alone. The reader must cut the same lines whatever the pieces, never hand on a line
// longer than its limit, and every answer must be one line of JSON.

#include "json/value.h"
#include "mcp/mcp_backend.h"
#include "mcp/server.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace calvera;

// Answers every call with what it was asked, so that the tools' handling of any reply is reached
// without an engine behind them; "fail" in the parameters gives an error.
class EchoBackend final : public mcp::McpBackend {
public:
    mcp::Result<json::Value> call(std::string_view method, json::Value params) override
    {
        const std::string text = params.to_compact();
        if (text.find("fail") != std::string::npos)
            return tl::make_unexpected(mcp::Error::call("failed: " + std::string(method)));
        if (method == "ui.render" || method == "ui.screenshot")
            return json::Value::object({{"png", text.size() % 2 ? json::Value("iVBORw0K") : json::Value(1)},
                                        {"width", 1}});
        return json::Value::object({{"method", method}, {"params", std::move(params)}});
    }
    bool is_app() const override { return false; }
    std::string describe() const override { return "echo"; }
};

constexpr std::size_t kMaxLine = 512;

struct Seen {
    std::string text;
    bool overlong = false;
    friend bool operator==(const Seen&, const Seen&) = default;
};

std::vector<Seen> read_in_pieces(std::string_view input, std::uint8_t pattern, mcp::McpServer* server)
{
    std::vector<Seen> seen;
    mcp::StdioLineReader reader(kMaxLine);
    const mcp::StdioLineReader::Handler handler = [&](const mcp::StdioLineReader::Line& line) {
        if (line.text.size() > kMaxLine || line.text.find('\n') != std::string_view::npos)
            std::abort();
        seen.push_back({std::string(line.text), line.overlong});
        if (server && !line.overlong) {
            if (auto answer = server->handle_line(line.text)) {
                if (answer->find('\n') != std::string::npos)
                    std::abort();
                auto parsed = json::parse(*answer);
                if (!parsed || !(parsed->is_object() || (parsed->is_array() && !parsed->as_array()->empty())))
                    std::abort();
            }
        }
        return true;
    };
    std::size_t at = 0;
    std::size_t step = 0;
    while (at < input.size()) {
        // Pieces of 1 to 64 bytes, or the whole rest, as the pattern byte says.
        const std::size_t size = pattern == 0 ? input.size() : 1 + ((pattern * (step + 7)) % 64);
        const std::string_view piece = input.substr(at, size);
        reader.feed(piece, handler);
        at += piece.size();
        ++step;
    }
    reader.finish(handler);
    return seen;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t pattern = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    mcp::McpServer server(std::make_unique<EchoBackend>());
    const std::vector<Seen> pieces = read_in_pieces(input, pattern, &server);
    // Whole input in one read: the same lines.
    if (read_in_pieces(input, 0, nullptr) != pieces)
        std::abort();
    return 0;
}
