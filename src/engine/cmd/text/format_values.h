#pragma once

// The character formatting handlers beyond toggles and sizes: colours, highlight and shading, the
// three measures, character styles and whole property sets, clearing and resetting, the case of
// letters, and the formatting report at the selection.

#include "engine/command_error.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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


}

namespace calvera::engine {

enum class EnclosureShape : std::uint8_t { Circle, Square, Triangle, Diamond };
enum class EnclosureStyle : std::uint8_t { Shrink, Enlarge };

struct Enclosure {
    std::string text;
    EnclosureStyle style = EnclosureStyle::Shrink;
    EnclosureShape shape = EnclosureShape::Circle;

    friend bool operator==(const Enclosure&, const Enclosure&) = default;
};

// Trimmed, ASCII case ignored.
[[nodiscard]] std::optional<EnclosureShape> parse_enclosure_shape(std::string_view text);
[[nodiscard]] std::optional<EnclosureStyle> parse_enclosure_style(std::string_view text);
// "eq \o\ac(○,text)", the text's ( ) , ; \ escaped, and " \* enlarge" for the enlarge style.
[[nodiscard]] std::string enclosed_chars_field_code(const Enclosure& enclosure);
[[nodiscard]] std::optional<Enclosure> parse_enclosed_chars_field(std::string_view instruction);
// One character of any width, or two of which neither is wide; no control or object characters.
[[nodiscard]] bool enclosed_text_fits(std::string_view text);

// What "format.enclose" would take at the selection: the enclosed characters there, or the
// selected characters when they can be enclosed (as Shrink in a circle); none otherwise.
[[nodiscard]] std::optional<Enclosure> enclosure_at_selection(const Session& session);

[[nodiscard]] Result<json::Value> format_enclose(Session& session, const json::Value& params);

}
