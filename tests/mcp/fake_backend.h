#pragma once

// A backend that records every call and answers from a script, so that a tool's calls can be
// checked one by one.

#include "mcp/mcp_backend.h"

#include <functional>
#include <string>
#include <vector>

namespace calvera::mcp::testing {

class FakeBackend final : public McpBackend {
public:
    using Reply = std::function<Result<json::Value>(std::string_view method, const json::Value& params)>;

    // Without a reply function every call answers {"ok": true}.
    explicit FakeBackend(Reply reply = {}) : m_reply(std::move(reply)) {}

    Result<json::Value> call(std::string_view method, json::Value params) override
    {
        calls.push_back(std::string(method) + " " + params.to_compact());
        if (m_reply)
            return m_reply(method, params);
        return json::Value::object({{"ok", true}});
    }
    bool is_app() const override { return false; }
    std::string describe() const override { return "fake"; }

    // "method compact-params" per call, in order.
    std::vector<std::string> calls;

private:
    Reply m_reply;
};

}
