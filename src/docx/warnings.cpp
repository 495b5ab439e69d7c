/*
 * Routes a warning to the installed sink or else to the process log, and also records it in the
 * innermost CollectedWarnings on the current thread.
 */
#include "docx/warnings.h"

#include "base/log.h"

#include <atomic>

namespace calvera::docx {

namespace {
std::atomic<WarningSink> g_sink{nullptr};
thread_local CollectedWarnings* t_capture = nullptr;
// A damaged package can fail the same way in every entry; the user needs the first few.
constexpr std::size_t kMaxCapturedWarnings = 100;
}

// Scopes form a stack per thread and must end in reverse order, on the thread that opened them.
CollectedWarnings::CollectedWarnings() : m_outer(t_capture) { t_capture = this; }

CollectedWarnings::~CollectedWarnings() { t_capture = m_outer; }

void set_warning_sink(WarningSink sink)
{
    g_sink.store(sink, std::memory_order_release);
}

void warn(std::string_view target, std::string_view message)
{
    if (auto sink = g_sink.load(std::memory_order_acquire)) {
        sink(target, message);
    } else if (t_capture) {
        base::log::info(target, message);
    } else {
        base::log::warn(target, message);
    }
    if (t_capture && t_capture->m_messages.size() < kMaxCapturedWarnings)
        t_capture->m_messages.emplace_back(message);
}

}
