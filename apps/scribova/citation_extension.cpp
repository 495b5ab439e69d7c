/*
 * Connects the citation runner to the interface's extension hooks: prefixed commands go to the
 * runner, each frame lets it serve queued calls against the session, and a changed notice is
 * handed back for display. The attach call creates the runner and its host; until then commands
 * are declined, frames do nothing and busy is false.
 */
#include "citation_extension.h"

#include "zotero/runner.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace calvera::app {

namespace {

class CitationExtension final : public ui::InterfaceExtension {
public:
    void attach(std::function<void()> wake) override
    {
        // The runner gets a copy of `wake`, because the host below takes the original by move.
        m_runner.emplace(zotero::CitationSessionConfig{}, wake);
        // The window comes forward on the next frame the request wakes; it is not raised over
        // other programs.
        m_host.emplace(std::move(wake));
    }

    std::optional<tl::expected<json::Value, std::string>> command(engine::Session& session, std::string_view id,
                                                                  const json::Value& params) override
    {
        if (!m_runner || !id.starts_with(zotero::kCommandPrefix))
            return std::nullopt;
        auto result = m_runner->script(session, id, params);
        if (std::holds_alternative<zotero::NotCitationCommand>(result))
            return std::nullopt;
        if (auto* failure = std::get_if<zotero::CommandFailure>(&result))
            return tl::make_unexpected(std::move(failure->text));
        return std::get<json::Value>(std::move(result));
    }

    std::optional<std::string> frame(engine::Session& session) override
    {
        // Testing the runner covers the host too, since attach fills both.
        if (!m_runner)
            return std::nullopt;
        (void)m_runner->pump(session, *m_host);
        // A notice is returned once per change. Clearing is remembered as well, so the sequence
        // "A", "A", "", "A" returns text on the first and fourth frames.
        if (m_runner->notice() == m_shown)
            return std::nullopt;
        m_shown = m_runner->notice();
        if (m_shown.empty())
            return std::nullopt;
        return m_shown;
    }

    bool busy() const override { return m_runner && m_runner->running(); }

private:
    std::optional<zotero::CitationRunner> m_runner;
    std::optional<zotero::DesktopBridgeHost> m_host;
    std::string m_shown;
};

}

std::shared_ptr<ui::InterfaceExtension> citation_extension() { return std::make_shared<CitationExtension>(); }

}
