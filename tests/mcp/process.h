#pragma once

// Runs `calvera-cli mcp` as a child with the given standard input, as an agent would.

#include "json/value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::mcp::testing {

struct ServerRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

enum class Output { Captured, ClosedByReader };

// Feeds `input` and then closes standard input; collects both outputs until the child ends.
ServerRun run_server(const std::vector<std::string>& args, const std::string& input,
                     Output output = Output::Captured);

// A "tools/call" request line for the server, without its line feed.
std::string tool_call(int id, std::string_view name, const json::Value& arguments);

// The output split at line feeds; the last line's feed is required.
std::vector<std::string> output_lines(const std::string& out);

// LibreOffice's UTF-8 text of `document`, converted in `folder`: none when soffice is not installed,
// empty when it could not convert.
std::optional<std::string> office_text(const std::filesystem::path& document, const std::filesystem::path& folder);

// A fresh folder under the system's temporary folder, removed with its contents on destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}
