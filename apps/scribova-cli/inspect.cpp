#include "inspect.h"

#include "documents.h"

namespace calvera::cli {

CliOutcome run_inspect(std::span<const std::string> args, const std::optional<std::string>& raw_path)
{
    // The report takes no options at all: whatever would narrow it is a question for the engine's
    // own command, which `run` reaches.
    return run_document_report("inspect", "document.inspect", args, raw_path);
}

}
