#pragma once

// Hyperlink targets come from documents of any origin. Writers ask before they write one as a live
// link: relative targets and the web and mail schemes only, so a link in an exported file can
// neither run script nor open a local file or a network share.

#include <string>
#include <string_view>

namespace calvera::doc {

// The text without any character at or below U+0020 and without U+007F, wherever they stand.
[[nodiscard]] std::string strip_blank_and_control(std::string_view text);

// Not empty once blanks and controls are removed, not "//" or "\\" at the start, and either no
// scheme before the first ":" or one of "http", "https" and "mailto" in any ASCII case.
[[nodiscard]] bool is_safe_link_target(std::string_view target);

}
