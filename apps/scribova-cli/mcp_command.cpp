/*
 * Serves one MCP session over standard input and output through a single server loop, with one of
 * two backends behind it: a bridge to a running desktop program, or a headless session in this
 * process. The bridge branch returns before the policy and the author are read, so both shape the
 * headless session only. Notes go to standard error, because standard output carries the protocol.
 */
#include "mcp_command.h"

#include "documents.h"

#include "engine/environment_locale.h"
#include "mcp/backend.h"
#include "mcp/bridge.h"
#include "mcp/server.h"

#include <memory>

namespace calvera::cli {

namespace {

CliOutcome serve(std::unique_ptr<mcp::McpBackend> backend)
{
    mcp::McpServer server(std::move(backend));
    auto served = mcp::serve_stdio(server, STDIN_FILENO, STDOUT_FILENO);
    if (served)
        return Success{};
    // A client that closes its end of the pipe is an ordinary way for the session to end, so it is
    // not reported as a failure.
    if (served.error().is_broken_pipe())
        return QuietSuccess{};
    return Failure{served.error().message()};
}

std::string shown_root(const std::optional<engine::FileAuthority>& authority)
{
    return authority ? authority->shown_root : std::string("none");
}

}

std::variant<engine::SharedFileAccessPolicy, Failure> automation_policy(const std::optional<std::string>& read_root,
                                                                         const std::optional<std::string>& write_root)
{
    auto policy = engine::FileAccessPolicy::from_roots(read_root, write_root);
    if (!policy)
        return Failure{command_error_text(policy.error())};
    return std::move(*policy);
}

CliOutcome serve_mcp(engine::SharedFileAccessPolicy policy, const std::optional<std::string>& author,
                     const std::optional<std::string>& connect)
{
    if (connect) {
        auto bridge = mcp::connect_backend(*connect);
        if (!bridge)
            return Failure{"can't reach the Norvel Calvera app at " + *connect + ": " + bridge.error()};
        if (!(*bridge)->sends_key())
            write_error_line(mcp::not_loopback_text(*connect));
        return serve(std::move(*bridge));
    }
    auto backend = std::make_unique<mcp::HeadlessBackend>();
    // The agent's new documents and text conversions take the paper of the process locale, as
    // every other sub-command's do.
    backend->session().locale = engine::environment_locale();
    if (policy) {
        // The policy is set for the process and again on the backend, both before the first
        // request is served.
        engine::set_process_file_access_policy(policy);
        write_error_line("files confined: read root " + shown_root(policy->read) + ", write root " +
                          shown_root(policy->write));
        backend->set_access_policy(policy);
    }
    if (author) {
        // The author has to be set while this function still owns the backend; the call to serve
        // moves it away.
        if (auto failure = set_author_from_option(backend->session(), *author))
            return *failure;
    }
    return serve(std::move(backend));
}

}
