#pragma once

// What table layout and column measuring need to keep one row's result from one layout to the
// next: the inputs every row of a table shares (its scope), the row's own cells by identity, and
// what handling the row read and changed of the run (list counters, equation numbers, page-count
// fields, cache lookups and the paragraph keys it used), so that a row taken over leaves the run as
// handling it again would.

#include "doc/lists/numbering.h"
#include "doc/table.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/layout_state.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::layout {

struct RowScope {
    const void* owner = nullptr;  // the environment or pass the rows were handled by
    std::uint64_t formatting_fingerprint = 0;
    std::uint64_t cache_key = 0;
    LayoutOptions options;
    base::Cow<doc::Settings> settings;  // compared by identity
    doc::StoryRef story;
    std::vector<std::uint32_t> path;
    std::uint32_t depth = 1;
    std::vector<std::uint32_t> columns;  // what the rows are laid out across, as bit patterns
    doc::TableProps props;
    std::uint64_t row_count = 0;
    std::uint64_t note_digest = 0;
    std::string title;
    std::string author;
    GridMetrics grid;
    bool hide_deleted = false;
    bool mirror = false;
    bool watch_total_page_fields = false;

    [[nodiscard]] bool same(const RowScope& other) const;
};

[[nodiscard]] std::shared_ptr<const RowScope> row_scope(const LayoutState& state, const void* owner,
                                                        doc::StoryRef story, std::span<const std::uint32_t> path,
                                                        std::uint32_t depth, std::vector<std::uint32_t> columns,
                                                        const doc::Table& table);

// What page fields show where the table is handled; only rows whose paragraphs show them read it.
struct PageFieldInputs {
    PageFieldState fields;
    std::uint64_t bookmark_pages_digest = 0;

    [[nodiscard]] static PageFieldInputs of(const LayoutState& state);
    [[nodiscard]] bool operator==(const PageFieldInputs& other) const;
};

// What handling one row read and changed of the run besides its own cells and the scope.
struct RowEffects {
    std::shared_ptr<const RowScope> scope;
    std::size_t index = 0;
    doc::Row row;  // holds the cells' blocks, so that their identities stay valid
    doc::ListCounters lists_before;
    doc::ListCounters lists_after;
    std::uint32_t equations_before = 0;
    std::uint32_t equations_after = 0;
    std::optional<PageFieldInputs> page_fields;  // when a paragraph of the row shows page fields
    bool page_count_fields = false;
    std::uint64_t lookups = 0;        // paragraph and width cache lookups made
    std::vector<std::uint64_t> keys;  // the hashes of the paragraph keys used
};

// The cells' own formatting and the very blocks they hold.
[[nodiscard]] bool same_cells(const doc::Row& a, const doc::Row& b);
// Of the row's index and its cells' blocks by identity.
[[nodiscard]] std::uint64_t row_hash(const doc::Row& row, std::size_t index);

// Compares each scope met with the table's own once.
class ScopeMatch {
public:
    explicit ScopeMatch(std::shared_ptr<const RowScope> scope) : m_scope(std::move(scope)) {}
    [[nodiscard]] bool holds(const RowScope& scope);
    [[nodiscard]] const std::shared_ptr<const RowScope>& scope() const { return m_scope; }

private:
    std::shared_ptr<const RowScope> m_scope;
    std::vector<const RowScope*> m_same;
    std::vector<const RowScope*> m_other;
};

// Whether `effects` were recorded for row `index` of `row` where the run now stands.
[[nodiscard]] bool effects_apply(const RowEffects& effects, ScopeMatch& scope, std::size_t index, const doc::Row& row,
                                 const LayoutState& state, const doc::ListCounters& lists);

// Leaves the run as handling the row again would: counters, equation numbers, page-count fields,
// cache hits for every lookup and the keys marked used.
void replay_effects(const RowEffects& effects, LayoutState& state, doc::ListCounters& lists);

// Watches the handling of one row from construction to finish().
class RowRecording {
public:
    RowRecording(LayoutState& state, const doc::ListCounters& lists);
    RowRecording(const RowRecording&) = delete;
    RowRecording& operator=(const RowRecording&) = delete;
    ~RowRecording();

    // Fills `effects` for row `index` of `row`; call once, after the row was handled.
    void finish(RowEffects& effects, const std::shared_ptr<const RowScope>& scope, std::size_t index,
                const doc::Row& row, const doc::ListCounters& lists);

private:
    LayoutState& m_state;
    TableRowCache& m_cache;
    doc::ListCounters m_lists_before;
    std::uint32_t m_equations_before = 0;
    bool m_seen_before = false;
    std::uint64_t m_lookups_before = 0;
    std::size_t m_trail_start = 0;
    std::uint64_t m_page_keyed_before = 0;
    bool m_open = true;
};

}
