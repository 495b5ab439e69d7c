#pragma once

// What the files of the review module share: the handlers the command list names and a walk over
// a paragraph's objects with their offsets.

#include "doc/document.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <cstdint>
#include <vector>

namespace calvera::engine {

struct Session;

struct ParagraphObject {
    std::uint64_t offset = 0;  // of the object's U+FFFC
    const doc::InlineObject* object = nullptr;
};
[[nodiscard]] std::vector<ParagraphObject> paragraph_objects(const doc::Paragraph& paragraph);

[[nodiscard]] Result<json::Value> new_comment(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> reply_comment(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> edit_comment(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> delete_comments(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> resolve_comment(Session& session, const json::Value& params);
[[nodiscard]] json::Value move_to_comment(Session& session, int direction);
[[nodiscard]] Result<json::Value> list_comments(Session& session, const json::Value& params);

[[nodiscard]] Result<json::Value> set_track_changes(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> resolve_all_revisions(Session& session, bool accept);
[[nodiscard]] Result<json::Value> resolve_revisions_at_selection(Session& session, bool accept);
[[nodiscard]] json::Value move_to_change(Session& session, int direction);
[[nodiscard]] Result<json::Value> list_changes(Session& session, const json::Value& params);

[[nodiscard]] Result<json::Value> restrict_editing(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> compare_documents(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> file_protect(Session& session, const json::Value& params);

// Shared by the tracked-change files.
[[nodiscard]] doc::Pos at(doc::StoryRef story, const doc::BlockPath& path, std::uint64_t off);
[[nodiscard]] bool has_prefix(const doc::BlockPath& path, const doc::BlockPath& prefix);
// Joins the paragraph with the next one of its list; the joined paragraph ends with the next one's
// mark. False when the next block is not a paragraph.
[[nodiscard]] Result<bool> join_with_next_paragraph(doc::Document& document, doc::StoryRef story, const doc::BlockPath& path);
// An empty paragraph without a section break, followed by a paragraph of its list, goes.
[[nodiscard]] Result<bool> remove_empty_paragraph(doc::Document& document, doc::StoryRef story, const doc::BlockPath& path);
void clear_marks_and_resolve_format(bool accept, doc::CharProps& props);

}
