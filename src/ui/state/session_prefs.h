#pragma once

// The session's own preferences (the Options record, the author and initials, checking spelling
// as you type, and the view switches the Options pages set) kept in the interface settings file
// under "prefs", so that what the Options pages change survives a restart. They are written as
// the parameters of the commands that set them and replayed through those commands at start-up,
// so a stored value goes through the same checks as a typed one.

#include "engine/session.h"
#include "ui/state/ui_state.h"

namespace calvera::ui {

inline constexpr std::string_view kSessionPrefsKey = "prefs";

// {"options": <"file.options" parameters>, "view": {"view.ruler": bool, …}, "commands": {<id>:
// <its parameters>} for the numerals, language detection and Read Aloud's speed and citations,
// "voices": [<"readAloud.voice" parameters>]} of the session now.
[[nodiscard]] json::Value session_prefs_json(const engine::Session& session);

// Stores `session_prefs_json` in `ui`.
void store_session_prefs(UiState& ui, const engine::Session& session);

// Replays the stored preferences on the session, gives it the AutoSave switch of the save
// settings, and hands the chosen spelling program to the spelling engines. A value the commands refuse (a folder that is
// gone, a key of a later build) is skipped alone; the rest are taken. Returns the keys skipped.
std::vector<std::string> apply_session_prefs(const UiState& ui, engine::Session& session);

}
