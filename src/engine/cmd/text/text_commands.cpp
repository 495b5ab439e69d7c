/*
 * Turns the keys of text entry into edits of the session's document: inserting characters, Tab and
 * Shift+Tab, deletion by character or word, and switching between characters and their codes.
 * Handlers read the session's selection, change the document through it, leave the selection where
 * typing should go on and return it as JSON. Most deletions first make the doomed range the
 * selection and then ask for an insertion point, so one path covers user selections and computed
 * ranges alike. The code parsers and the code page choice are plain functions without a session.
 * The table at the end binds each handler to its id, shortcut and traits.
 */
#include "engine/cmd/text/text_commands.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/lists/numbering.h"
#include "doc/props/resolve.h"
#include "doc/text/segmentation.h"
#include "doc/story.h"
#include "doc/edit/table_edit.h"
#include "engine/cmd/text/code_pages.h"
#include "engine/cmd/fields/control_checks.h"
#include "engine/cmd/text/format_char.h"
#include "engine/cmd/para/lists.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/text/text_input.h"
#include "engine/declared_params.h"
#include "engine/params.h"
#include "engine/session.h"

#include <array>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

// Levels count from 0, so this is the ninth and deepest; indenting an item already there leaves
// its level as it is.
constexpr std::uint8_t kMaxListLevel = 8;
constexpr std::string_view kObjectMark = "\xEF\xBF\xBC";

// Looks only at the paragraph's own properties, so an item numbered through its style alone gives
// false here, unlike in effective_numbering.
bool is_numbered(const doc::Paragraph& paragraph)
{
    const auto& numbering = paragraph.props().numbering;
    return numbering && numbering->num != 0;
}

// The numbering in force: the paragraph's own, else its style's.
std::optional<doc::NumRef> effective_numbering(const doc::Document& document, const doc::Paragraph& paragraph)
{
    // A numbering of 0 on the paragraph is an explicit "none": it ends the search here, and the
    // style's numbering must not come back through it.
    if (paragraph.props().numbering)
        return paragraph.props().numbering->num != 0 ? paragraph.props().numbering : std::nullopt;
    const auto resolved = doc::resolve_para_style(*document.styles, paragraph.props());
    if (resolved.numbering && resolved.numbering->num != 0)
        return resolved.numbering;
    return std::nullopt;
}

}

// A list item changes its level and keeps its indent; any other paragraph moves to the next or
// previous default tab stop.
void indent_paragraph_step(const doc::Document& document, doc::Paragraph& paragraph, IndentStep step)
{
    if (const auto numbering = effective_numbering(document, paragraph)) {
        doc::NumRef moved = *numbering;
        if (step == IndentStep::In)
            moved.level = static_cast<std::uint8_t>(std::min<int>(moved.level + 1, kMaxListLevel));
        else
            moved.level = moved.level > 0 ? static_cast<std::uint8_t>(moved.level - 1) : 0;
        // The comparison avoids opening an edit that changes nothing, as at level 0 or 8. An item
        // numbered only by its style differs even there, since its own numbering is unset, so it
        // gets the reference written on itself.
        if (!(paragraph.props().numbering == std::optional(moved)))
            paragraph.edit().props().numbering = moved;
        return;
    }
    // The floor of 1 keeps a zero or tiny default tab from breaking the division below.
    const float tab = std::max(document.settings->defaultTab, 1.0F);
    const float left = doc::resolve_para_style(*document.styles, paragraph.props()).indentLeft;
    // Works in whole tab steps. With a tab of 36, an indent of 50 is about 1.39 steps: in goes to
    // step 2, which is 72, and out to step 1, which is 36. From exactly 72, in gives 108 and out
    // gives 36.
    const double steps = static_cast<double>(left) / static_cast<double>(tab);
    // A small tolerance keeps an indent that sits on a stop from counting as just short of it.
    double target = step == IndentStep::In ? (std::floor(steps + 1e-4) + 1) : (std::ceil(steps - 1e-4) - 1);
    // Stepping out from 0 would give step -1; the limit holds the indent at the margin.
    target = std::max(0.0, target) * static_cast<double>(tab);
    auto edit = paragraph.edit();
    edit.props().indentLeft = static_cast<float>(target);
    // The indent counted in characters is zeroed together with the new measure, so that an older
    // value doesn't stay beside it.
    edit.props().indentLeftChars = 0.0F;
}

// Each selected paragraph takes its own step from its own indent or level, so differing indents
// aren't brought to one value. The first paragraph that can't be opened ends the walk with its
// error.
Result<void> indent_selected_paragraphs(Session& session, IndentStep step)
{
    const auto story = selection_range(session.selection).first.story;
    for (const auto& path : selected_paragraph_refs(session)) {
        auto* paragraph = TRY(doc::paragraph_mut_at(session.document, story, path));
        indent_paragraph_step(session.document, *paragraph, step);
    }
    return {};
}

// Takes one to six hex digits in either case, without a prefix; the caller strips "U+". None means
// either not hex or a character that may not be inserted.
std::optional<char32_t> parse_hex_code(std::string_view text)
{
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Six digits reach at most 0xFFFFFF, so the sum can't overflow. "00E9" runs 0, 0, 14, 233.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    // Refuses control characters, the surrogates, which aren't characters and have no valid UTF-8
    // form, values past the end of Unicode, and the object replacement character, which as plain
    // text would pass for an embedded object.
    if (value < 32 || (value >= 127 && value <= 159) || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF ||
        value == 0xFFFC)
        return std::nullopt;
    return static_cast<char32_t>(value);
}

// The first digit chooses the reading of values below 256: "0233" is byte 233 in the ansi page,
// "233" is byte 233 in the oem page. From 256 up the number is the Unicode value itself, so "955"
// and "0955" both give U+03BB.
std::optional<char32_t> char_from_keypad_code(std::string_view code, std::uint32_t ansi, std::uint32_t oem)
{
    if (code.empty())
        return std::nullopt;
    for (char c : code) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    // Zeros are stripped from a copy, because the first character of the code itself is still
    // needed below to choose the page.
    std::string_view digits = code;
    while (!digits.empty() && digits.front() == '0')
        digits.remove_prefix(1);
    // A code of zeros alone is refused. Seven digits are enough for the highest Unicode value,
    // 1114111, and at most 9999999, which fits in 32 bits.
    if (digits.empty() || digits.size() > 7)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits)
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    char32_t result = 0;
    if (value < 256) {
        const auto byte = static_cast<std::uint8_t>(value);
        if (code.front() == '0') {
            // The page may have no character for the byte; the code is then refused and not
            // replaced by some other character.
            const auto read = ansi_byte_to_char(ansi, byte);
            if (!read)
                return std::nullopt;
            result = *read;
        } else {
            result = oem_byte_to_char(oem, byte);
        }
        // The test is on the mapped character, not on the byte, so a low byte passes if its page
        // gives it a printable character.
        if (result < 32)
            return std::nullopt;
    } else {
        if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return std::nullopt;
        result = value;
    }
    // Applies to both readings: a page can map a byte into the 127 to 159 control range just as a
    // direct number can name it.
    if (result == 0xFFFC || result == 0xFFFD || (result >= 127 && result <= 159))
        return std::nullopt;
    return result;
}

// Gives 850 for the listed Western European languages and for English outside the US, and 437 for
// everything else, a missing or odd name included. "en_GB.UTF-8" gives 850, "en_US" and plain "en"
// give 437, "de" gives 850, "ja_JP" gives 437.
std::uint32_t default_oem_code_page(std::optional<std::string_view> locale_name)
{
    if (!locale_name)
        return 437;
    std::vector<std::string_view> pieces;
    std::string_view rest = *locale_name;
    // The piece is stored before the end is tested, so even an empty name leaves one piece and
    // front() below has something to read.
    while (true) {
        const auto cut = rest.find_first_of("-_.@");
        pieces.push_back(rest.substr(0, cut));
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    if (pieces.front().size() != 2)
        return 437;
    const std::string language = base::to_ascii_lower(pieces.front());
    std::string region;
    // The first later piece of exactly two letters is the region. This steps over a script, as in
    // "zh-Hant-TW", and doesn't take "UTF" or "8" for one.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const auto piece = pieces[i];
        const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        if (piece.size() == 2 && letter(piece[0]) && letter(piece[1])) {
            region = base::to_ascii_lower(piece);
            break;
        }
    }
    static constexpr std::array<std::string_view, 18> kWestern = {
        "ca", "da", "de", "es", "eu", "fi", "fo", "fr", "ga", "gl", "is", "it", "nb", "nl", "nn", "no", "pt", "sv"};
    for (auto western : kWestern) {
        if (language == western)
            return 850;
    }
    // The region matters for English only, and an unknown one counts as the US.
    if (language == "en" && !region.empty() && region != "us")
        return 850;
    return 437;
}

namespace {

// --- Fixed characters ------------------------------------------------------------------------------

template <char32_t c>
[[nodiscard]] Result<json::Value> insert_fixed(Session& session, const json::Value&)
{
    // The character is a template argument, so that each instance has the plain handler signature
    // the command table stores.
    TRY(insert_text_at_caret(session, base::utf8::encode(c), EndLists::Yes));
    return selection_to_json(session);
}

// --- Tab and Shift+Tab -----------------------------------------------------------------------------

doc::BlockPath cell_block_path(const doc::BlockPath& table, std::size_t row, std::size_t cell, std::uint32_t block)
{
    // Inside a table a path goes on with row, cell and block: for the table at {3}, row 1, cell 2,
    // block 0 gives {3, 1, 2, 0}.
    doc::BlockPath path = table;
    path.push_back(static_cast<std::uint32_t>(row));
    path.push_back(static_cast<std::uint32_t>(cell));
    path.push_back(block);
    return path;
}

// Strictly below: a path isn't under itself. The size test comes first, as it keeps the comparison
// within the longer path.
bool path_under(const doc::BlockPath& path, const doc::BlockPath& prefix)
{
    return path.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// The end of the cell's last paragraph, or none when the cell holds no paragraph.
std::optional<doc::Pos> cell_end(const doc::Document& document, doc::StoryRef story, const doc::BlockPath& table,
                                 std::size_t row, std::size_t cell)
{
    doc::BlockPath prefix = table;
    prefix.push_back(static_cast<std::uint32_t>(row));
    prefix.push_back(static_cast<std::uint32_t>(cell));
    const auto paths = doc::story_paragraph_paths(document, story);
    // Walking backwards makes the first match the last paragraph. The prefix test accepts any
    // depth, so a paragraph of a table nested in the cell counts too.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        if (path_under(*it, prefix)) {
            const auto* paragraph = doc::paragraph_at(document, story, *it);
            return doc::Pos{story, *it, paragraph ? paragraph->text().size() : 0};
        }
    }
    return std::nullopt;
}

// Moves to the next cell and selects what it holds, so that typing replaces it. After a row's last
// cell comes the first cell of the next row.
[[nodiscard]] Result<json::Value> tab_in_table(Session& session, const doc::TablePathOf& where)
{
    const doc::StoryRef story = session.selection.focus.story;
    const auto* table = doc::table_at(session.document, story, where.table);
    if (!table)
        return selection_to_json(session);
    std::size_t row = where.row;
    std::size_t cell = where.cell + 1;
    if (row < table->rows.size() && cell >= table->rows[row].cells.size()) {
        ++row;
        cell = 0;
    }
    // Tab in the very last cell runs past the table and adds a row. With three rows of two cells,
    // row 2 cell 1 becomes row 3 cell 0, and row 3 is inserted before it is selected.
    if (row >= table->rows.size()) {
        auto* mutable_table = TRY(doc::table_mut_at(session.document, story, where.table));
        doc::insert_row(*mutable_table, row, where.row);
    }
    const doc::Pos anchor{story, cell_block_path(where.table, row, cell, 0), 0};
    // Looked up after the insertion, so a new row's cell is found as well. A cell without
    // paragraphs gets a bare caret at its first block.
    const doc::Pos focus = cell_end(session.document, story, where.table, row, cell).value_or(anchor);
    session.selection = Selection{anchor, focus};
    return selection_to_json(session);
}

// The tests go from the most specific to the least: a table cell, a caret at the start of a list
// item, one paragraph, several paragraphs. Only the middle of these leave a tab character.
[[nodiscard]] Result<json::Value> text_tab(Session& session, const json::Value&)
{
    const auto& focus = session.selection.focus;
    if (const auto where = doc::table_path_of(focus.path)) {
        // A path can have the shape of a table position while no table is found there; the key
        // then types a plain tab.
        if (doc::table_at(session.document, focus.story, where->table))
            return tab_in_table(session, *where);
        TRY(insert_text_at_caret(session, "\t", EndLists::Yes));
        return selection_to_json(session);
    }
    const auto& anchor = session.selection.anchor;
    const bool same_paragraph = anchor.story == focus.story && anchor.path == focus.path;
    // Both offsets at 0 in one paragraph mean a bare caret at its start. Further into the item,
    // Tab is text.
    if (same_paragraph && anchor.off == 0 && focus.off == 0) {
        const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
        if (paragraph && is_numbered(*paragraph)) {
            auto* target = TRY(doc::paragraph_mut_at(session.document, focus.story, focus.path));
            indent_paragraph_step(session.document, *target, IndentStep::In);
            return selection_to_json(session);
        }
    }
    // A selection inside one paragraph gives way to the tab; only one that spans paragraphs
    // reaches the block indent below.
    if (same_paragraph) {
        TRY(insert_text_at_caret(session, "\t", EndLists::Yes));
        return selection_to_json(session);
    }
    TRY(indent_selected_paragraphs(session, IndentStep::In));
    return selection_to_json(session);
}

// Inside a table it goes back one cell and leaves a caret at that cell's start, where Tab selects
// the contents. Elsewhere it reduces the level or indent and never removes a tab character.
[[nodiscard]] Result<json::Value> text_back_tab(Session& session, const json::Value&)
{
    const auto& focus = session.selection.focus;
    if (const auto where = doc::table_path_of(focus.path)) {
        if (const auto* table = doc::table_at(session.document, focus.story, where->table)) {
            std::size_t row = where->row;
            std::size_t cell = where->cell;
            if (cell > 0) {
                --cell;
            } else if (row > 0) {
                --row;
                // The row above may have a different number of cells, so its own count gives the
                // last index. An empty row falls back to 0, as 0 - 1 would wrap round.
                const std::size_t count = row < table->rows.size() ? table->rows[row].cells.size() : 0;
                cell = count == 0 ? 0 : count - 1;
            } else {
                // Before the first cell there is nowhere to go; the selection stays.
                return selection_to_json(session);
            }
            session.selection = selection_caret(doc::Pos{focus.story, cell_block_path(where->table, row, cell, 0), 0});
            return selection_to_json(session);
        }
    }
    const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
    // The caret's offset doesn't matter here, while Tab changes the level only from offset 0.
    if (paragraph && is_numbered(*paragraph)) {
        auto* target = TRY(doc::paragraph_mut_at(session.document, focus.story, focus.path));
        indent_paragraph_step(session.document, *target, IndentStep::Out);
        return selection_to_json(session);
    }
    TRY(indent_selected_paragraphs(session, IndentStep::Out));
    return selection_to_json(session);
}

// --- Deletion --------------------------------------------------------------------------------------

void forget_caret_memory(Session& session)
{
    // The remembered goal and the pending typing properties belong to the caret as it was before
    // the key, so they are dropped before the deletion moves it.
    session.caret.goal.set = false;
    session.typing_props.reset();
}

[[nodiscard]] Result<json::Value> finish_deletion(Session& session)
{
    // Comes before the selection is read, so the reply reports the selection as it stands after a
    // placeholder is put back.
    TRY(restore_control_placeholder(session));
    return selection_to_json(session);
}

[[nodiscard]] Result<void> delete_through_insertion_point(Session& session, const doc::Pos& start, const doc::Pos& end)
{
    // Asking for an insertion point removes whatever is selected, so selecting the range is what
    // deletes it. The old selection is overwritten at once; callers that still need the caret hold
    // a copy.
    session.selection = Selection{start, end};
    TRY(insertion_point(session));
    return {};
}

// An unset measure and an explicit 0 count alike.
bool nonzero(const std::optional<float>& value) { return value && *value != 0; }

// Backspace at the start of a list item: the numbering goes and the text keeps its place.
void unnumber_in_place(const doc::Document& document, doc::Paragraph& paragraph)
{
    // Needs a paragraph with numbering of its own, as the level lookup reads it unchecked; the
    // caller tests is_numbered first.
    auto edit = paragraph.edit();
    auto& props = edit.props();
    if (props.style && *props.style == "ListParagraph") {
        if (const doc::Level* level = list_level(*document.numbering, props.numbering->num, props.numbering->level)) {
            // The level supplied the indent until now. It is copied to the paragraph, or the text
            // would jump left once the numbering goes; an indent the paragraph sets itself wins
            // and stays.
            if (!props.indentLeft && !nonzero(props.indentLeftChars))
                props.indentLeft = level->indent;
        }
        // An explicit 0, since an unset value would let the style's first-line indent through.
        if (!props.indentFirst && !nonzero(props.indentFirstChars))
            props.indentFirst = 0.0F;
    }
    // Set to number 0 and not cleared: an unset value would bring back numbering that comes from
    // the style.
    props.numbering = doc::NumRef{0, 0};
}

// The end of the last paragraph inside the table block at the path.
std::optional<doc::Pos> table_end(const doc::Document& document, doc::StoryRef story, const doc::BlockPath& table)
{
    const auto paths = doc::story_paragraph_paths(document, story);
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        if (path_under(*it, table)) {
            const auto* paragraph = doc::paragraph_at(document, story, *it);
            return doc::Pos{story, *it, paragraph ? paragraph->text().size() : 0};
        }
    }
    return std::nullopt;
}

// Each press takes off one layer: first the numbering, then the list style, then a first-line
// indent, and only then the break before the paragraph. A list item thus needs several presses
// before it joins the text above.
[[nodiscard]] Result<json::Value> backspace_at_start(Session& session, const doc::Paragraph& paragraph)
{
    auto& document = session.document;
    // A copy, because the selection is overwritten below while this position is still in use.
    const doc::Pos caret = session.selection.focus;
    const auto& props = paragraph.props();
    if (is_numbered(paragraph)) {
        auto* target = TRY(doc::paragraph_mut_at(document, caret.story, caret.path));
        unnumber_in_place(document, *target);
        return finish_deletion(session);
    }
    if (props.style && *props.style == "ListParagraph") {
        auto* target = TRY(doc::paragraph_mut_at(document, caret.story, caret.path));
        leave_list(*target);
        return finish_deletion(session);
    }
    // Only a positive first-line indent takes a press of its own; a hanging one, which is
    // negative, doesn't hold up the join.
    if ((props.indentFirst && *props.indentFirst > 0) || (props.indentFirstChars && *props.indentFirstChars > 0)) {
        auto* target = TRY(doc::paragraph_mut_at(document, caret.story, caret.path));
        auto edit = target->edit();
        edit.props().indentFirst = 0.0F;
        edit.props().indentFirstChars = 0.0F;
        return finish_deletion(session);
    }
    // The first block of its story or cell has nothing before it to join, so Backspace can't pull
    // text out of a cell.
    if (caret.path.empty() || caret.path.back() == 0)
        return finish_deletion(session);
    const auto previous_path = doc::with_last_index(caret.path, caret.path.back() - 1);
    const auto* previous = doc::block_at(document, caret.story, previous_path);
    if (!previous)
        return finish_deletion(session);
    if (const auto* before = previous->paragraph()) {
        const doc::Pos join{caret.story, previous_path, before->text().size()};
        // The range from the end of the paragraph above to this caret holds just the paragraph
        // break. With changes tracked it goes the common way through the insertion point;
        // otherwise it is deleted directly and the caret is set at the join.
        if (document.settings->trackChanges) {
            TRY(delete_through_insertion_point(session, join, caret));
        } else {
            TRY(delete_range(document, join, caret));
            session.selection = selection_caret(join);
        }
        return finish_deletion(session);
    }
    const auto end_of_table = table_end(document, caret.story, previous_path);
    const auto* list = doc::story_blocks_at(document, caret.story, caret.path);
    // The last block of a list is kept even when empty, so a cell or story still ends in a
    // paragraph after its table. With three blocks, index 2 is last.
    const bool last = list && caret.path.back() + 1 >= list->size();
    // Text isn't merged into a table: a paragraph with content stays and only the caret moves into
    // the table. The table's end found above remains valid, as the removed block comes after it.
    if (paragraph.text().empty() && !last)
        TRY(doc::remove_block_at(document, caret.story, caret.path));
    if (end_of_table)
        session.selection = selection_caret(*end_of_table);
    return finish_deletion(session);
}

[[nodiscard]] Result<json::Value> text_backspace(Session& session, const json::Value&)
{
    forget_caret_memory(session);
    if (!session.selection.collapsed()) {
        TRY(insertion_point(session));
        return finish_deletion(session);
    }
    const doc::Pos caret = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, caret.story, caret.path);
    if (!paragraph)
        return selection_to_json(session);
    if (caret.off == 0)
        return backspace_at_start(session, *paragraph);
    const std::string_view text = paragraph->text();
    // The limit covers a caret past the end of the text. Backspace has a boundary rule of its own,
    // so it need not remove the same amount as Delete, which goes by whole clusters.
    const std::size_t from = doc::backspace_boundary(text, std::min<std::size_t>(caret.off, text.size()));
    TRY(delete_through_insertion_point(session, doc::Pos{caret.story, caret.path, from}, caret));
    return finish_deletion(session);
}

// The mirror of backspace_at_start, without its layers: Delete at the end joins the next paragraph
// and leaves numbering and indents alone.
[[nodiscard]] Result<json::Value> delete_at_end(Session& session, const doc::Paragraph& paragraph)
{
    auto& document = session.document;
    const doc::Pos caret = session.selection.focus;
    const auto* list = doc::story_blocks_at(document, caret.story, caret.path);
    // Nothing follows the last block of a story or cell. The test also keeps the index into the
    // list below in range.
    if (!list || caret.path.empty() || caret.path.back() + 1 >= list->size())
        return finish_deletion(session);
    const auto next_path = doc::with_last_index(caret.path, caret.path.back() + 1);
    if ((*list)[next_path.back()]->is_paragraph()) {
        const doc::Pos start_of_next{caret.story, next_path, 0};
        if (document.settings->trackChanges) {
            TRY(delete_through_insertion_point(session, caret, start_of_next));
            // A tracked deletion may only mark the break and leave both paragraphs. The caret then
            // steps over it, or the next Delete would meet the same mark again. The paragraph is
            // looked up afresh, since the edit may have changed or moved it.
            const auto* current = doc::paragraph_at(document, caret.story, caret.path);
            if (current && current->mark().del && doc::block_at(document, caret.story, next_path))
                session.selection = selection_caret(start_of_next);
        } else {
            TRY(delete_range(document, caret, start_of_next));
            session.selection = selection_caret(caret);
        }
        return finish_deletion(session);
    }
    // Before a block that isn't a paragraph, such as a table, only an empty paragraph goes, and
    // only when a block precedes it to receive the caret. Otherwise the key changes nothing.
    if (paragraph.text().empty() && caret.path.back() > 0) {
        const auto previous_path = doc::with_last_index(caret.path, caret.path.back() - 1);
        TRY(doc::remove_block_at(document, caret.story, caret.path));
        // Removing a later block doesn't shift this index, so the path still holds. The caret goes
        // to the end of the paragraph there, or of the last paragraph within a table.
        const auto* previous = doc::block_at(document, caret.story, previous_path);
        if (const auto* before = previous ? previous->paragraph() : nullptr)
            session.selection = selection_caret(doc::Pos{caret.story, previous_path, before->text().size()});
        else if (const auto end = table_end(document, caret.story, previous_path))
            session.selection = selection_caret(*end);
    }
    return finish_deletion(session);
}

[[nodiscard]] Result<json::Value> text_delete(Session& session, const json::Value&)
{
    forget_caret_memory(session);
    if (!session.selection.collapsed()) {
        TRY(insertion_point(session));
        return finish_deletion(session);
    }
    const doc::Pos caret = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, caret.story, caret.path);
    if (!paragraph)
        return selection_to_json(session);
    const std::string_view text = paragraph->text();
    // Also catches an offset past the end, so the boundary search below starts on a real
    // character.
    if (caret.off >= text.size())
        return delete_at_end(session, *paragraph);
    const std::size_t to = doc::next_cluster_boundary(text, caret.off);
    TRY(delete_through_insertion_point(session, caret, doc::Pos{caret.story, caret.path, to}));
    return finish_deletion(session);
}

char32_t scalar_before(std::string_view text, std::size_t offset)
{
    // Needs an offset above 0 that lies on a character boundary; callers test for 0 first.
    return base::utf8::decode(text, base::utf8::prev_boundary(text, offset)).scalar;
}

// Goes back over spaces and punctuation, then over the word before them. In "one two, " from
// offset 9 the first loop stops at 7 and the second at 4, so "two, " goes in one press.
std::size_t previous_word_start(std::string_view text, std::size_t offset)
{
    while (offset > 0 && !is_word_char(scalar_before(text, offset)))
        offset = base::utf8::prev_boundary(text, offset);
    while (offset > 0 && is_word_char(scalar_before(text, offset)))
        offset = base::utf8::prev_boundary(text, offset);
    return offset;
}

// Tabs and line breaks aren't included, so deleting a word forward doesn't run across them.
bool is_plain_space(char32_t c) { return c == U' ' || c == 0xA0; }

// Takes a word, or one other character, with the spaces after it. "two  three" from 0 passes the
// word to 3 and the spaces to 5; ", x" gives 2. Starting on a space takes only the run of spaces.
// The offset must be below the text's size.
std::size_t next_word_end(std::string_view text, std::size_t offset)
{
    const char32_t first = base::utf8::decode(text, offset).scalar;
    if (is_word_char(first)) {
        while (offset < text.size() && is_word_char(base::utf8::decode(text, offset).scalar))
            offset = base::utf8::next_boundary(text, offset);
    } else if (!is_plain_space(first)) {
        offset = base::utf8::next_boundary(text, offset);
    }
    while (offset < text.size() && is_plain_space(base::utf8::decode(text, offset).scalar))
        offset = base::utf8::next_boundary(text, offset);
    return offset;
}

[[nodiscard]] Result<json::Value> text_delete_word_back(Session& session, const json::Value& params)
{
    // With a selection, or at the paragraph's start, there is no word to look for, and plain
    // Backspace does the work, its list and join steps included.
    const doc::Pos caret = session.selection.focus;
    if (!session.selection.collapsed() || caret.off == 0)
        return text_backspace(session, params);
    const auto* paragraph = doc::paragraph_at(session.document, caret.story, caret.path);
    if (!paragraph)
        return selection_to_json(session);
    const std::string_view text = paragraph->text();
    // The scan steps backwards through UTF-8, which gives whole characters only from a boundary.
    if (caret.off > text.size() || !base::utf8::is_char_boundary(text, caret.off))
        return tl::make_unexpected(CommandError::failed("the caret isn't on a character boundary"));
    const std::size_t from = previous_word_start(text, caret.off);
    TRY(delete_through_insertion_point(session, doc::Pos{caret.story, caret.path, from}, caret));
    return finish_deletion(session);
}

[[nodiscard]] Result<json::Value> text_delete_word_forward(Session& session, const json::Value& params)
{
    const doc::Pos caret = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, caret.story, caret.path);
    // Hands a selection, or a caret at or past the end, to plain Delete. What remains has a
    // character after the caret, as next_word_end requires.
    if (!session.selection.collapsed() || (paragraph && caret.off >= paragraph->text().size()))
        return text_delete(session, params);
    if (!paragraph)
        return selection_to_json(session);
    const std::string_view text = paragraph->text();
    if (!base::utf8::is_char_boundary(text, caret.off))
        return tl::make_unexpected(CommandError::failed("the caret isn't on a character boundary"));
    const std::size_t to = next_word_end(text, caret.off);
    TRY(delete_through_insertion_point(session, caret, doc::Pos{caret.story, caret.path, to}));
    return finish_deletion(session);
}

// --- The character-code toggle ---------------------------------------------------------------------

CommandError failure(std::string_view text) { return CommandError::failed(std::string(text)); }

// Excludes the same characters that parse_hex_code refuses, so a code produced here can be turned
// back into its character.
bool shows_as_code(char32_t c) { return c >= 32 && !(c >= 127 && c <= 159) && c != 0xFFFC; }

// Digits are put in front from the lowest up: 0xE9 gives "9", then "E9", and is padded to "00E9".
// Larger values keep their length, as in "1F600".
std::string code_of(char32_t c)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint32_t value = c; value > 0; value >>= 4)
        out.insert(out.begin(), kDigits[value & 0xF]);
    while (out.size() < 4)
        out.insert(out.begin(), '0');
    return out;
}

bool has_code_prefix(std::string_view text) { return text.starts_with("U+") || text.starts_with("u+"); }

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A selection must be, as a whole, one code or one character. With a bare caret the text before it
// is searched, for a code first and then for a character. Both cases settle a range and its
// replacement, which are applied together at the end.
[[nodiscard]] Result<json::Value> text_toggle_unicode(Session& session, const json::Value&)
{
    const auto [start, end] = selection_range(session.selection);
    if (!(start.story == end.story) || start.path != end.path)
        return tl::make_unexpected(failure("select a character code in one paragraph"));
    const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    if (!paragraph)
        return tl::make_unexpected(failure("no paragraph at the caret"));
    const std::string_view text = paragraph->text();
    const auto boundary_error = [] { return tl::make_unexpected(failure("the caret isn't on a character boundary")); };
    std::size_t from = start.off;
    std::string replacement;
    if (!(start == end)) {
        if (end.off > text.size() || !base::utf8::is_char_boundary(text, start.off) ||
            !base::utf8::is_char_boundary(text, end.off))
            return boundary_error();
        std::string_view selected = text.substr(start.off, end.off - start.off);
        // The code reading comes first, yet a selected "A" still becomes "0041": one hex digit is
        // at most 15, a control value that the parser refuses.
        const auto code = parse_hex_code(has_code_prefix(selected) ? selected.substr(2) : selected);
        const auto one = base::utf8::decode(selected, 0);
        if (code) {
            // The character must fill the selection, so a letter with a separate combining mark is
            // refused.
            replacement = base::utf8::encode(*code);
        } else if (one.length == selected.size() && shows_as_code(one.scalar)) {
            replacement = code_of(one.scalar);
        } else {
            return tl::make_unexpected(failure("select a character code (like 00E9) or one character"));
        }
    } else {
        if (start.off > text.size() || !base::utf8::is_char_boundary(text, start.off))
            return boundary_error();
        std::size_t digits = 0;
        // Hex digits are ASCII, so stepping back by bytes can't stop inside a longer character.
        // Six is the most the parser takes.
        while (digits < 6 && digits < start.off && is_hex_digit(text[start.off - digits - 1]))
            ++digits;
        // Tries the longest run first and drops digits from the left until one is valid. For
        // "110000" all six are past Unicode, so "10000" is converted and the first "1" stays in
        // the text.
        for (std::size_t length = digits; length > 0 && replacement.empty(); --length) {
            if (const auto code = parse_hex_code(text.substr(start.off - length, length))) {
                replacement = base::utf8::encode(*code);
                from = start.off - length;
                // A prefix right before the digits is replaced with them, so "U+00E9" leaves no
                // "U+" behind. The test for 2 keeps the subtraction from wrapping.
                if (from >= 2 && has_code_prefix(text.substr(from - 2, 2)))
                    from -= 2;
            }
        }
        // No usable code: the character before the caret becomes its code. A lone "A" ends up here
        // too, since 0xA is refused above.
        if (replacement.empty()) {
            if (start.off == 0 || !shows_as_code(scalar_before(text, start.off)))
                return tl::make_unexpected(failure("no character or code before the caret"));
            from = base::utf8::prev_boundary(text, start.off);
            replacement = code_of(scalar_before(text, start.off));
        }
    }
    // Selecting the old text makes the insertion replace it. The replacement is a string of its
    // own and doesn't depend on the paragraph's text, which changes now.
    session.selection = Selection{doc::Pos{start.story, start.path, from}, end};
    session.typing_props.reset();
    TRY(insert_text_at_caret(session, replacement, EndLists::Yes));
    return selection_to_json(session);
}

// --- Keypad character codes ------------------------------------------------------------------------

constexpr std::array<std::uint32_t, 10> kAnsiPages = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
// Holds both values default_oem_code_page can return. The order is also the one shown in the error
// message.
constexpr std::array<std::uint32_t, 6> kOemPages = {437, 737, 850, 852, 857, 866};

// A usable number: a non-negative, finite one, truncated. Anything else counts as absent.
std::optional<double> page_number(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    if (!value || !value->is_number())
        return std::nullopt;
    const auto number = value->as_f64();
    if (!number || !std::isfinite(*number) || *number < 0)
        return std::nullopt;
    // A fraction is cut off, so 437.8 reads as 437.
    return std::trunc(*number);
}

template <std::size_t N>
[[nodiscard]] Result<std::uint32_t> read_page(const json::Value& params, std::string_view key,
                                              const std::array<std::uint32_t, N>& accepted, std::uint32_t fallback)
{
    const auto number = page_number(params, key);
    // The fallback is returned without a check against the list, so callers must pass a page that
    // is in it.
    if (!number)
        return fallback;
    for (std::uint32_t page : accepted) {
        // Compared as a double and never narrowed first: 4294967733 cast to 32 bits would wrap to
        // 437 and be accepted.
        if (*number == page)
            return page;
    }
    std::string message(key);
    message += " must be one of [";
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0)
            message += ", ";
        message += std::to_string(accepted[i]);
    }
    message += ']';
    return tl::make_unexpected(CommandError::bad_params(std::move(message)));
}

// Quotes and backslashes get a backslash, so the end of the user's text stays clear within the
// message.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// The code pages are read by hand: a number outside their lists is refused with the list.
constexpr ParamSpec kTypeCodeParams[] = {
    {.name = "code", .type = ParamType::String, .required = true,
     .description = "decimal digits as typed on the keypad, e.g. \"0233\""},
    {.name = "ansi", .type = ParamType::Count, .fallback = "1252",
     .description = "the code page of codes with a leading 0: 874 or 1250 to 1258"},
    {.name = "oem", .type = ParamType::Count,
     .description = "the code page of other codes: 437, 737, 850, 852, 857 or 866; the locale's when left out"},
};

[[nodiscard]] Result<json::Value> text_type_code(Session& session, const json::Value& params)
{
    const auto declared = TRY(DeclaredParams::read(params, declare_params(kTypeCodeParams)));
    // The parameter is declared as required, so a missing one has already failed in the read above
    // and the value is there to take.
    const std::string_view code = *declared.text("code");
    const std::uint32_t ansi = TRY(read_page(params, "ansi", kAnsiPages, 1252));
    const Locale locale = session_locale(session);
    // Builds "de_DE", or just "de" without a region; the underscore is one of the separators
    // default_oem_code_page splits at.
    const std::string locale_name = locale.language + (locale.region.empty() ? "" : "_" + locale.region);
    const std::uint32_t oem = TRY(read_page(params, "oem", kOemPages, default_oem_code_page(locale_name)));
    const auto c = char_from_keypad_code(code, ansi, oem);
    if (!c)
        return tl::make_unexpected(CommandError::failed(quoted(code) + " isn't a character code"));
    const std::string text = base::utf8::encode(*c);
    // Goes through the handler of "text.insert" and not straight to the caret, so a typed code
    // gets the same treatment as ordinary typing.
    auto result = TRY(text_insert(session, json::Value::object({{"text", text}})));
    // The reply also names the character, as the caller sent only digits.
    if (auto* object = result.as_object())
        object->set("char", json::Value(text));
    return result;
}

// On a column block, text goes in once in place of the rows; the deletions take the rows away.
constexpr CommandTraits kTextEntry{.ends_equation_edit = true, .column_block = ColumnBlockUse::ReplacesRows};
constexpr CommandTraits kTyping{.typing = true, .ends_equation_edit = true, .column_block = ColumnBlockUse::ReplacesRows};
// Unlike the two single-character deletions below, deleting a word doesn't continue a typing run.
constexpr CommandTraits kDeleteWord{.ends_equation_edit = true, .column_block = ColumnBlockUse::OwnWork};
constexpr CommandTraits kDeleteForward{
    .ends_equation_edit = true, .column_block = ColumnBlockUse::OwnWork, .continues_typing_run = true};
// Of the deletions, only Backspace also sets how its chord with Shift is treated.
constexpr CommandTraits kDeleteBackward{.ends_equation_edit = true,
                                        .column_block = ColumnBlockUse::OwnWork,
                                        .shifted_chord = ShiftedChord::Same,
                                        .continues_typing_run = true};

// For commands without parameters. "text.insert" and "text.typeCode" declare some, so their
// entries are written out in full.
constexpr CommandSpec text_spec(std::string_view id, std::string_view label, std::string_view group,
                                std::string_view shortcut, HandlerFn handler, CommandTraits traits = kTextEntry)
{
    return CommandSpec{id, label, group, shortcut, "{}", always_available, handler, true, traits, kNoParams};
}


constexpr std::array kTextCommands = {
    CommandSpec{"text.insert", "Type Text", "Editing", "", R"({"text": string})", always_available, text_insert,
                true, kTyping, declare_params(kInsertParams)},
    text_spec("text.newParagraph", "New Paragraph", "Editing", "Enter", text_new_paragraph),
    text_spec("text.lineBreak", "Line Break", "Editing", "Shift+Enter", insert_fixed<U'\n'>),
    text_spec("text.pageBreak", "Page Break", "Insert › Pages", "Mod+Enter", insert_fixed<U'\f'>),
    text_spec("text.columnBreak", "Column Break", "Layout › Breaks", "Mod+Shift+Enter", insert_fixed<U'\x0E'>),
    text_spec("text.tab", "Tab", "Editing", "Tab", text_tab),
    text_spec("text.backTab", "Shift+Tab", "Editing", "Shift+Tab", text_back_tab),
    text_spec("text.backspace", "Backspace", "Editing", "Backspace", text_backspace, kDeleteBackward),
    text_spec("text.delete", "Delete", "Editing", "Delete", text_delete, kDeleteForward),
    text_spec("text.deleteWordBack", "Delete Previous Word", "Editing", "Mod+Backspace / Alt+Backspace",
              text_delete_word_back, kDeleteWord),
    text_spec("text.deleteWordForward", "Delete Next Word", "Editing", "Mod+Delete / Alt+Delete",
              text_delete_word_forward, kDeleteWord),
    text_spec("text.nbsp", "Nonbreaking Space", "Insert › Symbols", "Mod+Shift+Space", insert_fixed<0xA0>),
    text_spec("text.nbHyphen", "Nonbreaking Hyphen", "Insert › Symbols", "Mod+Shift+-", insert_fixed<0x2011>),
    text_spec("text.optionalHyphen", "Optional Hyphen", "Insert › Symbols", "Mod+-", insert_fixed<0xAD>),
    text_spec("text.toggleUnicode", "Toggle Unicode Character", "Editing", "Alt+X", text_toggle_unicode),
    CommandSpec{"text.typeCode", "Type Character Code", "Editing", "",
                R"({"code": string (decimal digits as typed on the keypad, e.g. "0233"), "ansi"?: 874 | 1250–1258 (the leading-0 code page, default 1252), "oem"?: 437 | 737 | 850 | 852 | 857 | 866 (default from the locale)})",
                always_available, text_type_code, true, kTextEntry, declare_params(kTypeCodeParams)},
    text_spec("text.emDash", "Em Dash", "Insert › Symbols", "Mod+Alt+-", insert_fixed<0x2014>),
    text_spec("text.copyright", "Copyright Sign", "Insert › Symbols", "Mod+Alt+C", insert_fixed<0xA9>),
    text_spec("text.registered", "Registered Sign", "Insert › Symbols", "Mod+Alt+R", insert_fixed<0xAE>),
    text_spec("text.trademark", "Trademark Sign", "Insert › Symbols", "Mod+Alt+T", insert_fixed<0x2122>),
    text_spec("text.ellipsis", "Ellipsis", "Insert › Symbols", "Mod+Alt+.", insert_fixed<0x2026>),
};

}

// The span points into a constant array that lives as long as the program, so callers may keep it.
std::span<const CommandSpec> text_commands() { return kTextCommands; }

}
