/*
 * Moves the caret or selection to a page, bookmark or paragraph, or back to an earlier place.
 * edit_goto tries its parameters in a fixed order and the first usable one decides; with none
 * usable it queues a request for the interface to open Go To. Page moves and lookups go through
 * caret geometry, the view's own when the session has one and otherwise a layout built for that
 * one call. On success both commands answer with the selection as it then stands.
 */
#include "engine/cmd/edit/go_to.h"

#include "doc/construct.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/caret_geometry.h"
#include "engine/cmd/routines.h"
#include "engine/layout_caret_geometry.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace calvera::engine {

namespace {

constexpr std::uint64_t kObjectCharBytes = 3;  // U+FFFC in UTF-8

// A non-negative finite number, fractions cut toward zero and values past the range saturated.
std::optional<std::uint64_t> whole_number(const json::Value& value)
{
    // Integers are answered directly, since a double can't hold every whole number above 2^53.
    if (value.is_u64())
        return value.u64();
    if (value.is_i64())
        return value.i64() >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(value.i64())) : std::nullopt;
    const auto number = value.as_f64();
    if (!number || !std::isfinite(*number) || *number < 0)
        return std::nullopt;
    // As a double this literal is 2^64, the first value too large for the result, and casting such
    // a double would be undefined. So 1e30 gives the maximum, while 2.9 goes on to the cast and
    // gives 2.
    if (*number >= 18446744073709551615.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(*number);
}

// Takes only values held as integers: a floating 2.5 gives nothing, and neither does an unsigned
// value above the signed maximum.
std::optional<std::int64_t> json_integer(const json::Value& value)
{
    if (value.is_i64())
        return value.i64();
    if (value.is_u64() && value.u64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(value.u64());
    return std::nullopt;
}

// Pages count from 1 here; 0 is taken as 1 and a number past the end as the last page, so with 5
// pages a target of 9 gives index 4. If the hit test finds nothing, the selection stays, but the
// scroll request is still queued.
void go_to_page(Session& session, std::uint64_t target)
{
    // Declared outside the `if` because `geometry` may point into it for the rest of the function.
    std::optional<LayoutCaretGeometry> owned;
    const CaretGeometry* geometry = session.caret.geometry;
    if (!geometry)
        geometry = &owned.emplace(session_layout(session));
    const std::size_t pages = geometry->page_count();
    if (pages > 0) {
        const std::uint64_t index = std::min<std::uint64_t>(target == 0 ? 0 : target - 1, pages - 1);
        // The top-left corner of the page hits the first line of the body laid out there.
        if (auto hit = geometry->hit_test_page(static_cast<std::size_t>(index), doc::StoryRef{}, 0, 0)) {
            session.selection = selection_caret(*hit);
            // The hint keeps the page that was aimed at; current_page_number hands it to the
            // geometry along with the position.
            session.caret.page_hint = static_cast<std::size_t>(index);
        }
    }
    session.interface_requests.push_back(json::Value::object({{"scrollTo", "caret"}}));
}

// The rectangle counts pages from 0 and the commands from 1. A caret without a rectangle counts as
// on page 1.
std::uint64_t current_page_number(Session& session)
{
    std::optional<LayoutCaretGeometry> owned;
    const CaretGeometry* geometry = session.caret.geometry;
    if (!geometry)
        geometry = &owned.emplace(session_layout(session));
    const auto rect = geometry->caret_rect(session.selection.focus, session.caret.page_hint);
    return rect ? rect->page + 1 : 1;
}

const doc::InlineObject::BookmarkEnd* bookmark_end_at(const doc::Paragraph& paragraph, std::uint64_t off)
{
    const auto* object = doc::object_at(paragraph, off);
    return object ? std::get_if<doc::InlineObject::BookmarkEnd>(&object->value) : nullptr;
}

// The end marker of the bookmark that starts at `start`, looked for after it in its story; the
// place just after the start marker when there is none.
doc::Pos bookmark_end_pos(const doc::Document& document, const doc::Pos& start, std::string_view name)
{
    // Paragraphs before the one with the start marker are never searched. If that paragraph isn't
    // among the paths, the loop is skipped and the fallback at the end is returned.
    const auto paths = doc::story_paragraph_paths(document, start.story);
    auto path = std::find(paths.begin(), paths.end(), start.path);
    for (bool first = true; path != paths.end(); ++path, first = false) {
        const auto* paragraph = doc::paragraph_at(document, start.story, *path);
        if (!paragraph)
            continue;
        const std::string_view text = paragraph->text();
        for (auto at = text.find("\xEF\xBF\xBC"); at != std::string_view::npos; at = text.find("\xEF\xBF\xBC", at + 1)) {
            // In the first paragraph, whatever lies up to and including the start marker is passed
            // over: with the marker at 10 the bound is 12, so 13 is the first offset considered.
            if (first && at <= start.off + kObjectCharBytes - 1)
                continue;
            // The name is compared because bookmarks can nest or overlap, so another one's end
            // marker may come first.
            if (const auto* end = bookmark_end_at(*paragraph, at); end && end->name == name)
                return doc::Pos{start.story, *path, at};
        }
    }
    return doc::Pos{start.story, start.path, start.off + kObjectCharBytes};
}

[[nodiscard]] Result<json::Value> edit_goto(Session& session, const json::Value& params)
{
    if (const json::Value* by = param_member(params, "pageBy")) {
        if (auto step = json_integer(*by)) {
            // The page number is capped to the signed range, as the step may be negative and the
            // sum is signed.
            const auto current = static_cast<std::int64_t>(
                std::min<std::uint64_t>(current_page_number(session), std::numeric_limits<std::int64_t>::max()));
            std::int64_t target = 0;
            // On overflow the target saturates in the direction of the step, and the result is
            // then raised to at least 1. From page 3, a step of -5 gives -2 and so page 1.
            if (__builtin_add_overflow(current, *step, &target))
                target = *step > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
            go_to_page(session, static_cast<std::uint64_t>(std::max<std::int64_t>(target, 1)));
            return selection_to_json(session);
        }
    }
    if (const json::Value* page = param_member(params, "page")) {
        if (auto number = whole_number(*page)) {
            go_to_page(session, *number);
            return selection_to_json(session);
        }
    }
    if (const json::Value* bookmark = param_member(params, "bookmark"); bookmark && bookmark->is_string()) {
        const std::string_view name = bookmark->str();
        // Answered before the bookmark list is read, so this name means the start of the body even
        // if a bookmark has it.
        if (name == "_top") {
            session.selection = selection_caret(doc::body_pos(0, 0));
            return selection_to_json(session);
        }
        for (const auto& entry : doc::bookmark_list(session.document)) {
            if (entry.name != name)
                continue;
            // The listed position is that of the start marker itself, so the selection begins 3
            // bytes later: a marker at 4 gives 7. With no end marker both ends fall there and the
            // result is a plain caret.
            const doc::Pos start{entry.pos.story, entry.pos.path, entry.pos.off + kObjectCharBytes};
            session.selection = Selection{start, bookmark_end_pos(session.document, entry.pos, name)};
            return selection_to_json(session);
        }
        return tl::make_unexpected(CommandError::failed("no bookmark `" + std::string(name) + "`"));
    }
    if (const json::Value* paragraph = param_member(params, "paragraph"); paragraph && paragraph->is_number()) {
        if (auto number = whole_number(*paragraph)) {
            const auto paths = doc::story_paragraph_paths(session.document, doc::StoryRef{});
            const std::uint64_t index = *number == 0 ? 0 : *number - 1;
            // A number past the last paragraph leaves the selection alone and still succeeds,
            // unlike a page number, which is clamped.
            if (index < paths.size())
                session.selection = selection_caret(doc::Pos{doc::StoryRef{}, paths[index], 0});
            return selection_to_json(session);
        }
    }
    // Also reached when parameters were given but none was usable, such as a negative page.
    session.interface_requests.push_back(json::Value::object({{"open", "goto"}}));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> edit_go_back(Session& session, const json::Value&)
{
    auto place = go_back(session);
    if (!place)
        return tl::make_unexpected(CommandError::failed("no edits to go back to yet"));
    session.selection = selection_caret(*place);
    // The horizontal goal belongs to the place the caret has left.
    session.caret.goal.set = false;
    return selection_to_json(session);
}

constexpr std::string_view kGotoParams =
    R"({"page"?: n, "pageBy"?: int (pages forward, negative back, from the caret's page), "bookmark"?: string (selects its text), "paragraph"?: n}; none opens Find and Replace on its Go To tab)";

// The first of pageBy, page, bookmark and paragraph given; with none, the Go To tab opens.
constexpr ParamSpec kGotoDecl[] = {
    {.name = "pageBy", .type = ParamType::Number, .description = "pages forward, negative back, from the caret's page"},
    {.name = "page", .type = ParamType::Count, .description = "1-based"},
    {.name = "bookmark", .type = ParamType::String, .description = "selects its text"},
    {.name = "paragraph", .type = ParamType::Count},
};

constexpr std::array kGoToCommands = {
    CommandSpec{"edit.goto", "Go To", "Home › Editing › Find", "Mod+Alt+G / F5", kGotoParams, always_available,
                edit_goto, false, {}, declare_params(kGotoDecl)},
    CommandSpec{"edit.goBack", "Go Back", "Navigation", "Shift+F5 / Mod+Alt+Z", "{}", always_available, edit_go_back,
                false, {}, kNoParams},
};

}

std::span<const CommandSpec> go_to_commands() { return kGoToCommands; }

}
