#pragma once

// Commands that change where paragraphs stand in the outline: promoting and demoting headings and
// list paragraphs, moving paragraphs past their neighbours, and sorting them by their text.

#include "doc/document.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <cstdint>
#include <functional>
#include <string>

namespace calvera::engine {

struct Session;

// "Heading{level}", adding the heading style and its linked character style from the built-in
// sheet when the document has no such style.
[[nodiscard]] std::string ensure_heading_style(Session& session, std::uint32_t level);
// With a heading, the paragraph takes the heading style of the level (0 counts as 1, above 9 as 9);
// without one it loses its style. Either way its direct outline level goes.
[[nodiscard]] Result<void> set_heading_level(Session& session, doc::StoryRef story, const doc::BlockPath& path,
                                             bool heading, std::uint32_t level);

// After blocks moved: both selection ends remapped, made valid, the caret's remembered column
// forgotten; answers the selection.
[[nodiscard]] json::Value settle_moved_selection(Session& session, const std::function<void(doc::Pos&)>& remap);

[[nodiscard]] Result<json::Value> para_move_up(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_move_down(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_promote(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_demote(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> para_sort(Session& session, const json::Value& params);

}
