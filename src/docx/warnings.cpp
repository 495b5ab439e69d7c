#include "docx/warnings.h"

#include "base/log.h"

#include <atomic>

namespace calvera::docx {

namespace {
std::atomic<WarningSink> g_sink{nullptr};
}

void set_warning_sink(WarningSink sink)
{
    g_sink.store(sink, std::memory_order_release);
}

void warn(std::string_view target, std::string_view message)
{
    if (auto sink = g_sink.load(std::memory_order_acquire))
        sink(target, message);
    else
        base::log::warn(target, message);
}

}
