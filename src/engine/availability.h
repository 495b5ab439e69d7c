#pragma once

#include <optional>
#include <string_view>

namespace calvera::engine {

// A command's availability function: given the session (read only), nothing when the command can
// run, else a static reason that the executor reports as "not available: {id}: {reason}".
using AvailabilityReason = std::optional<std::string_view>;

// The availability test of most commands: never a reason. Generic, so that it converts to the
// availability function pointer of any command record without naming the session type here.
inline constexpr auto always_available = [](const auto& /* session */) -> AvailabilityReason { return std::nullopt; };

}
