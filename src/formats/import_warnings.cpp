#include "formats/import_warnings.h"

#include "base/log.h"

#include <algorithm>

namespace calvera::formats {

namespace {
thread_local ImportWarnings* t_capture = nullptr;
// Every table of a long file may be cut the same way; the user needs the first few.
constexpr std::size_t kMaxCapturedWarnings = 100;
}

ImportWarnings::ImportWarnings() : m_outer(t_capture) { t_capture = this; }

ImportWarnings::~ImportWarnings() { t_capture = m_outer; }

void import_warning(std::string_view message)
{
    if (!t_capture) {
        base::log::warn(kImportLogTarget, message);
        return;
    }
    auto& kept = t_capture->m_messages;
    if (kept.size() < kMaxCapturedWarnings && std::find(kept.begin(), kept.end(), message) == kept.end()) {
        base::log::info(kImportLogTarget, message);
        kept.emplace_back(message);
    }
}

}
