/*
 * Carries out the commands that promote, demote, move and sort the selected paragraphs, each
 * working on the session's document and returning the selection as JSON. Promote and demote change
 * the level of list items and give other paragraphs a heading style through set_heading_level,
 * which first has ensure_heading_style put that style in the sheet. Move and sort reorder whole
 * blocks inside one parent, so both refuse a selection whose ends lie in different stories or
 * containers. A move changes block indexes, so it ends in settle_moved_selection, which maps both
 * selection ends to their new places.
 */
#include "engine/cmd/para/para_moves.h"

#include "base/try.h"
#include "doc/styles/builtin_styles.h"
#include "doc/props/resolve.h"
#include "doc/text/sort_key.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/cmd/view/outline.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/session.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace calvera::engine {

namespace {

// Headings count from 1 to 9, while outline levels and list levels count from 0 to 8. The
// conversions below depend on this offset of one.
constexpr std::uint32_t kHeadingLevels = 9;
constexpr std::uint8_t kLastListLevel = 8;

CommandError failed(std::string text) { return CommandError::failed(std::move(text)); }

std::string heading_id(std::uint32_t level) { return "Heading" + std::to_string(level); }

// The resolved outline level 0 to 8 of a heading; none for body text.
std::optional<std::uint8_t> heading_level(const doc::StyleSheet& sheet, const doc::Paragraph& paragraph)
{
    const auto level = doc::resolve_para_style(sheet, paragraph.props()).outlineLevel;
    // An outline level of 9 or more counts as body text, just like a missing one.
    if (!level || *level >= kHeadingLevels)
        return std::nullopt;
    return level;
}

// Numbering that is present but has num 0 means no list. Only the props passed in are looked at,
// so a list that comes from the paragraph style isn't seen here.
bool in_list(const doc::ParaProps& props) { return props.numbering && props.numbering->num != 0; }

void add_builtin_style(doc::StyleSheet& sheet, const doc::StyleSheet& builtin, std::string_view id)
{
    // A style the document already has stays as it is, so its own formatting isn't overwritten by
    // the built-in one.
    if (doc::style_by_exact_id(sheet, id))
        return;
    if (const auto* style = doc::style_by_exact_id(builtin, id))
        doc::upsert_style(sheet, *style);
}

// Direction is -1 to promote and 1 to demote. List items shift their list level, headings their
// heading level, and body text reacts only to promoting. Paragraphs already at the limit are
// passed over, and the command fails only if no paragraph changed.
template <int direction>
[[nodiscard]] Result<json::Value> promote_or_demote(Session& session)
{
    const auto [start, end] = selection_range(session.selection);
    const auto story = start.story;
    auto paths = doc::paragraphs_in_range(session.document, start, end);
    // Headings hidden under collapsed ones in the selection keep their place below them.
    const auto hidden_headings = hidden_headings_in_selection(session);

    // Promoted body text takes the level of the nearest heading before the selection, or heading 1
    // if there is none. After a Heading2, whose outline level is 1, this becomes 2.
    std::uint32_t body_heading = 1;
    const auto& sheet = *session.document.styles;
    for (const auto& path : doc::story_paragraph_paths(session.document, story)) {
        // The paths are expected in document order, so the last heading seen before the break is
        // the nearest one.
        if (!doc::path_less(path, start.path))
            break;
        const auto* paragraph = doc::paragraph_at(session.document, story, path);
        if (const auto level = paragraph ? heading_level(sheet, *paragraph) : std::nullopt)
            body_heading = *level + 1U;
    }

    bool changed = false;
    for (const auto& path : paths) {
        const auto* paragraph = doc::paragraph_at(session.document, story, path);
        if (!paragraph)
            continue;
        if (in_list(paragraph->props())) {
            const int level = paragraph->props().numbering->level;
            // At level 0 promoting gives -1, clamped back to 0, and the item counts as unchanged;
            // level 8 does the same when demoting.
            const int target = std::clamp(level + direction, 0, static_cast<int>(kLastListLevel));
            if (target == level)
                continue;
            auto* writable = TRY(doc::paragraph_mut_at(session.document, story, path));
            writable->edit().props().numbering->level = static_cast<std::uint8_t>(target);
            changed = true;
            continue;
        }
        // Read through the session again, not through `sheet`: set_heading_level can add a style
        // for an earlier paragraph, and make_mut may then leave the old reference behind.
        const auto level = heading_level(*session.document.styles, *paragraph);
        std::optional<std::uint32_t> heading;
        if (level && direction < 0 && *level > 0)
            heading = *level;  // one level up: outline level L is heading L + 1
        else if (level && direction > 0 && *level + 1U < kHeadingLevels)
            heading = *level + 2U;
        else if (!level && direction < 0)
            heading = body_heading;
        if (!heading)
            continue;
        TRY(set_heading_level(session, story, path, true, *heading));
        changed = true;
    }
    if (!changed)
        return tl::make_unexpected(failed(direction < 0 ? "nothing to promote" : "nothing to demote"));
    // The target comes from the level noted before any edit, so a heading that was also changed in
    // the loop above isn't shifted twice. These levels count from 1, unlike outline levels.
    for (const auto& [index, level] : hidden_headings) {
        const int target = std::clamp(static_cast<int>(level) + direction, 1, static_cast<int>(kHeadingLevels));
        if (target != level)
            TRY(set_heading_level(session, doc::StoryRef::body(), {index}, true, static_cast<std::uint32_t>(target)));
    }
    return selection_to_json(session);
}

bool ends_section(const doc::Block& block)
{
    const auto* paragraph = block.paragraph();
    return paragraph && paragraph->section();
}

// Moves the selected paragraphs by one block, up for -1 and down for 1. If outline_move yields a
// result, that is the answer and the plain move isn't tried.
template <int direction>
[[nodiscard]] Result<json::Value> move_paragraphs(Session& session)
{
    if (auto moved = outline_move(session, direction))
        return std::move(*moved);
    auto [start, end] = selection_range(session.selection);
    // The paths may differ only in their last index, which means the same parent. The size check
    // must come first, because std::equal takes the second path's length for granted.
    if (start.story != end.story || start.path.size() != end.path.size() ||
        !std::equal(start.path.begin(), start.path.end() - 1, end.path.begin()))
        return tl::make_unexpected(failed("select paragraphs in one place (not across table cells) to move them"));
    const std::uint32_t first = start.path.back();
    // A selection that ends at offset 0 of a later paragraph has none of its text, so that
    // paragraph stays out. From paragraph 2 to the start of 4, only 2 and 3 move.
    std::uint32_t last = end.path.back();
    if (last > first && end.off == 0)
        --last;

    auto* blocks = TRY(doc::blocks_mut_at(session.document, start.story, start.path));
    if (direction < 0 && first == 0)
        return tl::make_unexpected(failed("already at the top"));
    if (direction > 0 && last + 1 >= blocks->size())
        return tl::make_unexpected(failed("already at the bottom"));
    if (last >= blocks->size())
        return tl::make_unexpected(failed("already at the bottom"));
    // Moving the range by one is the same as taking this one block to its other side: with 2 and 3
    // moving up, blocks 1 2 3 become 2 3 1. The checks above keep the index in bounds.
    const std::uint32_t neighbour = direction < 0 ? first - 1 : last + 1;
    if ((*blocks)[neighbour]->is_table())
        return tl::make_unexpected(failed("a table is in the way"));
    // The neighbour is checked along with the moved range, since passing a section's last
    // paragraph in either direction would change which section the text belongs to.
    for (std::uint32_t i = std::min(first, neighbour); i <= std::max(last, neighbour); ++i) {
        if (ends_section(*(*blocks)[i]))
            return tl::make_unexpected(failed("paragraphs don't move across a section break"));
    }
    // The blocks move as they are, so they keep their stamps and the layout keeps their lines.
    if (direction < 0)
        std::rotate(blocks->begin() + neighbour, blocks->begin() + first, blocks->begin() + last + 1);
    else
        std::rotate(blocks->begin() + first, blocks->begin() + neighbour, blocks->begin() + neighbour + 1);

    const std::size_t count = blocks->size();
    // A structured binding can't be captured by clang before version 16.
    const std::size_t depth = start.path.size();
    // Positions inside the moved range follow their paragraph. When moving down, an end at the
    // start of the block after the range must stay just behind the range: if block 2 of five moves
    // to 3, an end at the start of 3 goes to the start of 4.
    auto adjust = [&](doc::Pos& pos) {
        auto& index = pos.path[depth - 1];
        if (index >= first && index <= last) {
            index = static_cast<std::uint32_t>(static_cast<int>(index) + direction);
        } else if (direction > 0 && index == last + 1 && pos.off == 0 && pos.path.size() == depth) {
            if (last + 2 < count) {
                index = last + 2;
            } else {
                // No block follows the moved range, so the end goes into its last paragraph. The
                // huge offset stands for the paragraph's end and relies on the clamp in
                // settle_moved_selection.
                index = last + 1;
                pos.off = std::numeric_limits<std::uint64_t>::max();
            }
        }
    };
    return settle_moved_selection(session, adjust);
}

// The language to compare text in: that of the first run with text, then the document default,
// then the session locale, else none. Later runs aren't consulted, even if the first has no
// language.
std::optional<std::string> sort_language(const Session& session, const doc::Pos& start)
{
    if (const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path)) {
        for (const auto& run : paragraph->runs()) {
            if (run.len == 0)
                continue;
            doc::CharProps chain = *run.props;
            if (chain.lang)
                return std::string(chain.lang.view());
            break;
        }
    }
    if (session.document.styles->defaultChr.lang)
        return std::string(session.document.styles->defaultChr.lang.view());
    if (!session.locale.language.empty())
        return session.locale.language;
    return std::nullopt;
}

}

// Remaps both selection ends and only then clamps them, so `remap` may return an offset past the
// end of a paragraph. The blocks must already be in their final order.
json::Value settle_moved_selection(Session& session, const std::function<void(doc::Pos&)>& remap)
{
    remap(session.selection.anchor);
    remap(session.selection.focus);
    session.selection.anchor = doc::clamp_pos(session.document, session.selection.anchor);
    session.selection.focus = doc::clamp_pos(session.document, session.selection.focus);
    // A caret goal from before the move no longer fits the new position.
    session.caret.goal.set = false;
    return selection_to_json(session);
}

// Returns the style id for a heading level, copying the style and its "Char" companion from the
// built-in sheet if the document lacks it. The sheet is made writable only when something is to be
// added. An id unknown to both sheets is still returned.
std::string ensure_heading_style(Session& session, std::uint32_t level)
{
    const std::string id = heading_id(level);
    if (doc::style_by_exact_id(*session.document.styles, id))
        return id;
    const auto builtin = doc::builtin_style_sheet();
    if (!doc::style_by_exact_id(builtin, id))
        return id;
    auto& sheet = session.document.styles.make_mut();
    add_builtin_style(sheet, builtin, id);
    add_builtin_style(sheet, builtin, id + "Char");
    return id;
}

// Without `heading` the paragraph style is cleared and `level` is ignored; otherwise `level` is
// clamped to 1 to 9. The style is ensured before the paragraph refers to it.
Result<void> set_heading_level(Session& session, doc::StoryRef story, const doc::BlockPath& path, bool heading,
                               std::uint32_t level)
{
    std::optional<std::string> style;
    if (heading)
        style = ensure_heading_style(session, std::clamp<std::uint32_t>(level, 1, kHeadingLevels));
    auto paragraph = doc::paragraph_mut_at(session.document, story, path);
    if (!paragraph)
        return tl::make_unexpected(command_error_from_doc(paragraph.error()));
    auto edit = (*paragraph)->edit();
    edit.props().style = style ? base::OptStr(*style) : base::OptStr();
    // A directly set outline level would override the one from the new style, so it has to go.
    edit.props().outlineLevel.reset();
    return {};
}

Result<json::Value> para_promote(Session& session, const json::Value&) { return promote_or_demote<-1>(session); }
Result<json::Value> para_demote(Session& session, const json::Value&) { return promote_or_demote<1>(session); }
Result<json::Value> para_move_up(Session& session, const json::Value&) { return move_paragraphs<-1>(session); }
Result<json::Value> para_move_down(Session& session, const json::Value&) { return move_paragraphs<1>(session); }

Result<json::Value> para_sort(Session& session, const json::Value& params)
{
    // Only an explicit true sorts descending; a missing parameter means ascending.
    const bool descending = param_bool(params, "descending") == std::optional(true);
    const auto [start, end] = selection_range(session.selection);
    if (start.story != end.story || start.path.size() != end.path.size() ||
        !std::equal(start.path.begin(), start.path.end() - 1, end.path.begin()))
        return tl::make_unexpected(failed("select paragraphs in one place to sort"));
    const std::uint32_t first = start.path.back();
    const std::uint32_t last = end.path.back();
    const auto language = sort_language(session, start);

    auto* blocks = TRY(doc::blocks_mut_at(session.document, start.story, start.path));
    if (last >= blocks->size())
        return tl::make_unexpected(failed("bad range"));
    // Pairs each block with its key, so the key is built once per paragraph and not at every
    // comparison.
    struct Entry {
        doc::TextSortKey key;
        doc::SharedBlock block;
    };
    std::vector<Entry> entries;
    for (std::uint32_t i = first; i <= last; ++i) {
        const auto* paragraph = (*blocks)[i]->paragraph();
        // All entries are gathered before any block is written back, so a table in the range stops
        // the sort with the order untouched.
        if (!paragraph)
            return tl::make_unexpected(failed("sorting tables isn't supported here; use Table › Sort"));
        entries.push_back({doc::text_sort_key(doc::visible_text(*paragraph), language), (*blocks)[i]});
    }
    // Descending swaps the comparison instead of reversing the result, so paragraphs with equal
    // keys keep their order both ways.
    std::stable_sort(entries.begin(), entries.end(), [descending](const Entry& a, const Entry& b) {
        const auto order = doc::compare_text_sort_keys(a.key, b.key);
        return descending ? order > 0 : order < 0;
    });
    for (std::uint32_t i = first; i <= last; ++i)
        (*blocks)[i] = std::move(entries[i - first].block);

    // Another paragraph may now stand first, so the old start offset means nothing and the anchor
    // goes to its beginning.
    session.selection.anchor = doc::Pos{start.story, start.path, 0};
    session.selection.focus = end;
    return selection_to_json(session);
}

}
