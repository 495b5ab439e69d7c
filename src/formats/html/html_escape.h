#pragma once

// The one text escaper of everything written as HTML: element text, attribute values and the
// clipboard fragment. Only what would end text or an attribute is replaced; non-ASCII characters
// stay UTF-8, never numeric references.

#include <string>
#include <string_view>

namespace calvera::formats::html {

// The double quote, "&", "<" and ">" as their named references; form feed and shift out dropped;
// everything else, the apostrophe included, copied.
[[nodiscard]] std::string escape_html(std::string_view text);

}
