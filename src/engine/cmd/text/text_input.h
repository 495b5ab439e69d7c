#pragma once

// All text entry goes through two routines: insert_text_at_caret for typed or pasted text, and
// new_paragraph_at for Enter. Every way of entering text then handles selections, tracked changes,
// list items and paragraph styles the same way.

#include "doc/document.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <string_view>

namespace calvera::engine {

struct Session;

// Whether Enter in an empty list item leaves the list instead of starting a new item.
enum class EndLists : bool { No, Yes };

// Puts the text at the caret, replacing a non-empty selection; U+2029 and carriage returns start
// new paragraphs, vertical tabs become line feeds. Leaves the caret after the text. Pieces
// inserted before a failure stay: the executor's rollback covers the whole command.
[[nodiscard]] Result<void> insert_text_at_caret(Session& session, std::string_view text, EndLists end_lists);
// Enter at the position; returns where typing continues.
[[nodiscard]] Result<doc::Pos> new_paragraph_at(Session& session, const doc::Pos& pos, EndLists end_lists);

// The parameters of "text.insert".
inline constexpr ParamSpec kInsertParams[] = {
    {.name = "text", .type = ParamType::String, .required = true},
    {.name = "raw", .type = ParamType::Boolean, .fallback = "false",
     .description = "as given, without the typing replacements (quotes, autocorrect)"},
};

// The handlers of "text.insert" and "text.newParagraph".
[[nodiscard]] Result<json::Value> text_insert(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> text_new_paragraph(Session& session, const json::Value& params);

}
