/*
 * Sets column layouts on sections and puts breaks into the text. A column request is first turned
 * into one complete layout, from explicit widths or from a count or preset, and only then written
 * to the touched sections, to the whole document, or from the selection's start onward. The last
 * case runs a continuous section break first and relies on the selection that break leaves in the
 * new section. A section break splits the paragraph, ends its first part with a copy of the
 * section's properties and carries the selection across the cut.
 */
#include "engine/cmd/page/page.h"
#include "engine/cmd/page/page_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "doc/range.h"
#include "doc/styles/style_sheet_fields.h"
#include "doc/text/char_class.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/command_table.h"
#include "engine/layout_caret_geometry.h"
#include "engine/selection.h"
#include "engine/params.h"
#include "engine/session.h"
#include "json/record_io.h"
#include "jsonform/instances.h"
#include "layout/units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <functional>
#include <string>

namespace calvera::engine {

namespace {

// --- Columns and breaks ------------------------------------------------------------------------------

std::optional<float> finite_number(const json::Value& value)
{
    // The finiteness test is what keeps NaN out of the width limits below: every comparison with
    // NaN is false, so it would pass them all.
    const auto number = value.as_f64().transform([](double v) { return static_cast<float>(v); });
    return number && std::isfinite(*number) ? number : std::nullopt;
}

// Builds a layout from [width, gap] pairs and refuses bad input instead of clamping it. `space` is
// used only when the list holds a single column; with more, the gaps come from the pairs.
[[nodiscard]] Result<doc::Columns> read_column_widths(const json::Value& widths, float space, bool separator, float text_width)
{
    const auto shape_error = [] { return tl::make_unexpected(bad("widths: [[width, space after], …] in points, 1–12 columns")); };
    const auto* list = widths.as_array();
    if (!list || list->empty() || list->size() > kMaxColumnCount)
        return shape_error();
    const auto& entries = *list;
    std::vector<std::pair<float, float>> columns;
    float total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto* entry = entries[i].as_array();
        if (!entry || entry->empty())
            return shape_error();
        const auto width = finite_number((*entry)[0]);
        if (!width)
            return shape_error();
        float after = 0;
        // A gap that is not a finite number counts as 0 rather than as an error, unlike a width.
        if (entry->size() > 1)
            after = finite_number((*entry)[1]).value_or(0);
        // Nothing follows the last column, so its gap is dropped before the range check and the
        // total: [[200, 36], [232, 50]] adds up to 468.
        if (i + 1 == entries.size())
            after = 0;
        if (*width < kMinColumnWidth || after < 0 || after > kMaxColumnGap)
            return tl::make_unexpected(bad("each column must be at least 0.25\" wide, with 0–300 pt after it"));
        columns.emplace_back(*width, after);
        total += *width + after;
    }
    // One point of slack absorbs rounding: with 468 pt of text, a total of 469 passes and 470 is
    // refused.
    if (total > text_width + 1)
        return tl::make_unexpected(bad(fmt::format("the columns ({:.0f} pt) are wider than the text ({:.0f} pt)",
                                                   total, text_width)));
    doc::Columns out;
    out.separator = separator;
    // A single column keeps no width of its own and is stored as a plain count of 1. With two or
    // more, the count follows the list and `space` repeats the first gap.
    if (columns.size() >= 2) {
        out.count = static_cast<std::uint32_t>(columns.size());
        out.space = columns.front().second;
        out.widths = std::move(columns);
    } else {
        out.count = 1;
        out.space = space;
    }
    return out;
}

}

// Works out and checks the whole layout before any section is written, so a bad width or count
// leaves the document as it was.
[[nodiscard]] Result<json::Value> layout_columns(Session& session, const json::Value& params)
{
    const auto preset = param_str(params, "preset");
    const bool left = preset == std::optional<std::string_view>("left");
    const bool right = preset == std::optional<std::string_view>("right");
    const float space = std::clamp(param_f32(params, "space").value_or(36), 0.0F, kMaxColumnGap);
    const bool separator = param_bool(params, "separator").value_or(false);
    // Measured in the caret's section alone, even when the layout then goes to sections with other
    // margins or paper.
    const float text_width = doc::section_text_width(section_at_caret(session));

    doc::Columns layout;
    if (const auto* widths = param_member(params, "widths")) {
        layout = TRY(read_column_widths(*widths, space, separator, text_width));
    } else {
        // Without a count, left and right mean two columns and anything else means one.
        const std::uint64_t count = param_u64(params, "count").value_or(left || right ? 2 : 1);
        if (count < 1 || count > kMaxColumnCount)
            return tl::make_unexpected(bad("columns must be 1–12"));
        layout.count = static_cast<std::uint32_t>(count);
        layout.space = space;
        layout.separator = separator;
        // The gap comes off first and the rest is split 1:2 or 2:1. With 468 pt of text and a 36
        // pt gap, room is 432 and left gives 144 and 288.
        const float room = text_width - space;
        if (left)
            layout.widths = {{room / 3, space}, {2 * room / 3, 0}};
        else if (right)
            layout.widths = {{2 * room / 3, space}, {room / 3, 0}};
    }

    const auto apply = param_str(params, "apply").value_or("section");
    const auto write = [&layout](doc::SectionProps& s) { s.columns = layout; };
    if (apply == "section") {
        for_each_touched(session, write);
    } else if (apply == "document") {
        const auto sections = doc::section_list(session.document);
        // The list can be taken once for the whole loop, since writing columns neither adds nor
        // removes a section.
        for (std::size_t i = 0; i < sections.size(); ++i)
            write(section_mut(session, sections, i));
    } else if (apply == "forward") {
        // Collapsing to the start makes the break leave a caret at the start of the second part,
        // so the columns reach only the section after the break. With the full range kept, later
        // sections inside the selection would change too.
        const auto [start, end] = selection_range(session.selection);
        session.selection = selection_caret(start);
        (void)TRY(layout_break(session, json::Value::object({{"kind", "continuous"}})));
        apply_columns_to_selection(session, layout);
    } else {
        return tl::make_unexpected(bad("unknown apply `" + std::string(apply) + "` (section, document or forward)"));
    }
    return caret_section_json(session);
}

namespace {

// Where a position lands once the paragraph at `split` is cut in two, the second part starting at
// `second`.
doc::Pos pos_after_split(const doc::Pos& p, const doc::Pos& split, const doc::Pos& second)
{
    if (!(p.story == split.story))
        return p;
    // A position exactly at the cut moves to the second part, at offset 0. For a cut at offset 5,
    // offset 3 stays and offset 8 becomes 3.
    if (p.path == split.path) {
        if (p.off < split.off)
            return p;
        doc::Pos moved = second;
        moved.off = p.off - split.off;
        return moved;
    }
    doc::Pos moved = p;
    // The split adds one top-level block, so later blocks move down by one: after a cut in block
    // 4, block 7 is block 8. Blocks before it keep their index, and the limit check stops the
    // index from wrapping to 0.
    if (!p.path.empty() && !split.path.empty() && split.path.front() < p.path.front() &&
        p.path.front() < std::numeric_limits<std::uint32_t>::max())
        ++moved.path.front();
    return moved;
}

// Gives how the section after the break starts; an empty result lets the caller report an unknown
// kind.
std::optional<doc::SectionStart> section_break_kind(std::string_view kind)
{
    if (kind == "nextPage")
        return doc::SectionStart::NextPage;
    if (kind == "continuous")
        return doc::SectionStart::Continuous;
    if (kind == "evenPage")
        return doc::SectionStart::EvenPage;
    if (kind == "oddPage")
        return doc::SectionStart::OddPage;
    return std::nullopt;
}

}

// Page, column and line breaks are handed on with the same parameters. The other kinds split the
// paragraph at the selection's start; selected text is kept, not replaced.
[[nodiscard]] Result<json::Value> layout_break(Session& session, const json::Value& params)
{
    const auto kind = param_str(params, "kind").value_or("page");
    if (kind == "page")
        return run_handler(session, "text.pageBreak", params);
    if (kind == "column")
        return run_handler(session, "text.columnBreak", params);
    if (kind == "textWrapping")
        return run_handler(session, "text.lineBreak", params);
    const auto start_kind = section_break_kind(kind);
    if (!start_kind)
        return tl::make_unexpected(bad("unknown break `" + std::string(kind) + "`"));

    // Kept for two uses: to restore the selection if the split fails, and to tell at the end which
    // way it ran.
    const Selection before = session.selection;
    const auto [start, end] = selection_range(session.selection);
    if (!start.story.is_body() || start.path.size() > 3)
        return tl::make_unexpected(CommandError::failed("section breaks go in the main text"));
    // The properties are read at the start of the range, because the selection may reach into
    // another section. They are copied before the split changes the document.
    session.selection = selection_caret(start);
    const doc::SectionProps broken = section_at_caret(session);
    const auto second = doc::split_paragraph_at(session.document, start);
    if (!second) {
        session.selection = before;
        return tl::make_unexpected(command_error_from_doc(second.error()));
    }
    auto first = doc::paragraph_mut_at(session.document, start.story, start.path);
    if (!first)
        return tl::make_unexpected(command_error_from_doc(first.error()));
    {
        // Giving the first part a section record is what makes it end a section. The inner scope
        // closes the edit before the section list is read.
        auto edit = (*first)->edit();
        edit.section() = broken;
    }
    // The list must be read after that record is written, or it would not contain the new section.
    const auto sections = doc::section_list(session.document);
    const std::size_t block = second->path.empty() ? 0 : second->path.front();
    doc::SectionProps following = broken;
    following.start = *start_kind;
    // Only the text after the break takes the new start kind. An odd-page break in a next-page
    // section leaves the first part starting on the next page and the second on an odd one.
    section_mut(session, sections, section_position(sections, block)) = following;

    const doc::Pos moved_end = pos_after_split(end, start, *second);
    // Keeps the direction of the selection: if the focus came before the anchor, it still does, so
    // extending it afterwards moves the same end.
    if (!pos_before(before.focus, before.anchor))
        session.selection = Selection{*second, moved_end};
    else
        session.selection = Selection{moved_end, *second};
    return selection_to_json(session);
}

}
