#pragma once

// The bridge backend: every method goes over the desktop program's control channel, so an agent
// works on the window the user sees. The control key travels only to loopback peers; anything else
// is sent without it and refused by the program.

#include "mcp/mcp_backend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::mcp {

// Where the desktop program leaves its key file; tests point it at a folder of their own.
struct KeyFileLocation {
    std::optional<std::string> settings_folder;
    std::optional<std::string> instance_id;  // inside a sandbox the file is named by it
};

// The decimal port after the last ":" (an optional "+" first), 0 to 65535.
[[nodiscard]] std::optional<std::uint16_t> address_port(std::string_view address);

// True when the host part of "HOST:PORT" is a loopback address (127.0.0.0/8, ::1, ::ffff:127.x.x.x)
// or the word localhost; other host names never are, whatever they resolve to.
[[nodiscard]] bool names_loopback_host(std::string_view address);

// The key for the program listening at `address`, from its key file.
[[nodiscard]] Result<std::string> control_key_for_address(std::string_view address, const KeyFileLocation& location);
// The same from the user's settings folder and this process's sandbox.
[[nodiscard]] Result<std::string> control_key_for_address(std::string_view address);

using KeySource = std::function<Result<std::string>(std::string_view address)>;

// The warning for an address the key is not sent to.
[[nodiscard]] std::string not_loopback_text(std::string_view address);

// A reply line may hold a screenshot; anything longer than this is not a reply.
inline constexpr std::size_t kMaxReplyLine = 512u * 1024 * 1024;

class BridgeBackend final : public McpBackend {
public:
    BridgeBackend(std::string address, KeySource key_source);
    ~BridgeBackend() override;
    BridgeBackend(const BridgeBackend&) = delete;
    BridgeBackend& operator=(const BridgeBackend&) = delete;

    [[nodiscard]] Result<json::Value> call(std::string_view method, json::Value params) override;
    [[nodiscard]] bool is_app() const override { return true; }
    [[nodiscard]] std::string describe() const override;

    // (Re)opens the connection and forgets the cached key; the error is the system's text.
    [[nodiscard]] tl::expected<void, std::string> connect();
    // Whether the key goes out on the current connection: host and peer both loopback.
    [[nodiscard]] bool sends_key() const { return m_send_key; }
    [[nodiscard]] bool connected() const { return m_connected; }

private:
    struct Reader;

    void disconnect();
    [[nodiscard]] Result<json::Value> request(std::uint64_t id, std::string_view method, const json::Value& params);
    [[nodiscard]] tl::expected<json::Value, std::string> attempt(std::uint64_t id, std::string_view method,
                                                                 const json::Value& params, bool& key_failed);

    std::string m_address;
    std::optional<std::string> m_key;
    std::unique_ptr<Reader> m_reader;
    int m_writer = -1;
    bool m_connected = false;
    KeySource m_key_source;
    std::uint64_t m_next_id = 1;
    bool m_send_key = false;
};

// A bridge connected at once; the error text is the connection's failure.
[[nodiscard]] tl::expected<std::unique_ptr<BridgeBackend>, std::string> connect_backend(
    std::string_view address, KeySource key_source = [](std::string_view a) { return control_key_for_address(a); });

}
