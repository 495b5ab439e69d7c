/*
 * Turns the process arguments into one sub-command call and its outcome into an exit code. run_cli
 * makes a decoded copy of the raw bytes, lets just the document path stay outside UTF-8, answers
 * help and version requests itself, and hands the rest to a handler. Options are first checked
 * against a table of accepted names and then read by separate helpers, so a misspelt option is
 * reported before a bad value. Failures travel back as values in CliOutcome, and finish is where
 * they become an error line and a code. Apart from the cached usage text, the functions here keep
 * no state between calls.
 */
#include "cli.h"

#include "convert.h"
#include "documents.h"
#include "grammar_command.h"
#include "inspect.h"
#include "mcp_command.h"
#include "zotero_command.h"

#include "base/env.h"
#include "base/utf8.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace calvera::cli {

namespace {

// Decides which names answer -h and --help with the usage text and which ones run_cli passes on. A
// new sub-command needs an entry here as well as a branch in run_cli or run_document_command.
constexpr std::string_view kKnownCommands[] = {
    "run", "mcp", "info", "text", "render", "parity", "zotero", "convert", "inspect", "grammar", "commands",
};

constexpr OptionSpec kRenderOptions[] = {{"--page", true}, {"--scale", true}, {"--proofing", false}};
// The two automation root options are absent because parse_automation_roots removes them before
// check_options sees the arguments.
constexpr OptionSpec kMcpOptions[] = {{"--connect", true}, {"--author", true}};
constexpr OptionSpec kParityOptions[] = {{"--markdown", false}};
constexpr OptionSpec kGrammarOptions[] = {{"--pack", true}, {"--json", false}};

Failure missing_argument()
{
    return Failure{"missing argument\n\n" + usage_text()};
}

// Finds the n-th argument, counting from 0, that is not option-like, starting at index `from`. The
// result is an index into the whole span, not relative to `from`. No option table is consulted, so
// an option's value counts too: in `a.docx --page 3`, n = 1 gives index 2.
std::optional<std::size_t> nth_positional(std::span<const std::string> args, std::size_t from, std::size_t n)
{
    for (std::size_t i = from; i < args.size(); ++i) {
        if (is_option(args[i]))
            continue;
        if (n == 0)
            return i;
        --n;
    }
    return std::nullopt;
}

// "{command}: duplicate --page option", then "--page requires a value": the value of a second
// occurrence is never looked at.
std::variant<std::monostate, std::string, Failure> option_text(std::string_view command, std::span<const std::string> args,
                                                             std::string_view name)
{
    const auto first = std::find(args.begin(), args.end(), name);
    if (first == args.end())
        return std::monostate{};
    if (std::find(first + 1, args.end(), name) != args.end())
        return Failure{std::string(command) + ": duplicate " + std::string(name) + " option"};
    const auto next = first + 1;
    // The end test must come first, since `next` cannot be dereferenced there. A single dash does
    // not make an option, so `--scale -1` passes here with the value `-1` and is refused later by
    // the range check in parse_scale_option.
    if (next == args.end() || is_option(*next))
        return Failure{std::string(command) + ": " + std::string(name) + " requires a value"};
    return *next;
}

// The automation roots of `mcp`, taken out of the arguments.
struct AutomationRoots {
    // Unset means the option was not given. After a successful parse a set root is not empty.
    std::optional<std::string> read;
    std::optional<std::string> write;
};

// Accepts both `--automation-read-root dir` and `--automation-read-root=dir`, and moves everything
// else to `rest` in its original order. `args` is replaced only on success; after a Failure it
// still holds the full list.
std::variant<AutomationRoots, Failure> parse_automation_roots(std::vector<std::string>& args)
{
    static constexpr std::string_view kRead = "--automation-read-root";
    static constexpr std::string_view kWrite = "--automation-write-root";
    AutomationRoots roots;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto eq = arg.find('=');
        // Without a '=', `eq` is npos and substr returns the whole argument, so both spellings are
        // compared by the same test.
        const std::string_view name = std::string_view(arg).substr(0, eq);
        if (name != kRead && name != kWrite) {
            rest.push_back(arg);
            continue;
        }
        const std::string shown(name);
        std::optional<std::string>& slot = name == kRead ? roots.read : roots.write;
        // The slot is shared by both spellings, so giving one root as `=dir` and again as a
        // separate argument is also refused.
        if (slot)
            return Failure{shown + " given twice"};
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else {
            if (i + 1 >= args.size())
                return Failure{shown + " needs a folder"};
            value = args[i + 1];
            // A separate value with a leading '-' is more likely the next option than a folder, so
            // it is refused. The `=` form leaves no such doubt and takes the text as it stands.
            if (value.starts_with('-'))
                return Failure{shown + " needs a folder; use " + shown + "=<dir> for a folder starting with '-'"};
            // Steps over the folder just consumed; otherwise the next round would put it in `rest`
            // as an ordinary argument.
            ++i;
        }
        // Catches both `--automation-read-root=` and a separate empty argument.
        if (value.empty())
            return Failure{shown + " needs a non-empty folder"};
        slot = std::move(value);
    }
    args = std::move(rest);
    return roots;
}

// Takes its own copy of the arguments because parse_automation_roots edits them. That call has to
// precede check_options, whose table would reject the root options as unknown.
CliOutcome run_mcp(std::vector<std::string> args)
{
    auto parsed = parse_automation_roots(args);
    if (auto* failure = std::get_if<Failure>(&parsed))
        return *failure;
    const auto& roots = std::get<AutomationRoots>(parsed);
    auto policy = automation_policy(roots.read, roots.write);
    if (auto* failure = std::get_if<Failure>(&policy))
        return *failure;
    if (auto failure = check_options("mcp", args, kMcpOptions))
        return *failure;
    const auto author = option_value(args, "--author");
    const auto connect = option_value(args, "--connect");
    const auto& confinement = std::get<engine::SharedFileAccessPolicy>(policy);
    // A non-null policy and --connect exclude each other, and so do --connect and --author below.
    // Both conflicts are refused before serve_mcp is called.
    if (confinement && connect)
        return Failure{"mcp: --automation-read-root and --automation-write-root confine the headless server; a running "
                       "app is not confined by them"};
    if (connect && author)
        return Failure{"mcp: --author applies to the headless server; with --connect, run file.setAuthor"};
    return serve_mcp(confinement, author, connect);
}

// Checks options here for render, grammar and parity; the other handlers receive their arguments
// unchecked. `raw_path` is set only when the document path is not valid UTF-8, so handlers need it
// beside the decoded arguments.
CliOutcome run_document_command(std::string_view name, std::span<const std::string> args,
                                const std::optional<std::string>& raw_path)
{
    if (name == "info")
        return run_info(args, raw_path);
    if (name == "text")
        return run_text(args, raw_path);
    if (name == "commands")
        return run_commands(args);
    if (name == "run")
        return run_run(args, raw_path);
    if (name == "inspect")
        return run_inspect(args, raw_path);
    if (name == "render") {
        if (auto failure = check_options(name, args, kRenderOptions))
            return *failure;
        // Both positionals are required before any option value is parsed, so `render a.docx
        // --page x` reports the missing argument and not the bad page.
        for (auto which : {Position::First, Position::Second}) {
            if (auto path = positional_argument(args, which); std::holds_alternative<Failure>(path))
                return std::get<Failure>(path);
        }
        const auto page = parse_page_option(name, args);
        if (auto* failure = std::get_if<Failure>(&page))
            return *failure;
        const auto scale = parse_scale_option(name, args);
        if (auto* failure = std::get_if<Failure>(&scale))
            return *failure;
        // An absent option arrives as monostate and takes its default here: page 1 and scale 2.0.
        return run_render(args, raw_path, std::holds_alternative<std::uint64_t>(page) ? std::get<std::uint64_t>(page) : 1,
                          std::holds_alternative<double>(scale) ? std::get<double>(scale) : 2.0,
                          has_flag(args, "--proofing") ? ProofingMarks::Shown : ProofingMarks::Hidden);
    }
    if (name == "grammar") {
        if (auto failure = check_options(name, args, kGrammarOptions))
            return *failure;
        // The file is the first argument that is not option-like and is not the pack path.
        const auto pack = option_value(args, "--pack");
        const bool has_file = std::any_of(args.begin(), args.end(), [&](const std::string& arg) {
            return !is_option(arg) && (!pack || arg != *pack);
        });
        if (!has_file)
            return missing_argument();
        return run_grammar(args, raw_path);
    }
    if (name == "parity") {
        if (auto failure = check_options(name, args, kParityOptions))
            return *failure;
        return run_parity(args);
    }
    if (name == "zotero")
        return run_zotero(args, raw_path);
    // run_cli filters unknown names beforehand, so it gets here only if kKnownCommands holds a
    // name that has no branch above.
    return Failure{"unknown command `" + std::string(name) + "`\n\n" + usage_text()};
}

std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        // char may be signed, and then a byte such as 0xC3 would be negative and wrongly pass the
        // `< 0x20` test.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            // An escape takes six characters and the terminator, seven bytes in all.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

}

const std::string& usage_text()
{
    // The included file supplies the initializer. The string is built on the first call and lives
    // until the program ends, so callers may keep the reference.
    static const std::string text =
#include "usage.inc"
        ;
    return text;
}

bool is_option(std::string_view arg)
{
    // A bare `--` counts as an option as well. It does not end option parsing, and check_options
    // reports it as unknown unless a table lists it.
    return arg.size() >= 2 && arg.starts_with("--");
}

std::optional<Failure> check_options(std::string_view command, std::span<const std::string> args,
                                     std::span<const OptionSpec> table)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!is_option(args[i]))
            continue;
        const auto entry = std::find_if(table.begin(), table.end(), [&](const OptionSpec& s) { return s.name == args[i]; });
        // substr(2) is within range because is_option has already required two characters.
        if (entry == table.end())
            return Failure{std::string(command) + ": unknown option --" + args[i].substr(2)};
        // A missing value is not an error at this point. In `--page --proofing` the second option
        // is still checked against the table, and option_text later reports that --page requires a
        // value.
        if (entry->takes_value && i + 1 < args.size() && !is_option(args[i + 1]))
            ++i;
    }
    return std::nullopt;
}

std::variant<std::string, Failure> positional_argument(std::span<const std::string> args, Position which)
{
    const auto index = nth_positional(args, 0, which == Position::First ? 0 : 1);
    if (!index)
        return missing_argument();
    return args[*index];
}

// Looser than option_text: a repeated name is not noticed, the first one wins, and an absent name
// looks the same as one without a value.
std::optional<std::string> option_value(std::span<const std::string> args, std::string_view name)
{
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end() || it + 1 == args.end())
        return std::nullopt;
    return *(it + 1);
}

bool has_flag(std::span<const std::string> args, std::string_view name)
{
    return std::find(args.begin(), args.end(), name) != args.end();
}

std::variant<std::monostate, std::uint64_t, Failure> parse_page_option(std::string_view command,
                                                                     std::span<const std::string> args)
{
    auto text = option_text(command, args, "--page");
    if (auto* failure = std::get_if<Failure>(&text))
        return *failure;
    if (std::holds_alternative<std::monostate>(text))
        return std::monostate{};
    const std::string& value = std::get<std::string>(text);
    // One leading '+' is dropped, so `+3` is page 3. `value` keeps the text as typed for the error
    // message.
    std::string_view digits = value;
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    std::uint64_t page = 0;
    // from_chars takes no sign of its own, so "+-1" and "++1" stay invalid.
    const bool plain = !digits.empty() && digits.front() >= '0' && digits.front() <= '9';
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), page);
    // All three tests are needed: `plain` refuses empty text and stray signs, `error` catches
    // numbers beyond 64 bits, and the `end` comparison catches trailing text, as in `3x`.
    if (!plain || error != std::errc() || end != digits.data() + digits.size())
        return Failure{std::string(command) + ": invalid --page `" + value + "`: not a valid integer"};
    if (page == 0)
        return Failure{std::string(command) + ": invalid --page `0`: page numbers start at 1"};
    return page;
}

std::variant<std::monostate, double, Failure> parse_scale_option(std::string_view command,
                                                               std::span<const std::string> args)
{
    auto text = option_text(command, args, "--scale");
    if (auto* failure = std::get_if<Failure>(&text))
        return *failure;
    if (std::holds_alternative<std::monostate>(text))
        return std::monostate{};
    const std::string& value = std::get<std::string>(text);
    // from_chars is locale-independent and reads "inf", "nan" and exponents; it takes no "+".
    std::string_view number = value;
    // The '+' is removed only when no second sign follows. `+2` is read as 2, while `+-2` keeps
    // its '+' and is refused by from_chars.
    if (number.starts_with('+') && number.size() > 1 && number[1] != '-' && number[1] != '+')
        number.remove_prefix(1);
    double scale = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), scale);
    // An out-of-range result still counts as parsed, because the text was a well-formed number.
    // `1e999` therefore gets the "must be a positive number" message and not "not a number".
    const bool parsed = !number.empty() && end == number.data() + number.size() &&
                        (error == std::errc() || error == std::errc::result_out_of_range);
    if (!parsed)
        return Failure{std::string(command) + ": invalid --scale `" + value + "`: not a number"};
    // Out of range is either infinite or rounded to zero: neither is a usable scale.
    if (error == std::errc::result_out_of_range)
        scale = 0.0;
    // Written as a negation so that NaN fails too, since any comparison with NaN is false. `inf`
    // parses without error and needs the separate test.
    if (!(scale > 0) || std::isinf(scale))
        return Failure{std::string(command) + ": invalid --scale `" + value + "`: scale must be a positive number"};
    return scale;
}

CliOutcome write_stdout(std::string_view text)
{
    ::flockfile(stdout);
    // Cleared so that a short write which sets no errno is not blamed on an older error; that case
    // becomes EIO below.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    int error = written ? 0 : errno;
    // The flush runs even after a failed write, but the first error is the one kept. Buffered text
    // may meet its error only here, so a successful fwrite alone proves nothing.
    if (std::fflush(stdout) != 0 && error == 0)
        error = errno;
    if (!written && error == 0)
        error = EIO;
    ::funlockfile(stdout);
    if (error == 0)
        return Success{};
    // A reader that went away (a pager closed early) is no failure of ours.
    std::clearerr(stdout);
    // EPIPE can be seen only if SIGPIPE is ignored or handled, as its default action ends the
    // process during the write.
    if (error == EPIPE)
        return QuietSuccess{};
    return Failure{std::strerror(error)};
}

// `decoded` must have one entry for each raw argument, because run_cli uses the returned index on
// both lists. The searches start at 1 to pass over the sub-command name.
std::optional<std::size_t> document_path_argument(std::span<const std::string> decoded)
{
    if (decoded.empty())
        return std::nullopt;
    const std::string_view name = decoded.front();
    if (name == "convert") {
        for (std::size_t i = 1; i < decoded.size(); ++i) {
            // These two options take a separate value that must not be mistaken for the input. In
            // `convert --format txt in.docx out.txt` the loop goes from index 1 to 3 and returns
            // 3. The `--format=txt` spelling is a single option-like argument and needs no extra
            // step.
            if (decoded[i] == "--format" || decoded[i] == "--page-size") {
                ++i;
                continue;
            }
            if (!is_option(decoded[i]))
                return i;
        }
        return std::nullopt;
    }
    if (name == "info" || name == "text" || name == "inspect" || name == "render" || name == "grammar")
        return nth_positional(decoded, 1, 0);
    // The document is the second non-option argument here, hence n = 1.
    if (name == "zotero")
        return nth_positional(decoded, 1, 1);
    if (name == "run") {
        // Starting at begin() + 1 is valid because an empty list has already returned. For `run
        // --file a.docx` the match is at 1 and the result is 2.
        const auto it = std::find(decoded.begin() + 1, decoded.end(), "--file");
        if (it == decoded.end() || it + 1 == decoded.end())
            return std::nullopt;
        return static_cast<std::size_t>(it + 1 - decoded.begin());
    }
    return std::nullopt;
}

std::string env_proof_json()
{
    // Sorts a copy of the views, leaving the shared list untouched and making the output
    // independent of its order. The result has the form {"A":true,"B":false} and shows whether a
    // variable is set, not its value.
    std::vector<std::string_view> names(base::env::kRemovedEnvVars.begin(), base::env::kRemovedEnvVars.end());
    std::sort(names.begin(), names.end());
    std::string out = "{";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += ',';
        out += json_string(names[i]);
        out += base::env::is_set(names[i]) ? ":true" : ":false";
    }
    out += '}';
    return out;
}

CliOutcome run_cli(const std::vector<std::string>& raw)
{
    std::vector<std::string> decoded;
    decoded.reserve(raw.size());
    for (const auto& arg : raw)
        decoded.push_back(base::utf8::decode_lossy(arg));
    const auto path_index = document_path_argument(decoded);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // An empty path_index compares unequal to every i, so sub-commands without a document path
        // need valid UTF-8 throughout. For convert the output path is checked too, as only the
        // input is exempt.
        if (i != path_index && !base::utf8::is_valid(raw[i])) {
            std::string detail = "argument " + std::to_string(i + 1) + " is not valid Unicode: " + decoded[i];
            // convert promises its own exit codes for every failure, this one included.
            if (decoded.front() == "convert")
                return convert_failure(FailureClass::Usage, "convert: " + detail);
            return Failure{std::move(detail)};
        }
    }
    std::optional<std::string> raw_path;
    // Handlers get the original bytes only when decoding would have altered the path; otherwise
    // the decoded argument already names the file.
    if (path_index && !base::utf8::is_valid(raw[*path_index]))
        raw_path = raw[*path_index];

    const std::string name = decoded.empty() ? std::string() : decoded.front();
    // A view into `decoded`, which therefore must not change from here on. The empty case is
    // separate because subspan(1) on an empty span is undefined.
    const std::span<const std::string> args = decoded.empty() ? std::span<const std::string>()
                                                              : std::span<const std::string>(decoded).subspan(1);
    const bool known = std::find(std::begin(kKnownCommands), std::end(kKnownCommands), name) != std::end(kKnownCommands);
    // Runs before any dispatch, so a help flag anywhere after a known command wins over errors in
    // its other arguments. With an unknown command the flag is ignored and the name is reported.
    if (known && (has_flag(args, "-h") || has_flag(args, "--help")))
        return write_stdout(usage_text());
    // An empty name covers both no arguments at all and an empty first argument.
    if (name.empty() || name == "-h" || name == "help" || name == "--help")
        return write_stdout(usage_text());
    if (name == "-V" || name == "--version") {
        // The self-test needs the long spelling and no further arguments; with anything else the
        // plain version line is printed.
        if (name == "--version" && args.size() == 1 && args[0] == "--env-proof")
            return write_stdout(env_proof_json() + "\n");
        if (name == "--version" && args.size() == 1 && args[0] == "--env-analysis")
            return Failure{"env analysis: not available in this build"};
        return write_stdout(std::string("calvera-cli ") + kVersion + "\n");
    }
    if (name == "convert")
        return run_convert(args, raw_path);
    if (name == "mcp")
        return run_mcp(std::vector<std::string>(args.begin(), args.end()));
    if (known)
        return run_document_command(name, args, raw_path);
    return Failure{"unknown command `" + name + "`\n\n" + usage_text()};
}

// Both success kinds return 0 without printing. A plain Failure returns 1, while a CodedFailure
// brings its own code; those built by convert_failure start at 2, so they stay distinct from 1.
int finish(const CliOutcome& outcome)
{
    auto fail = [](const std::string& message, int code) {
        write_error_line(message);
        return code;
    };
    if (auto* f = std::get_if<Failure>(&outcome))
        return fail(f->message, 1);
    if (auto* f = std::get_if<CodedFailure>(&outcome))
        return fail(f->message, f->code);
    return 0;
}

}
