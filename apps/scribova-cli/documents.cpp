/*
 * Carries out the sub-commands that work on one document, each in a session opened or created for
 * that call. A path goes through document_path and open_document_session, and the session is then
 * driven mostly by command name through engine::execute. Each step hands back either its value or
 * a Failure, and the caller returns at the first failure, so later steps can rely on the earlier
 * ones. Results go to standard output, while warnings, error lines and the save note go to
 * standard error. run_run has the longest path: options are checked before anything is opened, and
 * the save comes after the last command.
 */
#include "documents.h"

#include "engine/environment_locale.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/feature_catalog.h"
#include "formats/registry.h"
#include "mcp/backend.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace calvera::cli {

namespace {

// The flag beside a name tells whether a value follows it; --print is the one entry that stands
// alone.
constexpr OptionSpec kRunOptions[] = {
    {"--file", true}, {"--template", true}, {"--cmd", true},  {"--save", true},
    {"--page", true}, {"--scale", true},    {"--print", false}, {"--author", true},
};
constexpr OptionSpec kCommandsOptions[] = {{"--json", false}};

// The width counts Unicode scalars, not bytes, so an accented letter of two bytes takes one
// column. The comparison also guards the unsigned subtraction: text as long as the width or longer
// is returned whole. A 9-letter id in a width of 32 gets 23 spaces.
std::string padded(std::string_view text, std::size_t width)
{
    std::string out(text);
    const std::size_t chars = base::utf8::scalar_count(text);
    if (chars < width)
        out.append(width - chars, ' ');
    return out;
}

}

// The positional argument is looked up even when raw bytes are at hand, so a missing path still
// fails in the usual way. After that the raw bytes win, because the decoded text would no longer
// name the same file.
std::variant<std::string, Failure> document_path(std::span<const std::string> args,
                                                 const std::optional<std::string>& raw_path)
{
    auto path = positional_argument(args, Position::First);
    if (std::holds_alternative<Failure>(path))
        return path;
    if (raw_path)
        return *raw_path;
    return path;
}

namespace {

// The format registry decides, so an extension counts as a picture by its route and not by its
// spelling here. An extension the registry does not know gives null and therefore false, which
// sends run_run to the ordinary save.
bool ends_with_png(std::string_view path)
{
    const formats::FileFormat* format = formats::file_format(engine::path_extension(path));
    return format && format->route == formats::FormatRoute::Png;
}

}

CliOutcome write_json_line(const json::Value& value)
{
    return write_stdout(value.to_pretty() + "\n");
}

std::variant<engine::Session, Failure> open_document_session(const std::string& path)
{
    // Read once and used for both the load and the session, so the two cannot differ.
    const engine::Locale locale = engine::environment_locale();
    auto opened = engine::open_path_with_locale(path, std::nullopt, locale);
    if (!opened)
        return Failure{command_error_text(opened.error())};
    // Written before the session is returned, so the warnings come ahead of whatever the
    // sub-command prints or fails with later.
    write_warning_lines(opened->warnings);
    engine::Session session = engine::session_new(std::move(opened->document));
    session.locale = locale;
    session.file_path = path;
    return session;
}

engine::Session new_document_session(doc::Document document)
{
    engine::Session session = engine::session_new(std::move(document));
    session.locale = engine::environment_locale();
    return session;
}

void write_error_line(std::string_view message)
{
    std::string line = "calvera-cli: ";
    line += message;
    line += '\n';
    // A write may take only part of the line, so the loop goes on from where it stopped: if 25 of
    // 40 bytes were taken, the next call sends the remaining 15.
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        // An interrupted call took nothing, so it is repeated with the same offset. errno is
        // looked at only after a negative result, since otherwise it may be left over from an
        // earlier call.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero ends the loop as an error does; going on without progress could spin forever.
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void write_warning_lines(std::span<const std::string> warnings)
{
    for (const auto& warning : warnings)
        write_error_line("warning: " + warning);
}

std::string command_error_text(const engine::CommandError& error)
{
    std::string text;
    engine::command_error_display(error, text);
    return text;
}

std::variant<std::string, Failure> document_plain_text(const engine::Session& session)
{
    // The name serves for its extension, which selects the plain-text writer; the encoded text
    // comes back as bytes in memory.
    auto bytes = engine::encode_document("out.txt", session.document, engine::ExportOptions{});
    if (!bytes)
        return Failure{command_error_text(bytes.error())};
    const std::string text =
        base::utf8::decode_lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    std::string out;
    out.reserve(text.size());
    // Only a carriage return directly before a line feed is dropped, and a lone one stays:
    // "a\r\nb\rc" becomes "a\nb\rc". The grammar check splits paragraphs at the line feed and
    // depends on this form.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}


// One space separates the columns even when a text fills its own. With nothing over width the
// location starts after 32+1+36+1+24+1 = 95 characters; a longer id pushes the rest of its line to
// the right.
std::string command_list_line(std::string_view id, std::string_view label, std::string_view shortcut,
                              std::string_view location)
{
    return padded(id, 32) + " " + padded(label, 36) + " " + padded(shortcut, 24) + " " + std::string(location) + "\n";
}

// Only the first "=" splits, so JSON that holds the sign stays whole: a.b={"x":"1=2"} gives the id
// a.b and the text {"x":"1=2"}. Without the sign there are no parameters, while "a.b=" gives an
// empty text that still goes to the JSON parser.
CommandArgument split_command_argument(std::string_view argument)
{
    const auto eq = argument.find('=');
    if (eq == std::string_view::npos)
        return {std::string(argument), std::nullopt};
    return {std::string(argument.substr(0, eq)), std::string(argument.substr(eq + 1))};
}

// An empty result means success. The name travels as a JSON string value, so quotes in it need no
// escaping by the caller.
std::optional<Failure> set_author_from_option(engine::Session& session, std::string_view name)
{
    auto result = engine::execute(session, "file.setAuthor", json::Value::object({{"name", name}}));
    if (!result)
        return Failure{"--author: " + command_error_text(result.error())};
    return std::nullopt;
}

// The engine's error is returned as it stands, not as text, so that a caller can still sort it by
// kind and cause before wording it.
engine::Result<json::Value> save_session_document(engine::Session& session, const json::Value& params)
{
    return engine::execute(session, "file.save", params);
}

engine::Result<json::Value> export_session_png(engine::Session& session, const json::Value& params)
{
    return engine::execute(session, "file.exportPng", params);
}

CliOutcome run_document_report(std::string_view name, std::string_view command, std::span<const std::string> args,
                               const std::optional<std::string>& raw_path)
{
    // Options are refused before the path is looked up, so a mistyped one costs no document load.
    for (const auto& arg : args) {
        if (is_option(arg))
            return Failure{std::string(name) + ": unknown option --" + arg.substr(2)};
    }
    auto path = document_path(args, raw_path);
    if (auto* failure = std::get_if<Failure>(&path))
        return *failure;
    auto session = open_document_session(std::get<std::string>(path));
    if (auto* failure = std::get_if<Failure>(&session))
        return *failure;
    auto result = engine::execute(std::get<engine::Session>(session), command, json::Value::object());
    if (!result)
        return Failure{command_error_text(result.error())};
    return write_json_line(*result);
}

CliOutcome run_info(std::span<const std::string> args, const std::optional<std::string>& raw_path)
{
    return run_document_report("info", "file.info", args, raw_path);
}

CliOutcome run_text(std::span<const std::string> args, const std::optional<std::string>& raw_path)
{
    // The empty table means that no option is accepted.
    if (auto failure = check_options("text", args, {}))
        return *failure;
    auto path = document_path(args, raw_path);
    if (auto* failure = std::get_if<Failure>(&path))
        return *failure;
    auto session = open_document_session(std::get<std::string>(path));
    if (auto* failure = std::get_if<Failure>(&session))
        return *failure;
    auto text = document_plain_text(std::get<engine::Session>(session));
    if (auto* failure = std::get_if<Failure>(&text))
        return *failure;
    return write_stdout(std::get<std::string>(text) + "\n");
}

CliOutcome run_render(std::span<const std::string> args, const std::optional<std::string>& raw_path,
                      std::uint64_t page, double scale, ProofingMarks proofing)
{
    auto path = document_path(args, raw_path);
    if (auto* failure = std::get_if<Failure>(&path))
        return *failure;
    // The output name is resolved before the document is opened, so a call that lacks it fails
    // without loading anything.
    auto out = positional_argument(args, Position::Second);
    if (auto* failure = std::get_if<Failure>(&out))
        return *failure;
    auto session = open_document_session(std::get<std::string>(path));
    if (auto* failure = std::get_if<Failure>(&session))
        return *failure;
    json::Value params = json::Value::object(
        {{"path", std::get<std::string>(out)}, {"page", json::Value(page)}, {"scale", json::Value(scale)}});
    // A page picture is the printed page; the marks are drawn only when asked for.
    if (proofing == ProofingMarks::Shown)
        params.set("proofing", json::Value(true));
    auto result = export_session_png(std::get<engine::Session>(session), params);
    if (!result)
        return Failure{command_error_text(result.error())};
    return write_stdout(result->to_compact() + "\n");
}

CliOutcome run_commands(std::span<const std::string> args)
{
    if (auto failure = check_options("commands", args, kCommandsOptions))
        return *failure;
    // The blank document is there only to obtain a session, whose command table is what gets
    // listed.
    const engine::Session session = new_document_session(doc::new_document());
    if (has_flag(args, "--json"))
        return write_json_line(mcp::command_catalogue(session));
    // Stays empty when the session has no command table, and the sub-command then still succeeds.
    std::string listing;
    if (session.commands) {
        for (const auto& spec : session.commands->specs)
            listing += command_list_line(spec.id, spec.label, spec.shortcut, spec.group);
    }
    // One write and one flush after the last line: a reader that goes away ends the listing.
    return write_stdout(listing);
}

CliOutcome run_parity(std::span<const std::string> args)
{
    const engine::Session session = new_document_session(doc::new_document());
    // Without a command table the report is an empty value, which either writer below receives in
    // its place.
    const json::Value report = session.commands ? engine::command_parity_report(*session.commands) : json::Value();
    if (has_flag(args, "--markdown"))
        return write_stdout(engine::parity_report_markdown(report));
    return write_stdout(report.to_pretty() + "\n");
}

CliOutcome run_run(std::span<const std::string> args, const std::optional<std::string>& raw_path)
{
    if (auto failure = check_options("run", args, kRunOptions))
        return *failure;
    // Page and scale are parsed here, though used only at the save, so that a bad number stops the
    // run before any command has changed or written something.
    const auto page = parse_page_option("run", args);
    if (auto* failure = std::get_if<Failure>(&page))
        return *failure;
    const auto scale = parse_scale_option("run", args);
    if (auto* failure = std::get_if<Failure>(&scale))
        return *failure;

    // Optional because one of the two branches below has to fill it; everything after them relies
    // on it being set.
    std::optional<engine::Session> session;
    if (auto file = option_value(args, "--file")) {
        auto opened = open_document_session(raw_path.value_or(*file));
        if (auto* failure = std::get_if<Failure>(&opened))
            return *failure;
        session.emplace(std::move(std::get<engine::Session>(opened)));
    } else {
        session.emplace(new_document_session(doc::new_document()));
        json::Value params = json::Value::object();
        const auto template_path = option_value(args, "--template");
        if (template_path)
            params = json::Value::object({{"template", *template_path}});
        // Runs without a template too, with empty parameters, so a new document always passes
        // through the engine's own command.
        auto created = engine::execute(*session, "file.new", params);
        if (!created)
            return Failure{command_error_text(created.error())};
    }
    if (auto author = option_value(args, "--author")) {
        if (auto failure = set_author_from_option(*session, *author))
            return *failure;
    }

    const bool print = has_flag(args, "--print");
    // The arguments are walked by hand because --cmd may be repeated. The commands share one
    // session and run in the order given, so each sees the edits of those before it. The first
    // failure returns before the --save step.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--cmd")
            continue;
        if (i + 1 >= args.size())
            return Failure{"--cmd needs a value"};
        // Stepping the index here passes over the value, so it is not itself examined as an option
        // on the next round.
        const auto command = split_command_argument(args[++i]);
        json::Value params = json::Value::object();
        if (command.params) {
            auto parsed = json::parse(*command.params);
            if (!parsed)
                return Failure{command.id + ": bad JSON params: " + parsed.error().message()};
            params = std::move(*parsed);
        }
        auto result = engine::execute(*session, command.id, params);
        if (!result)
            return Failure{command.id + ": " + command_error_text(result.error())};
        if (print) {
            auto written = write_stdout(command.id + ": " + result->to_compact() + "\n");
            // A failed write ends the run with that outcome, and neither the remaining commands
            // nor the save take place.
            if (!std::holds_alternative<Success>(written))
                return written;
        }
    }

    const auto out = option_value(args, "--save");
    // Without --save the edits end with the session, and that counts as success.
    if (!out)
        return Success{};
    engine::Result<json::Value> saved;
    if (ends_with_png(*out)) {
        // Page and scale are added only when they were given, which leaves the choice to the
        // export command otherwise. The ordinary save takes neither.
        json::Object params{{"path", *out}};
        if (const auto* n = std::get_if<std::uint64_t>(&page))
            params.set("page", json::Value(*n));
        if (const auto* s = std::get_if<double>(&scale))
            params.set("scale", json::Value(*s));
        saved = export_session_png(*session, json::Value(std::move(params)));
    } else {
        saved = save_session_document(*session, json::Value::object({{"path", *out}}));
    }
    if (!saved)
        return Failure{command_error_text(saved.error())};
    const std::string line = "wrote " + *out + "\n";
    // The note goes to standard error so that standard output carries nothing but the --print
    // results.
    std::fputs(line.c_str(), stderr);
    return Success{};
}

}
