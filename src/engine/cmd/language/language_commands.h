#pragma once

// The language commands: the document's proofing-language setting (detection, scope, pinned
// language, Arabic register), kept with the document as a custom property, and three session
// switches (proofing-language detection, detection of the variety, loose Arabic search).

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> language_commands();

}
