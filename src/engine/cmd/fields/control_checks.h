#pragma once

// What content controls ask of ordinary editing: the check before text goes in at the selection,
// the refusal of paragraph breaks in single-line controls, and the lock check of a range that is
// about to be deleted.

#include "doc/control.h"
#include "doc/document.h"
#include "doc/props/props.h"
#include "engine/command_error.h"

#include <optional>
#include <string_view>

namespace calvera::engine {

struct Session;

inline constexpr std::string_view kControlContentsLocked = "The contents of this content control can't be edited.";
inline constexpr std::string_view kControlNotDeletable = "This content control can't be deleted.";

// The character properties new contents of the control take: the run at the content start (at the
// start marker of an empty control), or the paragraph mark's, without the placeholder's style.
[[nodiscard]] doc::CharProps control_content_props(const Session& session, const doc::ControlEntry& entry);
// The properties in the placeholder's character style, which the style sheet gains when it lacks it.
[[nodiscard]] doc::CharProps placeholder_props(Session& session, doc::CharProps props);
// What a control of the kind shows while its own placeholder text is empty; empty for the kinds
// that show none.
[[nodiscard]] std::string_view default_placeholder(const doc::ContentControl& control);

// Before text is inserted at the selection. A caret at the inner edge of a protected control first
// steps outside it. A refusal changes nothing in the document. A control showing its placeholder
// gets the placeholder selected and its flag cleared, and the answer is the character properties
// the new contents take in place of the typing properties; otherwise the answer is none.
[[nodiscard]] Result<std::optional<doc::CharProps>> content_control_edit_check(Session& session);
// True when the focus lies in a plain-text control without multiLine, a check box or a drop-down.
[[nodiscard]] bool control_refuses_line_break(const Session& session);
// Refuses deleting the range when it would remove a control locked against deletion, or change
// the contents of one whose contents are locked; a range that only meets such contents at an
// edge passes.
// After a deletion: a control the deletion left empty shows its placeholder again, with the caret
// before it.
[[nodiscard]] Result<void> restore_control_placeholder(Session& session);
// Refuses a command that rewrites the range as a whole when the range reaches into the contents of
// a control whose contents are locked; touching such contents at one edge passes.
[[nodiscard]] Result<void> check_control_contents_locked(const Session& session, const doc::Pos& start,
                                                         const doc::Pos& end);
[[nodiscard]] Result<void> check_content_control_locks(const Session& session, const doc::Pos& start,
                                                       const doc::Pos& end);

}
