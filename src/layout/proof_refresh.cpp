/*
 * Recomputes proofing marks for paragraphs that a finished layout shows, and swaps in copies of
 * the paragraph layouts whose marks changed. Indexing a new layout records the paragraph keys
 * shown per page and fills a queue; each refresh step then takes the focused paragraphs first and
 * part of the queue after them. A changed paragraph gets a new layout in the paragraph cache, and
 * the superseded map leads from the old layout to the new one so that page items can be
 * redirected. All this state lives in the LayoutContext. Redirecting has to come before indexing,
 * because indexing finds keys by the address of the cached layout.
 */
#include "layout/proof_refresh.h"

#include "layout/para/para_layout.h"
#include "layout/spelling_marks.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::layout {

namespace {

using Superseded = std::unordered_map<const ParaLayout*, ProofCaches::Superseded>;

// The replacement of a live superseded layout; null for anything else.
const SharedParaLayout* replacement(const Superseded& superseded, const ParaLayout* para)
{
    const auto found = superseded.find(para);
    // The map is keyed by a raw address, which a new layout can reuse once the old one is freed.
    // Locking the weak pointer proves that the entry still speaks of the layout living there.
    if (found == superseded.end() || found->second.old.lock().get() != para)
        return nullptr;
    return &found->second.current;
}

bool shows_superseded(const std::vector<PageItem>& items, const Superseded& superseded)
{
    for (const PageItem& item : items) {
        if (const auto* run = std::get_if<LineRun>(&item.value); run && replacement(superseded, run->para.get()))
            return true;
        if (const auto* group = std::get_if<Group>(&item.value); group && shows_superseded(group->children, superseded))
            return true;
    }
    return false;
}

bool page_shows_superseded(const LayoutPage& page, const Superseded& superseded)
{
    return shows_superseded(page.body, superseded) || shows_superseded(page.header, superseded) ||
           shows_superseded(page.footer, superseded);
}

void point_at_replacements(std::vector<PageItem>& items, const Superseded& superseded)
{
    for (PageItem& item : items) {
        if (auto* run = std::get_if<LineRun>(&item.value)) {
            // Overwriting run->para may release the last owner of the old layout. Later items are
            // not harmed: one that still shows it also keeps it alive, so its entry still matches.
            if (const SharedParaLayout* current = replacement(superseded, run->para.get()))
                run->para = *current;
        } else if (auto* group = std::get_if<Group>(&item.value)) {
            point_at_replacements(group->children, superseded);
        }
    }
}

bool layout_shows_superseded(const DocLayout& layout, const Superseded& superseded)
{
    for (const LayoutPage& page : layout.pages)
        if (page_shows_superseded(page, superseded))
            return true;
    return false;
}

bool needs_marks(const ProofState& state, std::uint64_t revision)
{
    // Marks that are not final are computed once per revision: with state.revision 7 nothing is
    // due at revision 7, but at 8 it is. Final marks wait until something sets stale.
    return state.stale || (!state.marks_final && state.revision != revision);
}

void note_superseded(Superseded& superseded, const SharedParaLayout& old, const SharedParaLayout& current)
{
    // A layout replaced twice: whoever still shows the first one gets the latest.
    for (auto& [address, entry] : superseded)
        if (entry.current == old)
            entry.current = current;
    // Overwrites rather than inserts, since a dead entry may still sit under an address that has
    // been reused.
    superseded.insert_or_assign(old.get(), ProofCaches::Superseded{old, current});
}


void index_items(const std::vector<PageItem>& items, const std::unordered_map<const ParaLayout*, const ParagraphLayoutKey*>& keys,
                 std::vector<ProofCaches::Shown>& shown)
{
    for (const PageItem& item : items) {
        if (const auto* run = std::get_if<LineRun>(&item.value)) {
            // Layouts absent from the cache have no key here and are skipped, which includes
            // superseded ones that were not redirected first.
            const auto found = keys.find(run->para.get());
            if (found == keys.end())
                continue;
            const ParagraphLayoutKey& key = *found->second;
            // A paragraph split across columns shows one run per column: listed once per page.
            const bool listed = std::any_of(shown.begin(), shown.end(), [&](const ProofCaches::Shown& entry) {
                // The key alone would not do: two positions on a page can share one key, and the
                // focus lookup matches by story and path.
                return entry.key == key && entry.story == run->story && entry.path == run->path;
            });
            if (!listed)
                shown.push_back({key, run->story, run->path});
        } else if (const auto* group = std::get_if<Group>(&item.value)) {
            index_items(group->children, keys, shown);
        }
    }
}

// Marks computed again, and the cached layout replaced when they changed; false for a key no
// longer cached.
bool refresh_key(const ParagraphLayoutKey& key, ProofState& state, const doc::Document& document,
                 LayoutContext& context, const LayoutOptions& options, std::uint64_t revision, MarksRefresh& out)
{
    // When the key is gone the state stays untouched, and the false result makes the queue loop
    // drop the key instead of queueing it again.
    const auto cached = context.paragraph_cache.find(key);
    if (cached == context.paragraph_cache.end())
        return false;
    ++out.checked;
    const doc::CharProps* cell_chr = state.cell_format ? &*state.cell_format : nullptr;
    ParagraphMarks marks = paragraph_marks(document, state.paragraph(), cell_chr, options);
    state.revision = revision;
    // The revision is read again after the marks were computed. If an answer arrived meanwhile,
    // say 7 at the start of the step and 8 now, the marks are kept as not final under 7, so a step
    // at 8 computes them again.
    state.marks_final = marks.final && revision == proofing_revision();
    state.stale = false;
    // Equal marks keep the shared layout as it is, so no page has to be copied for them. The
    // paragraph still counts as checked and as one refresh.
    if (marks.marks == cached->second->proof_marks)
        return true;
    // Other layouts may hold the cached one, so the new marks go into a copy and never into the
    // shared object.
    auto copy = std::make_shared<ParaLayout>(*cached->second);
    copy->proof_marks = std::move(marks.marks);
    SharedParaLayout current = std::move(copy);
    // Must run before the cache entry is overwritten: the old layout is passed as a reference to
    // that very entry.
    note_superseded(context.proof_caches.superseded, cached->second, current);
    cached->second = std::move(current);
    ++out.replaced;
    return true;
}

double monotonic_ms()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// Keeps keys in the order added and refuses duplicates. The linear search is cheap because
// priority_keys stops at kPriorityRefreshes keys.
class StepKeys {
public:
    bool add(const ParagraphLayoutKey& key)
    {
        if (std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end())
            return false;
        m_keys.push_back(key);
        return true;
    }
    std::size_t size() const { return m_keys.size(); }
    const std::vector<ParagraphLayoutKey>& keys() const { return m_keys; }

private:
    std::vector<ParagraphLayoutKey> m_keys;
};

// The caller's paragraphs in the order a step looks at them, at most kPriorityRefreshes of them.
std::vector<ParagraphLayoutKey> priority_keys(ProofCaches& caches, const RefreshFocus& focus, std::uint64_t revision)
{
    StepKeys keys;
    for (const auto* position : {&focus.second, &focus.first}) {
        if (!*position)
            continue;
        std::size_t pieces = 0;
        for (const auto& page : caches.page_shown) {
            for (const ProofCaches::Shown& shown : page) {
                // The break leaves just this page's list, but neither count ever shrinks, so later
                // pages stop at their first entry too. Whether a key needs marks is not tested
                // here, so two positions with 4 pieces each can fill all 8 places and leave none
                // for the priority pages.
                if (pieces == kPositionPieces || keys.size() == kPriorityRefreshes)
                    break;
                if (shown.story == (*position)->story && shown.path == (*position)->path && keys.add(shown.key))
                    ++pieces;
            }
        }
    }
    std::size_t looked = 0;
    for (const std::size_t page : focus.priority_pages) {
        if (page >= caches.page_shown.size())
            continue;
        const auto& shown = caches.page_shown[page];
        // The cursor outlives the step, so the next one goes on where this one stopped. On a
        // single listed page of 40 paragraphs with nothing due, steps look at 0 to 15, then 16 to
        // 31, then 32 to 39 and 0 to 7.
        std::uint64_t& cursor = caches.page_cursors[page];
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (looked == kPriorityPageLooks || keys.size() == kPriorityRefreshes)
                return keys.keys();
            const ParagraphLayoutKey& key = shown[cursor % shown.size()].key;
            ++cursor;
            ++looked;
            const auto state = caches.proof_states.find(key);
            if (state != caches.proof_states.end() && needs_marks(state->second, revision))
                keys.add(key);
        }
    }
    return keys.keys();
}

}

void point_at_refreshed_marks(DocLayout& layout, LayoutContext& context)
{
    Superseded& superseded = context.proof_caches.superseded;
    // An expired entry has no holder left that could show the old layout. Dropping it also stops
    // the map from keeping the replacement alive.
    std::erase_if(superseded, [](const auto& entry) { return entry.second.old.expired(); });
    if (superseded.empty())
        return;
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
        // Only a page that shows a replaced layout is copied, if shared.
        if (!page_shows_superseded(std::as_const(layout.pages)[i], superseded))
            continue;
        LayoutPage& page = layout.pages[i];
        point_at_replacements(page.body, superseded);
        point_at_replacements(page.header, superseded);
        point_at_replacements(page.footer, superseded);
    }
}

void index_shown_paragraphs(const DocLayout& layout, LayoutContext& context)
{
    ProofCaches& caches = context.proof_caches;
    std::unordered_map<const ParaLayout*, const ParagraphLayoutKey*> keys;
    keys.reserve(context.paragraph_cache.size());
    // Turns the cache round, from layout address to key. The key pointers point into the cache,
    // which must not change while this map is in use.
    for (const auto& [key, para] : context.paragraph_cache)
        keys.emplace(para.get(), &key);
    caches.page_shown.assign(layout.pages.size(), {});
    caches.page_cursors.assign(layout.pages.size(), 0);
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
        const LayoutPage& page = layout.pages[i];
        index_items(page.body, keys, caches.page_shown[i]);
        index_items(page.header, keys, caches.page_shown[i]);
        index_items(page.footer, keys, caches.page_shown[i]);
    }
    // Each waiting paragraph once, in page order, however many pages and positions show it.
    caches.refresh_queue.clear();
    std::unordered_map<ParagraphLayoutKey, bool, ParagraphLayoutKeyHash> queued;
    for (const auto& page : caches.page_shown) {
        for (const ProofCaches::Shown& shown : page) {
            const auto state = caches.proof_states.find(shown.key);
            if (state == caches.proof_states.end() || state->second.marks_final)
                continue;
            if (queued.emplace(shown.key, true).second)
                caches.refresh_queue.push_back(shown.key);
        }
    }
    // Counts the turns left in this round, not the length of the queue. Keys put back do not raise
    // it, so a round ends even if marks never become final: with 3 such keys it reaches 0 after 3
    // turns, and a new revision sets it to 3 again.
    caches.queued = caches.refresh_queue.size();
    caches.queue_revision = proofing_revision();
}

MarksRefresh refresh_proof_marks(SharedDocLayout& layout, const doc::Document& document, LayoutContext& context,
                                 const LayoutOptions& options, const RefreshFocus& focus, const RefreshBudget& budget)
{
    MarksRefresh out;
    if (!layout || options.show_proofing == 0)
        return out;
    ProofCaches& caches = context.proof_caches;
    const std::uint64_t revision = proofing_revision();
    // A new answer sends the step round the whole queue again.
    if (revision != caches.queue_revision) {
        caches.queue_revision = revision;
        caches.queued = caches.refresh_queue.size();
    }
    // Once the round is used up, the focused paragraphs are not looked at either until the
    // revision moves or a layout is indexed again.
    if (caches.queued > 0) {
        const auto now = [&] { return budget.clock ? budget.clock() : monotonic_ms(); };
        const double start = now();
        std::size_t refreshed = 0;
        for (const ParagraphLayoutKey& key : priority_keys(caches, focus, revision)) {
            // The time counts only after one refresh is done, so a step makes progress even with a
            // budget of 0.
            if (refreshed == kPriorityRefreshes || (refreshed > 0 && now() - start >= budget.priority_ms))
                break;
            const auto state = caches.proof_states.find(key);
            if (state == caches.proof_states.end() || !needs_marks(state->second, revision))
                continue;
            if (refresh_key(key, state->second, document, context, options, revision, out))
                ++refreshed;
        }
        // refreshed carries over from the loop above: 8 priority refreshes leave at most 8 of the
        // 16 for the queue. The first turn ignores the clock, so focused paragraphs cannot starve
        // the queue.
        for (std::size_t turn = 0; caches.queued > 0 && refreshed < kStepRefreshes && turn < kStepQueueTurns; ++turn) {
            if (turn > 0 && now() - start >= budget.step_ms)
                break;
            if (caches.refresh_queue.empty()) {
                caches.queued = 0;
                break;
            }
            ParagraphLayoutKey key = std::move(caches.refresh_queue.front());
            caches.refresh_queue.pop_front();
            --caches.queued;
            const auto state = caches.proof_states.find(key);
            if (state == caches.proof_states.end())
                continue;
            // A paragraph already refreshed above has this revision in its state and is not
            // computed twice; it still uses a turn and goes back in the queue if its marks are not
            // final.
            if (needs_marks(state->second, revision)) {
                if (!refresh_key(key, state->second, document, context, options, revision, out))
                    continue;
                ++refreshed;
            }
            // Still waiting for an answer: its turn comes again after the others'.
            if (!state->second.marks_final || state->second.stale)
                caches.refresh_queue.push_back(std::move(key));
        }
        out.more = caches.queued > 0;
    }
    // Also pages a layout since took over from before an earlier refresh.
    if (out.replaced == 0 && !layout_shows_superseded(*layout, caches.superseded))
        return out;
    // Other holders (the canvas, an earlier frame) keep the layout they have: the pages are shared
    // handles, and only a page that shows a changed paragraph is copied.
    auto fresh = std::make_shared<DocLayout>(*layout);
    point_at_refreshed_marks(*fresh, context);
    layout = std::move(fresh);
    return out;
}

}
