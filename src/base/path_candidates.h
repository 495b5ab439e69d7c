#pragma once

// Installed data can lie in several places (the installation's resources, the user's folders);
// these pick the first place in a list that holds what is looked for.

#include <optional>
#include <string>
#include <vector>

namespace calvera::base {

// The first candidate that names an existing regular file, links followed; a missing path, a
// folder, a device or a path that cannot be examined is passed over without a word.
[[nodiscard]] std::optional<std::string> first_regular_file(std::vector<std::string> candidates);

}
