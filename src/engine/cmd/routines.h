#pragma once

// What nearly every command handler needs: the selection as JSON, positions read from parameters,
// the insertion point that deletes a selection, tracked-change revisions, and a few paragraph
// operations the typing, deletion and list commands share.

#include "doc/document.h"
#include "doc/paragraph.h"
#include "doc/review.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace calvera::engine {

struct Session;

// {"anchor": Pos, "focus": Pos}.
[[nodiscard]] json::Value selection_to_json(const Session& session);
// A number, or null when it is not finite (JSON has no NaN or infinity).
[[nodiscard]] json::Value finite_or_null(double value);
// {"off": n, "path": [..], "story": "body" | {"part": id}}.
[[nodiscard]] json::Value pos_value(const doc::Pos& pos);
[[nodiscard]] json::Value story_value(doc::StoryRef story);
[[nodiscard]] std::optional<doc::StoryRef> story_from_json(const json::Value& value);
// A Pos in its JSON form, or the short form {"block": n, "off": n} in the body; none otherwise.
[[nodiscard]] std::optional<doc::Pos> pos_from_json(const json::Value& value);
// The member "story", falling back to the caret's story.
[[nodiscard]] doc::StoryRef param_story(const Session& session, const json::Value& params);

// "2026-03-01T09:05:07Z"; a clock before 1970 gives the first second of 1970.
[[nodiscard]] std::string utc_now_iso8601();
// The revision for new tracked content: one per author, kind and second, so typing keeps the
// revision list short. A revision with a move name, or the pending move's, is never reused.
[[nodiscard]] std::uint32_t intern_revision(Session& session, doc::RevisionKind kind);

// Deletes a non-empty selection (as a tracked deletion when the document tracks changes) and
// leaves the caret at its start, which it returns.
[[nodiscard]] Result<doc::Pos> insertion_point(Session& session);
// Deletes the text between two ordered positions of one story; returns the start. Paragraphs in
// between go, and the last one's remainder joins the first.
[[nodiscard]] Result<doc::Pos> delete_range(doc::Document& document, const doc::Pos& start, const doc::Pos& end);
// Marks the text between two ordered positions deleted with the revision; the author's own tracked
// insertions are removed outright.
[[nodiscard]] Result<doc::Pos> tracked_delete_range(Session& session, const doc::Pos& start, const doc::Pos& end,
                                                    std::uint32_t revision);

// The paragraphs the selection touches: a valid cell selection's cells, else start to end.
[[nodiscard]] std::vector<doc::BlockPath> selected_paragraph_refs(const Session& session);
[[nodiscard]] bool next_block_is_paragraph(const doc::Document& document, doc::StoryRef story,
                                           const doc::BlockPath& path);
// Takes the paragraph out of its list, also where its style would number it.
void leave_list(doc::Paragraph& paragraph);
// The properties of the run that holds the byte at `offset`, or the paragraph mark's past the runs.
[[nodiscard]] const doc::CharProps& run_props_holding(const doc::Paragraph& paragraph, std::uint64_t offset);

}
