/*
 * Turns tracked-change and range elements into model records, with all state kept in the
 * ReaderContext so that elements far apart in the document can be matched. Move range starts and
 * ends update a stack per direction and a set of flags per move name; a moved piece of text then
 * takes its name from that stack and is interned as a deletion or an insertion. Range markers pair
 * a start with its end through id maps. The check of move names needs the final flags and
 * revisions, so it has to come after the ranges and moved text have been read.
 */
#include "docx/read/read_revisions.h"

#include "doc/props/wordml_names.h"
#include "docx/read/read_values.h"

#include <map>

namespace calvera::docx {

namespace {

constexpr std::size_t kMaxMoveStack = 64;
constexpr std::size_t kMaxMoveNames = 100'000;
constexpr std::size_t kMaxPermissions = 100'000;

// Each move name gathers four bits: source opened 1, source closed 2, destination opened 4,
// destination closed 8. A complete move therefore adds up to 1 + 2 + 4 + 8 = 0xF, the value
// check_move_names tests for.
constexpr std::uint8_t opened_bit(MoveKind k) { return k == MoveKind::From ? 1 : 4; }
constexpr std::uint8_t closed_bit(MoveKind k) { return k == MoveKind::From ? 2 : 8; }

bool usable_name(std::string_view v) { return !v.empty() && v.size() <= 256; }

}

std::uint32_t intern_docx_revision(ReaderContext& ctx, doc::RevisionKind kind, const XmlNode& element,
                                   const std::optional<std::string>& move_name)
{
    std::string author = attr_text(element, w::kAuthor, 256);
    std::string date = attr_text(element, w::kDate, 64);
    // The move name is part of the key, so deletions by one author at one date in two different
    // moves stay two revisions.
    auto key = std::make_tuple(static_cast<std::uint8_t>(kind), author, date, move_name);
    auto it = ctx.revisionIndex.find(key);
    if (it != ctx.revisionIndex.end())
        return it->second;
    auto& revisions = ctx.doc.revisions.make_mut();
    // The index is the size before the append, 0 for the first revision. Callers keep it as a
    // reference, so entries must not be reordered or removed later.
    auto index = static_cast<std::uint32_t>(revisions.size());
    doc::Revision rev;
    rev.kind = kind;
    rev.author = std::move(author);
    rev.date = std::move(date);
    if (move_name)
        rev.move_name = *move_name;
    revisions.push_back(std::move(rev));
    ctx.revisionIndex.emplace(std::move(key), index);
    return index;
}

void track_move_range(ReaderContext& ctx, const XmlNode& element)
{
    const std::string_view n = element.name;
    MoveKind kind;
    bool open;
    if (n == w::kMoveFromRangeStart)
        kind = MoveKind::From, open = true;
    else if (n == w::kMoveToRangeStart)
        kind = MoveKind::To, open = true;
    else if (n == w::kMoveFromRangeEnd)
        kind = MoveKind::From, open = false;
    else if (n == w::kMoveToRangeEnd)
        kind = MoveKind::To, open = false;
    else
        return;
    auto& state = ctx.moves[static_cast<std::size_t>(kind)];
    std::string id = attr_text(element, w::kId, 64);
    if (open) {
        std::string name = attr_text(element, w::kName, 256);
        // A start without a name, or one past the stack bound, is not pushed and sets no bit.
        if (name.empty() || state.open.size() >= kMaxMoveStack)
            return;
        auto it = ctx.moveNames.find(name);
        if (it == ctx.moveNames.end()) {
            if (ctx.moveNames.size() >= kMaxMoveNames)
                return;
            it = ctx.moveNames.emplace(name, 0).first;
        }
        it->second |= opened_bit(kind);
        state.open.push_back({std::move(id), std::move(name)});
        return;
    }
    // The search runs from the innermost range but matches by id, so overlapping ranges may close
    // in another order than they opened. An end with no match changes nothing.
    for (auto it = state.open.rbegin(); it != state.open.rend(); ++it) {
        if (it->id != id)
            continue;
        std::string name = std::move(it->name);
        // A reverse iterator's base is one element further on, so stepping once before taking it
        // gives the matched element itself. The name is moved out first because the erase destroys
        // its entry.
        state.open.erase(std::next(it).base());
        ctx.moveNames[name] |= closed_bit(kind);
        state.lastClosed = std::move(name);
        return;
    }
}

std::uint32_t read_move_revision(ReaderContext& ctx, MoveKind kind, const XmlNode& element, bool fallback)
{
    const auto& state = ctx.moves[static_cast<std::size_t>(kind)];
    std::optional<std::string> name;
    // The innermost open range wins. With none open, `fallback` lets the content take the name of
    // the range closed last in the same direction, if there was one.
    if (!state.open.empty())
        name = state.open.back().name;
    else if (fallback)
        name = state.lastClosed;
    return intern_docx_revision(ctx, kind == MoveKind::From ? doc::RevisionKind::Delete : doc::RevisionKind::Insert,
                                element, name);
}

std::optional<doc::InlineObject> read_range_marker(ReaderContext& ctx, const XmlNode& element)
{
    const std::string_view n = element.name;
    std::string id(element.attr(w::kId).value_or(""));
    if (n == w::kBookmarkStart) {
        auto name = element.attr(w::kName).value_or("");
        if (!usable_name(name))
            return std::nullopt;
        // The name is kept by id because the end looks it up there; a repeated id takes the newer
        // name.
        ctx.bookmarks[id] = std::string(name);
        return doc::InlineObject{doc::InlineObject::BookmarkStart{std::string(name)}};
    }
    if (n == w::kBookmarkEnd) {
        auto it = ctx.bookmarks.find(id);
        if (it == ctx.bookmarks.end())
            return std::nullopt;
        return doc::InlineObject{doc::InlineObject::BookmarkEnd{it->second}};
    }
    if (n == w::kPermStart) {
        if (ctx.permissions.size() >= kMaxPermissions)
            return std::nullopt;
        auto number = static_cast<std::uint32_t>(ctx.permissions.size());
        // Numbers count up from 0 in order of first appearance. An id already present keeps its
        // number, as emplace then inserts nothing and returns the existing entry.
        number = ctx.permissions.emplace(id, number).first->second;
        auto pick = [&](std::string_view name) {
            auto v = element.attr(name).value_or("");
            return usable_name(v) ? std::string(v) : std::string();
        };
        std::string group = pick(w::kEdGrp);
        std::string editor = pick(w::kEd);
        if (group.empty() && editor.empty())
            return std::nullopt;
        return doc::InlineObject{doc::InlineObject::PermStart{number, std::move(group), std::move(editor)}};
    }
    if (n == w::kPermEnd) {
        auto it = ctx.permissions.find(id);
        if (it == ctx.permissions.end())
            return std::nullopt;
        return doc::InlineObject{doc::InlineObject::PermEnd{it->second}};
    }
    if (n == w::kCommentRangeStart || n == w::kCommentRangeEnd) {
        auto it = ctx.commentIds.find(id);
        if (it == ctx.commentIds.end())
            return std::nullopt;
        if (n == w::kCommentRangeStart)
            return doc::InlineObject{doc::InlineObject::CommentStart{it->second}};
        ctx.commentEndsSeen.insert(it->second);
        return doc::InlineObject{doc::InlineObject::CommentEnd{it->second}};
    }
    return std::nullopt;
}

void check_move_names(ReaderContext& ctx)
{
    auto& revisions = ctx.doc.revisions;
    if (revisions->empty())
        return;
    // Names are cleared in place, so revision indices stay valid.
    std::map<std::string, std::uint8_t, std::less<>> carried;  // bit 0 deletion, bit 1 insertion
    for (const auto& rev : *revisions) {
        if (!rev.move_name)
            continue;
        auto& bits = carried[rev.move_name.str()];
        bits |= rev.kind == doc::RevisionKind::Delete ? 1 : 2;
    }
    bool any_dropped = false;
    for (const auto& rev : *revisions) {
        if (!rev.move_name)
            continue;
        auto flags = ctx.moveNames.find(rev.move_name.view());
        bool complete = flags != ctx.moveNames.end() && flags->second == 0xF;
        if (!complete || carried[rev.move_name.str()] != 3)
            any_dropped = true;
    }
    // Mutable access to the shared list is requested only once a name is known to need clearing.
    if (!any_dropped)
        return;
    for (auto& rev : revisions.make_mut()) {
        if (!rev.move_name)
            continue;
        auto flags = ctx.moveNames.find(rev.move_name.view());
        bool complete = flags != ctx.moveNames.end() && flags->second == 0xF;
        if (!complete || carried[rev.move_name.str()] != 3)
            rev.move_name.reset();
    }
}

}
