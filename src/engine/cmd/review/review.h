#pragma once

// The Review tab: comments, change tracking and the resolution of tracked changes, the reviewing
// pane's data, the markup options, and the recording of formatting changes while tracking.

#include "doc/document.h"
#include "doc/paragraph.h"
#include "doc/props/props.h"
#include "doc/section.h"
#include "doc/props/table_props.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "engine/options.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::engine {

struct Session;

// --- Formatting changes ----------------------------------------------------------------------------

// Run by the executor after a document-changing command: records, as tracked formatting changes,
// what the command changed in the formatting of paragraphs whose text it left alone. Only while the
// document tracks changes with formatting tracked, and never for undo, redo, accepting, rejecting,
// comparing (commands whose traits say so) or the file commands.
void record_format_revisions(Session& session, const CommandSpec& spec, const doc::Document& before);
// Whether the recording would run after the command at all, so that the document before it need
// not be rebuilt otherwise.
[[nodiscard]] bool format_revisions_wanted(const Session& session, const CommandSpec& spec);

// The properties a formatting change changed, as {"prop": key, "value": current value} entries in
// key order, then the removed ones (false for a removed boolean, else null); empty without a change.
[[nodiscard]] std::vector<json::Value> char_props_change_list(const doc::CharProps& props);
[[nodiscard]] std::vector<json::Value> para_props_change_list(const doc::ParaProps& props);
[[nodiscard]] std::vector<json::Value> section_props_change_list(const doc::SectionProps& props);
[[nodiscard]] std::vector<json::Value> table_props_change_list(const doc::TableProps& props);
[[nodiscard]] std::vector<json::Value> row_props_change_list(const doc::RowProps& props);
[[nodiscard]] std::vector<json::Value> cell_props_change_list(const doc::CellProps& props);
// "spaceBefore" -> "Space before"; at most the key's first 64 characters.
[[nodiscard]] std::string prop_label(std::string_view key);
// One entry: "Bold", "Not bold", "Size: 14", "Color: (default)".
[[nodiscard]] std::string describe_prop_change(const json::Value& entry);
// "Formatted: Bold, Size: 14", or "Formatted" for no entries.
[[nodiscard]] std::string format_change_description(std::span<const json::Value> entries);

// --- The reviewing pane ----------------------------------------------------------------------------

struct RevisionItem {
    doc::Pos start;
    doc::Pos end;
    std::vector<json::Value> props;
    std::optional<std::uint32_t> revision;
    std::string kind;  // "insert", "delete", "moveTo", "moveFrom" or "format"
};

// The tracked changes of the body in document order; formatting of neighbouring runs merges.
[[nodiscard]] std::vector<RevisionItem> revision_items(const Session& session);
[[nodiscard]] std::optional<RevisionItem> mark_revision_item(const Session& session, doc::StoryRef story,
                                                             const doc::BlockPath& path);
[[nodiscard]] json::Value tracked_change_to_json(const doc::Document& document, const RevisionItem& item);

struct MoveEndpoint {
    doc::Pos position;
    std::string name;
    bool from_side = false;
};
[[nodiscard]] std::vector<MoveEndpoint> move_endpoints(const Session& session);

struct InsertionSegment {
    doc::Pos start;
    doc::Pos end;
    std::string author;
    std::string preview;
    std::size_t chars = 0;
};
inline constexpr std::size_t kMaxInsertionSegments = 500;
[[nodiscard]] std::vector<InsertionSegment> insertion_segments(const Session& session);
[[nodiscard]] bool body_has_plain_insertions(const doc::Document& document);
[[nodiscard]] bool body_has_format_changes(const doc::Document& document);

// --- Moves -----------------------------------------------------------------------------------------

struct MoveLinkedRun {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool deleted = false;
    bool inserted = false;
};
[[nodiscard]] std::vector<MoveLinkedRun> move_linked_runs(std::span<const doc::Run> runs,
                                                          const std::vector<doc::Revision>& revisions,
                                                          const std::set<std::string>& names);
// Two or more words ending in a full stop, "!", "?" or an ellipsis, closing quotes aside; one line.
[[nodiscard]] bool is_finished_sentence(std::string_view text);
[[nodiscard]] bool revision_in_use(const Session& session, std::uint32_t revision);
[[nodiscard]] bool has_tracked_moves(const doc::Document& document);
[[nodiscard]] std::set<std::string> move_names_in_range(const Session& session, const doc::Pos& start,
                                                        const doc::Pos& end,
                                                        const std::optional<doc::BlockPath>& mark);
[[nodiscard]] Result<void> resolve_moves_by_name(Session& session, const std::set<std::string>& names, bool accept);
// The cut's hook, after the copy step stored `text`: true when the selection became the deleted
// side of a possible move (the caller must not delete it).
[[nodiscard]] Result<bool> cut_as_tracked_move(Session& session, std::string_view text);
// The paste's hook, with the plain text of what is to be pasted: the insertion revision to give it
// when it completes the pending move.
[[nodiscard]] std::optional<std::uint32_t> paste_as_tracked_move(Session& session, std::string_view text);

// --- Comments --------------------------------------------------------------------------------------

// A key above every key, else the smallest free one from `start`; none when all are taken.
[[nodiscard]] std::optional<std::uint32_t> next_free_id(std::optional<std::uint32_t> largest,
                                                        std::span<const std::uint32_t> keys, std::uint32_t start);
[[nodiscard]] Result<std::uint32_t> next_comment_id(const Session& session);
[[nodiscard]] std::optional<std::uint32_t> comment_open_at_caret(const Session& session);
[[nodiscard]] std::optional<std::uint32_t> comment_at_caret(const Session& session);
[[nodiscard]] std::vector<std::pair<std::uint32_t, std::optional<doc::Pos>>> comment_anchors(const Session& session);

// --- Restricting editing ---------------------------------------------------------------------------

// {"exceptions", "formFields", "formatting", "lockedStyles", "password", "protection", "regions"}.
[[nodiscard]] json::Value protection_state(const Session& session);
// Checks the password against the stored verifier, then lifts the protection; tracking and the
// styles' locks stay.
[[nodiscard]] Result<json::Value> stop_protection(Session& session, std::string_view password);
// The editable exceptions touching the selection, or all of them.
[[nodiscard]] Result<void> remove_exceptions(Session& session, bool all);
// The first editable region starting after the position, else the first one.
[[nodiscard]] std::optional<std::pair<doc::Pos, doc::Pos>> next_editable_region(const Session& session,
                                                                               const doc::Pos& pos);

// --- Comparing documents ---------------------------------------------------------------------------

struct CompareOptions {
    bool caseChanges = true;
    bool whiteSpace = true;
    bool formatting = true;
    bool characters = false;  // character level rather than words
};
enum class DiffOp : std::uint8_t { Keep, Delete, Insert };
// Elements of each side's differing middle that can still be matched.
inline constexpr std::size_t kMaxDiffElements = 4000;

// The comparison key: white space runs made one space (ends trimmed) unless white space counts,
// then lower-cased unless case counts.
[[nodiscard]] std::string normalize_compare_text(std::string_view text, const CompareOptions& options);
// Characters, or words each ending after its space.
[[nodiscard]] std::vector<std::string> tokenize_for_compare(std::string_view text, bool characters);
// A shortest edit script turning `a` into `b`: deletions before insertions in each changed stretch.
[[nodiscard]] std::vector<DiffOp> diff_sequences(std::span<const std::string> a, std::span<const std::string> b);

// --- Options ---------------------------------------------------------------------------------------

[[nodiscard]] json::Value markup_options_to_json(const MarkupOptions& options);

// The "review." list of the Review tab; compare and combine, "file.protect", "review.showMarkup" and "review.restrict",
// which stand apart in the table.
[[nodiscard]] std::span<const CommandSpec> review_commands();
[[nodiscard]] std::span<const CommandSpec> changes_pane_commands();
[[nodiscard]] std::span<const CommandSpec> compare_commands();
[[nodiscard]] std::span<const CommandSpec> file_protect_commands();
[[nodiscard]] std::span<const CommandSpec> review_tool_commands();
[[nodiscard]] std::span<const CommandSpec> restrict_commands();

}
