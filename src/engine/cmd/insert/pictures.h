#pragma once

// Pictures, shapes and text boxes put at the caret: insert.picture, insert.shape and
// insert.textBox, and the one path by which picture bytes become a picture in the document.

#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::engine {

struct Session;

inline constexpr std::uint64_t kMaxPictureBytes = 209'715'200;

// Stores the bytes (identical bytes already there are reused), sizes the picture at 96 dpi within
// the first section's text width and inserts it inline at the caret. {"media", "width", "height"}.
[[nodiscard]] Result<json::Value> insert_picture_bytes(Session& session, std::vector<std::uint8_t> bytes,
                                                       std::optional<float> width, std::string alt);

// The handler of insert.picture: {"data": base64} or {"path": file}, with "width" and "alt";
// neither asks the interface for its picture dialog. Paste Special's pictures come through here.
[[nodiscard]] Result<json::Value> insert_picture(Session& session, const json::Value& params);

[[nodiscard]] std::span<const CommandSpec> picture_insert_commands();
[[nodiscard]] std::span<const CommandSpec> shape_insert_commands();

}
