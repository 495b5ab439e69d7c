#pragma once

// The list commands of the paragraph list: bullets, numbering and multilevel lists, list levels,
// restarting and setting the numbering, indent steps, and the definition of multilevel lists by
// JSON description.

#include "doc/lists/numbering.h"
#include "doc/styles/style.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <optional>
#include <span>

namespace calvera::engine {

struct Session;

[[nodiscard]] Result<json::Value> para_indent(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_outdent(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_bullets(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_numbering(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_multilevel(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_list_level(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_restart_numbering(Session& session, const json::Value& params);

struct ListLevelInfo {
    bool bullet = false;
    bool numbered = false;
    bool multilevel = false;  // some level is legal or shows the number of another level

    friend bool operator==(const ListLevelInfo&, const ListLevelInfo&) = default;
};
// What the ribbon shows for a paragraph's list; all false outside a list.
[[nodiscard]] ListLevelInfo numbering_level_info(const doc::Numbering& numbering, std::optional<doc::NumRef> ref);

// The formatting a style sets itself (not through its parent), for style lists.
[[nodiscard]] json::Value style_format_summary(const doc::Style& style);

// One level in the JSON form of "list.define" and "list.get".
[[nodiscard]] json::Value level_to_json(const doc::Level& level);
// The level with one "levels" entry of "list.define" applied; `index` is the level's own index.
[[nodiscard]] doc::Level apply_level_params(doc::Level level, std::uint8_t index, const json::Value& entry);
// The list of the focus paragraph, directly or through its paragraph style; none outside a list.
[[nodiscard]] std::optional<std::uint32_t> caret_list_id(const Session& session);

// "list.define", "list.get".
[[nodiscard]] std::span<const CommandSpec> list_commands();
// "para.setNumberingValue", "para.defineBullet", "para.defineNumber".
[[nodiscard]] std::span<const CommandSpec> numbering_tool_commands();

}
