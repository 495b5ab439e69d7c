/*
 * Holds the process's single lexicon pack and loads it on a background thread the first time a
 * query needs it. The state goes from NotStarted to Loading and then to Ready, NotInstalled or
 * Unavailable, and only a reset takes it back. One mutex guards the whole slot, and its condition
 * variable wakes those waiting for a load to end or for loader threads to finish. Locating and
 * opening the pack happen outside that mutex.
 */
#include "engines/cv-grammar/lexicon/slot.h"

#include "base/path_candidates.h"

#include "engines/cv-grammar/lexicon/queries.h"

#include "base/thread.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace calvera::cvgrammar {

namespace {

struct Slot {
    std::mutex lock;
    std::condition_variable changed;
    LexiconState state = LexiconState::NotStarted;
    bool development = false;
    std::shared_ptr<LexiconPack> pack;
    // Counts resets, so that a load started before one does not store its outcome after it.
    std::uint64_t epoch = 0;
    // Loader threads still running; a reset waits for them, so that none outlives what it served.
    int loading_threads = 0;
    LexiconSlotHooks hooks;
};

// Never destroyed: a loader thread may still be running when the program ends.
Slot& slot()
{
    // Initialising a local static is thread-safe, so concurrent first callers get the same slot.
    static Slot* s = new Slot;
    return *s;
}

// Ends a loader thread's count however the load ends.
struct LoaderDone {
    ~LoaderDone()
    {
        Slot& s = slot();
        {
            const std::scoped_lock lock(s.lock);
            --s.loading_threads;
        }
        s.changed.notify_all();
    }
};

struct LoadOutcome {
    LexiconState state = LexiconState::Unavailable;
    std::shared_ptr<LexiconPack> pack;
};

LoadOutcome load_step(const std::function<std::optional<std::string>()>& locate)
{
    // No locator or no path means not installed, whereas a path that cannot be opened as a pack
    // means unavailable.
    const std::optional<std::string> path = locate ? locate() : std::nullopt;
    if (!path)
        return {LexiconState::NotInstalled, nullptr};
    // The proofing layer takes development packs too: its state tells them apart.
    auto opened = open_lexicon_pack(*path, true);
    if (!opened)
        return {LexiconState::Unavailable, nullptr};
    return {LexiconState::Ready, std::make_shared<LexiconPack>(std::move(*opened))};
}

void run_lexicon_load(std::uint64_t epoch)
{
    // Declared first so that it is destroyed last: the thread stays counted until the `loaded`
    // hook has returned. That hook must not call `reset_lexicon_slot`, which would wait for this
    // very thread.
    const LoaderDone done;
    Slot& s = slot();
    std::function<std::optional<std::string>()> locate;
    std::function<void()> loaded;
    {
        const std::scoped_lock lock(s.lock);
        // The hooks are copied under the lock and called without it, so they may query the slot
        // and a slow load does not block readers.
        locate = s.hooks.locate;
        loaded = s.hooks.loaded;
    }
    LoadOutcome outcome = load_step(locate);
    {
        const std::scoped_lock lock(s.lock);
        // A reset has happened since this load began, so the outcome is dropped and `loaded` is
        // not called.
        if (s.epoch != epoch)
            return;
        s.state = outcome.state;
        // Must be read before the next line moves the pack out of `outcome`.
        s.development = outcome.pack && !outcome.pack->meta.shippable;
        s.pack = std::move(outcome.pack);
    }
    s.changed.notify_all();
    if (loaded)
        loaded();
}

void wait_while_loading()
{
    Slot& s = slot();
    // Moves the state on from NotStarted, so the wait only has to watch for Loading to end.
    ensure_lexicon_pack_loading();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::unique_lock lock(s.lock);
    // A timeout is not reported; callers look at the state or the pack afterwards.
    s.changed.wait_until(lock, deadline, [&] { return s.state != LexiconState::Loading; });
}

}

std::optional<std::string> find_lexicon_pack_file(const std::optional<std::string>& resource_dir, const std::optional<std::string>& packs_folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> candidates;
    if (resource_dir && !resource_dir->empty())
        candidates.push_back((fs::path(*resource_dir) / "proofing" / "lex" / kLexiconPackFileName).string());
    if (packs_folder && !packs_folder->empty()) {
        // "/data/packs" leads to "/data/lex/ar-core.pack". A bare "packs" or "./packs" has no
        // parent once normalised and adds no candidate.
        const fs::path parent = fs::path(*packs_folder).lexically_normal().parent_path();
        if (!parent.empty() && fs::path(*packs_folder).has_parent_path())
            candidates.push_back((parent / "lex" / kLexiconPackFileName).string());
    }
    return base::first_regular_file(std::move(candidates));
}

void set_lexicon_slot_hooks(LexiconSlotHooks hooks)
{
    Slot& s = slot();
    const std::scoped_lock lock(s.lock);
    // Neither starts nor restarts a load. Once a load has finished, new hooks take effect only
    // after a reset.
    s.hooks = std::move(hooks);
}

void reset_lexicon_slot()
{
    Slot& s = slot();
    {
        std::unique_lock lock(s.lock);
        // A load of the old hooks finishes first; it is bounded by the pack's own checks.
        s.changed.wait_for(lock, std::chrono::seconds(30), [&] { return s.loading_threads == 0; });
        // If the wait above timed out, this is what makes the late loader discard its pack.
        ++s.epoch;
        s.state = LexiconState::NotStarted;
        s.development = false;
        s.pack.reset();
    }
    // Also releases callers in `wait_while_loading`, since the state is no longer Loading.
    s.changed.notify_all();
}

void ensure_lexicon_pack_loading()
{
    Slot& s = slot();
    std::uint64_t epoch = 0;
    {
        const std::scoped_lock lock(s.lock);
        if (s.state != LexiconState::NotStarted)
            return;
        // Set under the same lock as the check, so of several concurrent callers only one starts a
        // thread.
        s.state = LexiconState::Loading;
        epoch = s.epoch;
        // Counted before the thread exists, so a reset that arrives before it runs still waits for
        // it.
        ++s.loading_threads;
    }
    if (!base::spawn_thread("norvel-lex-open", [epoch] { run_lexicon_load(epoch); })) {
        {
            const std::scoped_lock lock(s.lock);
            // No thread ran, so no `LoaderDone` will lower the count. The state becomes
            // Unavailable, which prevents further attempts until a reset.
            --s.loading_threads;
            s.state = LexiconState::Unavailable;
            s.pack.reset();
        }
        s.changed.notify_all();
    }
}

std::uint8_t lexicon_pack_state()
{
    ensure_lexicon_pack_loading();
    Slot& s = slot();
    const std::scoped_lock lock(s.lock);
    switch (s.state) {
    case LexiconState::NotStarted:
    case LexiconState::Loading: return 0;
    case LexiconState::Ready: return s.development ? 2 : 1;
    case LexiconState::NotInstalled: return 3;
    case LexiconState::Unavailable: return 4;
    }
    return 4;
}

bool lexicon_pack_ready(bool wanted)
{
    if (!wanted)
        return true;
    ensure_lexicon_pack_loading();
    Slot& s = slot();
    const std::scoped_lock lock(s.lock);
    // True also when the pack is missing or unavailable: it says there is nothing to wait for, not
    // that a pack exists.
    return s.state != LexiconState::Loading;
}

void wait_for_lexicon_pack(bool wanted)
{
    if (wanted)
        wait_while_loading();
}

std::shared_ptr<LexiconPack> shared_lexicon_pack()
{
    Slot& s = slot();
    const std::scoped_lock lock(s.lock);
    // Does not start a load, so it gives null until some other query has started one and it has
    // succeeded.
    return s.state == LexiconState::Ready ? s.pack : nullptr;
}

std::optional<LexiconForm> lexicon_form_for_word(std::string_view surface)
{
    wait_while_loading();
    const std::shared_ptr<LexiconPack> pack = shared_lexicon_pack();
    // Also reached when the load takes longer than the two-second wait, so a later call for the
    // same word may succeed.
    if (!pack)
        return std::nullopt;
    const auto found = lexicon_forms_for_surface(*pack, surface);
    if (!found)
        return std::nullopt;
    return LexiconForm{found->first, found->second, pack->digest};
}

}
