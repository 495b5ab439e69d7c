/*
 * Records what handling one table row read and changed of the run, and puts the same changes back
 * when the row is taken over later. A RowRecording is constructed before the row is handled and
 * finished after it, which fills a RowEffects; effects_apply then tells whether those effects fit
 * the run as it now stands, and only then may replay_effects be called. Recordings can nest, for a
 * table inside a cell: they share the counter and the key trail in the context's row cache, and
 * the trail is emptied when the outermost one ends.
 */
#include "layout/table/row_cache.h"

#include <algorithm>
#include <utility>

namespace calvera::layout {

namespace {

std::uint64_t lookups_of(const LayoutContext& context) { return context.cache_hits + context.cache_misses; }

}

bool RowScope::same(const RowScope& other) const
{
    return owner == other.owner && formatting_fingerprint == other.formatting_fingerprint &&
           cache_key == other.cache_key && settings.shares_with(other.settings) && story == other.story &&
           depth == other.depth && row_count == other.row_count && hide_deleted == other.hide_deleted &&
           mirror == other.mirror && watch_total_page_fields == other.watch_total_page_fields &&
           note_digest == other.note_digest && path == other.path && columns == other.columns &&
           grid == other.grid && title == other.title && author == other.author && options == other.options &&
           props == other.props;
}

std::shared_ptr<const RowScope> row_scope(const LayoutState& state, const void* owner, doc::StoryRef story,
                                          std::span<const std::uint32_t> path, std::uint32_t depth,
                                          std::vector<std::uint32_t> columns, const doc::Table& table)
{
    auto scope = std::make_shared<RowScope>();
    scope->owner = owner;
    scope->formatting_fingerprint = state.context->formatting_fingerprint;
    scope->options = *state.options;
    scope->cache_key =
        layout_cache_key_hash(scope->options.show_proofing, scope->options.proof_kinds, proofing_generation());
    scope->settings = state.document->settings;
    scope->story = story;
    scope->path.assign(path.begin(), path.end());
    scope->depth = depth;
    scope->columns = std::move(columns);
    scope->props = table.props;
    scope->row_count = table.rows.size();
    scope->note_digest = state.note_digest;
    // An absent title or author leaves an empty string, so a scope without one equals a scope with
    // an empty one.
    if (state.title)
        scope->title = *state.title;
    if (state.author)
        scope->author = *state.author;
    scope->grid = state.grid;
    scope->hide_deleted = state.hide_deleted;
    scope->mirror = state.mirror;
    scope->watch_total_page_fields = state.watch_total_page_fields;
    return scope;
}

PageFieldInputs PageFieldInputs::of(const LayoutState& state)
{
    return PageFieldInputs{state.page_fields, state.bookmark_pages_digest};
}

bool PageFieldInputs::operator==(const PageFieldInputs& other) const
{
    const PageFieldState& a = fields;
    const PageFieldState& b = other.fields;
    return a.page_number == b.page_number && a.page_count == b.page_count &&
           a.section_page_count == b.section_page_count && a.section_number == b.section_number &&
           a.page_number_format == b.page_number_format && bookmark_pages_digest == other.bookmark_pages_digest;
}

bool same_cells(const doc::Row& a, const doc::Row& b)
{
    if (!(a.props == b.props) || a.cells.size() != b.cells.size())
        return false;
    for (std::size_t c = 0; c < a.cells.size(); ++c) {
        const doc::Cell& x = a.cells[c];
        const doc::Cell& y = b.cells[c];
        if (x.blocks.size() != y.blocks.size() || !(x.props == y.props))
            return false;
        for (std::size_t k = 0; k < x.blocks.size(); ++k) {
            // Equal content in separate storage counts as a difference, which costs no more than
            // handling the row again.
            if (!x.blocks[k].shares_with(y.blocks[k]))
                return false;
        }
    }
    return true;
}

std::uint64_t row_hash(const doc::Row& row, std::size_t index)
{
    // The index is the seed, so the same blocks in another row position hash differently. Where
    // one cell ends and the next begins is not mixed in: blocks A and B in one cell beside an
    // empty one hash like A and B in a cell each, and same_cells has to tell them apart.
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ index;
    const auto mix = [&h](std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); };
    mix(row.cells.size());
    for (const auto& cell : row.cells) {
        for (const auto& block : cell.blocks)
            mix(reinterpret_cast<std::uintptr_t>(&*block));
    }
    return h;
}

// Verdicts are remembered by address, so each scope passed in has to stay alive as long as this
// object; a new scope at a reused address would get the old answer.
bool ScopeMatch::holds(const RowScope& scope)
{
    if (&scope == m_scope.get())
        return true;
    if (std::find(m_same.begin(), m_same.end(), &scope) != m_same.end())
        return true;
    if (std::find(m_other.begin(), m_other.end(), &scope) != m_other.end())
        return false;
    const bool same = scope.same(*m_scope);
    (same ? m_same : m_other).push_back(&scope);
    return same;
}

bool effects_apply(const RowEffects& effects, ScopeMatch& scope, std::size_t index, const doc::Row& row,
                   const LayoutState& state, const doc::ListCounters& lists)
{
    // The counters must match exactly because replay sets end values instead of adding: a row that
    // took the equation counter from 4 to 6 leaves 6, which is right only for a run that stands at
    // 4.
    return effects.index == index && effects.equations_before == state.equation_counter &&
           scope.holds(*effects.scope) && same_cells(effects.row, row) && effects.lists_before == lists &&
           (!effects.page_fields || *effects.page_fields == PageFieldInputs::of(state));
}

void replay_effects(const RowEffects& effects, LayoutState& state, doc::ListCounters& lists)
{
    LayoutContext& context = *state.context;
    TableRowCache& cache = context.table_rows;
    lists = effects.lists_after;
    state.equation_counter = effects.equations_after;
    if (effects.page_count_fields)
        state.total_page_field_seen = true;
    context.cache_hits += effects.lookups;
    // Lets a recording around this row see that it depends on page fields, just as if the row had
    // been handled again.
    if (effects.page_fields)
        ++cache.page_keyed;
    for (const std::uint64_t key : effects.keys) {
        context.used_keys.insert_hash(key);
        // An enclosing recording needs the keys of the rows taken over inside it, or its own
        // effects would lack them.
        if (cache.recording > 0)
            cache.trail.push_back(key);
    }
}

// The members are initialized in the order the class declares them, so m_cache is bound before the
// trail and page_keyed marks are read through it.
RowRecording::RowRecording(LayoutState& state, const doc::ListCounters& lists)
    : m_state(state),
      m_cache(state.context->table_rows),
      m_lists_before(lists),
      m_equations_before(state.equation_counter),
      m_seen_before(state.total_page_field_seen),
      m_lookups_before(lookups_of(*state.context)),
      m_trail_start(m_cache.trail.size()),
      m_page_keyed_before(m_cache.page_keyed)
{
    // Whether this row shows page counts is told apart from the rows before it.
    state.total_page_field_seen = false;
    ++m_cache.recording;
}

RowRecording::~RowRecording()
{
    // Reached with m_open still set when the row was given up before finish(): the count and the
    // flag of the earlier rows are restored, and no effects are kept.
    if (!m_open)
        return;
    --m_cache.recording;
    m_state.total_page_field_seen = m_state.total_page_field_seen || m_seen_before;
    if (m_cache.recording == 0)
        m_cache.trail.clear();
}

void RowRecording::finish(RowEffects& effects, const std::shared_ptr<const RowScope>& scope, std::size_t index,
                          const doc::Row& row, const doc::ListCounters& lists)
{
    m_open = false;
    --m_cache.recording;
    effects.scope = scope;
    effects.index = index;
    effects.row = row;
    effects.lists_before = std::move(m_lists_before);
    effects.lists_after = lists;
    effects.equations_before = m_equations_before;
    effects.equations_after = m_state.equation_counter;
    // Set here but never reset, so `effects` has to come in without page fields.
    if (m_cache.page_keyed != m_page_keyed_before)
        effects.page_fields = PageFieldInputs::of(m_state);
    // Read before the earlier rows' flag is merged back in below, so that it speaks for this row
    // alone.
    effects.page_count_fields = m_state.total_page_field_seen;
    effects.lookups = lookups_of(*m_state.context) - m_lookups_before;
    // With three keys on the trail when a nested recording starts and two added since, the nested
    // one keeps those two and the outer one later takes all five.
    effects.keys.assign(m_cache.trail.begin() + static_cast<std::ptrdiff_t>(m_trail_start), m_cache.trail.end());
    m_state.total_page_field_seen = m_state.total_page_field_seen || m_seen_before;
    if (m_cache.recording == 0)
        m_cache.trail.clear();
}

}
