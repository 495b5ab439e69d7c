#pragma once

// The title, author and the other summary properties Word keeps in its own stream.

#include "docbin/bytes_le.h"
#include "doc/document.h"

#include <optional>

namespace calvera::docbin {

inline constexpr std::size_t kMaxSummaryBytes = 0x200000;

// From the bytes of the "\x05SummaryInformation" stream; none when they are no usable property set.
[[nodiscard]] std::optional<doc::CoreProps> read_summary_info(ByteSpan stream);

}
