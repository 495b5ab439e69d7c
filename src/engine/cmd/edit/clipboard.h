#pragma once

// The clipboard commands of the "edit." list: cut, copy, the paste variants, Paste Special and the
// Clipboard pane. The engine keeps its own clipboard in the session (the last copy in the model's
// form, its plain text and HTML, and a ring of recent copies); what the system clipboard holds
// arrives as the paste commands' "text", "html", "rtf" and "picture" parameters, and copy answers
// with the flavours that go back to it. The system clipboard itself is the desktop's.

#include "doc/edit/fragment_blocks.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::engine {

struct Session;

// Copies the selection into the session's clipboard (text, HTML, fragment and ring).
void copy_selection(Session& session);
// The RTF form of the clipboard's content, for hosts that offer it besides text and HTML; empty
// without a clipboard fragment.
[[nodiscard]] std::string clipboard_rtf(const Session& session);
// The model's own JSON form of the clipboard's content (the copied blocks in a document with the
// source's styles, lists, notes and pictures), so a paste in another of our programs gives the
// same blocks; empty without a clipboard fragment. Pasted back through the "model" parameter.
[[nodiscard]] std::string clipboard_model_json(const Session& session);
// The part of clipboard HTML to read: between the offsets of a "Version:" header when they are
// sound, else from the first "<".
[[nodiscard]] std::string_view cf_html_fragment(std::string_view html);
// What a paste inserts: the session's own copy, our own form from another program ("model"), the
// HTML, the RTF or the text, in that order of preference.
[[nodiscard]] Result<doc::Fragment> paste_source(Session& session, const json::Value& params);
// Words split at white space and object characters, joined by single spaces, at most 120
// characters and an ellipsis.
[[nodiscard]] std::string clipboard_preview(std::string_view text);

[[nodiscard]] std::span<const CommandSpec> clipboard_commands();
[[nodiscard]] std::span<const CommandSpec> paste_special_commands();

}
