#include "xml/xml_parse_internal.h"

#include "base/thread.h"
#include "base/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::xml::parse_detail {

struct Stretch {
    std::size_t begin = 0;
    std::size_t end = 0;
    ParseReport report;
    std::unique_ptr<TreeParser> parser;
    bool read = false;
    bool done = false;
};

struct StretchWork {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> cancel{false};
    std::vector<Stretch> stretches;  // sized before the first task is queued
    // Stretch i is task i; the joining parser's alone. A stretch no worker has started by the time
    // the join reaches it is read by the joining thread.
    base::TaskGroup tasks;
};

namespace {

void read_stretch(StretchWork& work, std::size_t index, std::string_view text, std::vector<Binding> scope,
                  const NamespaceTables& tables, std::size_t max_elements)
{
    Stretch& stretch = work.stretches[index];
    bool read = false;
    try {
        stretch.parser = std::make_unique<TreeParser>(text.substr(0, stretch.end), stretch.begin, std::move(scope),
                                                      tables, stretch.report, max_elements, work.cancel);
        read = stretch.parser->parse_stretch();
    } catch (...) {
        // Whatever stopped the reading (memory, most likely), the joining parser reads the stretch
        // itself; the thread must still say it is done, or the join would wait for it for ever.
        read = false;
    }
    const std::lock_guard lock(work.mutex);
    stretch.read = read;
    stretch.done = true;
    work.changed.notify_all();
}

}

TreeParser::~TreeParser()
{
    if (!m_work)
        return;
    // The stretches view the input and the tables, which may go as soon as this returns.
    m_work->cancel.store(true, std::memory_order_relaxed);
    m_work->tasks.wait();
}

// Just after the root's start tag: the rest of a long input is cut into stretches at start tags,
// each read by a thread of its own while this one reads the first. A cut may fall anywhere in the
// tree, even inside a comment or an attribute's value; joining finds out and this parser then
// reads that stretch itself, so the tree is always the one a single reading makes.
void TreeParser::plan_stretches(std::size_t from)
{
    const std::size_t length = m_n - from;
    const std::size_t count = std::min(m_threads, length / m_stretch_bytes);
    m_threads = 1;
    if (count < 2)
        return;
    std::vector<std::size_t> begins;
    for (std::size_t i = 1; i < count; ++i) {
        const std::size_t at = from + length / count * i;
        const std::size_t begin = next_start_tag(begins.empty() ? at : std::max(at, begins.back() + 1));
        if (begin == std::string_view::npos)
            break;
        begins.push_back(begin);
    }
    if (begins.empty())
        return;
    auto work = std::make_shared<StretchWork>();
    work->stretches.resize(begins.size());
    for (std::size_t i = 0; i < begins.size(); ++i) {
        work->stretches[i].begin = begins[i];
        work->stretches[i].end = i + 1 < begins.size() ? begins[i + 1] : m_n;
    }
    m_work = work;
    m_root_scope = m_builder.scope_mark();
    m_next_stretch = 0;
    m_next_begin = begins.front();
    const std::string_view text(m_s, m_n);
    // The tasks hold the work by a plain pointer: this parser keeps it and waits for them before
    // it goes.
    for (std::size_t i = 0; i < begins.size(); ++i) {
        work->tasks.run([w = work.get(), i, text, scope = m_builder.scope(), tables = &m_tables,
                         max_elements = m_max_elements]() mutable {
            read_stretch(*w, i, text, std::move(scope), *tables, max_elements);
        });
    }
}

// At `s`, a start tag at or past the next stretch's beginning. True when the stretch joined the
// tree and `s` is moved to its end; false when this parser reads on by itself, as it does
// where the stretch's reading cannot stand for its own: the stretch began inside a token, under
// declarations of an element between the root and it, or met what needs the context it lacked.
bool TreeParser::join_stretch(std::size_t& s)
{
    std::vector<Stretch>& stretches = m_work->stretches;
    while (m_next_stretch < stretches.size() && stretches[m_next_stretch].begin < s)
        ++m_next_stretch;
    if (m_next_stretch == stretches.size()) {
        m_next_begin = std::string_view::npos;
        return false;
    }
    Stretch& stretch = stretches[m_next_stretch++];
    m_next_begin = m_next_stretch < stretches.size() ? stretches[m_next_stretch].begin : std::string_view::npos;
    if (stretch.begin != s || m_builder.scope_mark() != m_root_scope)
        return false;
    m_work->tasks.wait(m_next_stretch - 1);
    {
        std::unique_lock lock(m_work->mutex);
        m_work->changed.wait(lock, [&] { return stretch.done; });
    }
    if (!stretch.read)
        return false;
    TreeParser& other = *stretch.parser;
    // The bounds as this parser would have met them.
    if (m_elements + other.m_elements > m_max_elements ||
        static_cast<std::ptrdiff_t>(m_open.size()) + other.m_deepest >= static_cast<std::ptrdiff_t>(kMaxXmlNesting))
        return false;
    const std::size_t closing = std::min(other.m_closes.size(), m_open.size());
    for (std::size_t k = 0; k < closing; ++k)
        if (other.m_closes[k].name != m_open[m_open.size() - 1 - k].name)
            return false;

    m_arena->keep(other.m_arena);
    ++m_joined;
    auto take = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            m_pending.emplace_back(std::move(other.m_pending[i]));
    };
    std::size_t from = 0;
    for (const StretchClose& close : other.m_closes) {
        take(from, close.pending);
        from = close.pending;
        close_element();
        if (m_open.empty()) {
            // The root's end: nothing after it is read.
            m_elements += close.elements;
            s = stretch.end;
            stretch.parser.reset();
            return true;
        }
    }
    const std::size_t base = m_pending.size();
    take(from, other.m_pending.size());
    for (const Open& open : other.m_open)
        m_open.push_back({open.name, nullptr, m_root_scope, base + open.slot - from});
    m_elements += other.m_elements;
    s = stretch.end;
    // What the stretch held of its children is all here now: gone at once, the lists of a long
    // input are not held twice over to the end of the parse.
    stretch.parser.reset();
    return true;
}

}

namespace calvera::xml {

void release_aside(XmlNode tree)
{
    auto held = std::make_shared<XmlNode>(std::move(tree));
    (void)base::spawn_thread("xml release", [held = std::move(held)]() mutable { held.reset(); });
}

std::size_t default_parse_threads()
{
    static const std::size_t threads = std::clamp<std::size_t>(base::worker_count(), 1, 8);
    return threads;
}

}
