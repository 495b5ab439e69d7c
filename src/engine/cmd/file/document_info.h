#pragma once

// The commands that report on the open document or change its descriptive data: properties, the
// author name, the summary of file.info, and the questions agents ask ("document." commands).

#include "doc/document.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::engine {

struct Session;

inline constexpr std::size_t kMaxAuthorChars = 255;
inline constexpr std::size_t kMaxCustomPropNameChars = 255;
inline constexpr std::size_t kMaxCustomPropValueBytes = 1'048'576;
inline constexpr std::string_view kFallbackAuthor = "Norvel User";

// At most `count` characters of the text, control characters (below U+0020 and U+007F..U+009F)
// dropped and not counted.
[[nodiscard]] std::string printable_prefix(std::string_view text, std::size_t count);
// Trimmed, at most 255 printable characters, trimmed again; none when nothing is left.
[[nodiscard]] std::optional<std::string> clean_user_name(std::string_view text);

[[nodiscard]] json::Value core_props_to_json(const doc::CoreProps& core);
[[nodiscard]] json::Value custom_props_to_json(const std::vector<doc::CustomProp>& props);

[[nodiscard]] Result<json::Value> file_properties(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> file_set_author(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> file_info(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> document_text(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> document_selection(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> document_set_text(Session& session, const json::Value& params);

}
