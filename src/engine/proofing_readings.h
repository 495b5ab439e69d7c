#pragma once

// Hands the proofing readings worker the way to open the Arabic readings dictionary, which lives
// in a layer proofing cannot reach.

#include "proof/hunspell/arabic_readings_worker.h"

#include <optional>
#include <string>

namespace calvera::engine {

// The readings dictionary installed below the resource folder (or in the user's data folder) that
// holds the data set the build pins, opened as the worker uses it; none where there is no such data
// set. The installed opener passes the running program's resource folder.
[[nodiscard]] std::optional<proof::hunspell::ReadingsSource> open_installed_readings(const std::optional<std::string>& resource_dir);

// Once per process; every later call does nothing.
void install_arabic_readings_opener();

}
