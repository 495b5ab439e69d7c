/*
 * Changes the selection by unit, range, drag, stepwise growth, matching formatting or column
 * block. unit_range_at turns a position and a unit into a range for both the single-unit commands
 * and the drag. A column block lives in two places that set_column_block writes together: the
 * corners in session.selection and the range of each row in session.cell_selection, which the
 * other column routines read, grow or run a handler over. Lines and columns need laid-out text,
 * taken from the view's geometry if there is one and otherwise from a layout made for the call.
 */
#include "engine/cmd/edit/select.h"

#include "base/try.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/caret_geometry.h"
#include "engine/cmd/edit/caret.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_access.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace calvera::engine {

namespace {

// True for paths of equal length that differ at most in their last step: {2,0,1} and {2,0,3}
// match, {2,0,1} and {2,1,1} don't. Refusing an empty path also keeps `a.end() - 1` valid.
bool same_container(const doc::BlockPath& a, const doc::BlockPath& b)
{
    return !a.empty() && a.size() == b.size() && std::equal(a.begin(), a.end() - 1, b.begin());
}

// A selection of a whole paragraph takes its mark along (it ends at the next paragraph's start),
// except where no paragraph of the same block list follows: the last of a story or a cell, or one
// followed by a table.
doc::Pos paragraph_selection_end(const doc::Document& document, const doc::Pos& pos, std::uint64_t length)
{
    if (auto next = doc::next_paragraph_path(document, pos.story, pos.path); next && same_container(*next, pos.path))
        return doc::Pos{pos.story, std::move(*next), 0};
    return doc::Pos{pos.story, pos.path, length};
}


}

// Where no range can be found, because the position names no paragraph or its line isn't laid out,
// the result is the empty range at the position itself. The whole story is answered first, as it
// needs no paragraph.
UnitRange unit_range_at(Session& session, const doc::Pos& pos, SelectUnit unit)
{
    const doc::Document& document = session.document;
    if (unit == SelectUnit::Document)
        return {doc::story_start_pos(document, pos.story), doc::story_end_pos(document, pos.story)};
    const auto* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    if (!paragraph)
        return {pos, pos};
    const std::string_view text = paragraph->text();
    const auto at = [&](std::uint64_t off) { return doc::Pos{pos.story, pos.path, off}; };
    switch (unit) {
    case SelectUnit::Word: {
        const auto range = doc::word_range_at(text, pos.off);
        return {at(range.start), at(range.end)};
    }
    case SelectUnit::Sentence: {
        const auto range = doc::sentence_range_at(text, pos.off);
        return {at(range.start), at(range.end)};
    }
    case SelectUnit::Paragraph:
        return {at(0), paragraph_selection_end(document, pos, text.size())};
    case SelectUnit::Line: {
        std::optional<LayoutCaretGeometry> owned;
        const CaretGeometry* geometry = session.caret.geometry;
        if (!geometry)
            geometry = &owned.emplace(session_layout(session));
        const auto bounds = geometry->line_bounds_at(pos, session.caret.page_hint);
        if (!bounds)
            return {pos, pos};
        std::uint64_t end = bounds->end.off;
        // Spaces after the line's laid-out end are taken along, so the range reaches the next
        // line's first character: in "ab  cd" with a line end at 2, the end becomes 4.
        if (end < text.size()) {
            while (end < text.size() && text[end] == ' ')
                ++end;
        }
        // The last line of a paragraph takes the paragraph mark too, by the same rule as a whole
        // paragraph.
        if (end >= text.size())
            return {at(bounds->start.off), paragraph_selection_end(document, pos, text.size())};
        return {at(bounds->start.off), at(end)};
    }
    // Already answered at the top of the function.
    case SelectUnit::Document:
        break;
    }
    return {pos, pos};
}

namespace {

// The order must match the values of SelectUnit, because unit_from_name casts the index: "line" at
// index 2 becomes the unit with value 2.
constexpr std::array<std::string_view, 5> kUnitNames = {"word", "sentence", "line", "paragraph", "document"};

std::optional<SelectUnit> unit_from_name(std::string_view name)
{
    for (std::size_t i = 0; i < kUnitNames.size(); ++i) {
        if (kUnitNames[i] == name)
            return static_cast<SelectUnit>(i);
    }
    return std::nullopt;
}

// A missing and an unreadable position give the same error, which names the key. A readable one is
// clamped into the document rather than refused.
[[nodiscard]] Result<doc::Pos> read_pos(const Session& session, const json::Value& params, std::string_view key)
{
    const json::Value* value = param_member(params, key);
    auto pos = value ? pos_from_json(*value) : std::nullopt;
    if (!pos)
        return tl::make_unexpected(CommandError::bad_params("bad `" + std::string(key) + "`"));
    return doc::clamp_pos(session.document, *pos);
}

[[nodiscard]] Result<json::Value> select_all(Session& session, const json::Value& params)
{
    // If the whole story is selected already, the selection is left as it is and only the resets
    // below run.
    if (!is_whole_story_selected(session)) {
        // A missing `whole` counts as false. In a table the selection may then widen there first,
        // and that path returns at once, without the resets below.
        if (param_bool(params, "whole") != true) {
            if (auto widened = select_all_in_table(session))
                return std::move(*widened);
        }
        const doc::StoryRef story = session.selection.focus.story;
        session.selection.anchor = doc::story_start_pos(session.document, story);
        session.selection.focus = doc::story_end_pos(session.document, story);
    }
    // Also reached when nothing had to widen, so selecting all again still ends extend and column
    // mode and drops any block.
    session.cell_selection.reset();
    session.extend_mode = false;
    session.column_mode = false;
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> select_range(Session& session, const json::Value& params)
{
    // Both positions are read before the selection is touched, so a bad `focus` leaves it
    // unchanged. The anchor may lie after the focus; the direction is kept.
    doc::Pos anchor = TRY(read_pos(session, params, "anchor"));
    doc::Pos focus = TRY(read_pos(session, params, "focus"));
    session.selection = Selection{std::move(anchor), std::move(focus)};
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> select_unit(Session& session, SelectUnit unit)
{
    // Refers into the session's own selection, so the range is worked out in full before that
    // selection is replaced. Where the focus names no paragraph, the selection stays.
    const doc::Pos& focus = session.selection.focus;
    if (doc::paragraph_at(session.document, focus.story, focus.path)) {
        auto range = unit_range_at(session, focus, unit);
        session.selection = Selection{std::move(range.start), std::move(range.end)};
    }
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> select_word(Session& session, const json::Value&)
{
    return select_unit(session, SelectUnit::Word);
}

[[nodiscard]] Result<json::Value> select_sentence(Session& session, const json::Value&)
{
    return select_unit(session, SelectUnit::Sentence);
}

[[nodiscard]] Result<json::Value> select_paragraph(Session& session, const json::Value&)
{
    return select_unit(session, SelectUnit::Paragraph);
}

[[nodiscard]] Result<json::Value> select_line(Session& session, const json::Value& params)
{
    // A malformed `pos` is passed over: the line at the caret is selected instead.
    if (const json::Value* value = param_member(params, "pos")) {
        if (auto pos = pos_from_json(*value))
            session.selection = selection_caret(doc::clamp_pos(session.document, *pos));
    }
    return select_unit(session, SelectUnit::Line);
}

// `start` and `end` bound the unit the drag began with, and `pos` is where the pointer is now. The
// first unit stays selected whichever way the drag goes, and the end under the pointer snaps to
// whole units.
[[nodiscard]] Result<json::Value> select_drag_unit(Session& session, const json::Value& params)
{
    const json::Value* name = param_member(params, "unit");
    const auto unit = name && name->is_string() ? unit_from_name(name->str()) : std::nullopt;
    if (!unit)
        return tl::make_unexpected(
            CommandError::bad_params("`unit` must be word, sentence, line, paragraph or document"));
    const doc::Pos pos = TRY(read_pos(session, params, "pos"));
    const doc::Pos start = TRY(read_pos(session, params, "start"));
    const doc::Pos end = TRY(read_pos(session, params, "end"));
    // The bounds may come in either order; `first` and `last` put them in document order for the
    // comparisons below.
    const bool flipped = pos_before(end, start);
    const doc::Pos& first = flipped ? end : start;
    const doc::Pos& last = flipped ? start : end;
    // A pointer in another story leaves the selection as it was, and the command still succeeds.
    if (!(pos.story == start.story) || !(pos.story == end.story))
        return selection_to_json(session);
    const UnitRange around = unit_range_at(session, pos, *unit);
    if (*unit == SelectUnit::Document) {
        session.selection = Selection{around.start, around.end};
    } else if (pos_before(pos, first)) {
        // Dragging backwards anchors at the far end of the first unit. With a first word from 10
        // to 15 and the pointer in a word from 4 to 8, the anchor is 15 and the focus 4. The
        // comparison keeps the focus from landing inside the first unit.
        session.selection = Selection{last, pos_before(around.start, first) ? around.start : first};
    } else {
        // Forwards, or with the pointer still in the first unit, the anchor is its start and the
        // focus never comes before its end: a first word from 10 to 15 and a pointer in one from
        // 20 to 25 give 10 to 25.
        session.selection = Selection{first, pos_before(last, around.end) ? around.end : last};
    }
    session.caret.goal.set = false;
    // Typing properties were set for the selection just replaced.
    session.typing_props.reset();
    return selection_to_json(session);
}

// F8: the caret grows to its word, a word to its sentence, a sentence to its paragraph and anything
// wider to the whole story.
[[nodiscard]] Result<json::Value> select_extend(Session& session, const json::Value&)
{
    const auto [start, end] = selection_range(session.selection);
    // Each step runs a named command through the executor, so its result is the same as running
    // that command directly.
    if (start == end)
        return execute(session, "select.word", json::Value::object());
    if (start.story == end.story && start.path == end.path) {
        const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path);
        // Only part of a paragraph gets in here: of 30 bytes, 0 to 12 does and 0 to 30 doesn't. A
        // selected paragraph that took its mark ends in the next paragraph, so its paths differ
        // and it goes straight to the whole story.
        if (!paragraph || start.off != 0 || end.off < paragraph->text().size()) {
            if (paragraph) {
                // The sentence select.sentence would take, around the focus: measured around the
                // start instead, a selection that begins a later sentence would never match it
                // (a sentence's first letter counts toward the sentence before) and would never
                // grow past it.
                const auto sentence = doc::sentence_range_at(paragraph->text(), session.selection.focus.off);
                // Only an exact match counts as a selected sentence; any other partial selection
                // is replaced by the sentence around the focus.
                if (sentence.start == start.off && sentence.end == end.off)
                    return execute(session, "select.paragraph", json::Value::object());
            }
            return execute(session, "select.sentence", json::Value::object());
        }
    }
    // With `whole` set, select_all doesn't stop at an enclosing table first.
    return execute(session, "select.all", json::Value::object({{"whole", true}}));
}

// The text from the first to the last run of the story formatted exactly as the selection's start.
[[nodiscard]] Result<json::Value> select_similar(Session& session, const json::Value&)
{
    const auto [start, end] = selection_range(session.selection);
    const doc::Document& document = session.document;
    const auto* at = doc::paragraph_at(document, start.story, start.path);
    // Without a paragraph at the start, default properties are what the runs are compared with.
    const doc::CharProps reference = at ? run_props_holding(*at, start.off) : doc::CharProps{};
    std::optional<doc::Pos> first;
    std::optional<doc::Pos> last;
    std::uint64_t matching = 0;
    for (const auto& path : doc::story_paragraph_paths(document, start.story)) {
        const auto* paragraph = doc::paragraph_at(document, start.story, path);
        if (!paragraph)
            continue;
        std::uint64_t offset = 0;
        for (const auto& run : paragraph->runs()) {
            // The whole property sets are compared, so runs that look alike but differ in, say,
            // language don't match.
            if (*run.props == reference) {
                ++matching;
                if (!first)
                    first = doc::Pos{start.story, path, offset};
                // Overwritten at each match, so the last one in the story stands.
                last = doc::Pos{start.story, path, offset + run.len};
            }
            offset += run.len;
        }
    }
    // Text between the matches is selected along with them, so the count tells how many runs
    // really match. Runs of 5 bold, 3 plain and 4 bold bytes, starting from the bold, give 0 to 12
    // and a count of 2.
    if (first)
        session.selection = Selection{std::move(*first), std::move(*last)};
    return json::Value::object({{"runs", matching}});
}

[[nodiscard]] Result<json::Value> select_collapse(Session& session, const json::Value& params)
{
    const auto [start, end] = selection_range(session.selection);
    // A missing `end` isn't equal to true, so it collapses to the start.
    session.selection = selection_caret(param_bool(params, "end") == true ? end : start);
    return selection_to_json(session);
}

constexpr std::size_t kMaxColumnRows = 100000;
constexpr std::string_view kColumnNotice = "Column selection: the arrow keys extend the block, Esc ends it";

// A NaN or an infinity would spoil the minimum and maximum that set_column_block takes of the two
// edges.
float finite_or_zero(float x) { return std::isfinite(x) ? x : 0.0f; }

// The view's geometry when a view lends one, else the session's own layout.
template <typename Fn>
auto with_geometry(Session& session, Fn&& fn)
{
    if (const CaretGeometry* geometry = session.caret.geometry)
        return fn(*geometry);
    // This layout lasts only for the call, so `fn` must return values and nothing that points into
    // the geometry. The cast gives `fn` the same argument type on both paths.
    const LayoutCaretGeometry owned(session_layout(session));
    return fn(static_cast<const CaretGeometry&>(owned));
}

// A page point of the drag form: a page index that is a finite number, not negative (a fraction
// cut off), and x and y finite as 32-bit floats.
struct PagePoint {
    std::size_t page = 0;
    float x = 0;
    float y = 0;
};

std::optional<PagePoint> page_point(const json::Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    const json::Value* page = param_member(value, "page");
    const json::Value* x = param_member(value, "x");
    const json::Value* y = param_member(value, "y");
    if (!page || !x || !y || !page->is_number() || !x->is_number() || !y->is_number())
        return std::nullopt;
    // Dereferencing is allowed because the number checks above have passed.
    const double page_number = *page->as_f64();
    // Narrowed before the finiteness test on purpose: 1e300 is finite as a double but infinite as
    // a float, and so is refused.
    const auto fx = static_cast<float>(*x->as_f64());
    const auto fy = static_cast<float>(*y->as_f64());
    if (!std::isfinite(page_number) || page_number < 0 || !std::isfinite(fx) || !std::isfinite(fy))
        return std::nullopt;
    // Past any page there is: no page holds text there, which the hit test reports.
    const double capped = std::min(page_number, 9007199254740992.0);
    // The cap also keeps this cast in range, since converting a double too large for the integer
    // type is undefined.
    return PagePoint{static_cast<std::size_t>(capped), fx, fy};
}

// Three forms, tried in this order: two positions, two page points, or neither, which sets or
// toggles column mode. Half a pair doesn't count, so `anchor` without `focus` falls through to the
// later forms. The first two leave column_mode as it is.
[[nodiscard]] Result<json::Value> select_column(Session& session, const json::Value& params)
{
    const json::Value* anchor_value = params.is_object() ? param_member(params, "anchor") : nullptr;
    const json::Value* focus_value = params.is_object() ? param_member(params, "focus") : nullptr;
    if (anchor_value && focus_value) {
        const doc::Pos anchor = TRY(read_pos(session, params, "anchor"));
        const doc::Pos focus = TRY(read_pos(session, params, "focus"));
        if (!(anchor.story == focus.story))
            return tl::make_unexpected(CommandError::bad_params("`anchor` and `focus` must be in the same story"));
        const std::size_t page = session.caret.page_hint;
        // One call measures both corners, so they come from the same layout.
        const auto [anchor_caret, focus_caret] = with_geometry(session, [&](const CaretGeometry& geometry) {
            return std::pair(geometry.caret_rect(anchor, page), geometry.caret_rect(focus, page));
        });
        if (!anchor_caret)
            return tl::make_unexpected(CommandError::failed("`anchor` isn't laid out"));
        if (!focus_caret)
            return tl::make_unexpected(CommandError::failed("`focus` isn't laid out"));
        set_column_block(session, anchor, focus, anchor_caret->x, focus_caret->x);
        return column_selection_result(session);
    }
    const json::Value* from_value = params.is_object() ? param_member(params, "from") : nullptr;
    const json::Value* to_value = params.is_object() ? param_member(params, "to") : nullptr;
    if (from_value && to_value) {
        const auto from = page_point(*from_value);
        if (!from)
            return tl::make_unexpected(CommandError::bad_params("`from` needs `page`, `x` and `y`"));
        const auto to = page_point(*to_value);
        if (!to)
            return tl::make_unexpected(CommandError::bad_params("`to` needs `page`, `x` and `y`"));
        // The hit tests look in one story only, so both corners are bound to it.
        const doc::StoryRef story = param_story(session, params);
        const auto [anchor, focus] = with_geometry(session, [&](const CaretGeometry& geometry) {
            return std::pair(geometry.hit_test_page(from->page, story, from->x, from->y),
                             geometry.hit_test_page(to->page, story, to->x, to->y));
        });
        if (!anchor)
            return tl::make_unexpected(CommandError::bad_params("no text at `from`"));
        if (!focus)
            return tl::make_unexpected(CommandError::bad_params("no text at `to`"));
        // Set once both corners are known to be good, and before set_column_block, which passes
        // the hint to the geometry.
        session.caret.page_hint = to->page;
        // The dragged horizontal range itself, not the carets the points land on.
        set_column_block(session, *anchor, *focus, from->x, to->x);
        return column_selection_result(session);
    }
    const json::Value* on = params.is_object() ? param_member(params, "on") : nullptr;
    // An `on` that isn't a boolean is treated as left out, so the mode toggles.
    const bool turn_on = on && on->is_bool() ? on->boolean() : !session.column_mode;
    if (turn_on) {
        const doc::Pos caret = session.selection.focus;
        const auto rect = with_geometry(session, [&](const CaretGeometry& geometry) {
            return geometry.caret_rect(caret, session.caret.page_hint);
        });
        // A caret that isn't laid out starts the block at the left, x 0.
        const float x = rect ? rect->x : 0.0f;
        // The block starts with both corners at the caret and no width; grow_column_block widens
        // it from there.
        set_column_block(session, caret, caret, x, x);
        session.status_message = std::string(kColumnNotice);
    } else {
        // Turning the mode off clears the notice but leaves an existing block in place.
        session.status_message.clear();
    }
    // Set before the result is built, because the result reports the mode.
    session.column_mode = turn_on;
    return column_selection_result(session);
}

constexpr CommandTraits kSelectTraits{.macro = MacroRule::Always, .ends_equation_edit = true};

constexpr ParamSpec kSelectAllParams[] = {
    {.name = "whole", .type = ParamType::Boolean, .fallback = "false",
     .description = "the whole story even in a table, where it selects the table first"}};
constexpr ParamSpec kPosParam{.name = "pos", .type = ParamType::Object, .description = "a position: {\"path\", \"off\"}"};
// A position that is missing or unreadable is refused with "bad `{key}`".
constexpr ParamSpec kRangeParams[] = {
    {.name = "anchor", .type = ParamType::Object, .required = true, .description = "a position: {\"path\", \"off\"}"},
    {.name = "focus", .type = ParamType::Object, .required = true, .description = "a position: {\"path\", \"off\"}"},
};
// Repeats kUnitNames for the declaration. A word added only here would still be refused by
// select_drag_unit.
constexpr std::string_view kDragUnits[] = {"word", "sentence", "line", "paragraph", "document"};
constexpr ParamSpec kDragUnitParams[] = {
    {.name = "unit", .type = ParamType::Enum, .required = true, .choices = kDragUnits},
    {.name = "start", .type = ParamType::Object, .required = true, .description = "where the drag started"},
    {.name = "end", .type = ParamType::Object, .required = true, .description = "the end of the first unit"},
    {.name = "pos", .type = ParamType::Object, .required = true, .description = "where the pointer is"},
};
constexpr ParamSpec kLineParams[] = {kPosParam};
constexpr ParamSpec kCollapseParams[] = {
    {.name = "end", .type = ParamType::Boolean, .fallback = "false", .description = "to the end instead of the start"}};
// The corners as positions, or as points on pages, or neither: column mode toggles.
constexpr ParamSpec kColumnParams[] = {
    {.name = "anchor", .type = ParamType::Object},
    {.name = "focus", .type = ParamType::Object},
    {.name = "from", .type = ParamType::Object, .description = "{\"page\": n, \"x\": pt, \"y\": pt}"},
    {.name = "to", .type = ParamType::Object, .description = "{\"page\": n, \"x\": pt, \"y\": pt}"},
    {.name = "story", .type = ParamType::Object},
    {.name = "on", .type = ParamType::Boolean, .description = "left out, column mode toggles"},
};

// Fills in what the selection commands share. One that needs other traits, such as
// select.collapse, is written out as a CommandSpec.
constexpr CommandSpec select_spec(std::string_view id, std::string_view label, std::string_view group,
                                  std::string_view shortcut, std::string_view params, HandlerFn handler,
                                  ParamList declared = {})
{
    return CommandSpec{id, label, group, shortcut, params, always_available, handler, false, kSelectTraits, declared};
}

constexpr std::string_view kNavigation = "Navigation";
// Collapsing places the caret outright: any cell or column block over the old selection goes.
constexpr CommandTraits kCollapseTraits{.macro = MacroRule::Always, .ends_equation_edit = true, .sets_caret = true};

// select_extend runs select.all, select.word, select.sentence and select.paragraph by these ids,
// so a renamed id has to change there too.
constexpr std::array kSelectUnitCommands = {
    select_spec("select.all", "Select All", "Home › Editing › Select", "Mod+A", R"({"whole"?: bool (the whole story even in a table)})",
                select_all, declare_params(kSelectAllParams)),
    select_spec("select.range", "Select Range", kNavigation, "", R"({"anchor": Pos, "focus": Pos})", select_range,
                declare_params(kRangeParams)),
    select_spec("select.word", "Select Word", kNavigation, "", "{}", select_word, kNoParams),
    select_spec("select.sentence", "Select Sentence", kNavigation, "", "{}", select_sentence, kNoParams),
    select_spec("select.paragraph", "Select Paragraph", kNavigation, "", "{}", select_paragraph, kNoParams),
    select_spec("select.dragUnit", "Extend Selection by Units", kNavigation, "",
                R"({"unit": "word|sentence|line|paragraph|document", "start": Pos, "end": Pos, "pos": Pos})",
                select_drag_unit, declare_params(kDragUnitParams)),
    select_spec("select.line", "Select Line", kNavigation, "", R"({"pos"?: Pos})", select_line, declare_params(kLineParams)),
};

constexpr std::array kSelectCollapseCommands = {
    CommandSpec{"select.collapse", "Collapse Selection", kNavigation, "Escape", R"({"end"?: bool (to the end; default the start)})",
                always_available, select_collapse, false, kCollapseTraits, declare_params(kCollapseParams)},
    select_spec("select.column", "Column Selection", "Editing › Selection", "Mod+Shift+F8",
                R"({"anchor": Pos, "focus": Pos} | {"from": {"page": n, "x": pt, "y": pt}, "to": {"page": n, "x": pt, "y": pt}, "story"?: StoryRef} | {"on"?: bool} (no corners: toggle column selection mode, where the arrow keys extend the block))",
                select_column, declare_params(kColumnParams)),
};

constexpr std::array kSelectExtendCommands = {
    select_spec("select.similar", "Select Text with Similar Formatting", "Home › Editing › Select", "", "{}",
                select_similar, kNoParams),
    select_spec("select.extend", "Extend Selection", "Editing › Selection", "F8", "{}", select_extend, kNoParams),
};

}

std::span<const CommandSpec> select_unit_commands() { return kSelectUnitCommands; }
std::span<const CommandSpec> select_collapse_commands() { return kSelectCollapseCommands; }
std::span<const CommandSpec> select_extend_commands() { return kSelectExtendCommands; }

// Writes the selection and the block together, so that they agree. The edges keep their roles and
// may run right to left: an anchor edge of 200 and a focus edge of 80 are stored that way, and
// only the row query gets them sorted as 80 and 200.
void set_column_block(Session& session, const doc::Pos& anchor, const doc::Pos& focus, float x_anchor, float x_focus)
{
    x_anchor = finite_or_zero(x_anchor);
    x_focus = finite_or_zero(x_focus);
    const auto rows = with_geometry(session, [&](const CaretGeometry& geometry) {
        return geometry.column_rows(session.document, anchor, focus, std::min(x_anchor, x_focus),
                                    std::max(x_anchor, x_focus), session.caret.page_hint, kMaxColumnRows);
    });
    std::vector<Selection> cells;
    cells.reserve(rows.size());
    for (const auto& row : rows)
        cells.push_back(Selection{row.start, row.end});
    session.selection = Selection{anchor, focus};
    // The selection is stored in the block as well: grow_column_block takes its fixed corner from
    // it, and run_on_column_rows restores it afterwards.
    session.cell_selection = CellSelection{session.selection, std::move(cells), std::nullopt, x_anchor, x_focus};
    session.typing_props.reset();
}

std::string column_row_text(const Session& session, const doc::Pos& start, const doc::Pos& end)
{
    // The row may have been recorded before an edit, so its ends are fitted to the document as it
    // is now. A row whose ends are then in different paragraphs gives empty text.
    const doc::Pos a = doc::clamp_pos(session.document, start);
    const doc::Pos b = doc::clamp_pos(session.document, end);
    if (!(a.story == b.story) || a.path != b.path)
        return {};
    const auto* paragraph = doc::paragraph_at(session.document, a.story, a.path);
    if (!paragraph)
        return {};
    const std::string_view text = paragraph->text();
    // The ends may come in either order. Both are held to the text's length, as substr throws for
    // a start beyond it: 9 and 4 in 6 bytes give 4 to 6.
    const auto from = std::min<std::uint64_t>(std::min(a.off, b.off), text.size());
    const auto to = std::min<std::uint64_t>(std::max(a.off, b.off), text.size());
    return std::string(text.substr(from, to - from));
}

json::Value column_selection_result(const Session& session)
{
    json::Array rows;
    // Without a block the result still has its `rows`, as an empty array.
    if (auto cells = cell_selection_cells(session)) {
        for (const auto& row : *cells)
            rows.push_back(json::Value(column_row_text(session, row.anchor, row.focus)));
    }
    return json::Value::object({{"anchor", pos_value(session.selection.anchor)},
                                {"focus", pos_value(session.selection.focus)},
                                {"rows", json::Value(std::move(rows))},
                                {"columnMode", session.column_mode}});
}

// Moves the caret with the given handler, told to extend, and then rebuilds the block between its
// old anchor corner and the new focus. If the handler fails, its error is returned and the block
// isn't rebuilt.
Result<json::Value> grow_column_block(Session& session, HandlerFn handler, const json::Value& params)
{
    // Works on a copy, so the caller's parameters stay as they are; anything but an object is
    // replaced by an empty one that can take the flag.
    json::Value extended = params.is_object() ? params : json::Value::object();
    extended.set("extend", json::Value(true));
    (void)TRY(handler(session, extended));
    // The handler may have dropped the block; then only the result is reported.
    if (session.cell_selection) {
        // A copy is needed because set_column_block replaces the block these values are read from.
        const CellSelection block = *session.cell_selection;
        const doc::Pos focus = session.selection.focus;
        float x_focus = block.x_focus;
        // While a goal is set, it is the moving edge rather than the caret's own x, so short lines
        // don't narrow the block: with a goal of 300 and a caret stopped at 120, the edge stays at
        // 300.
        if (session.caret.goal.set) {
            x_focus = session.caret.goal.x;
        } else {
            const auto rect = with_geometry(session, [&](const CaretGeometry& geometry) {
                return geometry.caret_rect(focus, session.caret.page_hint);
            });
            // If the caret isn't laid out, the edge the block had is kept.
            if (rect)
                x_focus = rect->x;
        }
        set_column_block(session, block.made_for.anchor, focus, block.x_anchor, x_focus);
    }
    return column_selection_result(session);
}

// Runs the handler once for each non-empty row, with that row as an ordinary selection. The caller
// must make sure there is a block, since it is dereferenced at once.
Result<json::Value> run_on_column_rows(Session& session, HandlerFn handler, const json::Value& params)
{
    CellSelection block = *session.cell_selection;
    // Cleared so that the handler finds only the row's plain selection and no block.
    session.cell_selection.reset();
    // Last row first, so that a change in one row doesn't shift the offsets of rows above it in
    // the same paragraph. With rows at 5 to 8 and 40 to 43, deleting the second leaves the first
    // where it was.
    for (auto row = block.cells.rbegin(); row != block.cells.rend(); ++row) {
        const doc::Pos a = doc::clamp_pos(session.document, row->anchor);
        const doc::Pos b = doc::clamp_pos(session.document, row->focus);
        // Rows without text, such as lines too short to reach the block, are passed over, so the
        // handler never gets a bare caret from here.
        if (!(a.story == b.story) || a.path != b.path || a.off == b.off)
            continue;
        session.selection = Selection{a, b};
        auto result = handler(session, params);
        if (!result) {
            // The first failure stops the run. The block is put back, but rows already handled
            // aren't undone here.
            session.cell_selection = std::move(block);
            return tl::make_unexpected(std::move(result).error());
        }
    }
    // The corners and rows put back are those from before the handler ran; column_row_text clamps
    // the rows when the result is built.
    session.selection = block.made_for;
    session.cell_selection = std::move(block);
    return column_selection_result(session);
}

}
