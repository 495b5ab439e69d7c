#pragma once

// Paragraph formatting: one edit applied to every paragraph the selection touches, the resolved
// formatting of the caret's paragraph that toggles decide from, and the "para." command list.

#include "doc/document.h"
#include "doc/props/props.h"
#include "doc/props/resolved.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <functional>
#include <span>
#include <vector>

namespace calvera::engine {

struct Session;

using ParaEdit = std::function<void(doc::ParaProps&)>;

// The selected cells' paragraphs, else those of the selection, less a last paragraph that the
// selection only reaches at its very start.
[[nodiscard]] std::vector<doc::BlockPath> paragraphs_to_update(const Session& session);
// Applies the edit to each selected paragraph in order and renews its stamp; answers the selection.
[[nodiscard]] Result<json::Value> update_selected_paragraphs(Session& session, const ParaEdit& edit);
// The innermost table around the caret and every paragraph in it take the direction; nothing
// happens outside a table.
[[nodiscard]] Result<void> set_table_direction(Session& session, bool rtl);
// The resolved format of the focus paragraph, or of the last paragraph really selected when a
// forward selection ends at the start of the next one.
[[nodiscard]] doc::ResolvedParaFormat caret_para_format(const Session& session);

[[nodiscard]] std::span<const CommandSpec> para_commands();

}
