#pragma once

// The Read Aloud commands: start reading a scope, pause and resume, step by sentence, stop, the
// speed, leaving citations out, the state, a language's voice and following the text. None of
// them changes the document; each answers with the reader's status.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

struct Session;
class ReadAloudController;

// The session's reader, made on first use.
[[nodiscard]] ReadAloudController& session_reader(Session& session);

[[nodiscard]] std::span<const CommandSpec> read_aloud_commands();

}
