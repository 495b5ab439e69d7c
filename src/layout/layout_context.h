#pragma once

// The caches a caller keeps from one layout to the next. The editing session keeps one context per
// view; print, export and one-off layouts make a fresh one just before the call. Layout has
// exclusive use of a context while it runs.

#include "base/cow.h"
#include "doc/block.h"
#include "doc/lists/numbering.h"
#include "doc/props/props.h"
#include "doc/styles/style_sheet.h"
#include "layout/floats/picture_contour.h"
#include "layout/page_item.h"
#include "layout/para/shape_cache.h"
#include "layout/paragraph_layout_key.h"
#include "proof/proofing_generation.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace calvera::layout {

// What the proofing marks of one cached paragraph were computed from.
struct ProofState {
    // The block as it was laid out: a shared handle, so a miss costs no copy of the paragraph.
    doc::SharedBlock block;
    std::optional<doc::CharProps> cell_format;  // the cell's character formatting, outside cells none
    std::uint64_t generation = 0;               // the proofing generation read when the layout started
    // The proofing revision the marks were computed against: marks not final are computed again
    // once it moves, in a new layout or in a marks-only refresh of the old one.
    std::uint64_t revision = 0;
    bool marks_final = false;
    bool stale = false;  // set when the context's cache key changed since

    const doc::Paragraph& paragraph() const { return *block->paragraph(); }
};

struct ProofCaches {
    std::optional<std::uint64_t> cache_key;
    std::unordered_map<ParagraphLayoutKey, ProofState, ParagraphLayoutKeyHash> proof_states;
    // Keys whose marks the proofing refresh recomputes in place, oldest first: the shown paragraphs
    // whose marks are not final. One that stays unsettled goes back to the tail when visited.
    std::deque<ParagraphLayoutKey> refresh_queue;
    // Queue entries not visited since the queue was rebuilt or the proofing revision last moved.
    std::uint64_t queued = 0;
    std::uint64_t queue_revision = 0;  // the proofing revision `queued` was counted for
    // The paragraphs each page of the last layout shows, in the order they first appear, and where
    // the refresh's round through each page stands: pages on screen are looked at first.
    struct Shown {
        ParagraphLayoutKey key;
        doc::StoryRef story;
        doc::BlockPath path;
    };
    std::vector<std::vector<Shown>> page_shown;
    std::vector<std::uint64_t> page_cursors;
    // Paragraph layouts a marks-only refresh replaced, by the address of the old one: pages a later
    // layout takes over from the last one, and rows from the row cache, still show the old one.
    // The weak handle tells a live old layout from a new one that took its address.
    struct Superseded {
        std::weak_ptr<const ParaLayout> old;
        SharedParaLayout current;
    };
    std::unordered_map<const ParaLayout*, Superseded> superseded;
};

struct ContentWidths {
    float min = 0;
    float max = 0;

    friend bool operator==(const ContentWidths&, const ContentWidths&) = default;
};

// The style sheet and numbering the formatting fingerprint last hashed, held so that their
// identities stay valid while they are compared.
struct FormattingMemo {
    base::Cow<doc::StyleSheet> styles;
    base::Cow<doc::Numbering> numbering;
    std::uint64_t hash = 0;
};

// The keys one layout used, kept as their hashes in an open-addressed table: every layout inserts
// one per paragraph, and a node-based set would allocate and free each of them every time. Two
// keys of one hash only keep an unused cache entry for another round.
class UsedKeys {
public:
    void insert(const ParagraphLayoutKey& key);
    // A hash as log() holds it: how a layout that takes blocks over from the last one marks the
    // keys those blocks used.
    void insert_hash(std::uint64_t hash);
    // The hash insert() files a key under.
    [[nodiscard]] static std::uint64_t hash_of(const ParagraphLayoutKey& key);
    [[nodiscard]] bool contains(const ParagraphLayoutKey& key) const;
    [[nodiscard]] std::size_t size() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    // Keeps the table's room for the next layout.
    void clear();
    // The hashes in the order they were first inserted since the last clear.
    [[nodiscard]] const std::vector<std::uint64_t>& log() const { return m_log; }

private:
    std::vector<std::uint64_t> m_slots;  // 0: free
    std::vector<std::uint64_t> m_log;
    std::size_t m_count = 0;
};

struct FlowRecord;
class ParagraphPrefill;
struct TableRowRecord;
struct TableExtentRecord;

// Laid-out table rows kept from one layout to the next, so that a table relays out only the rows
// whose cells, columns or inputs changed. Entries are found by a hash of the row's cell blocks and
// checked in full before use; each names the run that last used it.
struct TableRowCache {
    struct Entry {
        std::shared_ptr<const TableRowRecord> record;
        std::uint64_t last_run = 0;
    };
    std::unordered_multimap<std::uint64_t, Entry> rows;
    // The measured content widths of the rows of auto-fit tables, kept alike.
    struct ExtentEntry {
        std::shared_ptr<const TableExtentRecord> record;
        std::uint64_t last_run = 0;
    };
    std::unordered_multimap<std::uint64_t, ExtentEntry> extents;
    std::uint64_t run = 0;        // raised by every run of the page driver
    std::uint64_t rows_used = 0;   // rows laid out or taken from the cache in the current run
    std::uint64_t rows_taken = 0;  // of those, the rows taken from the cache
    // While above 0 a row is being laid out: every paragraph key used is appended to `trail`, so
    // that the row can name the keys it used, nested rows' included.
    std::uint32_t recording = 0;
    std::vector<std::uint64_t> trail;
    std::uint64_t page_keyed = 0;  // keys with page field values used while recording
    // Measuring passes over caches moved aside neither use nor fill the rows.
    std::uint32_t paused = 0;
    // A context made for one layout (print, export) may turn the cache off: it would only cost the
    // copies of the rows.
    bool keep = true;

    void clear()
    {
        rows.clear();
        extents.clear();
        trail.clear();
    }

    // A paragraph key a layout used, named for the row being laid out, if any.
    void note_key(std::uint64_t key_hash, bool page_fields)
    {
        if (recording == 0)
            return;
        trail.push_back(key_hash);
        if (page_fields)
            ++page_keyed;
    }
};

// The paragraph layouts a layout keeps beyond those it used: paragraphs as they were before their
// latest edits, for undo to find again.
inline constexpr std::size_t kMaxStaleLayouts = 512;
// The bytes of paragraph layouts made since the cache last gave up its unused ones, beyond which
// it gives them up whatever their count: one keystroke in a paragraph of 20,000 characters leaves
// a layout of about a megabyte behind, so a count alone lets a run of typing keep a gigabyte.
inline constexpr std::size_t kMaxFreshLayoutBytes = 32u * 1024 * 1024;

struct LayoutContext {
    ProofCaches proof_caches;
    // TODO: the style-reference index of STYLEREF fields, with the body and fingerprint it was
    // built for, comes with the headers and footers per page.
    std::unordered_map<ParagraphLayoutKey, SharedParaLayout, ParagraphLayoutKeyHash> paragraph_cache;
    std::unordered_map<ParagraphLayoutKey, ContentWidths, ParagraphLayoutKeyHash> width_cache;
    // Keep-with-next's look-ahead layouts, which must not count as hits or misses.
    std::unordered_map<ParagraphLayoutKey, SharedParaLayout, ParagraphLayoutKeyHash> extra_cache;
    UsedKeys used_keys;
    TableRowCache table_rows;
    ShapeCache shape_cache;
    // The outlines of pictures wrapped tightly or through, by their alpha; the caller sets its
    // `alpha` decoder, without which pictures wrap along their rectangles.
    PictureContours picture_contours;
    std::uint64_t formatting_fingerprint = 0;
    std::uint64_t cache_hits = 0;
    std::uint64_t cache_misses = 0;
    // What the misses since the last pruning laid out, as approximate_bytes() counts it.
    std::size_t fresh_layout_bytes = 0;
    // Likewise, what the extra cache took since it was last emptied.
    std::size_t extra_layout_bytes = 0;
    std::optional<FormattingMemo> formatting_memo;
    // What the last complete run of the page driver poured, so that the next one can take over the
    // pages before an edit and after the point where the flow meets the old one again.
    // Shared by copies of the context and then left as it is; a run that holds the only handle takes
    // the old pages out of it instead of copying them.
    std::shared_ptr<FlowRecord> flow_record;
    // Body paragraphs being laid out on other threads ahead of the driver; none for most layouts.
    // Whoever sets it keeps the document unchanged until the layout is done and the prefill gone.
    std::shared_ptr<ParagraphPrefill> prefill;
};

[[nodiscard]] ProofCaches new_layout_caches();
// What the engine does after option, font, view or script changes: fresh proofing caches and empty
// paragraph, width and extra caches; the used keys, the fingerprint and the counters stay.
void reset_layout_caches(LayoutContext& context);
// After a change of the cache key: every proofing state becomes stale with its marks not final,
// and the refresh queue is rebuilt from them. Laid-out paragraphs stay cached.
void invalidate_layout_caches(LayoutContext& context);
// SipHash-1-3 with zero keys over show_proofing, the four proof_kinds bytes and the generation.
[[nodiscard]] std::uint64_t layout_cache_key_hash(std::uint8_t show_proofing,
                                                  const std::array<std::uint8_t, 4>& proof_kinds,
                                                  std::uint64_t proofing_generation);

// The process-wide proofing generation belongs to the proofing services; layout only reads it.
using proof::bump_proofing_generation;
using proof::proofing_generation;
using proof::proofing_revision;

}
