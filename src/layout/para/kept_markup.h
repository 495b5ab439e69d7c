#pragma once

// What layout reads of markup a reader kept whole (form data, ruby): that markup comes from our own
// XML writer, so its texts escape only the five predefined entities.

#include <string>
#include <string_view>

namespace calvera::layout {

// The text with "&amp;", "&lt;", "&gt;", "&quot;" and "&apos;" turned back into their characters;
// any other ampersand stays as it is.
[[nodiscard]] std::string unescape_kept_text(std::string_view text);

}
