#pragma once

#include <cstdint>

namespace calvera::doc {

// A fresh paragraph change stamp from the one process-wide counter (starting at 1). Stamps are
// unique within the process and a later one is always larger, so the layout cache can key on them
// without ever seeing a stale match.
[[nodiscard]] std::uint64_t take_paragraph_stamp();

}
