/*
 * Runs one citation command against a document opened in a session of its own and answers the
 * calls that come back until the command ends. Options, command name and document are checked
 * first, then the "--cmd" steps change the session, then the exchange runs, and "--save" comes
 * last, so a failure on the way returns before that save. The session, the bridge state and the
 * alert host live across the whole exchange, and each call works on what the earlier ones left.
 * Trace, alerts and summary go to standard error.
 */
#include "zotero_command.h"

#include "documents.h"

#include "base/utf8.h"
#include "engine/executor.h"
#include "json/value.h"
#include "zotero/bridge.h"
#include "zotero/client.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace calvera::cli {

namespace {

constexpr OptionSpec kZoteroOptions[] = {{"--cmd", true}, {"--save", true}, {"--trace", false}, {"--port", true}};
constexpr std::size_t kTraceChars = 200;

// Collects the manager's alerts for the summary; there is nobody to answer them, so every
// question gets 0, the manager's "no" or "cancel".
class AlertCollector final : public zotero::BridgeHost {
public:
    std::int64_t show_alert(std::string_view text, std::int64_t, std::int64_t) override
    {
        alerts.emplace_back(text);
        return 0;
    }
    void activate() override {}

    std::vector<std::string> alerts;
};

void write_stderr_line(const std::string& line)
{
    // The newline is joined on first so that the line goes out in one write, and the flush shows a
    // trace line while the exchange is still running.
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::optional<std::uint16_t> parse_port(std::string_view text)
{
    // std::from_chars takes no plus sign, so one is dropped here: "+8080" reads as 8080, while
    // "++8080" fails the digit test below.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // Both tests are needed: "70000" does not fit 16 bits and sets the error, while "80x" parses
    // as 80 and is caught only because the end stops before the "x".
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return port;
}

}

std::string trace_text(std::string_view text)
{
    // The length is counted in characters, not bytes, so the cut never splits a UTF-8 sequence. A
    // text of exactly 200 comes back whole; one of 201 loses its last character and gains the "…".
    if (base::utf8::scalar_count(text) <= kTraceChars)
        return std::string(text);
    return std::string(base::utf8::take_chars(text, kTraceChars)) + "…";
}

CliOutcome run_zotero(std::span<const std::string> args, const std::optional<std::string>& raw_path)
{
    if (auto failure = check_options("zotero", args, kZoteroOptions))
        return *failure;
    auto name = positional_argument(args, Position::First);
    if (auto* failure = std::get_if<Failure>(&name))
        return *failure;
    // The name is resolved before the document is opened, so an unknown command ends the run
    // without reading the file.
    const auto command = zotero::citation_command_from_name(std::get<std::string>(name));
    if (!command)
        return Failure{"unknown Zotero command `" + std::get<std::string>(name) + "`\n\n" + usage_text()};
    auto path = positional_argument(args, Position::Second);
    if (auto* failure = std::get_if<Failure>(&path))
        return *failure;
    auto opened = open_document_session(raw_path.value_or(std::get<std::string>(path)));
    if (auto* failure = std::get_if<Failure>(&opened))
        return *failure;
    // This refers into `opened`, which must stay alive and unassigned until the save at the end.
    engine::Session& session = std::get<engine::Session>(opened);

    // A "--cmd" value that is itself "--cmd" starts a command too; a "--cmd" in last place is ignored.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--cmd")
            continue;
        const auto step = split_command_argument(args[i + 1]);
        // A step without params runs with an empty object. Steps run in argument order, and the
        // first bad one ends the run before the citation exchange starts.
        json::Value params = json::Value::object();
        if (step.params) {
            auto parsed = json::parse(*step.params);
            if (!parsed)
                return Failure{step.id + ": bad JSON params: " + parsed.error().message()};
            params = std::move(*parsed);
        }
        auto result = engine::execute(session, step.id, params);
        if (!result)
            return Failure{step.id + ": " + command_error_text(result.error())};
    }

    zotero::CitationSessionConfig config;
    if (auto port = option_value(args, "--port")) {
        const auto number = parse_port(*port);
        if (!number)
            return Failure{"bad port `" + *port + "`"};
        config.address = zotero::LoopbackAddress::localhost(*number);
    }
    const bool trace = has_flag(args, "--trace");

    // Declared outside the callback so that what one call records is still there for the next.
    zotero::BridgeState state;
    AlertCollector host;
    auto ran = zotero::citation_session_run(config, *command, [&](const zotero::CitationCall& call) {
        if (trace) {
            json::Value listed = json::Value::array();
            for (const auto& arg : call.args)
                listed.push(arg);
            // Written before the call is handled, so a call that fails or hangs still shows in the
            // trace.
            write_stderr_line("← " + call.method + " " + trace_text(listed.to_compact()));
        }
        zotero::CitationReply reply = zotero::bridge_handle_call(state, session, host, call);
        if (trace)
            write_stderr_line("→ " + trace_text(zotero::citation_reply_to_json(reply)));
        return reply;
    });
    if (!ran)
        return Failure{ran.error().message()};

    for (const auto& alert : host.alerts)
        write_stderr_line("Zotero: " + alert);
    // Ending without completing is not a failure here: the summary says so, and the run goes on to
    // "--save".
    write_stderr_line(std::to_string(ran->calls) + " calls, " +
                      (ran->completed ? "completed" : "ended without completing (cancelled?)"));
    if (auto out = option_value(args, "--save")) {
        auto saved = engine::execute(session, "file.save", json::Value::object({{"path", json::Value(*out)}}));
        if (!saved)
            return Failure{command_error_text(saved.error())};
        write_stderr_line("wrote " + *out);
    }
    return Success{};
}

}
