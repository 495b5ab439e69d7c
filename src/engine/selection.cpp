/*
 * Orders, repairs and reads the session's selection. A position is compared by story, then block
 * path, then offset, and the readers first put the two ends in that order, because the focus may
 * lie before the anchor. Cell, column-block and display selections sit beside the plain one and
 * are used only while the selection they were recorded for is still current. Apart from
 * clamp_selection and go_back, the functions leave the session unchanged.
 */
#include "engine/selection.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/math_parse.h"
#include "doc/story.h"
#include "engine/cmd/equations/math_editing.h"
#include "engine/session.h"

#include <algorithm>

namespace calvera::engine {

Selection selection_caret(const doc::Pos& pos) { return Selection{pos, pos}; }

// A strict order: two equal positions are not before one another. The offset counts only within
// one paragraph, so offset 0 of a later paragraph comes after offset 90 of an earlier one.
bool pos_before(const doc::Pos& a, const doc::Pos& b)
{
    if (!(a.story == b.story)) {
        if (a.story.is_body())
            return true;
        if (b.story.is_body())
            return false;
        return a.story.id < b.story.id;
    }
    if (a.path != b.path)
        return doc::path_less(a.path, b.path);
    return a.off < b.off;
}

std::pair<doc::Pos, doc::Pos> selection_range(const Selection& selection)
{
    // Swaps only when the focus is strictly earlier: anchor 9 and focus 4 in one paragraph give
    // (4, 9).
    if (pos_before(selection.focus, selection.anchor))
        return {selection.focus, selection.anchor};
    return {selection.anchor, selection.focus};
}

void clamp_selection(Session& session)
{
    session.selection.anchor = doc::clamp_pos(session.document, session.selection.anchor);
    session.selection.focus = doc::clamp_pos(session.document, session.selection.focus);
    if (session.equation_edit) {
        // A reference into equation_edit, so it must not be read after the reset below. The
        // position is looked up as it stands, without clamping; a missing paragraph, no object
        // there or an object of another kind all end the equation edit.
        const auto& pos = session.equation_edit->pos;
        const auto* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
        const auto* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
        const auto* equation = object ? std::get_if<doc::InlineObject::Equation>(&object->value) : nullptr;
        if (!equation)
            session.equation_edit.reset();
        else if (!equation->math.nodes.empty() || equation->math.linear || equation->linear.empty())
            session.equation_edit->math_caret = clamp_math_pos(equation->math.nodes, session.equation_edit->math_caret);
        else  // the commands edit the nodes its linear text gives
            session.equation_edit->math_caret =
                clamp_math_pos(doc::parse_linear_math(equation->linear), session.equation_edit->math_caret);
    }
}

namespace {

// Expects start and end in document order and joins the paragraphs with newlines. With start
// offset 4 and end offset 2 over three paragraphs, it takes the first from byte 4 on, the whole
// second and two bytes of the third. Ends in different stories give an empty string.
std::string range_text(const doc::Document& document, const doc::Pos& start, const doc::Pos& end)
{
    std::string out;
    if (!(start.story == end.story))
        return out;
    const auto paths = doc::paragraphs_in_range(document, start, end);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto* paragraph = doc::paragraph_at(document, start.story, paths[i]);
        if (!paragraph)
            continue;
        const std::string text = doc::visible_text(*paragraph);
        std::size_t from = paths[i] == start.path ? std::min<std::size_t>(start.off, text.size()) : 0;
        std::size_t to = paths[i] == end.path ? std::min<std::size_t>(end.off, text.size()) : text.size();
        // Both cuts move back to a character boundary, so a multi-byte character is never split.
        from = base::utf8::floor_boundary(text, from);
        // Keeping the end at or after the start stops the unsigned length below from wrapping
        // around.
        to = std::max(from, base::utf8::floor_boundary(text, to));
        if (i > 0)
            out += '\n';
        out.append(text, from, to - from);
    }
    return out;
}

}

// A valid cell selection takes precedence over the plain range. Each cell, or each row of a column
// block, starts on a new line, also when cells share a table row.
std::string selected_text(const Session& session)
{
    if (auto cells = cell_selection_cells(session)) {
        std::string out;
        for (std::size_t i = 0; i < cells->size(); ++i) {
            if (i > 0)
                out += '\n';
            const auto [start, end] = selection_range((*cells)[i]);
            out += range_text(session.document, start, end);
        }
        return out;
    }
    const auto [start, end] = selection_range(session.selection);
    return range_text(session.document, start, end);
}

doc::CharProps typing_char_props(const Session& session)
{
    // Properties chosen explicitly for the next typing win over anything the surrounding text
    // would give.
    if (session.typing_props)
        return *session.typing_props;
    const auto& focus = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
    if (!paragraph)
        return {};

    const auto& runs = paragraph->runs();
    // The paragraph mark is the fallback, as in an empty paragraph, which has no run to copy from.
    const doc::CharProps* source = &paragraph->mark();
    if (focus.off > 0) {
        // Finds the run that holds the character before the caret. With runs of 5 and 3, caret 5
        // takes the first run, because its end equals the caret, and caret 6 takes the second.
        std::uint64_t end = 0;
        for (const auto& run : runs) {
            end += run.len;
            if (end > focus.off || (end == focus.off && run.len > 0)) {
                source = &*run.props;
                break;
            }
        }
    } else if (!runs.empty()) {
        // Nothing precedes the caret at offset 0, so the first run decides.
        source = &*runs.front().props;
    }

    doc::CharProps result = *source;
    if (result.link) {
        const auto& text = paragraph->text();
        // Stays false at either end of the paragraph, so typing there never extends a link.
        bool continues = false;
        if (focus.off > 0 && focus.off < text.size()) {
            // The run holding the character after the caret.
            std::uint64_t end = 0;
            for (const auto& run : runs) {
                end += run.len;
                // The strict comparison picks the run after the caret, unlike the loop above. With
                // a link of 5 followed by 3 plain characters, caret 5 copies the link run but
                // finds no link ahead, so the link is dropped.
                if (end > focus.off) {
                    continues = run.props->link == result.link;
                    break;
                }
            }
        }
        // At a link's edge typing starts plain text; inside it, typing extends the link.
        if (!continues) {
            result.link = {};
            if (result.style && *result.style == "Hyperlink")
                result.style = {};
        }
    }
    // Text typed after a note reference should not look like part of the reference.
    if (result.style && (*result.style == "EndnoteReference" || *result.style == "FootnoteReference"))
        result.style = {};
    return result;
}

// Measured against the focus's story, so a selection whose anchor lies in another story does not
// count. A caret does count if the story's start and end coincide.
bool is_whole_story_selected(const Session& session)
{
    const auto [start, end] = selection_range(session.selection);
    const auto story = session.selection.focus.story;
    return start == doc::story_start_pos(session.document, story) && end == doc::story_end_pos(session.document, story);
}

Selection shown_selection(const Session& session)
{
    if (session.display_selection && session.display_selection->recorded_for == session.selection)
        return session.display_selection->shown;
    return session.selection;
}

// Also empty for a valid column block, which has no range.
std::optional<TableRange> cell_selection(const Session& session)
{
    if (session.cell_selection && session.cell_selection->made_for == session.selection)
        return session.cell_selection->range;
    return std::nullopt;
}

// Serves table cells and column-block rows alike. When the range has cells_disabled set this gives
// nothing, although cell_selection still returns the range.
std::optional<std::vector<Selection>> cell_selection_cells(const Session& session)
{
    if (!session.cell_selection || !(session.cell_selection->made_for == session.selection))
        return std::nullopt;
    if (session.cell_selection->range && session.cell_selection->range->cells_disabled)
        return std::nullopt;
    return session.cell_selection->cells;
}

std::optional<std::vector<Selection>> column_block_rows(const Session& session)
{
    if (!session.cell_selection || session.cell_selection->range || !(session.cell_selection->made_for == session.selection))
        return std::nullopt;
    return session.cell_selection->cells;
}

// Walks each row adding up spans to find grid columns. With spans 2, 1, 1 and a range of column 1
// only, the first cell covers columns 0 and 1 and is taken; the next starts at 2 and is not. Rows
// past the table's end are ignored.
std::vector<CellIndex> cells_in_cell_selection(const TableRange& range, const doc::Table& table)
{
    std::vector<CellIndex> out;
    for (std::size_t row = range.first_row; row <= range.last_row && row < table.rows.size(); ++row) {
        std::uint64_t column = 0;
        const auto& cells = table.rows[row].cells;
        for (std::size_t cell = 0; cell < cells.size(); ++cell) {
            // A span of 0 counts as one column, so the running column always advances.
            const std::uint64_t span = std::clamp<std::uint64_t>(cells[cell].props.span, 1, 63);
            const std::uint64_t start = column;
            const std::uint64_t end = start + span;  // cannot overflow: column grows by at most 63
            if (start <= range.last_col && end > range.first_col)
                out.push_back({row, cell});
            column = end;
        }
    }
    return out;
}

std::optional<doc::Pos> go_back(Session& session)
{
    const auto& history = session.edit_history;
    if (history.empty())
        return std::nullopt;
    const std::size_t n = history.size();
    // A lone entry is returned even when the caret is already there.
    if (n == 1) {
        ++session.go_back_count;
        return doc::clamp_pos(session.document, history.front());
    }
    for (std::size_t attempt = 0; attempt < n; ++attempt) {
        // The counter runs backwards through the history and wraps: with three entries, counts 0,
        // 1, 2, 3 read indexes 2, 1, 0, 2. Skipped entries advance it too, so the next call
        // carries on beyond them. The selection is left for the caller to move.
        const auto& entry = history[n - 1 - (session.go_back_count % n)];
        auto candidate = doc::clamp_pos(session.document, entry);
        ++session.go_back_count;
        if (!(candidate == session.selection.focus))
            return candidate;
    }
    // Reached when every entry clamps to the caret's own place.
    return doc::clamp_pos(session.document, history.back());
}

}
