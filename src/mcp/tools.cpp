/*
 * Declares the MCP tools and runs them against a backend. The kTools table feeds both the schemas
 * that tool_descriptors sends to the client and the checks of argument_type_fault, which the
 * server makes before call_tool. call_tool picks the work by tool name, and the work ends in
 * backend calls, many of them wrapped by engine_execute as an editor command. Replies and errors
 * are turned into a ToolResult by the small builders at the end, and tool_result_json gives that
 * its wire form. No state is kept here between calls; it lives behind the backend.
 */
#include "mcp/tools.h"

#include "base/utf8.h"
#include "engine/command_table.h"
#include "mcp/command_schemas.h"
#include "json/error.h"
#include "json/reader.h"

#include <span>

namespace calvera::mcp {

namespace {

// One declared argument of a tool. The same `type` is printed in the schema and compared by
// argument_type_fault, so what is advertised and what is enforced cannot drift apart.
struct Argument {
    std::string_view name;
    std::string_view type;
    std::string_view description;  // empty: the schema carries its type only
};

// One row of kTools. The spans do not own their elements, so they must point at arrays that live
// as long as the program, like the constants below.
struct ToolSpec {
    std::string_view name;
    std::string_view title;
    bool read_only;
    std::string_view description;
    std::span<const Argument> arguments;
    // Goes into the schema for the client to follow. argument_type_fault checks types, not
    // presence, so a tool still has to cope with a missing argument.
    std::span<const std::string_view> required;
    // Its `params` is a command's parameters: the schema adds each command's own, by its id.
    bool takes_command_params = false;
};

constexpr Argument kListCommandsArgs[] = {{"query", "string", "Case-insensitive filter on id/label/location"}};
constexpr Argument kExecuteArgs[] = {{"command", "string", "Command id"}, {"params", "object", "Command parameters"}};
// argument_schema recognises the name "commands" and adds the schema of the steps; another
// argument of that name would get it too.
constexpr Argument kBatchArgs[] = {{"commands", "array", ""}, {"keepGoing", "boolean", ""}};
constexpr Argument kNewDocumentArgs[] = {{"template", "string", "blank|sample|letter|resume|report"}};
constexpr Argument kOpenArgs[] = {{"path", "string", "File path"}};
constexpr Argument kSaveArgs[] = {{"path", "string", "File path; omit to save in place"}};
constexpr Argument kTypeTextArgs[] = {{"text", "string", "Text"}, {"paragraphs", "boolean", ""}};
constexpr Argument kSelectTextArgs[] = {{"text", "string", "Text to find"}, {"occurrence", "number", "1-based"}};
constexpr Argument kRenderArgs[] = {{"page", "number", "1-based page"}, {"scale", "number", "Pixels per point (default 1)"}};
// call_tool forwards the arguments of click and key as they came, so these names are also the ones
// the backend receives.
constexpr Argument kClickArgs[] = {{"x", "number", "x"},
                                   {"y", "number", "y"},
                                   {"count", "number", "1-3 clicks"},
                                   {"shift", "boolean", ""},
                                   {"cmd", "boolean", ""}};
constexpr Argument kKeyArgs[] = {
    {"key", "string", "Key name"}, {"shift", "boolean", ""}, {"alt", "boolean", ""}, {"cmd", "boolean", ""}};

constexpr std::string_view kRequireCommand[] = {"command"};
constexpr std::string_view kRequireCommands[] = {"commands"};
constexpr std::string_view kRequirePath[] = {"path"};
constexpr std::string_view kRequireText[] = {"text"};
constexpr std::string_view kRequireXY[] = {"x", "y"};
constexpr std::string_view kRequireKey[] = {"key"};

// The rows appear in tools/list in this order. A new tool needs a row here and a branch of the
// same name in call_tool: without the branch its calls end as an unknown tool, and without the row
// it is neither listed nor type-checked.
constexpr ToolSpec kTools[] = {
    {"list_commands", "List commands", true,
     "Every Norvel Calvera command: id, label, ribbon location, shortcut and params. Filter with `query`.",
     kListCommandsArgs, {}},
    {"execute", "Run a command", false,
     R"(Run one command by id with params, e.g. {command:"format.bold"} or {command:"insert.table", params:{rows:3, cols:4}}.)",
     kExecuteArgs, kRequireCommand, true},
    {"batch", "Run several commands", false, "Run commands in order; stops at the first error unless keepGoing.",
     kBatchArgs, kRequireCommands},
    {"new_document", "New document", false, "Start a document: blank, sample, letter, resume or report.",
     kNewDocumentArgs, {}},
    {"open_document", "Open", false,
     "Open a .docx, .doc, .odt, .rtf, .md, .tex, .html, .txt or .json file, or any other text file (.m3u, .log, "
     ".ini\u2026) as plain text.",
     kOpenArgs, kRequirePath},
    {"save_document", "Save", false, "Save (format from the extension: docx, pdf, odt, rtf, html, md, tex, txt, png).",
     kSaveArgs, {}},
    {"type_text", "Type text", false,
     "Type at the caret (replacing the selection). Use \\n... for line breaks inside text; use execute "
     "text.newParagraph for new paragraphs, or `paragraphs: true` to split lines into paragraphs.",
     kTypeTextArgs, kRequireText},
    {"select_text", "Select text", false, "Select the n-th occurrence of some text.", kSelectTextArgs, kRequireText},
    {"get_text", "Document text", true, "Body text with tracked deletions omitted.", {}, {}},
    {"inspect_document", "Inspect document", true,
     "Structure: blocks with text, styles, formatting runs, lists, tables, sections, parts, selection, pages.", {}, {}},
    {"render_page", "Render page", true, "Render a page to PNG to look at the result.", kRenderArgs, {}},
    {"parity", "Feature parity", true, "Norvel Calvera's command coverage of the word-processor feature catalog.", {},
     {}},
    {"screenshot", "Screenshot app", true, "Screenshot of the whole Norvel Calvera window (desktop app only).", {}, {}},
    {"click", "Click", false, "Click at window coordinates (desktop app only).", kClickArgs, kRequireXY},
    {"key", "Press key", false, R"(Press a key with modifiers (desktop app only), e.g. {key:"B", cmd:true}.)", kKeyArgs,
     kRequireKey},
    {"ui_inspect", "Inspect UI", true, "UI state: tab, panes, dialog, page rectangles on screen, caret (desktop app only).",
     {}, {}},
};

// `command_rules` holds one rule per command giving its parameters (command_schema_rules).
json::Value argument_schema(const Argument& argument, const json::Value& command_rules)
{
    // An empty description is left out of the schema instead of being sent as an empty string.
    json::Value schema = json::Value::object({{"type", argument.type}});
    if (!argument.description.empty())
        schema.set("description", argument.description);
    // The steps of a batch: each names a command and may carry its parameters, which follow the
    // command's own rules as execute's do.
    if (argument.name == "commands") {
        // The rules sit on the items, because in a batch `command` and `params` are members of a
        // step, not of the tool's own arguments.
        schema.set("items", json::Value::object({
                                {"type", "object"},
                                {"properties", json::Value::object({
                                                   {"command", json::Value::object({{"type", "string"}})},
                                                   {"params", json::Value::object({{"type", "object"}})},
                                               })},
                                {"required", json::Value::array({"command"})},
                                {"allOf", command_rules},
                            }));
    }
    return schema;
}

// Builds one entry of tools/list. The properties keep the names used in kTools, and `required` is
// written as an empty array for tools that need nothing.
json::Value descriptor(const ToolSpec& tool, const json::Value& command_rules)
{
    json::Value properties = json::Value::object();
    for (const auto& argument : tool.arguments)
        properties.set(std::string(argument.name), argument_schema(argument, command_rules));
    json::Value required = json::Value::array();
    for (const auto name : tool.required)
        required.push(json::Value(name));
    json::Value input = json::Value::object(
        {{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}});
    // For execute, `command` and `params` are top-level arguments, so the same rules that batch
    // has on its items belong on the whole input here.
    if (tool.takes_command_params)
        input.set("allOf", command_rules);
    return json::Value::object({
        {"name", tool.name},
        {"title", tool.title},
        {"description", tool.description},
        {"inputSchema", std::move(input)},
        {"annotations", json::Value::object({{"title", tool.title},
                                             {"readOnlyHint", tool.read_only},
                                             {"openWorldHint", false}})},
    });
}

// The member when the arguments are an object that has it.
const json::Value* argument(const json::Value& arguments, std::string_view key)
{
    return arguments.get(key);
}

// Missing and non-string values both give the fallback. The result is a copy, so it does not
// depend on the arguments staying alive.
std::string string_argument(const json::Value& arguments, std::string_view key, std::string_view fallback = {})
{
    const json::Value* value = argument(arguments, key);
    return std::string(value && value->is_string() ? value->str() : fallback);
}

// The fallback is for an absent member; one that is present is passed on as it is, whatever its
// type. With a fallback of 1, {page:3} gives 3 and {} gives 1.
json::Value argument_or(const json::Value& arguments, std::string_view key, json::Value fallback)
{
    const json::Value* value = argument(arguments, key);
    return value ? *value : std::move(fallback);
}

// Just a JSON true counts; a missing member, null or another type reads as false, which makes
// false the default of these switches.
bool true_argument(const json::Value& arguments, std::string_view key)
{
    const json::Value* value = argument(arguments, key);
    return value && value->is_bool() && value->boolean();
}

// Empty on success, so it is meant for calls already known to have failed.
std::string error_text(const Result<json::Value>& call)
{
    return call ? std::string() : call.error().message();
}

// The backend is asked for the whole catalogue, and the filter runs here. The query is lowered
// once and each compared member is lowered as well, so "BOLD" finds "format.bold".
ToolResult list_commands(McpBackend& backend, const json::Value& arguments)
{
    const std::string query = base::to_ascii_lower(string_argument(arguments, "query"));
    auto catalogue = backend.call("engine.commands", json::Value::object());
    if (!catalogue)
        return error_result(error_text(catalogue));
    const json::Array* entries = catalogue->as_array();
    // A reply that is not an array cannot be filtered and is passed on untouched, as is the full
    // list when there is no query.
    if (!entries || query.empty())
        return json_result(*catalogue);
    // One match in any of the three members is enough. Entries that lack a member, or hold
    // something other than text in it, are tested on the rest.
    const auto matches = [&](const json::Value& entry) {
        for (const auto key : {"id", "label", "location"}) {
            const json::Value* member = entry.get(key);
            if (member && member->is_string() && base::to_ascii_lower(member->str()).find(query) != std::string::npos)
                return true;
        }
        return false;
    };
    json::Array kept;
    // Keeps the catalogue's order. When nothing matches, the result is an empty array and still a
    // success.
    for (const auto& entry : *entries) {
        if (matches(entry))
            kept.push_back(entry);
    }
    return json_result(json::Value(std::move(kept)));
}

// Checks the command again because argument_type_fault lets a missing or null one through. Absent
// params become an empty object.
ToolResult execute(McpBackend& backend, const json::Value& arguments)
{
    const json::Value* command = argument(arguments, "command");
    if (!command || !command->is_string())
        return error_result("missing `command`");
    return result_from_call(
        engine_execute(backend, command->str(), argument_or(arguments, "params", json::Value::object())));
}

// Runs the steps in order and reports on those that ran. If the second of three steps fails, the
// default is a failed result with two entries; with keepGoing it is a successful result with
// three, where the failure shows just as ok:false in its entry. Steps that succeeded before a
// failure are not undone here.
ToolResult batch(McpBackend& backend, const json::Value& arguments)
{
    const bool keep_going = true_argument(arguments, "keepGoing");
    const json::Value* commands = argument(arguments, "commands");
    json::Array report;
    if (const json::Array* steps = commands ? commands->as_array() : nullptr) {
        for (const auto& step : *steps) {
            const json::Value* id = step.get("command");
            // A step without a text id is still sent, under an empty one, so that the backend's
            // answer takes its place in the report and the entries stay in line with the steps.
            const std::string command(id && id->is_string() ? id->str() : std::string_view());
            const json::Value* params = step.get("params");
            auto outcome = engine_execute(backend, command, params ? *params : json::Value::object());
            if (outcome) {
                report.push_back(json::Value::object({{"command", command}, {"ok", true}, {"result", *outcome}}));
                continue;
            }
            report.push_back(
                json::Value::object({{"command", command}, {"ok", false}, {"error", outcome.error().message()}}));
            // Built by hand because json_result would mark it as a success and error_result takes
            // plain text; the report has to go out with the error flag so the client sees which
            // steps ran.
            if (!keep_going)
                return ToolResult{{ContentItem{ContentItem::Kind::Text, json::Value(std::move(report)).to_compact()}},
                                  true};
        }
    }
    return json_result(json::Value(std::move(report)));
}

// Without a path the save command gets no parameters at all, which is the save in place that the
// tool offers. With one, the extension chooses between two commands, as PNG has an export command
// of its own.
ToolResult save_document(McpBackend& backend, const json::Value& arguments)
{
    const json::Value* path = argument(arguments, "path");
    if (!path || !path->is_string())
        return result_from_call(engine_execute(backend, "file.save", json::Value::object()));
    const std::string_view text = path->str();
    // Taking the last dot matters for names with several: "report.final.PNG" gives "png" after
    // lowering and goes to file.exportPng, while "out.docx" goes to file.save. The path itself is
    // passed on with its case unchanged.
    const auto dot = text.rfind('.');
    const std::string extension = base::to_ascii_lower(dot == std::string_view::npos ? text : text.substr(dot + 1));
    const std::string_view command = extension == "png" ? "file.exportPng" : "file.save";
    return result_from_call(engine_execute(backend, command, json::Value::object({{"path", text}})));
}

// By default the text goes in as one insert, line feeds included. With `paragraphs` it is split at
// line feeds, and a new-paragraph command stands in for each of them.
ToolResult type_text(McpBackend& backend, const json::Value& arguments)
{
    const std::string text = string_argument(arguments, "text");
    const auto insert = [&](std::string_view piece) {
        return engine_execute(backend, "text.insert", json::Value::object({{"text", piece}, {"raw", true}}));
    };
    if (!true_argument(arguments, "paragraphs"))
        return result_from_call(insert(text));
    // The outcome of the latest command, which becomes the tool's result; it stays empty as long
    // as no command has run.
    std::optional<Result<json::Value>> last;
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        // find gives npos, the largest value, when no line feed is left, so min turns that into
        // the end of the text. For "a\n\nb" the pieces are "a", an empty one and "b", which makes
        // two inserts and two new paragraphs.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        // The break comes before every piece but the first, so the first line joins the paragraph
        // at the caret. Text ending in a line feed leaves a fresh empty paragraph behind.
        if (!first) {
            last = engine_execute(backend, "text.newParagraph", json::Value::object());
            // Stops at the first failure; what was typed before it remains in the document.
            if (!*last)
                return error_result(error_text(*last));
        }
        // An empty line needs its paragraph break but no insert.
        if (end > start) {
            last = insert(std::string_view(text).substr(start, end - start));
            if (!*last)
                return error_result(error_text(*last));
        }
        if (end == text.size())
            break;
        // Steps over the line feed. end is below the size here, so start is at most the size, and
        // find accepts that.
        start = end + 1;
    }
    // Reached with empty text, the one case in which neither command ran; it counts as a success
    // with a null result.
    if (!last)
        return json_result(json::Value());
    return result_from_call(*last);
}

// Shared by render_page and screenshot. The members named in info_keys are copied into a small
// object, so the text beside the image carries the sizes without repeating the picture data. A
// member the reply lacks is shown as null.
ToolResult picture(McpBackend& backend, std::string_view method, json::Value params,
                   std::span<const std::string_view> info_keys)
{
    auto reply = backend.call(method, std::move(params));
    if (!reply)
        return error_result(error_text(reply));
    json::Value info = json::Value::object();
    for (const auto key : info_keys) {
        const json::Value* member = reply->get(key);
        info.set(std::string(key), member ? *member : json::Value());
    }
    return picture_result(*reply, info);
}

}

// Returns the text of the first mismatch in the order the arguments are declared, or nothing when
// the call may go ahead. Members the tool does not declare are passed over.
std::optional<std::string> argument_type_fault(std::string_view name, const json::Value& arguments)
{
    const ToolSpec* tool = nullptr;
    for (const auto& spec : kTools) {
        if (spec.name == name)
            tool = &spec;
    }
    // An unknown tool is left for call_tool to report, and absent arguments are fine as far as
    // types go.
    if (!tool || arguments.is_null())
        return std::nullopt;
    if (!arguments.is_object())
        return json::invalid_type(json::unexpected_of(arguments), json::Expected{"a map"}) + " for the arguments";
    for (const auto& declared : tool->arguments) {
        const json::Value* value = arguments.get(declared.name);
        // An explicit null is treated like an argument left out, so clients that fill unused
        // fields with null are not turned away.
        if (!value || value->is_null())
            continue;
        const std::string_view type = declared.type;
        // The last branch stands for "array". A type name added to kTools must get a branch here
        // and in the wording below, or its values would be held to being arrays.
        const bool fits = type == "string"    ? value->is_string()
                          : type == "number"  ? value->is_number()
                          : type == "boolean" ? value->is_bool()
                          : type == "object"  ? value->is_object()
                                              : value->is_array();
        if (fits)
            continue;
        const std::string_view expected = type == "string"    ? "a string"
                                          : type == "number"  ? "a number"
                                          : type == "boolean" ? "a boolean"
                                          : type == "object"  ? "a map"
                                                              : "a sequence";
        // For render_page with {page:"2"}, the declared type is number and the value is a string,
        // so the message says what was found, that a number was expected, and that it concerns
        // page.
        return json::invalid_type(json::unexpected_of(*value), json::Expected{expected}) + " for `" +
               std::string(declared.name) + "`";
    }
    return std::nullopt;
}

// The rules are built once per call and shared by the descriptors, since both execute and batch
// embed them.
json::Value tool_descriptors()
{
    const json::Value command_rules = command_schema_rules(engine::command_table_new());
    json::Array list;
    list.reserve(std::size(kTools));
    for (const auto& tool : kTools)
        list.push_back(descriptor(tool, command_rules));
    return json::Value(std::move(list));
}

// Expects arguments that argument_type_fault has passed; the helpers fall back to defaults for
// wrong types, so without that check a mistyped argument could run the tool on values nobody sent.
ToolResult call_tool(McpBackend& backend, std::string_view name, const json::Value& arguments)
{
    // For backend methods called by their own name, such as ui.click.
    const auto plain = [&](std::string_view method, json::Value params) {
        return result_from_call(backend.call(method, std::move(params)));
    };
    // For editor commands, which travel as the parameters of engine.execute.
    const auto command = [&](std::string_view id, json::Value params) {
        return result_from_call(engine_execute(backend, id, std::move(params)));
    };
    if (name == "list_commands")
        return list_commands(backend, arguments);
    if (name == "execute")
        return execute(backend, arguments);
    if (name == "batch")
        return batch(backend, arguments);
    if (name == "new_document") {
        // Falls back to a blank document when the template is missing or null.
        const json::Value* chosen = argument(arguments, "template");
        return command("file.new",
                       json::Value::object({{"template", chosen && chosen->is_string() ? *chosen : json::Value("blank")}}));
    }
    // A missing path is sent as an empty string, which leaves the refusal to the backend.
    if (name == "open_document")
        return command("file.open", json::Value::object({{"path", string_argument(arguments, "path")}}));
    if (name == "save_document")
        return save_document(backend, arguments);
    if (name == "type_text")
        return type_text(backend, arguments);
    // Without `occurrence` the first match is asked for, as counting starts at 1.
    if (name == "select_text")
        return command("select.text", json::Value::object({{"text", string_argument(arguments, "text")},
                                                           {"occurrence", argument_or(arguments, "occurrence", 1)}}));
    if (name == "get_text")
        return command("document.text", json::Value::object());
    if (name == "inspect_document")
        return plain("document.inspect", json::Value::object());
    if (name == "render_page") {
        // Static, because picture receives a span that refers to the array and does not copy it.
        static constexpr std::string_view kInfo[] = {"width", "height", "pages"};
        return picture(backend, "ui.render",
                       json::Value::object({{"page", argument_or(arguments, "page", 1)},
                                            {"scale", argument_or(arguments, "scale", 1.0)}}),
                       kInfo);
    }
    if (name == "parity")
        return plain("ui.parity", json::Value::object());
    if (name == "screenshot") {
        static constexpr std::string_view kInfo[] = {"width", "height"};
        return picture(backend, "ui.screenshot", json::Value::object(), kInfo);
    }
    // Forwarded whole, so members that the schema does not declare reach the backend as well; the
    // same goes for key.
    if (name == "click")
        return plain("ui.click", arguments);
    if (name == "key")
        return plain("ui.key", arguments);
    if (name == "ui_inspect")
        return plain("ui.inspect", json::Value::object());
    // Given as a failed tool result, so the client gets a normal reply with isError set, not a
    // protocol error.
    return error_result("unknown tool `" + std::string(name) + "`");
}

// Image items put their text into `data` unchanged. MCP expects Base64 there, so the encoding has
// to be done before the item is made; the type is fixed as PNG, the one format picture_result
// produces.
json::Value tool_result_json(const ToolResult& result)
{
    json::Array content;
    content.reserve(result.content.size());
    for (const auto& item : result.content) {
        if (item.kind == ContentItem::Kind::Image)
            content.push_back(json::Value::object({{"type", "image"}, {"data", item.text}, {"mimeType", "image/png"}}));
        else
            content.push_back(json::Value::object({{"type", "text"}, {"text", item.text}}));
    }
    return json::Value::object({{"content", json::Value(std::move(content))}, {"isError", result.is_error}});
}

ToolResult error_result(std::string text)
{
    return ToolResult{{ContentItem{ContentItem::Kind::Text, std::move(text)}}, true};
}

// The value goes out as indented JSON text, since tool content is made of text and image items and
// has no item for raw JSON.
ToolResult json_result(const json::Value& value)
{
    return ToolResult{{ContentItem{ContentItem::Kind::Text, value.to_pretty()}}, false};
}

// The common end of most tools: a backend error becomes a failed tool result here and so does not
// surface as a JSON-RPC error.
ToolResult result_from_call(const Result<json::Value>& call)
{
    return call ? json_result(*call) : error_result(call.error().message());
}

// Puts the image first and the details after it as compact text.
ToolResult picture_result(const json::Value& reply, const json::Value& info)
{
    const json::Value* png = reply.get("png");
    // A successful call can still lack a picture; sending an image item with empty data would hide
    // that from the client, so it is reported as an error.
    if (!png || !png->is_string() || png->str().empty())
        return error_result("the reply carried no picture");
    return ToolResult{{ContentItem{ContentItem::Kind::Image, std::string(png->str())},
                       ContentItem{ContentItem::Kind::Text, info.to_compact()}},
                      false};
}

// The one place that shapes an engine.execute call, used by single commands and batch steps alike.
// The result is handed back raw, so that batch and type_text can look at a failure before a
// ToolResult is made.
Result<json::Value> engine_execute(McpBackend& backend, std::string_view id, json::Value params)
{
    return backend.call("engine.execute", json::Value::object({{"command", id}, {"params", std::move(params)}}));
}

}
