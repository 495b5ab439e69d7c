/*
 * Creates, answers, edits, resolves, deletes, lists and steps through the comments of a session's
 * document. A comment is a record in the document's comment map plus a story part holding its
 * text; one made on a selection also has a start and an end marker, inline objects sitting in the
 * paragraph text. Replies get no markers and hang on their parent by id alone. The commands read
 * JSON parameters, find a comment by id or by the markers near the caret, and change the session's
 * document in place. Creation has a fixed order: story, id, record, then markers, since each step
 * uses what the earlier ones produced.
 */
#include "engine/cmd/review/review.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/inline_object.h"
#include "doc/story.h"
#include "engine/cmd/review/review_internal.h"
#include "engine/cmd/routines.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace calvera::engine {

// Normally the result is one past the largest key, so gaps are left alone: keys 1, 2, 9 with start
// 0 give 10. Only when the largest key is already the 32-bit maximum are the keys searched for the
// first gap at or above `start`. An empty result means no value from `start` up is free.
std::optional<std::uint32_t> next_free_id(std::optional<std::uint32_t> largest, std::span<const std::uint32_t> keys,
                                          std::uint32_t start)
{
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (!largest || keys.empty())
        return start;
    if (*largest < kMax)
        return std::max(*largest + 1, start);
    // Sorting and dropping duplicates lets the walk below move key and candidate forward in step;
    // a repeated key would stop it early on a number that is taken.
    std::vector<std::uint32_t> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Held in 64 bits so that counting past the 32-bit maximum gives a larger number instead of
    // wrapping to 0. With keys 0, 1 and 4294967295 and start 0, the walk passes 0 and 1 and stops
    // at 2.
    std::uint64_t candidate = start;
    auto next = std::lower_bound(sorted.begin(), sorted.end(), start);
    while (next != sorted.end() && *next == candidate) {
        ++candidate;
        ++next;
    }
    if (candidate > kMax)
        return std::nullopt;
    return static_cast<std::uint32_t>(candidate);
}

// Nothing is reserved here: the id counts as taken only once a record is stored under it, so a
// caller must insert before asking for another.
Result<std::uint32_t> next_comment_id(const Session& session)
{
    std::vector<std::uint32_t> keys;
    for (const auto& entry : *session.document.comments)
        keys.push_back(entry.first);
    const std::optional<std::uint32_t> largest =
        keys.empty() ? std::nullopt : std::optional(*std::max_element(keys.begin(), keys.end()));
    const auto id = next_free_id(largest, keys, 0);
    if (!id)
        return tl::make_unexpected(CommandError::failed("no free comment id"));
    return *id;
}

// Pairs the nth placeholder character in the text with the nth entry of the paragraph's object
// list, giving each object its byte offset. The returned pointers refer into the paragraph, so
// they must not be used after its objects change.
std::vector<ParagraphObject> paragraph_objects(const doc::Paragraph& paragraph)
{
    std::vector<ParagraphObject> out;
    const std::string_view text = paragraph.text();
    std::size_t index = 0;
    for (std::size_t at = text.find(doc::kObjectReplacementUtf8); at != std::string_view::npos;
         at = text.find(doc::kObjectReplacementUtf8, at + doc::kObjectReplacementUtf8.size())) {
        // With more placeholders than objects, the surplus ones are ignored rather than read past
        // the end of the list.
        if (index >= paragraph.objects().size())
            break;
        out.push_back({at, &paragraph.objects()[index++]});
    }
    return out;
}

namespace {

// `start` is written only when an id is returned; for any other kind of object it keeps the
// caller's value.
std::optional<std::uint32_t> comment_marker(const doc::InlineObject& object, bool& start)
{
    if (const auto* s = std::get_if<doc::InlineObject::CommentStart>(&object.value)) {
        start = true;
        return s->id;
    }
    if (const auto* e = std::get_if<doc::InlineObject::CommentEnd>(&object.value)) {
        start = false;
        return e->id;
    }
    return std::nullopt;
}

}

// Replays the markers of the caret's paragraph up to the caret, adding an id at its start marker
// and dropping it at its end marker. What remains is open there, and the one started last wins, so
// nested comments yield the inner one.
std::optional<std::uint32_t> comment_open_at_caret(const Session& session)
{
    const auto& focus = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
    if (!paragraph)
        return std::nullopt;
    std::vector<std::uint32_t> open;
    for (const auto& [offset, object] : paragraph_objects(*paragraph)) {
        // A marker exactly at the caret is still counted: a caret just before a start marker is
        // inside that comment, and one just before an end marker is already outside it.
        if (offset > focus.off)
            break;
        bool start = false;
        const auto id = comment_marker(*object, start);
        if (!id)
            continue;
        if (start)
            open.push_back(*id);
        else
            open.erase(std::remove(open.begin(), open.end(), *id), open.end());
    }
    if (open.empty())
        return std::nullopt;
    return open.back();
}

// Prefers the comment open at the caret. Failing that, it takes the first marker in the paragraph,
// start or end, wherever the caret stands, so commands without an id still work from elsewhere in
// the paragraph.
std::optional<std::uint32_t> comment_at_caret(const Session& session)
{
    const auto& focus = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
    if (!paragraph)
        return std::nullopt;
    if (auto open = comment_open_at_caret(session))
        return open;
    for (const auto& [offset, object] : paragraph_objects(*paragraph)) {
        bool start = false;
        if (auto id = comment_marker(*object, start))
            return id;
    }
    return std::nullopt;
}

// Lists start markers of the body in the order of its paragraphs, then every comment that has none
// there, with an empty position; replies made here fall in the second group. An id can come from a
// marker that has no record in the map, so callers must look it up before using it.
std::vector<std::pair<std::uint32_t, std::optional<doc::Pos>>> comment_anchors(const Session& session)
{
    std::vector<std::pair<std::uint32_t, std::optional<doc::Pos>>> out;
    std::set<std::uint32_t> seen;
    const auto& document = session.document;
    for (const auto& path : doc::story_paragraph_paths(document, doc::StoryRef::body())) {
        const auto* paragraph = doc::paragraph_at(document, doc::StoryRef::body(), path);
        if (!paragraph)
            continue;
        for (const auto& [offset, object] : paragraph_objects(*paragraph)) {
            if (const auto* s = std::get_if<doc::InlineObject::CommentStart>(&object->value)) {
                out.emplace_back(s->id, doc::Pos{doc::StoryRef::body(), path, offset});
                seen.insert(s->id);
            }
        }
    }
    for (const auto& entry : *document.comments) {
        if (!seen.contains(entry.first))
            out.emplace_back(entry.first, std::nullopt);
    }
    return out;
}

namespace {

// A number taken as a comment id: integers as they are, other numbers truncated when zero or
// positive and finite, capped at the largest 64-bit value.
std::optional<std::uint64_t> read_id(const json::Value& params)
{
    const auto* value = params.get("id");
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_u64())
        return value->u64();
    const double number = *value->as_f64();
    if (!std::isfinite(number) || number < 0)
        return std::nullopt;
    // This bound is 2 to the power 64. Converting a double that large to a 64-bit integer is
    // undefined, so it has to be caught before the cast.
    if (number >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(number);
}

// Ids beyond 32 bits are refused, not narrowed: 4294967296 would otherwise turn into 0 and address
// a different comment.
std::optional<std::uint32_t> as_comment_id(std::optional<std::uint64_t> id)
{
    if (!id || *id > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*id);
}

CommandError no_such_comment() { return CommandError::bad_params("no such comment"); }
CommandError text_required() { return CommandError::bad_params("`text` (string) is required"); }

std::string session_initials(const Session& session) { return author_initials(session); }

// A new comment story holding the text as one paragraph.
[[nodiscard]] Result<std::uint32_t> add_comment_story(Session& session, std::string_view text)
{
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(text, doc::CharProps{}))));
    return TRY(doc::add_part(session.document, doc::PartKind::Comment, std::move(blocks)));
}

}

// Comments on the selection or, when it is collapsed, on the word around the caret. The text is
// optional and defaults to empty, so a comment can be created first and filled in through
// `edit_comment`.
Result<json::Value> new_comment(Session& session, const json::Value& params)
{
    std::string text;
    if (const auto* value = params.get("text"); value && value->is_string())
        text = std::string(value->str());
    auto [start, end] = selection_range(session.selection);
    if (start == end) {
        const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path);
        if (paragraph && !paragraph->text().empty()) {
            const std::string_view all = paragraph->text();
            const auto word = doc::word_range_at(all, start.off);
            start.off = word.start;
            end.off = word.end;
            // The range is checked against the text's length and character boundaries before it is
            // sliced and decoded; if it fails, the trimming is skipped.
            if (word.start <= word.end && word.end <= all.size() && base::utf8::is_char_boundary(all, word.start) &&
                base::utf8::is_char_boundary(all, word.end)) {
                const std::string_view piece = all.substr(word.start, word.end - word.start);
                std::size_t keep = piece.size();
                // Steps back one whole character at a time while the last one is whitespace, so
                // the comment ends with the word. A range 0 to 5 over "word " shrinks to 0 to 4; a
                // range of nothing but whitespace shrinks to its start.
                while (keep > 0) {
                    const std::size_t back = base::utf8::prev_boundary(piece, keep);
                    if (!base::is_unicode_whitespace(base::utf8::decode(piece, back).scalar))
                        break;
                    keep = back;
                }
                end.off = word.start + keep;
            }
        }
    }
    const auto story = TRY(add_comment_story(session, text));
    const auto id = TRY(next_comment_id(session));
    doc::Comment comment;
    comment.author = session.author;
    comment.initials = session_initials(session);
    comment.date = utc_now_iso8601();
    comment.part = story;
    session.document.comments.make_mut().insert_or_assign(id, std::move(comment));
    // The end marker goes in first. Inserting the start marker first would push later text in the
    // same paragraph along and make `end` stale. When both positions are equal, the second
    // insertion lands ahead of the first, so start still precedes end.
    TRY(doc::insert_object_at(session.document, end, doc::InlineObject(doc::InlineObject::CommentEnd{id}),
                              doc::CharProps{}));
    TRY(doc::insert_object_at(session.document, start, doc::InlineObject(doc::InlineObject::CommentStart{id}),
                              doc::CharProps{}));
    session.view.commentsPane = true;
    return json::Value::object({{"id", json::Value(static_cast<std::uint64_t>(id))},
                                {"story", json::Value(static_cast<std::uint64_t>(story))}});
}

// All parameters are checked before the story is added, so a rejected request leaves the document
// untouched. An id too large for 32 bits is reported as an unknown comment, not as a missing
// parameter.
Result<json::Value> reply_comment(Session& session, const json::Value& params)
{
    const auto raw = read_id(params);
    if (!raw)
        return tl::make_unexpected(CommandError::bad_params("`id` required"));
    const auto parent = as_comment_id(raw);
    if (!parent || !session.document.comments->get(*parent))
        return tl::make_unexpected(no_such_comment());
    const auto* value = params.get("text");
    if (!value || !value->is_string())
        return tl::make_unexpected(text_required());
    const auto story = TRY(add_comment_story(session, value->str()));
    const auto id = TRY(next_comment_id(session));
    doc::Comment comment;
    comment.author = session.author;
    comment.initials = session_initials(session);
    comment.date = utc_now_iso8601();
    comment.parent = *parent;
    comment.part = story;
    session.document.comments.make_mut().insert_or_assign(id, std::move(comment));
    return json::Value::object({{"id", json::Value(static_cast<std::uint64_t>(id))}});
}

// Upper bound on the paragraphs one edit can create; lines after it are not stored.
constexpr std::size_t kMaxCommentLines = 10000;

// Replaces the comment's whole story with one paragraph per line, while its record, author and
// date stay as they were.
Result<json::Value> edit_comment(Session& session, const json::Value& params)
{
    const auto id = as_comment_id(read_id(params));
    if (!id)
        return tl::make_unexpected(CommandError::bad_params("`id` required"));
    const auto* value = params.get("text");
    if (!value || !value->is_string())
        return tl::make_unexpected(text_required());
    const auto* comment = session.document.comments->get(*id);
    if (!comment)
        return tl::make_unexpected(no_such_comment());
    const std::string_view text = value->str();
    doc::BlockList blocks;
    std::size_t from = 0;
    // Carriage returns at a line's end are dropped, so "a\r\nb\n" gives three paragraphs: "a", "b"
    // and an empty one after the final newline. Empty text still gives one empty paragraph,
    // because a block is added before the exit test.
    while (blocks.size() < kMaxCommentLines) {
        const std::size_t newline = text.find('\n', from);
        std::string_view line = text.substr(from, newline == std::string_view::npos ? text.size() - from : newline - from);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(line, doc::CharProps{}))));
        if (newline == std::string_view::npos)
            break;
        from = newline + 1;
    }
    TRY(doc::set_story_blocks(session.document, doc::StoryRef::part(comment->part), std::move(blocks)));
    return json::Value::object({{"id", json::Value(static_cast<std::uint64_t>(*id))}});
}

namespace {

// The comment with its replies and theirs, breadth first.
std::vector<std::uint32_t> comment_thread(const doc::CommentMap& comments, std::uint32_t id)
{
    std::vector<std::uint32_t> out{id};
    std::set<std::uint32_t> visited{id};
    // `out` is both result and work queue and grows during the loop, hence the index: an iterator
    // would be invalidated by `push_back`. If 3 answers 5 and 8 answers 3, starting from 5 gives
    // 5, 3, 8. `visited` makes the loop end even when parent links form a circle. The starting id
    // is returned even if it has no record.
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (const auto& [key, comment] : comments) {
            if (comment.parent && *comment.parent == out[i] && visited.insert(key).second)
                out.push_back(key);
        }
    }
    return out;
}

[[nodiscard]] Result<void> remove_comment_markers(doc::Document& document, doc::StoryRef story, const std::set<std::uint32_t>& ids)
{
    for (const auto& path : doc::story_paragraph_paths(document, story)) {
        const auto* paragraph = doc::paragraph_at(document, story, path);
        if (!paragraph)
            continue;
        // Offsets are gathered before the paragraph is opened for writing, so paragraphs without a
        // matching marker are never requested as mutable.
        std::vector<std::uint64_t> offsets;
        for (const auto& [offset, object] : paragraph_objects(*paragraph)) {
            bool start = false;
            if (auto id = comment_marker(*object, start); id && ids.contains(*id))
                offsets.push_back(offset);
        }
        if (offsets.empty())
            continue;
        auto* target = TRY(doc::paragraph_mut_at(document, story, path));
        // Deleting from the last offset to the first keeps the remaining ones valid, since a
        // deletion shifts only the text behind it.
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
            TRY(doc::delete_in_paragraph(*target, *it, *it + doc::kObjectReplacementUtf8.size()));
    }
    return {};
}

}

// Removes every comment when `all` is true; otherwise one comment with its whole reply thread,
// chosen by id or, without a usable one, by the caret. Asking for all in a document with no
// comments succeeds with an empty list.
Result<json::Value> delete_comments(Session& session, const json::Value& params)
{
    std::vector<std::uint32_t> ids;
    if (const auto* all = params.get("all"); all && all->is_bool() && all->boolean()) {
        for (const auto& entry : *session.document.comments)
            ids.push_back(entry.first);
    } else {
        auto id = as_comment_id(read_id(params));
        if (!id)
            id = comment_at_caret(session);
        if (!id)
            return tl::make_unexpected(CommandError::bad_params("no comment here"));
        ids = comment_thread(*session.document.comments, *id);
    }
    const std::set<std::uint32_t> wanted(ids.begin(), ids.end());
    if (!wanted.empty()) {
        TRY(remove_comment_markers(session.document, doc::StoryRef::body(), wanted));
        // The part ids are copied out first because removing markers modifies the document, which
        // must not happen while its part map is being iterated.
        std::vector<std::uint32_t> parts;
        for (const auto& entry : *session.document.parts)
            parts.push_back(entry.first);
        for (auto part : parts)
            TRY(remove_comment_markers(session.document, doc::StoryRef::part(part), wanted));
    }
    for (auto id : ids) {
        const auto* comment = session.document.comments->get(id);
        if (!comment)
            continue;
        // Copied before the erase, which destroys the record that `comment` points to.
        const auto part = comment->part;
        session.document.comments.make_mut().erase(id);
        if (session.document.parts->get(part))
            session.document.parts.make_mut().erase(part);
    }
    // Removing markers shortens paragraphs and erasing parts removes whole stories, so the old
    // selection may point to a place that no longer exists.
    clamp_selection(session);
    json::Array deleted;
    for (auto id : ids)
        deleted.emplace_back(static_cast<std::uint64_t>(id));
    return json::Value::object({{"deleted", json::Value(std::move(deleted))}});
}

// Sets the flag to `value` if that is a boolean and flips it otherwise. Only this one record
// changes; replies keep their own flag. Unlike deletion, a numeric id that is too large is an
// error here and does not fall back to the caret.
Result<json::Value> resolve_comment(Session& session, const json::Value& params)
{
    std::optional<std::uint32_t> id;
    if (const auto raw = read_id(params)) {
        id = as_comment_id(raw);
        if (!id)
            return tl::make_unexpected(no_such_comment());
    } else {
        id = comment_at_caret(session);
    }
    if (!id)
        return tl::make_unexpected(CommandError::bad_params("`id` required"));
    if (!session.document.comments->get(*id))
        return tl::make_unexpected(no_such_comment());
    auto& comment = *session.document.comments.make_mut().get(*id);
    if (const auto* value = params.get("value"); value && value->is_bool())
        comment.resolved = value->boolean();
    else
        comment.resolved = !comment.resolved;
    return selection_to_json(session);
}

// Moves the caret to the next start marker for a positive direction and to the previous one
// otherwise, wrapping at either end. The comparisons are strict, so a caret already on an anchor
// moves on. With anchors at 3 and 20 in one paragraph and the caret at 20, forward wraps to 3 and
// backward also gives 3.
json::Value move_to_comment(Session& session, int direction)
{
    std::vector<doc::Pos> anchors;
    for (const auto& [id, pos] : comment_anchors(session)) {
        if (pos)
            anchors.push_back(*pos);
    }
    if (anchors.empty())
        return selection_to_json(session);
    const auto& caret = session.selection.focus;
    // Points into `anchors`, which must stay unchanged until the selection has been set.
    const doc::Pos* chosen = nullptr;
    if (direction > 0) {
        for (const auto& pos : anchors) {
            if (pos_before(caret, pos)) {
                chosen = &pos;
                break;
            }
        }
        if (!chosen)
            chosen = &anchors.front();
    } else {
        for (auto it = anchors.rbegin(); it != anchors.rend(); ++it) {
            if (pos_before(*it, caret)) {
                chosen = &*it;
                break;
            }
        }
        if (!chosen)
            chosen = &anchors.back();
    }
    session.selection = selection_caret(*chosen);
    return selection_to_json(session);
}

// Follows the order of `comment_anchors`: body comments by position, then those without an anchor.
// `parent` and `anchor` are null where there is none, so each item has the same keys.
Result<json::Value> list_comments(Session& session, const json::Value&)
{
    json::Array out;
    for (const auto& [id, pos] : comment_anchors(session)) {
        const auto* comment = session.document.comments->get(id);
        // Skips markers whose id has no record in the map.
        if (!comment)
            continue;
        json::Object item;
        item.set("id", json::Value(static_cast<std::uint64_t>(id)));
        item.set("author", json::Value(comment->author));
        item.set("initials", json::Value(comment->initials));
        item.set("date", json::Value(comment->date));
        item.set("resolved", json::Value(comment->resolved));
        item.set("parent", comment->parent ? json::Value(static_cast<std::uint64_t>(*comment->parent)) : json::Value());
        item.set("text", json::Value(doc::story_plain_text(session.document, doc::StoryRef::part(comment->part),
                                                           doc::PlainTextMode::Visible)));
        item.set("anchor", pos ? pos_value(*pos) : json::Value());
        out.push_back(json::Value(std::move(item)));
    }
    return json::Value(std::move(out));
}

}
