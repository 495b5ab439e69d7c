#include "cli.h"

#include <cstdio>
#include <cerrno>
#include <cstring>

namespace calvera::cli {

namespace {

CliOutcome write_stdout(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        if (errno == EPIPE)
            return QuietSuccess{};
        return Failure{std::strerror(errno)};
    }
    return Success{};
}

}

const std::string& usage_text()
{
    static const std::string text =
#include "usage.inc"
        ;
    return text;
}

CliOutcome run_cli(const std::vector<std::string>& args)
{
    const std::string name = args.empty() ? std::string() : args.front();
    if (name.empty() || name == "-h" || name == "help" || name == "--help")
        return write_stdout(usage_text());
    if (name == "-V" || name == "--version")
        return write_stdout(std::string("calvera-cli ") + kVersion + "\n");
    return Failure{"unknown command `" + name + "`\n\n" + usage_text()};
}

int finish(const CliOutcome& outcome)
{
    auto fail = [](const std::string& message, int code) {
        std::fprintf(stderr, "calvera-cli: %s\n", message.c_str());
        return code;
    };
    if (auto* f = std::get_if<Failure>(&outcome))
        return fail(f->message, 1);
    if (auto* f = std::get_if<CodedFailure>(&outcome))
        return fail(f->message, f->code);
    return 0;
}

}
