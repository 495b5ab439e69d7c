#pragma once

// The File tab's Info, New and Save As commands of the tools list: version history, a new document
// from a template, saving as a template, the AutoSave switch, the compatibility check and sharing.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

// "file.versions", "file.newFromTemplate", "file.saveTemplate", "file.autosave",
// "file.compatibility" and "file.share".
[[nodiscard]] std::span<const CommandSpec> versions_commands();
[[nodiscard]] std::span<const CommandSpec> file_info_commands();

}
