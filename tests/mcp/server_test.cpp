/*
 * Checks the MCP server from two sides: single lines handed to handle_line in this process, and
 * whole inputs sent to the program through its standard streams. One table of input lines and
 * exact expected answers feeds both, so a changed message or key order shows up in two tests. The
 * helpers build expected lines as plain text with object keys in alphabetical order. The remaining
 * tests deal with logging, broken UTF-8, a reader that goes away and lines above the size limit.
 */
#include "mcp/server.h"

#include "base/log.h"
#include "mcp/backend.h"

#include "process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace calvera::mcp {
namespace {

// Nothing is escaped here. `id` must already be JSON, such as null, 7 or a quoted string, and
// quotes inside `message` must come with their backslashes, as in the keepGoing case of the table.
std::string error_line(std::string_view id, int code, std::string_view message)
{
    return R"({"error":{"code":)" + std::to_string(code) + R"(,"message":")" + std::string(message) + R"("},"id":)" +
           std::string(id) + R"(,"jsonrpc":"2.0"})";
}

std::string result_line(std::string_view id, std::string_view result)
{
    return R"({"id":)" + std::string(id) + R"(,"jsonrpc":"2.0","result":)" + std::string(result) + "}";
}

// `version` is the one the server should answer with, not the one asked for: 2024-11-05 and
// 2025-03-26 come back as asked, while 2099-01-01, a number or no version at all gives 2025-06-18.
std::string initialize_line(std::string_view id, std::string_view version)
{
    // The raw string keeps its backslashes, so the quotes are already escaped for the JSON string
    // that the text is placed in.
    const std::string instructions =
        R"(Norvel Calvera is a word processor. Every action is a command: find ids and parameters with list_commands and run them with execute (or several with batch). Positions are {story:\"body\", path:[block,(row,cell,block)...], off:byteOffset}. Typical flow: new_document → type_text \"Hello\" → execute text.newParagraph → execute para.style {style:\"Heading 1\"} → select_text {text:\"Hello\"} → execute format.bold → inspect_document to verify → render_page to look at the result → save {path:\"out.docx\"}. Backend: headless session (no window). Product page: )" +
        std::string(product_page());
    return result_line(id, R"({"capabilities":{"resources":{},"tools":{}},"instructions":")" + instructions +
                               R"(","protocolVersion":")" + std::string(version) +
                               R"(","serverInfo":{"name":"calvera","title":"Norvel Calvera","version":"0.8.21","websiteUrl":")" +
                               std::string(product_page()) + R"("}})");
}

struct LineCase {
    std::string input;
    std::string output;  // empty: no output line at all
};

// Each test that uses the table sends it through a single server, so a case that changed the
// document would affect the ones after it. With a method present, a missing `id` makes a
// notification and gets no answer, while a null `id` is an error. The method is checked first: an
// array as `id` beside a method of 3 is echoed in the missing method error.
std::vector<LineCase> protocol_cases()
{
    const std::string ping1 = result_line("1", "{}");
    // Columns in parse errors count from 1. The ping object has 24 characters, so after it and a
    // space the second object starts at column 26, and without its closing brace the text ends at
    // 23. Of 129 opening brackets the 128th is one too many. A wrong argument type is a protocol
    // error with code -32602, but an unknown tool or a missing `command` is a normal result with
    // isError set.
    return {
        {"", ""},
        {"   \t ", ""},
        {"\xE2\x80\x83{\"id\":1,\"method\":\"ping\"}\xC2\xA0 ", ping1},  // Unicode spaces around
        {R"({"id":1,"method":"ping"})" "\r", ping1},
        {"[]", error_line("null", -32600, "empty batch")},
        {R"([{"jsonrpc":"2.0","method":"notifications/initialized"},{"method":"notifications/progress"}])", ""},
        {R"([1,{"jsonrpc":"2.0","id":1,"method":"ping"}])",
         "[" + error_line("null", -32600, "message must be an object") + "," + ping1 + "]"},
        {R"("ping")", error_line("null", -32600, "message must be an object")},
        {R"({"jsonrpc":"2.0","id":7,"result":{}})", ""},
        {R"({"jsonrpc":"2.0","id":7,"error":{"code":1,"message":"x"}})", ""},
        {R"({"jsonrpc":"2.0","id":7})", error_line("7", -32600, "missing `method`")},
        {R"({"id":[1],"method":3})", error_line("[1]", -32600, "missing `method`")},
        {R"({"jsonrpc":"2.0"})", error_line("null", -32600, "missing `method`")},
        {R"({"id":true,"method":"ping"})", error_line("null", -32600, "`id` must be a string or number")},
        {R"({"id":null,"method":"ping"})", error_line("null", -32600, "`id` must be a string or number")},
        {R"({"id":2.5,"method":"ping"})", result_line("2.5", "{}")},
        {R"({"id":-3,"method":"ping"})", result_line("-3", "{}")},
        {R"({"id":"a\"b","method":"ping"})", result_line(R"("a\"b")", "{}")},
        {R"({"method":"ping"})", ""},
        {R"({"method":"notifications/cancelled","params":{"requestId":1}})", ""},
        {R"({"id":3,"method":"notifications/initialized"})",
         error_line("3", -32601, "method not found: notifications/initialized")},
        {R"({"id":3,"method":"Ping"})", error_line("3", -32601, "method not found: Ping")},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})", initialize_line("1", "2024-11-05")},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})", initialize_line("1", "2025-03-26")},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":"2099-01-01"}})", initialize_line("1", "2025-06-18")},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":20241105}})", initialize_line("1", "2025-06-18")},
        {R"({"id":1,"method":"initialize"})", initialize_line("1", "2025-06-18")},
        {R"({"id":4,"method":"tools/call","params":"execute"})", error_line("4", -32602, "missing tool `name`")},
        {R"({"id":4,"method":"tools/call","params":{"arguments":{}}})", error_line("4", -32602, "missing tool `name`")},
        {R"({"id":4,"method":"tools/call","params":{"name":"Execute"}})",
         result_line("4", R"({"content":[{"text":"unknown tool `Execute`","type":"text"}],"isError":true})")},
        {R"({"id":4,"method":"tools/call","params":{"name":"execute"}})",
         result_line("4", R"({"content":[{"text":"missing `command`","type":"text"}],"isError":true})")},
        // Arguments of the wrong type are refused before the tool runs; null counts as left out.
        {R"({"id":4,"method":"tools/call","params":{"name":"type_text","arguments":{"text":12}}})",
         error_line("4", -32602, "invalid params: invalid type: integer `12`, expected a string for `text`")},
        {R"({"id":4,"method":"tools/call","params":{"name":"open_document","arguments":{"path":5}}})",
         error_line("4", -32602, "invalid params: invalid type: integer `5`, expected a string for `path`")},
        {R"({"id":4,"method":"tools/call","params":{"name":"save_document","arguments":{"path":["a.docx"]}}})",
         error_line("4", -32602, "invalid params: invalid type: sequence, expected a string for `path`")},
        {R"({"id":4,"method":"tools/call","params":{"name":"batch","arguments":{"commands":[],"keepGoing":"yes"}}})",
         error_line("4", -32602, R"(invalid params: invalid type: string \"yes\", expected a boolean for `keepGoing`)")},
        {R"({"id":4,"method":"tools/call","params":{"name":"execute","arguments":{"command":"x","params":[1]}}})",
         error_line("4", -32602, "invalid params: invalid type: sequence, expected a map for `params`")},
        {R"({"id":4,"method":"tools/call","params":{"name":"render_page","arguments":{"page":"2"}}})",
         error_line("4", -32602, R"(invalid params: invalid type: string \"2\", expected a number for `page`)")},
        {R"({"id":4,"method":"tools/call","params":{"name":"get_text","arguments":"all"}})",
         error_line("4", -32602, R"(invalid params: invalid type: string \"all\", expected a map for the arguments)")},
        {R"({"id":4,"method":"tools/call","params":{"name":"select_text","arguments":{"text":null,"extra":5}}})",
         result_line("4", R"({"content":[{"text":"bad parameters: `text` is empty","type":"text"}],"isError":true})")},
        {R"({"id":5,"method":"resources/list"})",
         result_line("5", R"j({"resources":[{"description":"Blocks, text, formatting, sections, parts and selection of the document (document.inspect)","mimeType":"application/json","name":"document","title":"Active document","uri":"scribova://document"},{"description":"Every command: id, label, ribbon location, shortcut, params, enabled (engine.commands)","mimeType":"application/json","name":"commands","title":"Commands","uri":"scribova://commands"}]})j")},
        {R"({"id":5,"method":"resources/templates/list"})", result_line("5", R"({"resourceTemplates":[]})")},
        {R"({"id":6,"method":"resources/read"})", error_line("6", -32602, "missing `uri`")},
        {R"({"id":6,"method":"resources/read","params":{"uri":7}})", error_line("6", -32602, "missing `uri`")},
        {R"({"id":6,"method":"resources/read","params":{"uri":"SCRIBOVA://DOCUMENT"}})",
         error_line("6", -32002, "resource not found: SCRIBOVA://DOCUMENT")},
        {std::string(129, '[') + std::string(129, ']'),
         error_line("null", -32700, "parse error: recursion limit exceeded at line 1 column 128")},
        {R"({"id":1,"method":"ping"} {"id":2,"method":"ping"})",
         error_line("null", -32700, "parse error: trailing characters at line 1 column 26")},
        {R"({"id":1,"method":"ping")", error_line("null", -32700, "parse error: EOF while parsing an object at line 1 column 23")},
        {"nope", error_line("null", -32700, "parse error: expected ident at line 1 column 2")},
    };
}

TEST(McpServer, AnswersEachLineAsTheProtocolSays)
{
    McpServer server(std::make_unique<HeadlessBackend>());
    for (const auto& c : protocol_cases()) {
        SCOPED_TRACE(c.input);
        std::string_view line = c.input;
        // The loop removes a carriage return before the line feed; the handler sees the line without it.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const auto answer = server.handle_line(line);
        if (c.output.empty()) {
            EXPECT_FALSE(answer.has_value()) << *answer;
        } else {
            // A missing answer shows up as a mismatch with (nothing), so an empty optional is not
            // read.
            EXPECT_EQ(answer.value_or("(nothing)"), c.output);
        }
    }
}

// The report travels as JSON inside JSON: `text` is a string that has to be parsed a second time.
// The numbers are those of a fresh headless session, which starts with a document of one block on
// one page.
TEST(McpServer, ReadsTheDocumentResourceAsItsStructureReport)
{
    McpServer server(std::make_unique<HeadlessBackend>());
    const auto answer = server.handle_line(R"({"id":6,"method":"resources/read","params":{"uri":"scribova://document"}})");
    ASSERT_TRUE(answer.has_value());
    const auto line = json::parse(*answer);
    ASSERT_TRUE(line.has_value()) << *answer;
    const json::Value* content = line->get("result")->get("contents")->at(0);
    ASSERT_NE(content, nullptr) << *answer;
    EXPECT_EQ(*content->get("mimeType"), json::Value("application/json"));
    const auto report = json::parse(content->get("text")->str());
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->get("blocks")->as_array()->size(), 1U);
    EXPECT_EQ(*report->get("pages"), json::Value(std::uint64_t{1}));
}

// Cases without an answer add nothing to `expected`, so the lists match only if silent lines stay
// silent and the answers keep the order of the input.
TEST(McpServer, AnswersTheSameLinesThroughTheProgramsPipes)
{
    std::string input;
    std::vector<std::string> expected;
    for (const auto& c : protocol_cases()) {
        // The case that ends in a carriage return becomes a CR LF line here, which leaves its
        // removal to the program's own loop.
        input += c.input + "\n";
        if (!c.output.empty())
            expected.push_back(c.output);
    }
    const auto run = testing::run_server({}, input);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(testing::output_lines(run.out), expected);
}

// The end of input completes the last line as a line feed would, and the answer still gets its own
// line feed. It is also a normal way to stop the server, hence exit code 0.
TEST(McpServer, AnswersALastLineWithoutLineFeedAndEndsWithSuccess)
{
    const auto run = testing::run_server({}, R"({"id":1,"method":"ping"})");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, result_line("1", "{}") + "\n");
}

TEST(McpServer, AnswersALineThatIsNotUtf8WithAParseErrorAndKeepsTheDocument)
{
    // The bytes stand inside a string, outside any value, and cut a sequence short at the line end.
    const std::string input =
        R"({"id":1,"method":"tools/call","params":{"name":"type_text","arguments":{"text":"kept"}}})" "\n"
        "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"type_text\",\"arguments\":{\"text\":\"\xff\"}}}\n"
        "\xc3\x28\n"
        "{\"id\":3,\"method\":\"ping\"}\xe2\x82\r\n"
        R"({"id":4,"method":"tools/call","params":{"name":"get_text"}})" "\n";
    const auto run = testing::run_server({}, input);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = testing::output_lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    // Indexes 1 to 3 answer the bad lines. Their `id` is null although two of those lines carry
    // ids 2 and 3, because a line that fails to parse is refused as a whole.
    for (std::size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(lines[i]);
        const auto answer = json::parse(lines[i]);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->get("id")->is_null());
        EXPECT_EQ(*answer->get("error")->get("code"), json::Value(std::int64_t{-32700}));
        EXPECT_TRUE(answer->get("error")->get("message")->str().starts_with("parse error: "));
    }
    EXPECT_NE(lines[4].find("kept"), std::string::npos) << lines[4];
}

// On POSIX a write to a pipe without a reader raises SIGPIPE, which ends a process by default, or
// fails with EPIPE. Exit code 0 and an empty standard error mean that neither is passed on as a
// failure.
TEST(McpServer, TakesAReaderThatClosedItsOutputAsSuccess)
{
    std::string input;
    for (int i = 0; i < 2000; ++i)
        input += R"({"id":1,"method":"tools/list"})" "\n";
    const auto run = testing::run_server({}, input, testing::Output::ClosedByReader);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
}

// Keeps log lines in memory as "LEVEL target: message", so that a test can compare them as plain
// strings.
class RecordingLogger final : public base::log::Logger {
public:
    bool enabled(base::log::Level level, std::string_view) const override { return level <= base::log::Level::Debug; }
    void write(base::log::Level level, std::string_view target, std::string_view message) override
    {
        lines.push_back(std::string(base::log::level_name(level)) + " " + std::string(target) + ": " + std::string(message));
    }
    std::vector<std::string> lines;
};

// None of the four messages has an `id`, so none is answered. Methods under notifications/ leave
// no log line up to Debug, while ping and tools/list, which are normally requests, leave one each.
TEST(McpServer, LogsTheNotificationsItIgnores)
{
    auto logger = std::make_shared<RecordingLogger>();
    // The logger has to be in place before the first handle_line call, or `lines` would miss what
    // that call logs.
    ASSERT_TRUE(base::log::install_logger(logger)) << "another logger was installed first";
    McpServer server(std::make_unique<HeadlessBackend>());
    for (const auto* line : {R"({"method":"notifications/initialized"})", R"({"method":"ping"})",
                             R"({"method":"notifications/roots/list_changed"})", R"({"method":"tools/list"})"})
        EXPECT_FALSE(server.handle_line(line).has_value());
    EXPECT_EQ(logger->lines, (std::vector<std::string>{"DEBUG scribova_mcp::server: ignoring notification ping",
                                                       "DEBUG scribova_mcp::server: ignoring notification tools/list"}));
}

// The bytes the loop wrote for `input`, read back from a pipe.
struct Served {
    Result<void> status;
    std::string out;
};

// Runs the serving loop in this process, where a test can pass its own ServeOptions. Temporary
// files take the place of the program's standard input and output.
Served serve_text(const std::string& input, ServeOptions options)
{
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    // serve_stdio reads from the bare descriptor and can't see what stdio still buffers, so the
    // text is flushed first. The rewind then moves the file offset back to 0; without it the loop
    // would start at the end of the input.
    std::fflush(in);
    std::rewind(in);
    McpServer server(std::make_unique<HeadlessBackend>());
    Served served{serve_stdio(server, ::fileno(in), ::fileno(out), options), {}};
    // The loop's writes left the offset behind the last answer, so it goes back to the start
    // before reading.
    std::rewind(out);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        served.out.append(buffer, n);
    std::fclose(in);
    std::fclose(out);
    return served;
}

TEST(McpServer, AnswersAnOverlongLineWithAParseErrorAndGoesOn)
{
    const std::string ping = R"({"id":1,"method":"ping"})";
    const std::string input = std::string(40, ' ') + ping + "\n" + ping + "\r\n" + std::string(100, 'x');
    const Served served = serve_text(input, ServeOptions{.max_line_bytes = 32});
    ASSERT_TRUE(served.status.has_value()) << served.status.error().message();
    const std::string too_long = error_line("null", -32700, "parse error: line longer than 32 bytes");
    EXPECT_EQ(served.out, too_long + "\n" + result_line("1", "{}") + "\n" + too_long + "\n");
}

}
}
