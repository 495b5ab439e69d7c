#pragma once

#include <string>
#include <string_view>

namespace calvera::base {

// The full Unicode lower-case mapping of the root locale: the same result whatever the user's
// language ("I" gives "i" for a Turkish user too). Text ICU cannot map comes back unchanged.
[[nodiscard]] std::string unicode_lower(std::string_view text);

}
