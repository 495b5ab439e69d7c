#pragma once

// The tools the MCP server offers: their catalogue, and how each call becomes backend calls.

#include "json/value.h"
#include "mcp/mcp_backend.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::mcp {

struct ContentItem {
    enum class Kind : std::uint8_t { Text, Image };
    Kind kind = Kind::Text;
    std::string text;  // the text, or for an image the PNG as Base64 exactly as the backend sent it

    friend bool operator==(const ContentItem&, const ContentItem&) = default;
};

struct ToolResult {
    std::vector<ContentItem> content;
    bool is_error = false;

    friend bool operator==(const ToolResult&, const ToolResult&) = default;
};

// The descriptors in catalogue order, built afresh on each call.
[[nodiscard]] json::Value tool_descriptors();

// Runs the tool `name` (exact) with `arguments` (null when the request had none). Every failure,
// an unknown tool included, is a result with is_error set.
[[nodiscard]] ToolResult call_tool(McpBackend& backend, std::string_view name, const json::Value& arguments);

// Why `arguments` do not fit the tool's input schema: arguments that are neither an object nor
// null, or a declared argument of another JSON type than its schema names ("invalid type:
// integer `12`, expected a string for `text`"). None when they fit or the tool is unknown. Members
// the schema does not name, and null members, are not looked at.
[[nodiscard]] std::optional<std::string> argument_type_fault(std::string_view name, const json::Value& arguments);

// {"content": [...], "isError": ...}
[[nodiscard]] json::Value tool_result_json(const ToolResult& result);

[[nodiscard]] ToolResult error_result(std::string text);
// The value as two-space indented JSON in one text item.
[[nodiscard]] ToolResult json_result(const json::Value& value);
[[nodiscard]] ToolResult result_from_call(const Result<json::Value>& call);
// The image of the reply's non-empty "png" text, then `info` as compact JSON; else the error
// "the reply carried no picture".
[[nodiscard]] ToolResult picture_result(const json::Value& reply, const json::Value& info);

// "engine.execute" with {"command": id, "params": params}.
[[nodiscard]] Result<json::Value> engine_execute(McpBackend& backend, std::string_view id, json::Value params);

}
