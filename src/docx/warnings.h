#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

// The package layer's warnings (an entry skipped, a relationships part that does not parse) go to
// the process log under their target. A sink set here takes them instead, for tests that look at
// them; nullptr gives them back to the log.
using WarningSink = void (*)(std::string_view target, std::string_view message);

void set_warning_sink(WarningSink sink);
void warn(std::string_view target, std::string_view message);

// While one lives, the warnings of this thread are collected for whoever opened the document (the
// command line prints them, the session's open result lists them) and logged at info level only, so
// a program that echoes warnings from the log does not show each one twice. Scopes nest; the
// innermost collects.
class CollectedWarnings {
public:
    CollectedWarnings();
    ~CollectedWarnings();
    CollectedWarnings(const CollectedWarnings&) = delete;
    CollectedWarnings& operator=(const CollectedWarnings&) = delete;

    [[nodiscard]] std::vector<std::string> take() { return std::move(m_messages); }

private:
    friend void warn(std::string_view target, std::string_view message);
    std::vector<std::string> m_messages;
    CollectedWarnings* m_outer;
};

inline constexpr std::string_view kPackageLogTarget = "scribova_docx::package";

}
