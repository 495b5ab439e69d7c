#pragma once

// The headless backend: it serves the MCP methods on an editing session of its own, and draws
// pages for agents.

#include "engine/file_access.h"
#include "engine/session.h"
#include "json/value.h"
#include "mcp/error.h"
#include "mcp/mcp_backend.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::mcp {

// One page drawn for an agent.
struct RenderedPage {
    std::vector<std::uint8_t> png;
    std::uint32_t width = 0;   // pixels
    std::uint32_t height = 0;  // pixels
    std::uint64_t pages = 0;   // of the layout the page came from
};

// Draws the page at `page_index` (from 0) of the session's layout at `scale` pixels per point
// (already clamped to the allowed range); fails with "no page {n}" when the layout is shorter.
using PageRenderer = Result<RenderedPage> (*)(engine::Session& session, std::uint64_t page_index, double scale);

// The renderer the headless backend starts with.
[[nodiscard]] Result<RenderedPage> render_session_page(engine::Session& session, std::uint64_t page_index,
                                                       double scale);

inline constexpr double kMinRenderScale = 0.1;
inline constexpr double kMaxRenderScale = 4.0;
inline constexpr std::uint32_t kMaxRenderPixels = 16000;

// A page side in points at `scale`, in whole pixels: rounded up, saturated to 32 bits, then kept
// within 1 .. kMaxRenderPixels.
[[nodiscard]] std::uint32_t render_pixels(double points, double scale);


class HeadlessBackend final : public McpBackend {
public:
    // A session over a new blank document, without file name or confinement.
    HeadlessBackend();

    // Every later call runs with `policy` as the thread's file-access scope; null lifts it.
    void set_access_policy(engine::SharedFileAccessPolicy policy) { m_policy = std::move(policy); }
    void set_page_renderer(PageRenderer renderer) { m_renderer = renderer; }
    [[nodiscard]] engine::Session& session() { return m_session; }

    [[nodiscard]] Result<json::Value> call(std::string_view method, json::Value params) override;
    [[nodiscard]] bool is_app() const override { return false; }
    [[nodiscard]] std::string describe() const override;

private:
    engine::Session m_session;
    engine::SharedFileAccessPolicy m_policy;
    PageRenderer m_renderer = render_session_page;
};

// The headless methods on `session`, under the thread's current file-access policy.
[[nodiscard]] Result<json::Value> headless_call(engine::Session& session, std::string_view method,
                                                const json::Value& params, PageRenderer renderer = render_session_page);

// The session's command table as the catalogue agents read: id, label, location, shortcut, params
// and mutates for each command, in table order.
[[nodiscard]] json::Value command_catalogue(const engine::Session& session);

}
