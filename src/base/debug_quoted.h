#pragma once

#include <string>
#include <string_view>

namespace calvera::base {

// The text between double quotes as a debugger shows a string: quotes and backslashes escaped by a
// backslash, \n \r \t for those controls and \u{hex} for the other control characters; every other
// byte as it is.
[[nodiscard]] std::string debug_quoted(std::string_view text);

}
