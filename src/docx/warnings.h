#pragma once

#include <string_view>

namespace calvera::docx {

// Where the package layer's warnings go (an entry skipped, a relationships part that does not
// parse). The program installs a sink that forwards to its log; without one they are dropped.
using WarningSink = void (*)(std::string_view target, std::string_view message);

void set_warning_sink(WarningSink sink);
void warn(std::string_view target, std::string_view message);

inline constexpr std::string_view kPackageLogTarget = "scribova_docx::package";

}
