/*
 * Turns lines of JSON-RPC text into reply lines for an MCP client. serve_stdio reads raw bytes and
 * feeds them to StdioLineReader, which hands finished lines to a callback; the callback passes the
 * text to McpServer::handle_line and writes the reply before the next line is looked at.
 * handle_line parses the text and takes batches apart, handle_rpc_message tells requests from
 * notifications, and dispatch picks the answer by method name. Tools and resources get their
 * content through the one backend the server owns, so calls reach it in the order the lines came
 * in.
 */
#include "mcp/server.h"

#include "base/log.h"
#include "base/utf8.h"
#include "formats/product_page.h"
#include "mcp/tools.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace calvera::mcp {

namespace {

constexpr std::string_view kLogTarget = "scribova_mcp::server";

// Standard input is read in pieces of this size; lines are cut out of them.
constexpr std::size_t kReadChunkBytes = 64 * 1024;

// A client that asks for one of these gets it echoed back by initialize; another version is
// answered with kDefaultProtocolVersion, which must therefore stay in this list.
constexpr std::string_view kProtocolVersions[] = {"2025-06-18", "2025-03-26", "2024-11-05"};

// Notifications outside this list are dropped as well, but leave a debug line in the log.
constexpr std::string_view kSilentNotifications[] = {
    "notifications/initialized",
    "notifications/cancelled",
    "notifications/progress",
    "notifications/roots/list_changed",
};

// One readable resource. The first four fields are shown to the client by resources/list; `method`
// stays inside and names the backend call that produces the content.
struct ResourceSpec {
    std::string_view uri;
    std::string_view name;
    std::string_view title;
    std::string_view description;
    std::string_view method;
};

// Both resources/list and resources/read walk this table, so an entry added here is listed and
// readable without further code.
constexpr ResourceSpec kResources[] = {
    {"scribova://document", "document", "Active document",
     "Blocks, text, formatting, sections, parts and selection of the document (document.inspect)", "document.inspect"},
    {"scribova://commands", "commands", "Commands",
     "Every command: id, label, ribbon location, shortcut, params, enabled (engine.commands)", "engine.commands"},
};

// The fixed part of the instructions; initialize appends the backend's description and the product
// page.
constexpr std::string_view kInstructions =
    "Norvel Calvera is a word processor. Every action is a command: find ids and parameters with list_commands and "
    "run them with execute (or several with batch). Positions are {story:\"body\", path:[block,(row,cell,block)...], "
    "off:byteOffset}. Typical flow: new_document \u2192 type_text \"Hello\" \u2192 execute text.newParagraph \u2192 "
    "execute para.style {style:\"Heading 1\"} \u2192 select_text {text:\"Hello\"} \u2192 execute format.bold \u2192 "
    "inspect_document to verify \u2192 render_page to look at the result \u2192 save {path:\"out.docx\"}.";

// Callers pass a null id when the message gives none that can be echoed.
json::Value invalid_request(const json::Value& id, std::string message)
{
    return error_response(id, kInvalidRequest, std::move(message));
}

json::Value result_response(const json::Value& id, json::Value result)
{
    return json::Value::object({{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}});
}

template <std::size_t N>
bool one_of(std::string_view text, const std::string_view (&list)[N])
{
    for (const auto entry : list) {
        if (entry == text)
            return true;
    }
    return false;
}

// A member of another type counts as missing, so callers have one null check for both cases.
const json::Value* string_member(const json::Value& value, std::string_view key)
{
    const json::Value* member = value.get(key);
    return member && member->is_string() ? member : nullptr;
}

// Takes errno as a value, read by the caller right after the failed call, before strerror or
// another call could change it.
Error os_error(ErrorKind kind, int error)
{
    return Error(kind, std::strerror(error), error);
}

// Loops because write may take fewer bytes than offered: if 60 of 100 are accepted, remove_prefix
// leaves the last 40 for the next round. Empty input succeeds without a call.
[[nodiscard]] Result<void> write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A signal came before anything was written, so the same bytes are offered again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return tl::make_unexpected(os_error(ErrorKind::Output, errno));
        // Without this, a descriptor that accepts nothing and reports no error would keep the loop
        // spinning.
        if (n == 0)
            return tl::make_unexpected(Error(ErrorKind::Output, "failed to write whole buffer", EIO));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}

std::string_view product_page()
{
    return formats::product_page();
}

// The id is echoed so the client can match the error to its request; a null id marks a fault found
// before a usable id was known.
json::Value error_response(const json::Value& id, std::int64_t code, std::string message)
{
    return json::Value::object({
        {"error", json::Value::object({{"code", json::Value(code)}, {"message", std::move(message)}})},
        {"id", id},
        {"jsonrpc", "2.0"},
    });
}

// Blank lines give no reply. Otherwise the text is parsed whole, and the reply is compact JSON,
// which keeps it on one line as the line protocol needs.
std::optional<std::string> McpServer::handle_line(std::string_view line)
{
    const std::string_view text = base::trim_whitespace(line);
    if (text.empty())
        return std::nullopt;
    auto parsed = json::parse(text);
    if (!parsed)
        return error_response(json::Value(), kParseError, "parse error: " + parsed.error().message()).to_compact();
    // Bytes that are not UTF-8 fail the parse above wherever they stand; this holds the line to the
    // same answer should the parser ever let such bytes through.
    if (!base::utf8::is_valid(text))
        return error_response(json::Value(), kParseError, "parse error: the line is not valid UTF-8").to_compact();
    // A batch is answered with one array holding the replies in message order. A request followed
    // by a notification gives an array of one, since notifications add nothing. An empty batch is
    // a fault in itself and gets a single error object, not an array.
    if (const json::Array* batch = parsed->as_array()) {
        if (batch->empty())
            return invalid_request(json::Value(), "empty batch").to_compact();
        json::Array responses;
        for (const auto& message : *batch) {
            if (auto response = handle_rpc_message(message))
                responses.push_back(std::move(*response));
        }
        // A batch made up of notifications gets no output at all, because an empty array would be
        // a reply to something that asked for none.
        if (responses.empty())
            return std::nullopt;
        return json::Value(std::move(responses)).to_compact();
    }
    if (auto response = handle_rpc_message(*parsed))
        return response->to_compact();
    return std::nullopt;
}

std::optional<json::Value> McpServer::handle_rpc_message(const json::Value& message)
{
    if (!message.is_object())
        return invalid_request(json::Value(), "message must be an object");
    const json::Value* id = message.get("id");
    const json::Value* method = string_member(message, "method");
    // Without a method the message is either a client's response, which is ignored, or malformed,
    // which is reported.
    if (!method) {
        // A client's answer to something we never ask; it needs no reply.
        if (message.get("result") || message.get("error"))
            return std::nullopt;
        return invalid_request(id ? *id : json::Value(), "missing `method`");
    }
    const json::Value* params = message.get("params");
    // Stands in for absent params, so that dispatch can take a reference in either case; it has to
    // live until dispatch returns.
    const json::Value null_params;
    // A missing id makes this a notification whatever its method, so a tools/call without an id
    // does not run the tool. An id that is present but null gets past this point and is refused
    // below.
    if (!id) {
        if (!one_of(method->str(), kSilentNotifications))
            base::log::debug(kLogTarget, "ignoring notification " + std::string(method->str()));
        return std::nullopt;
    }
    if (!id->is_string() && !id->is_number())
        return invalid_request(json::Value(), "`id` must be a string or number");
    return dispatch(method->str(), *id, params ? *params : null_params);
}

// Compares the method name exactly, case included. The id has been checked by handle_rpc_message
// and is copied into whichever reply is built.
json::Value McpServer::dispatch(std::string_view method, const json::Value& id, const json::Value& params)
{
    if (method == "initialize")
        return result_response(id, initialize(params));
    if (method == "ping")
        return result_response(id, json::Value::object());
    if (method == "tools/list")
        return result_response(id, json::Value::object({{"tools", tool_descriptors()}}));
    // The order matters: the name is needed to look up the declared types, and the types are
    // checked before the tool can change the document. An unknown tool name passes the type check
    // and comes back from call_tool as a failed tool result, not as a JSON-RPC error.
    if (method == "tools/call") {
        const json::Value* name = string_member(params, "name");
        if (!name)
            return error_response(id, kInvalidParams, "missing tool `name`");
        const json::Value* arguments = params.get("arguments");
        // Bound by reference when the arguments are absent; a temporary here would make the
        // conditional copy the arguments.
        const json::Value none;
        // Arguments of the wrong type are the caller's fault, not a tool's: running the tool on
        // their defaults would answer a request that was never made.
        if (auto fault = argument_type_fault(name->str(), arguments ? *arguments : none))
            return error_response(id, kInvalidParams, "invalid params: " + *fault);
        return result_response(id, tool_result_json(call_tool(*m_backend, name->str(), arguments ? *arguments : none)));
    }
    if (method == "resources/list") {
        json::Array resources;
        for (const auto& resource : kResources) {
            resources.push_back(json::Value::object({
                {"uri", resource.uri},
                {"name", resource.name},
                {"title", resource.title},
                {"description", resource.description},
                {"mimeType", "application/json"},
            }));
        }
        return result_response(id, json::Value::object({{"resources", json::Value(std::move(resources))}}));
    }
    if (method == "resources/read")
        return read_resource(id, params);
    // No templates exist, but an empty list lets a client that asks carry on, where a
    // method-not-found error might not.
    if (method == "resources/templates/list")
        return result_response(id, json::Value::object({{"resourceTemplates", json::Value::array()}}));
    return error_response(id, kMethodNotFound, "method not found: " + std::string(method));
}

// Keeps no record of the handshake: the other methods answer whether or not this one was called,
// and a second call gives the same kind of reply.
json::Value McpServer::initialize(const json::Value& params)
{
    std::string_view version = kDefaultProtocolVersion;
    // A missing, non-string or unlisted version leaves the default in place instead of failing the
    // request.
    if (const json::Value* asked = string_member(params, "protocolVersion"); asked && one_of(asked->str(), kProtocolVersions))
        version = asked->str();
    std::string instructions(kInstructions);
    instructions += " Backend: ";
    instructions += m_backend->describe();
    instructions += ". Product page: ";
    instructions += product_page();
    return json::Value::object({
        {"protocolVersion", version},
        {"capabilities", json::Value::object({{"tools", json::Value::object()}, {"resources", json::Value::object()}})},
        {"serverInfo", json::Value::object({{"name", kServerName},
                                            {"title", kServerTitle},
                                            {"version", kServerVersion},
                                            {"websiteUrl", product_page()}})},
        {"instructions", std::move(instructions)},
    });
}

// Has no tool result to carry a failure, so a backend error becomes kInternalError here, while a
// bad or unknown uri gets a code of its own.
json::Value McpServer::read_resource(const json::Value& id, const json::Value& params)
{
    const json::Value* uri = string_member(params, "uri");
    if (!uri)
        return error_response(id, kInvalidParams, "missing `uri`");
    for (const auto& resource : kResources) {
        if (resource.uri != uri->str())
            continue;
        // The method comes from the table, not from the client, so a uri can reach just the
        // backend calls listed there.
        auto content = m_backend->call(resource.method, json::Value::object());
        if (!content)
            return error_response(id, kInternalError, content.error().message());
        return result_response(
            id, json::Value::object({{"contents", json::Value::array({json::Value::object({
                                                      {"uri", resource.uri},
                                                      {"mimeType", "application/json"},
                                                      {"text", content->to_pretty()},
                                                  })})}}));
    }
    return error_response(id, kResourceNotFound, "resource not found: " + std::string(uri->str()));
}

// Ends the current line. An overlong one was reported when it passed the limit, so its line feed
// merely clears the flag and reading goes on.
bool StdioLineReader::complete(const Handler& handler)
{
    if (m_overlong) {
        m_overlong = false;
        return true;
    }
    // The view points into m_line, which is why the clear comes after the handler; a handler that
    // needs the text later must copy it.
    std::string_view text = m_line;
    // Drops one carriage return at most. It was stored with the line, so it counts towards the
    // limit.
    if (text.ends_with('\r'))
        text.remove_suffix(1);
    const bool go_on = handler(Line{text, false});
    m_line.clear();
    return go_on;
}

// Carries an unfinished line over between calls. Feeding "ab\ncd" hands on "ab" and keeps "cd" in
// m_line until a later piece brings the line feed.
bool StdioLineReader::feed(std::string_view chunk, const Handler& handler)
{
    while (!chunk.empty()) {
        const std::size_t end = chunk.find('\n');
        const std::string_view piece = chunk.substr(0, end);
        if (!m_overlong) {
            // m_line never exceeds m_max, so the subtraction cannot wrap, whereas adding the two
            // sizes could. With a limit of 10 and 8 bytes held, a piece of 2 still fits and a
            // piece of 3 makes the line overlong.
            if (piece.size() > m_max - m_line.size()) {
                m_line.clear();
                // clear alone would keep the capacity, which may be close to the limit by now.
                m_line.shrink_to_fit();
                m_overlong = true;
                if (!handler(Line{{}, true}))
                    return false;
            } else {
                m_line.append(piece);
            }
        }
        if (end == std::string_view::npos)
            break;
        if (!complete(handler))
            return false;
        chunk.remove_prefix(end + 1);
    }
    return true;
}

// Input that ended right after a line feed, or was empty, leaves nothing to hand on and is not
// treated as a blank line.
bool StdioLineReader::finish(const Handler& handler)
{
    if (m_line.empty() && !m_overlong)
        return true;
    return complete(handler);
}

Result<void> serve_stdio(McpServer& server, int input_fd, int output_fd, ServeOptions options)
{
    StdioLineReader reader(options.max_line_bytes);
    // Shared with the callback below, which returns false just when this holds a write error.
    // Returning it after a stopped feed therefore reports that error.
    Result<void> written;
    // A line that is not UTF-8 is a fault of that message alone: handle_line answers it with a
    // parse error, and the session, with its unsaved document, goes on.
    const StdioLineReader::Handler answer = [&](const StdioLineReader::Line& line) {
        std::optional<std::string> text;
        if (line.overlong) {
            text = error_response(json::Value(), kParseError,
                                  "parse error: line longer than " + std::to_string(options.max_line_bytes) + " bytes")
                       .to_compact();
        } else {
            text = server.handle_line(line.text);
        }
        if (!text)
            return true;
        *text += '\n';
        written = write_all(output_fd, *text);
        return written.has_value();
    };

    // A piece may end in the middle of a line or of a UTF-8 character; that does no harm, as lines
    // are joined again before their text is checked.
    char buffer[kReadChunkBytes];
    for (;;) {
        const ssize_t n = ::read(input_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return tl::make_unexpected(os_error(ErrorKind::Input, errno));
        if (n == 0) {
            // The return value can be dropped because a failed write of the last answer is already
            // in `written`.
            reader.finish(answer);
            return written;
        }
        if (!reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)), answer))
            return written;
    }
}

}
