#pragma once

// One counter for everything that can change which words and ranges are marked: the personal
// dictionary, the ignore list, rule switches, dictionary folders, spelling answers. Layout keeps
// the value it marked a paragraph with and marks it again once the counter has moved.

#include <cstdint>

namespace calvera::proof {

[[nodiscard]] std::uint64_t proofing_generation();
void bump_proofing_generation();

}
