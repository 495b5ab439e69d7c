#pragma once

#include <string_view>

namespace calvera::docx {

// The package layer's warnings (an entry skipped, a relationships part that does not parse) go to
// the process log under their target. A sink set here takes them instead, for tests that look at
// them; nullptr gives them back to the log.
using WarningSink = void (*)(std::string_view target, std::string_view message);

void set_warning_sink(WarningSink sink);
void warn(std::string_view target, std::string_view message);

inline constexpr std::string_view kPackageLogTarget = "scribova_docx::package";

}
