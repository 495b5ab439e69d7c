// A whole agent session through the program: what an MCP client sends, what it reads back, and a
// saved file that another word processor opens with the typed text.

#include "json/value.h"
#include "process.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace calvera::mcp {
namespace {

namespace stdfs = std::filesystem;

// Text outside ASCII, written as UTF-8 bytes. Its single space makes it two words, which the word
// count in the session test relies on.
const std::string kArabic = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85";
const std::string kLatin = "Hello world";

// Reads in binary so that bytes arrive unchanged. A file that can't be opened gives an empty
// string.
std::string read_file(const stdfs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The result of the response to request `id`, parsed.
json::Value result_of(const std::vector<std::string>& lines, std::size_t index)
{
    // A function that returns a value can't use ASSERT macros, so a missing or unreadable line is
    // recorded as a failure and a null value is returned, which lets the calling test go on.
    if (index >= lines.size()) {
        ADD_FAILURE() << "no response " << index;
        return json::Value();
    }
    auto response = json::parse(lines[index]);
    EXPECT_TRUE(response.has_value()) << lines[index];
    if (!response)
        return json::Value();
    // Indexes start at 0 and ids at 1, so a session must number its requests 1, 2, 3 in the order
    // it sends them.
    EXPECT_EQ(*response->get("id"), json::Value(index + 1)) << lines[index];
    const json::Value* result = response->get("result");
    return result ? *result : json::Value();
}

// Gives an empty string when there is no content or when the first item has no `text`, as with a
// picture.
std::string first_text(const json::Value& tool_result)
{
    const json::Value* text = tool_result.get("content") ? tool_result.get("content")->at(0) : nullptr;
    return text && text->get("text") ? std::string(text->get("text")->str()) : std::string();
}

// A result without isError counts as a success.
bool is_error(const json::Value& tool_result)
{
    return tool_result.get("isError") && *tool_result.get("isError") == json::Value(true);
}

// Runs one session against one server process, so each request builds on the document the earlier
// ones left. `root` is both read and write root and `elsewhere` lies outside it: the same save
// must succeed in the first folder and be refused in the second without leaving a file there.
TEST(McpSession, EditsSavesAndIsRefusedOutsideItsWriteRoot)
{
    testing::TempFolder root;
    testing::TempFolder elsewhere;
    // The program reports its roots in canonical form, which differs from the path passed in when
    // the temporary folder is reached through a symbolic link.
    const std::string canonical_root = stdfs::canonical(root.path()).string();
    const std::string inside = root.path() + "/session.docx";
    const std::string outside = elsewhere.path() + "/session.docx";

    const std::vector<std::string> requests = {
        R"({"id":1,"jsonrpc":"2.0","method":"initialize","params":{"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})",
        R"({"id":2,"jsonrpc":"2.0","method":"tools/list"})",
        testing::tool_call(3, "new_document", json::Value::object()),
        testing::tool_call(4, "type_text", json::Value::object({{"text", kArabic + "\n" + kLatin}, {"paragraphs", true}})),
        testing::tool_call(5, "get_text", json::Value()),
        testing::tool_call(6, "select_text", json::Value::object({{"text", "world"}})),
        testing::tool_call(7, "inspect_document", json::Value::object()),
        testing::tool_call(8, "save_document", json::Value::object({{"path", inside}})),
        testing::tool_call(9, "save_document", json::Value::object({{"path", outside}})),
    };
    // The notification gets no answer, so the number of output lines still equals the number of
    // requests.
    std::string input = R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n";
    for (const auto& request : requests)
        input += request + "\n";

    // One root is given as a separate argument and the other after an equals sign, so both
    // spellings are tried.
    const auto run = testing::run_server(
        {"--automation-read-root", root.path(), "--automation-write-root=" + root.path(), "--author", "Agent"}, input);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "calvera-cli: files confined: read root " + canonical_root + ", write root " + canonical_root + "\n");
    const auto lines = testing::output_lines(run.out);
    ASSERT_EQ(lines.size(), requests.size());

    EXPECT_EQ(*result_of(lines, 0).get("protocolVersion"), json::Value("2025-03-26"));
    // The golden file ends with a line feed that to_pretty() doesn't write. The catalogue test of
    // the tools reads the same file and can rewrite it.
    const std::string golden = read_file(std::string(CALVERA_SOURCE_DIR) + "/tests/data/mcp/tools-list.json");
    EXPECT_EQ(result_of(lines, 1).to_pretty() + "\n", golden);
    EXPECT_FALSE(is_error(result_of(lines, 2)));
    EXPECT_FALSE(is_error(result_of(lines, 3)));
    EXPECT_EQ(first_text(result_of(lines, 4)), json::Value::object({{"text", kArabic + "\n" + kLatin}}).to_pretty());
    EXPECT_FALSE(is_error(result_of(lines, 5))) << first_text(result_of(lines, 5));
    const json::Value inspected = result_of(lines, 6);
    ASSERT_FALSE(is_error(inspected)) << first_text(inspected);
    const auto report = json::parse(first_text(inspected));
    ASSERT_TRUE(report.has_value());
    const json::Value& blocks = *report->get("blocks");
    ASSERT_EQ(blocks.as_array()->size(), 2U);
    EXPECT_EQ(*blocks.at(0)->get("text"), json::Value(kArabic));
    EXPECT_EQ(*blocks.at(1)->get("text"), json::Value(kLatin));
    // The selection select_text made, with its text.
    EXPECT_EQ(report->get("selection")->to_compact(),
              R"({"anchor":{"off":6,"path":[1],"story":"body"},"focus":{"off":11,"path":[1],"story":"body"},)"
              R"("text":"world"})");
    EXPECT_EQ(*report->get("words"), json::Value(std::uint64_t{4}));

    const json::Value saved = result_of(lines, 7);
    EXPECT_FALSE(is_error(saved)) << first_text(saved);
    EXPECT_TRUE(stdfs::exists(inside));
    const json::Value refused = result_of(lines, 8);
    EXPECT_TRUE(is_error(refused));
    // The message names the root in canonical form but the refused path just as the client sent
    // it.
    EXPECT_EQ(first_text(refused), "automation path rejected: outside the write root " + canonical_root + ": " + outside);
    EXPECT_FALSE(stdfs::exists(outside));

    const auto text = testing::office_text(inside, elsewhere.path());
    // GTEST_SKIP leaves the test at once, so this check comes last; everything above it has
    // already been tested without soffice.
    if (!text)
        GTEST_SKIP() << "soffice is not installed, so the saved file was not opened in another word processor";
    EXPECT_NE(text->find(kArabic + "\n" + kLatin), std::string::npos) << *text;
}

// new_document comes first so that file.info reports on a document created during the session, not
// on the one the server started with.
TEST(McpSession, NamesTheAuthorOfNewDocuments)
{
    const std::string input = testing::tool_call(1, "new_document", json::Value()) + "\n" +
                              testing::tool_call(2, "execute", json::Value::object({{"command", "file.info"}})) + "\n";
    const auto run = testing::run_server({"--author", "Agent Smith"}, input);
    EXPECT_EQ(run.exit_code, 0);
    const auto lines = testing::output_lines(run.out);
    const auto info = json::parse(first_text(result_of(lines, 1)));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(*info->get("properties")->get("creator"), json::Value("Agent Smith"));
}

// Each case is sent a ping that must stay unanswered: the program has to stop with exit code 1
// before it reads requests, with the reason on standard error only. In the last case the message
// is about the roots and not about a refused connection, so the options are checked against each
// other before any attempt to connect.
TEST(McpSession, RefusesBeforeServingWhatItCannotServe)
{
    testing::TempFolder root;
    const std::string missing = root.path() + "/missing";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--connect", "127.0.0.1:1"}, "calvera-cli: can't reach the Norvel Calvera app at 127.0.0.1:1: Connection refused\n"},
        {{"--automation-read-root", missing},
         "calvera-cli: cannot open the automation read root `" + missing + "`: No such file or directory (os error 2)\n"},
        {{"--automation-write-root", root.path(), "--connect", "localhost:1"},
         "calvera-cli: mcp: --automation-read-root and --automation-write-root confine the headless server; a running "
         "app is not confined by them\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto run = testing::run_server(c.args, R"({"id":1,"method":"ping"})" "\n");
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

}
}
