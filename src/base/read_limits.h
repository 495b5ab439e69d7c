#pragma once

#include <cstdint>

namespace calvera::base {

// The text one read of a document may build, whatever the format: the stories of a package
// together, or a text file decoded to UTF-8. Readers of every format bound their text by it, so
// that no file opens to far more text than any real document holds.
inline constexpr std::uint64_t kMaxReadTextBytes = 268'435'456;

}
