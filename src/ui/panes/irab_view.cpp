#include "ui/panes/irab_view.h"

#include "base/arabic_letters.h"
#include "base/chan.h"
#include "base/log.h"
#include "base/resource_dir.h"
#include "base/thread.h"
#include "ui/panes/irab_rule_readings.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

namespace calvera::ui {
namespace {

// A paragraph is analysed only after it has been asked for this long: while a text keeps changing
// under the writer's fingers, each new text waits its own turn.
constexpr std::chrono::milliseconds kSettle{200};
constexpr std::size_t kJobQueue = 128;

struct Key {
    std::string text;
    std::uint64_t generation = 0;
    std::string pack;

    friend bool operator<(const Key& a, const Key& b)
    {
        return std::tie(a.generation, a.pack, a.text) < std::tie(b.generation, b.pack, b.text);
    }
    friend bool operator==(const Key&, const Key&) = default;
};

struct Entry {
    IrabLoadState state = IrabLoadState::NotReady;  // NotReady: pending
    std::shared_ptr<const engine::IrabAnalysis> analysis;
    std::shared_ptr<const std::vector<GrammarRuleReading>> rule_readings;
    std::chrono::steady_clock::time_point requested_at;
    bool claimed = false;
};

struct Cache {
    std::mutex mutex;
    std::map<Key, Entry> entries;
    std::deque<Key> recency;  // oldest first; a key may stand more than once
    std::optional<std::string> pack_override;
    std::optional<base::chan::Sender<Key>> jobs;
    bool worker_failed = false;
};

std::atomic<std::uint64_t> g_generation{1};
std::atomic<std::uint64_t> g_changes{0};

// Never destroyed: the worker, which is detached, may still be using it while the program ends.
Cache& cache()
{
    static Cache* const instance = new Cache;
    return *instance;
}

std::string pack_path(const Cache& c)
{
    if (c.pack_override)
        return *c.pack_override;
    // The program's folder does not move while it runs; asking the system every frame would.
    static const std::string installed = [] {
        const std::optional<std::string> resources = base::current_resource_dir();
        return resources ? (std::filesystem::path(*resources) / engine::kIrabGrammarPackPath).string() : std::string();
    }();
    return installed;
}

// The oldest entries go beyond the cache's size. The recency list holds a key once for every time
// it was asked for, so it is folded down to each key's latest place before it outgrows the cache.
void trim(Cache& c)
{
    if (c.recency.size() > 4 * kIrabCacheEntries) {
        std::deque<Key> latest;
        std::map<Key, bool> kept;
        for (auto it = c.recency.rbegin(); it != c.recency.rend(); ++it) {
            if (kept.try_emplace(*it, true).second)
                latest.push_front(*it);
        }
        c.recency = std::move(latest);
    }
    while (c.entries.size() > kIrabCacheEntries && !c.recency.empty()) {
        c.entries.erase(c.recency.front());
        c.recency.pop_front();
    }
}

void worker(base::chan::Receiver<Key> jobs)
{
    std::string open_path;
    std::shared_ptr<const engine::IrabGrammar> grammar;
    // Loaded here, with the grammar, so hashing the pack never holds up a frame.
    std::shared_ptr<const orq::grammar::GrammarEngine> rules;
    IrabLoadState failure = IrabLoadState::DictionaryMissing;
    while (std::optional<Key> key = jobs.recv()) {
        {
            std::lock_guard lock(cache().mutex);
            auto found = cache().entries.find(*key);
            if (found == cache().entries.end() || !found->second.claimed)
                continue;
        }
        if (!grammar || open_path != key->pack) {
            open_path = key->pack;
            grammar.reset();
            rules.reset();
            std::error_code error;
            if (key->pack.empty() || !std::filesystem::is_regular_file(key->pack, error)) {
                failure = IrabLoadState::DictionaryMissing;
            } else if (auto opened = engine::IrabGrammar::open(key->pack)) {
                grammar = std::move(*opened);
                // Only a pack that opened is offered to the rules, which take nothing but their own revision.
                rules = load_grammar_rules_engine(key->pack);
            } else {
                failure = IrabLoadState::DictionaryUnusable;
                base::log::warn("calvera_ui::irab", "I'rab dictionary unavailable: " + opened.error());
            }
        }
        std::shared_ptr<const engine::IrabAnalysis> analysis;
        if (grammar)
            analysis = std::make_shared<const engine::IrabAnalysis>(engine::analyse_irab_paragraph(*grammar, key->text));
        std::shared_ptr<const std::vector<GrammarRuleReading>> rule_readings;
        if (analysis && rules)
            rule_readings = std::make_shared<const std::vector<GrammarRuleReading>>(grammar_rule_readings(*rules, key->text));
        std::lock_guard lock(cache().mutex);
        auto found = cache().entries.find(*key);
        if (found == cache().entries.end())
            continue;
        found->second.claimed = false;
        found->second.state = analysis ? IrabLoadState::Ready : failure;
        found->second.analysis = std::move(analysis);
        found->second.rule_readings = std::move(rule_readings);
        g_changes.fetch_add(1);
    }
}

// With the cache locked.
bool offer(Cache& c, const Key& key)
{
    if (!c.jobs && !c.worker_failed) {
        auto channel = base::chan::bounded<Key>(kJobQueue);
        // The thread's body must be copyable, and a receiver is not.
        auto receiver = std::make_shared<base::chan::Receiver<Key>>(std::move(channel.receiver));
        if (base::spawn_thread("nv-irab-view", [receiver] { worker(std::move(*receiver)); }))
            c.jobs = std::move(channel.sender);
        else
            c.worker_failed = true;
    }
    return c.jobs && c.jobs->try_send(key);
}

}

void set_irab_grammar_pack(std::optional<std::string> path)
{
    {
        std::lock_guard lock(cache().mutex);
        cache().pack_override = std::move(path);
    }
    irab_view_refresh();
}

std::string irab_grammar_pack()
{
    std::lock_guard lock(cache().mutex);
    return pack_path(cache());
}

bool irab_view_request(std::span<const std::string> texts)
{
    Cache& c = cache();
    std::unique_lock lock(c.mutex, std::try_to_lock);
    // Another thread holds the cache: the caller's next frame asks again.
    if (!lock.owns_lock())
        return true;
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t generation = g_generation.load();
    const std::string pack = pack_path(c);
    bool waiting = false;
    for (std::size_t i = 0; i < texts.size() && i < kIrabRequestTexts; ++i) {
        const std::string& text = texts[i];
        if (text.size() > engine::kIrabMaxParagraphBytes || !base::has_arabic_letter(text))
            continue;
        Key key{text, generation, pack};
        auto [found, inserted] = c.entries.try_emplace(key);
        Entry& entry = found->second;
        if (inserted)
            entry.requested_at = now;
        c.recency.push_back(key);
        if (entry.state == IrabLoadState::NotReady && !entry.claimed && now - entry.requested_at >= kSettle) {
            entry.claimed = true;
            if (!offer(c, key)) {
                entry.claimed = false;
                // No worker at all: the paragraph is refused until its key changes. A full queue
                // only delays it to a later request.
                if (!c.jobs)
                    entry.state = IrabLoadState::Refused;
            }
        }
        if (entry.state == IrabLoadState::NotReady)
            waiting = true;
    }
    trim(c);
    return waiting;
}

IrabLoaded irab_view_load(std::string_view text)
{
    if (text.size() > engine::kIrabMaxParagraphBytes)
        return {IrabLoadState::Refused, nullptr};
    Cache& c = cache();
    std::unique_lock lock(c.mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return {};
    Key key{std::string(text), g_generation.load(), pack_path(c)};
    auto found = c.entries.find(key);
    if (found == c.entries.end())
        return {};
    c.recency.push_back(std::move(key));
    trim(c);
    return {found->second.state, found->second.analysis, found->second.rule_readings};
}

void irab_view_refresh()
{
    g_generation.fetch_add(1);
    g_changes.fetch_add(1);
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    std::erase_if(c.entries, [](const auto& item) { return item.second.state == IrabLoadState::NotReady; });
    std::erase_if(c.recency, [&](const Key& key) { return !c.entries.contains(key); });
}

std::uint64_t irab_view_changes() { return g_changes.load(); }

}
