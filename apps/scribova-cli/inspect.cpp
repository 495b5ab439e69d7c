#include "inspect.h"

#include "documents.h"
#include "engine/executor.h"

namespace calvera::cli {

CliOutcome run_inspect(std::span<const std::string> args, const std::optional<std::string>& raw_path)
{
    // The report takes no options at all: whatever would narrow it is a question for the engine's
    // own command, which `run` reaches.
    for (const auto& arg : args) {
        if (is_option(arg))
            return Failure{"inspect: unknown option --" + arg.substr(2)};
    }
    auto path = document_path(args, raw_path);
    if (auto* failure = std::get_if<Failure>(&path))
        return *failure;
    auto session = open_document_session(std::get<std::string>(path));
    if (auto* failure = std::get_if<Failure>(&session))
        return *failure;
    auto result = engine::execute(std::get<engine::Session>(session), "document.inspect", json::Value::object());
    if (!result)
        return Failure{command_error_text(result.error())};
    return write_json_line(*result);
}

}
