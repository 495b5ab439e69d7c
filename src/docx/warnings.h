#pragma once

// The DOCX code warns through the process log's facade (an entry skipped, a relationships part
// that does not parse): these are its names in this module, and the package layer's target.

#include "base/log.h"

#include <string_view>

namespace calvera::docx {

using base::log::CollectedWarnings;
using base::log::set_warning_sink;
using base::log::WarningSink;

// What the DOCX reader passed over is collected for whoever opened the document.
inline void warn(std::string_view target, std::string_view message) { base::log::reader_warning(target, message); }

inline constexpr std::string_view kPackageLogTarget = "scribova_docx::package";

}
