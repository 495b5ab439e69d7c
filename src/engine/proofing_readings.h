#pragma once

// Hands the proofing readings worker the way to open the Arabic readings dictionary, which lives
// in a layer proofing cannot reach.

#include <optional>
#include <string>
#include <vector>

namespace calvera::engine {

// The folders the readings dictionary is looked for in, in order: below the program's resources,
// then below the user's data folder.
[[nodiscard]] std::vector<std::string> arabic_readings_folders(const std::optional<std::string>& resource_dir);
// Once per process; every later call does nothing.
void install_arabic_readings_opener();

}
