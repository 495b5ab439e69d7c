#pragma once

// The character formatting handlers beyond toggles and sizes: colours, highlight and shading, the
// three measures, character styles and whole property sets, clearing and resetting, the case of
// letters, and the formatting report at the selection.

#include "engine/command_error.h"
#include "json/value.h"

namespace calvera::engine {

struct Session;

[[nodiscard]] Result<json::Value> format_color(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> format_highlight(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> format_shading(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> format_change_case(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> format_clear(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> format_reset_char(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> format_spacing(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> format_scale(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> format_position(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> format_char_style(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> format_set(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> format_font_dialog(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> format_state(Session& session, const json::Value& params);

// What "format.state" answers: the shared character formatting of the selection and the paragraph
// style at the focus.
[[nodiscard]] json::Value formatting_state_json(const Session& session);

}
