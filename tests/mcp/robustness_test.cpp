// Random and mutated protocol lines: the server never crashes, never writes anything but JSON, and
// still answers afterwards.

#include "mcp/server.h"

#include "base/utf8.h"
#include "mcp/backend.h"
#include "process.h"

#include <gtest/gtest.h>

#include <random>

namespace calvera::mcp {
namespace {

// Each seed must be valid JSON, because `next` uses the parsed value without a check, and at least
// 39 bytes long, because `mutate` may skip that many. The shortest, the "ping" request, has 40.
const std::vector<std::string> kSeeds = {
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})",
    R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
    R"({"jsonrpc":"2.0","id":2,"method":"ping"})",
    R"({"jsonrpc":"2.0","id":"x","method":"tools/list"})",
    R"({"jsonrpc":"2.0","id":3,"method":"resources/list"})",
    R"({"jsonrpc":"2.0","id":4,"method":"resources/read","params":{"uri":"scribova://commands"}})",
    R"({"jsonrpc":"2.0","id":5,"method":"resources/templates/list"})",
    R"([{"id":1,"method":"ping"},{"method":"ping"},7,{"id":2,"result":1}])",
    R"({"id":6,"method":"tools/call","params":{"name":"list_commands","arguments":{"query":"format"}}})",
    R"({"id":7,"method":"tools/call","params":{"name":"execute","arguments":{"command":"format.bold"}}})",
    R"({"id":8,"method":"tools/call","params":{"name":"batch","arguments":{"commands":[{"command":"text.insert","params":{"text":"ab"}},{"command":"edit.undo"}],"keepGoing":true}}})",
    R"({"id":9,"method":"tools/call","params":{"name":"new_document","arguments":{"template":"blank"}}})",
    R"({"id":10,"method":"tools/call","params":{"name":"type_text","arguments":{"text":"مرحبا\nworld","paragraphs":true}}})",
    R"({"id":11,"method":"tools/call","params":{"name":"select_text","arguments":{"text":"wor","occurrence":1}}})",
    R"({"id":12,"method":"tools/call","params":{"name":"get_text"}})",
    R"({"id":13,"method":"tools/call","params":{"name":"inspect_document"}})",
    R"({"id":14,"method":"tools/call","params":{"name":"render_page","arguments":{"page":1,"scale":2}}})",
    R"({"id":15,"method":"tools/call","params":{"name":"save_document","arguments":{"path":"out.docx"}}})",
    R"({"id":16,"method":"tools/call","params":{"name":"open_document","arguments":{"path":"in.rtf"}}})",
    R"({"id":17,"method":"tools/call","params":{"name":"execute","arguments":{"command":"edit.undo"}}})",
    R"({"id":18,"method":"tools/call","params":{"name":"execute","arguments":{"command":"text.newParagraph","params":{}}}})",
    R"({"id":19,"method":"tools/call","params":{"name":"click","arguments":{"x":1,"y":2,"count":2}}})",
    R"({"id":20,"method":"tools/call","params":{"name":"execute","arguments":{"command":"document.setText","params":{"text":"a\nb"}}}})",
};

// Fragments for insertion at a random byte: unpaired brackets and quotes, a number beyond the
// range of a double, half of a surrogate pair. None holds a line feed, which would split a line in
// two.
const std::vector<std::string> kTokens = {
    "{", "}", "[", "]", ",", ":", "\"", "null", "true", "1e999", "-0", "0.5", "\\u0000", "\\ud800", "\\\"", " ",
    "\"id\":", "\"method\":", "\"params\":", "\"name\":", "\"arguments\":", "\xd9\x85", "\xe2\x80\xa8", "\t", "\r",
};

// Used both as string values and as object keys. Real tool and command names are mixed with file
// names, so that a random change sometimes forms a request that goes further than the first check.
const std::vector<std::string> kWords = {
    "", "ping", "tools/call", "execute", "batch", "type_text", "save_document", "open_document", "select_text",
    "render_page", "screenshot", "key", "text.insert", "text.newParagraph", "edit.undo", "edit.redo", "file.new",
    "file.save", "file.open", "file.exportPng", "document.setText", "format.bold", "format.size", "caret.docEnd",
    "x.docx", "sub/../y.png", "in.txt", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", "a\nb\r\n", "\xe2\x80\xa9",
};

// Lines for the server: seeds whose JSON values were replaced, dropped or added (so that tools see
// odd arguments), seeds mutated byte-wise (so that the parser sees odd text), and now and then
// plain noise. Always valid UTF-8, as the loop guarantees before a line reaches the handler.
class LineMaker {
public:
    // A fixed seed repeats the same lines with the same standard library, so a failing line can be
    // reproduced.
    explicit LineMaker(std::uint64_t seed) : m_random(seed) {}

    std::string next()
    {
        // Each branch draws anew: 10% of the lines are noise, 4.5% deep nesting, and the remaining
        // 85.5% split evenly between changed values and changed bytes.
        std::string line;
        if (pick(10) == 0) {
            // Length 0 to 79, so an empty line can occur. The characters run from 0x20 to 0x7e,
            // the printable ASCII range.
            const std::size_t length = pick(80);
            for (std::size_t i = 0; i < length; ++i)
                line += static_cast<char>(0x20 + pick(0x5f));
        } else if (pick(20) == 0) {
            // 100 to 159 opening brackets that are never closed, to try the parser's handling of
            // depth.
            const std::size_t depth = 100 + pick(60);
            line = std::string(depth, pick(2) ? '[' : '{') + "1";
        } else if (pick(2) == 0) {
            json::Value value = *json::parse(kSeeds[pick(kSeeds.size())]);
            // Half the time only a tool's arguments change, so that the tools, not only the protocol,
            // meet odd values.
            for (std::size_t n = 1 + pick(3); n > 0; --n) {
                // Looked up again in each round, because the round before may have erased or
                // replaced "params" or "arguments".
                json::Value* params = value.get("params");
                json::Value* arguments = params ? params->get("arguments") : nullptr;
                // Without arguments the whole message is changed, and no random number is drawn
                // for the choice.
                mutate_tree(arguments && pick(2) == 0 ? *arguments : value, 0);
            }
            line = value.to_compact();
        } else {
            line = kSeeds[pick(kSeeds.size())];
            for (std::size_t n = 1 + pick(2); n > 0; --n)
                mutate(line);
        }
        // The byte-wise changes can cut a multi-byte character in half, which this step turns back
        // into valid UTF-8.
        return base::utf8::decode_lossy(line);
    }

private:
    // Gives 0 to `bound` - 1. `bound` must be at least 1, since 0 would wrap round to the largest
    // value, so callers test for empty containers first.
    std::size_t pick(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(m_random); }

    json::Value random_value(int depth)
    {
        // Beyond depth 3 the array and object cases cannot be drawn, which is what ends the
        // recursion. Strings own two of the cases and so come up twice as often as any other kind.
        switch (pick(depth > 3 ? 6 : 8)) {
        case 0: return json::Value();
        case 1: return json::Value(pick(2) == 0);
        // Whole numbers from -2 to 4, so negative values and zero turn up where a tool expects a
        // count, a page or a position.
        case 2: return json::Value(static_cast<std::int64_t>(pick(7)) - 2);
        case 3: return json::Value(pick(2) ? 1e300 : 0.5);
        case 4:
        case 5: return json::Value(kWords[pick(kWords.size())]);
        case 6: {
            json::Value array = json::Value::array();
            for (std::size_t n = pick(4); n > 0; --n)
                array.push(random_value(depth + 1));
            return array;
        }
        default: {
            json::Value object = json::Value::object();
            for (std::size_t n = pick(4); n > 0; --n)
                object.set(kWords[pick(kWords.size())], random_value(depth + 1));
            return object;
        }
        }
    }

    // Walks down a random path and makes one change. A non-empty object is replaced whole with a
    // chance of 1 in 4; otherwise a member is erased, a member is set, or, half the time, the walk
    // goes a level deeper. Scalars and empty containers are always replaced.
    void mutate_tree(json::Value& value, int depth)
    {
        if (json::Object* object = value.as_object(); object && !object->empty() && pick(4) != 0) {
            // A copy, because erasing or setting members can invalidate a reference into the
            // object.
            const std::string key = object->members()[pick(object->size())].key;
            switch (pick(4)) {
            case 0: object->erase(key); break;
            case 1: object->set(kWords[pick(kWords.size())], random_value(depth + 1)); break;
            default: mutate_tree(*object->get(key), depth + 1); break;
            }
            return;
        }
        if (json::Array* array = value.as_array(); array && !array->empty() && pick(4) != 0) {
            mutate_tree((*array)[pick(array->size())], depth + 1);
            return;
        }
        // Passing the depth on keeps a replacement deep in the tree small.
        value = random_value(depth);
    }

    void mutate(std::string& line)
    {
        // 0 is a valid position for every edit below even in an empty line, except for overwriting
        // a character, which checks for itself.
        const std::size_t at = line.empty() ? 0 : pick(line.size());
        switch (pick(6)) {
        case 0:
            if (!line.empty())
                line[at] = static_cast<char>(0x20 + pick(0x5f));
            break;
        case 1:
            line.insert(at, kTokens[pick(kTokens.size())]);
            break;
        case 2:
            line.erase(at, pick(12));
            break;
        case 3:
            // Repeats up to 39 bytes in place: with "abcdef", position 2 and length 3, "cde" is
            // inserted and the line becomes "abcdecdef".
            line.insert(at, line.substr(at, pick(40)));
            break;
        case 4:
            // Joins the start of this line to the tail of another seed, which mixes two requests
            // in one text.
            line = line.substr(0, at) + kSeeds[pick(kSeeds.size())].substr(pick(40));
            break;
        default:
            line.resize(at);
            break;
        }
    }

    std::mt19937_64 m_random;
};

// A fatal assertion here leaves only this function, so a caller that wants to stop must ask for
// the failure itself. An empty array is refused: a batch with nothing to answer should give no
// line at all.
void expect_json_line(const std::string& line)
{
    ASSERT_EQ(line.find('\n'), std::string::npos) << line;
    auto value = json::parse(line);
    ASSERT_TRUE(value.has_value()) << line;
    EXPECT_TRUE(value->is_object() || (value->is_array() && !value->as_array()->empty())) << line;
}

const std::string kPingAnswer = R"({"id":99,"jsonrpc":"2.0","result":{}})";

// One folder serves as the root for both reading and writing, because the random lines may name
// files to open, save or export.
std::unique_ptr<HeadlessBackend> confined_backend(const std::string& root)
{
    auto backend = std::make_unique<HeadlessBackend>();
    auto policy = engine::FileAccessPolicy::from_roots(root, root);
    EXPECT_TRUE(policy.has_value());
    if (policy)
        backend->set_access_policy(*policy);
    return backend;
}

TEST(McpRobustness, SurvivesTenThousandRandomAndMutatedLines)
{
    // Declared before the server, so the folder is removed only after the server and its backend
    // are gone.
    testing::TempFolder root;
    McpServer server(confined_backend(root.path()));
    LineMaker maker(0x5ca1ab1e);
    for (int i = 0; i < 10000; ++i) {
        const std::string line = maker.next();
        // Prints the generated line with any failure in this round, which is enough to repeat it
        // alone.
        SCOPED_TRACE(line);
        // No answer is a valid outcome, for example for a notification.
        if (auto answer = server.handle_line(line))
            expect_json_line(*answer);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // The same server has handled all the lines before this one, so the exact answer shows that
    // none of them left it unable to respond.
    EXPECT_EQ(server.handle_line(R"({"id":99,"method":"ping"})").value_or(""), kPingAnswer);
}

TEST(McpRobustness, SurvivesMutatedLinesThroughTheProgram)
{
    testing::TempFolder root;
    LineMaker maker(20261219);
    std::string input;
    // The line feed ends each request. Line feeds inside string values are escaped in the JSON
    // text, so one generated line stays one line for the program.
    for (int i = 0; i < 300; ++i)
        input += maker.next() + "\n";
    input += R"({"id":99,"method":"ping"})" "\n";
    const auto run =
        testing::run_server({"--automation-read-root", root.path(), "--automation-write-root", root.path()}, input);
    // A crash would show up here as 128 plus the signal number.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const auto lines = testing::output_lines(run.out);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines)
        expect_json_line(line);
    // The number of answers is not fixed, since some lines get none, but the ping was sent last
    // and must be answered last.
    EXPECT_EQ(lines.back(), kPingAnswer);
}

}
}
