/*
 * Turns what the user has just typed into formatting: curly quotes, lists, dashes, sample
 * paragraphs, border lines and tables. Each entry point reads the paragraph around a position and,
 * when no pattern matches, leaves the work to the caller by handing back the typed text, an empty
 * optional or plain success. The edits work on the session's document and selection together,
 * because a removed marker leaves old offsets pointing past the text. Formatting after a space and
 * formatting at Enter also push an undo step holding the document without the automatic change, so
 * one undo gives back what was typed.
 */
#include "engine/cmd/tools/autoformat.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/builders.h"
#include "doc/edit/edit.h"
#include "doc/lists/list_label.h"
#include "doc/story.h"
#include "doc/edit/table_edit.h"
#include "engine/cmd/tools/autocorrect.h"
#include "engine/cmd/para/lists.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/text/text_input.h"
#include "engine/session.h"
#include "engine/undo.h"

#include <array>
#include <charconv>

namespace calvera::engine {

namespace {

// A numbering reference whose `num` is 0 counts as no list, so such a paragraph can still be
// formatted.
bool is_numbered(const doc::Paragraph& paragraph)
{
    return paragraph.props().numbering && paragraph.props().numbering->num != 0;
}

CommandError from_doc(const doc::ModelError& error) { return command_error_from_doc(error); }

}

// Expects the session as it is before the quote goes in, since the direction comes from the
// character left of the caret. Text other than a single straight quote comes back unchanged, as
// does a quote while the preference is off or the caret has no valid paragraph position.
std::string replace_typed_quote(const Session& session, std::string_view typed)
{
    const auto& prefs = session.options.autocorrect;
    if ((typed != "\"" && typed != "'") || !prefs.enabled || !prefs.smartQuotes)
        return std::string(typed);
    const auto& focus = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
    if (!paragraph)
        return std::string(typed);
    // At offset 0 there is no character to look at, and a quote starting a paragraph opens.
    bool opens = true;
    if (focus.off > 0) {
        const std::string_view text = paragraph->text();
        // Offsets count UTF-8 bytes, so one past the end or inside a character must be turned away
        // before decoding.
        if (focus.off > text.size() || !base::utf8::is_char_boundary(text, focus.off))
            return std::string(typed);
        const char32_t before = base::utf8::decode(text, base::utf8::prev_boundary(text, focus.off)).scalar;
        // After a space, an opening bracket or a dash the quote opens; after anything else it
        // closes. In `don't` the character before is `n`, so the apostrophe becomes U+2019.
        opens = base::is_unicode_whitespace(before) || before == U'(' || before == U'[' || before == U'{' ||
                before == U'<' || before == 0x2014 || before == 0x2013;
    }
    if (typed == "\"")
        return opens ? "\u201C" : "\u201D";
    return opens ? "\u2018" : "\u2019";
}

namespace {

// `text` includes the trailing space, because the paragraph is compared after the space has been
// typed. An empty `kind` means a custom bullet drawn with `bullet`. `numbered` picks the
// preference that applies and whether an existing list may be reused.
struct ListMarker {
    std::string_view text;
    std::optional<doc::ListKind::Tag> kind;
    char32_t bullet = 0;
    bool numbered = false;
};

constexpr std::array<ListMarker, 12> kListMarkers = {{
    {"* ", doc::ListKind::Tag::Bullet, 0, false},
    {"- ", std::nullopt, U'-', false},
    {"> ", std::nullopt, 0x27A2, false},
    {"-> ", std::nullopt, 0x2794, false},
    {"=> ", std::nullopt, 0x21E8, false},
    {"1. ", doc::ListKind::Tag::Number, 0, true},
    {"1) ", doc::ListKind::Tag::NumberedParen, 0, true},
    {"a. ", doc::ListKind::Tag::LowerLetterDot, 0, true},
    {"a) ", doc::ListKind::Tag::LowerLetter, 0, true},
    {"A. ", doc::ListKind::Tag::UpperLetter, 0, true},
    {"i. ", doc::ListKind::Tag::LowerRoman, 0, true},
    {"I. ", doc::ListKind::Tag::Outline, 0, true},
}};

doc::ListKind kind_of(const ListMarker& marker)
{
    if (marker.kind)
        return doc::ListKind{*marker.kind, 0};
    return doc::ListKind{doc::ListKind::Tag::CustomBullet, marker.bullet};
}

// Returns true when the paragraph became a list item, and false when nothing matched and nothing
// was changed. The marker has to be the paragraph's whole text with the caret behind it, so "1. "
// typed in front of existing words stays as it is.
[[nodiscard]] Result<bool> autoformat_list(Session& session)
{
    const auto& prefs = session.options.autocorrect;
    const doc::Pos caret = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, caret.story, caret.path);
    if (!paragraph || is_numbered(*paragraph) || caret.off != paragraph->text().size())
        return false;
    const auto marker = std::find_if(kListMarkers.begin(), kListMarkers.end(),
                                     [&](const ListMarker& m) { return m.text == paragraph->text(); });
    if (marker == kListMarkers.end() || !(marker->numbered ? prefs.numbering : prefs.bullets))
        return false;
    auto levels = doc::default_list_levels(kind_of(*marker), 0, static_cast<std::uint8_t>(doc::kListLevels));
    // Bullets join an existing list whose first level looks the same. Numbered markers skip that
    // search and get a list of their own, so a typed "1. " does not carry on another list's count.
    std::optional<std::uint32_t> list;
    if (!marker->numbered && !levels.empty())
        list = find_list_like(*session.document.numbering, levels.front());
    if (!list)
        list = add_list(session.document, std::move(levels));
    auto* target = TRY(doc::paragraph_mut_at(session.document, caret.story, caret.path));
    if (auto deleted = doc::delete_in_paragraph(*target, 0, target->text().size()); !deleted)
        return tl::make_unexpected(from_doc(deleted.error()));
    auto edit = target->edit();
    edit.props().numbering = doc::NumRef{*list, 0};
    edit.props().style = base::OptStr("ListParagraph");
    // The marker's characters are gone, so the old caret offset would lie beyond the empty text.
    session.selection = selection_caret(doc::Pos{caret.story, caret.path, 0});
    return true;
}

// Replaces hyphens before the caret once the word after them is finished. The patterns are tried
// from the most specific: " -- " and " - " followed by a single word give an en dash, then "--"
// straight after a non-space gives an em dash.
[[nodiscard]] Result<void> autoformat_dashes(Session& session)
{
    const doc::Pos caret = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, caret.story, caret.path);
    if (!paragraph || caret.off > paragraph->text().size() || !base::utf8::is_char_boundary(paragraph->text(), caret.off))
        return {};
    std::string_view text = std::string_view(paragraph->text()).substr(0, caret.off);
    // Drops the separator just typed, so the text ends with the finished word. "a - " shrinks to
    // "a -", which matches nothing, and the hyphen waits until the next word is complete.
    while (!text.empty() &&
           base::is_unicode_whitespace(base::utf8::decode(text, base::utf8::prev_boundary(text, text.size())).scalar))
        text = text.substr(0, base::utf8::prev_boundary(text, text.size()));
    std::size_t at = std::string_view::npos;
    std::size_t length = 0;
    std::string_view dash;
    if (const auto found = text.rfind(" -- "); found != std::string_view::npos) {
        // A space in the rest means more than one word follows, so the dash belongs to earlier
        // text and is left alone.
        const auto after = text.substr(found + 4);
        if (!after.empty() && after.find(' ') == std::string_view::npos)
            at = found + 1, length = 2, dash = "\u2013";
    }
    if (at == std::string_view::npos) {
        if (const auto found = text.rfind(" - "); found != std::string_view::npos &&
                                                   text.substr(found + 3).find(' ') == std::string_view::npos)
            at = found + 1, length = 1, dash = "\u2013";
    }
    if (at == std::string_view::npos) {
        if (const auto found = text.rfind("--"); found != std::string_view::npos && found > 0 && text[found - 1] != ' ')
            at = found, length = 2, dash = "\u2014";
    }
    if (at == std::string_view::npos)
        return {};
    auto* target = TRY(doc::paragraph_mut_at(session.document, caret.story, caret.path));
    // Read before the deletion, while the hyphens still exist, so the dash takes over their
    // formatting.
    doc::CharProps props = doc::char_props_at(*target, at + 1);
    if (auto deleted = doc::delete_in_paragraph(*target, at, at + length); !deleted)
        return tl::make_unexpected(from_doc(deleted.error()));
    if (auto inserted = doc::insert_text_in_paragraph(*target, at, dash, props); !inserted)
        return tl::make_unexpected(from_doc(inserted.error()));
    // Shifts the caret by the change in bytes; both dashes take 3 in UTF-8. For "a -- b " the
    // caret moves from 7 to 7 + 3 - 2 = 8.
    session.selection = selection_caret(doc::Pos{caret.story, caret.path, caret.off + dash.size() - length});
    return {};
}

}

// Runs after the typed character is in the document. List formatting goes first and, if it
// applies, ends the matter, since the marker text is then gone; otherwise word correction runs
// before the dashes. Whatever they change is found by comparing the paragraph with a copy taken at
// the start.
Result<void> after_typing(Session& session, char32_t typed)
{
    const auto& prefs = session.options.autocorrect;
    const doc::Pos caret = session.selection.focus;
    // A copy rather than a pointer, because the steps below edit this very paragraph.
    std::optional<doc::Paragraph> kept;
    if (const auto* paragraph = doc::paragraph_at(session.document, caret.story, caret.path))
        kept = *paragraph;
    const Selection kept_selection = session.selection;
    bool listed = false;
    if (typed == U' ' && prefs.enabled)
        listed = TRY(autoformat_list(session));
    if (!listed) {
        TRY(autocorrect_at_caret(session, AutoCorrectForm::Typed));
        if (typed == U' ' && prefs.enabled && prefs.dashes)
            TRY(autoformat_dashes(session));
    }
    if (!kept)
        return {};
    const auto* now = doc::paragraph_at(session.document, caret.story, caret.path);
    // Properties and runs are compared as well as text, so a change of formatting alone also earns
    // an undo step, while an ordinary keystroke adds none.
    if (!now || (now->text() == kept->text() && now->runs() == kept->runs() && now->props() == kept->props()))
        return {};
    // Rebuilds the state before the automatic change by putting the one saved paragraph back into
    // a copy of the document. A correction that reached into other paragraphs would not be undone
    // by this step.
    doc::Document as_typed = session.document;
    auto* slot = TRY(doc::paragraph_mut_at(as_typed, caret.story, caret.path));
    *slot = *kept;
    (void)slot->edit();  // a fresh stamp, so the restored paragraph is laid out again
    push_undo_step(session, kAutoFormatLabel, std::move(as_typed), kept_selection);
    return {};
}

namespace {

constexpr std::array<std::string_view, 3> kLorem = {
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit.",
    "Sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.",
    "Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.",
};
constexpr std::array<std::string_view, 3> kRand = {
    "A blank page leaves room for a new idea.",
    "The morning light falls across a notebook on the desk.",
    "Small changes in spacing can give a story a different rhythm.",
};

// Accepts a whole number from 1 to 200 with optional whitespace around it. Empty text, "0", "201",
// "3x" and numbers too large for an int all give none.
std::optional<int> count_in_range(std::string_view text)
{
    text = base::trim_whitespace(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 || value > 200)
        return std::nullopt;
    return value;
}

}

// An empty optional means the paragraph holds no sample-text command and the caller should carry
// on. A filled one means the command was recognised, and it carries either the new selection or
// the error.
std::optional<Result<json::Value>> expand_sample_text(Session& session)
{
    if (!session.selection.collapsed())
        return std::nullopt;
    const doc::Pos caret = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, caret.story, caret.path);
    if (!paragraph)
        return std::nullopt;
    const std::string_view text = paragraph->text();
    if (caret.off != text.size() || text.size() <= 5 || !text.ends_with(")"))
        return std::nullopt;
    const bool lorem = text.starts_with("=lorem(");
    if (!lorem && !text.starts_with("=rand("))
        return std::nullopt;
    // For "=rand(2,4)" the size is 10 and `open` is 5, so 3 characters from index 6 give "2,4".
    // "=rand()" gives an empty string and keeps the defaults.
    const std::size_t open = text.find('(');
    const std::string_view arguments = text.substr(open + 1, text.size() - open - 2);
    if (arguments.find_first_of("()") != std::string_view::npos)
        return std::nullopt;
    int paragraphs = 5;
    int sentences = 3;
    // With a comma both numbers must be valid or both defaults stay: "2,0" gives 5 paragraphs of 3
    // sentences. A lone number sets the paragraphs only.
    if (const auto comma = arguments.find(','); comma != std::string_view::npos) {
        const auto p = count_in_range(arguments.substr(0, comma));
        const auto s = count_in_range(arguments.substr(comma + 1));
        if (p && s)
            paragraphs = *p, sentences = *s;
    } else if (!base::trim_whitespace(arguments).empty()) {
        paragraphs = count_in_range(arguments).value_or(5);
    }
    const auto& set = lorem ? kLorem : kRand;
    std::string generated;
    for (int p = 0; p < paragraphs; ++p) {
        for (int s = 0; s < sentences; ++s) {
            if (s > 0)
                generated += ' ';
            // Starts over when the set runs out, so the fourth sentence of a paragraph is the
            // first one again.
            generated += set[static_cast<std::size_t>(s) % set.size()];
        }
        generated += '\r';
    }
    // Selects the command from the paragraph start to the caret, so that the generated text takes
    // its place. `text` and `arguments` point into the document and must not be read once the
    // insertion has begun.
    session.selection = Selection{doc::Pos{caret.story, caret.path, 0}, caret};
    if (auto inserted = insert_text_at_caret(session, generated, EndLists::Yes); !inserted)
        return Result<json::Value>(tl::make_unexpected(inserted.error()));
    return Result<json::Value>(selection_to_json(session));
}

namespace {

struct BorderChar {
    char c;
    doc::BorderStyle style;
    float width;
};
constexpr std::array<BorderChar, 6> kBorderChars = {{
    {'-', doc::BorderStyle::Single, 0.75F},
    {'=', doc::BorderStyle::Double, 0.75F},
    {'_', doc::BorderStyle::Thick, 1.5F},
    {'*', doc::BorderStyle::Dotted, 2.25F},
    {'#', doc::BorderStyle::Triple, 0.75F},
    {'~', doc::BorderStyle::Wave, 0.75F},
}};

// Starts from the paragraph's own borders, so that the other sides keep theirs.
void set_bottom_border(doc::Paragraph& paragraph, const doc::Border& border)
{
    auto edit = paragraph.edit();
    doc::Borders borders = edit.props().borders ? *edit.props().borders : doc::Borders{};
    borders.bottom = border;
    edit.props().borders = borders;
}

// The line is drawn under the paragraph above the marker when there is one, and the emptied marker
// paragraph takes the caret. If the marker is the first block or follows something other than a
// paragraph, it carries the border itself and the caret goes to a new paragraph below.
[[nodiscard]] Result<void> autoformat_border(Session& session, const doc::Pos& at, const doc::Border& border)
{
    auto& document = session.document;
    auto* marker = TRY(doc::paragraph_mut_at(document, at.story, at.path));
    if (auto deleted = doc::delete_in_paragraph(*marker, 0, marker->text().size()); !deleted)
        return tl::make_unexpected(from_doc(deleted.error()));
    const doc::Pos start{at.story, at.path, 0};
    // Also keeps the index from wrapping below zero in the subtraction.
    if (at.path.back() > 0) {
        const auto previous_path = doc::with_last_index(at.path, at.path.back() - 1);
        const auto* previous = doc::block_at(document, at.story, previous_path);
        if (previous && previous->is_paragraph()) {
            auto* above = TRY(doc::paragraph_mut_at(document, at.story, previous_path));
            set_bottom_border(*above, border);
            session.selection = selection_caret(start);
            return {};
        }
    }
    set_bottom_border(*marker, border);
    const doc::Pos next = TRY(new_paragraph_at(session, start, EndLists::Yes));
    auto* after = TRY(doc::paragraph_mut_at(document, next.story, next.path));
    // The new paragraph is split off from the bordered one, so any borders it took over are
    // cleared to keep the line from repeating.
    after->edit().props().borders.reset();
    session.selection = selection_caret(next);
    return {};
}

// Width between the margins of the section that holds the block, never below 36. A `pageW` of 612
// with margins of 72 each and no gutter leaves 468.
float available_width(const doc::Document& document, std::size_t block)
{
    const auto sections = doc::section_list(document);
    if (sections.empty())
        return 468;
    const auto index = std::min(doc::section_index_of_block(document, block), sections.size() - 1);
    const auto& props = sections[index].props;
    return std::max(36.0F, props.pageW - props.marginLeft - props.marginRight - props.gutter);
}

// Puts a one-row table in front of the marker paragraph, which stays behind, emptied. Columns
// share the available width in proportion to their dashes: "+--+-+" gives 2 and 1, so a width of
// 468 splits into 312 and 156.
[[nodiscard]] Result<void> autoformat_table(Session& session, const doc::Pos& at, const std::vector<std::size_t>& dashes)
{
    auto& document = session.document;
    const float available = available_width(document, at.path.front());
    std::size_t total = 0;
    for (auto d : dashes)
        total += d;
    // "++" is a valid line with one column and no dashes; this avoids dividing by zero, and the
    // minimum width below then applies.
    if (total == 0)
        total = 1;
    doc::Table table = doc::new_table(1, dashes.size(), available);
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        const float width = std::max(6.0F, static_cast<float>(dashes[i]) * available / static_cast<float>(total));
        if (i < table.grid.size())
            table.grid[i] = width;
        if (i < table.rows[0].cells.size())
            table.rows[0].cells[i].props.width = width;
    }
    auto* marker = TRY(doc::paragraph_mut_at(document, at.story, at.path));
    if (auto deleted = doc::delete_in_paragraph(*marker, 0, marker->text().size()); !deleted)
        return tl::make_unexpected(from_doc(deleted.error()));
    if (auto inserted = doc::insert_block_at(document, at.story, at.path, doc::Block(std::move(table))); !inserted)
        return tl::make_unexpected(from_doc(inserted.error()));
    doc::BlockPath cell = at.path;
    // The table now sits at the marker's path, so the added indexes lead to the first paragraph of
    // its first cell.
    cell.insert(cell.end(), {0, 0, 0});
    session.selection = selection_caret(doc::Pos{at.story, cell, 0});
    return {};
}

// The dash count of each column of a "+--+-+" line; none when the line is no table.
std::optional<std::vector<std::size_t>> table_columns(std::string_view text)
{
    if (text.size() < 2 || text.front() != '+' || text.back() != '+')
        return std::nullopt;
    std::vector<std::size_t> columns;
    std::size_t count = 0;
    // The first plus only opens the first column, so counting starts after it. The closing plus
    // required above stores the last column, leaving no count over.
    for (char c : text.substr(1)) {
        if (c == '+') {
            columns.push_back(count);
            count = 0;
        } else if (c == '-') {
            ++count;
        } else {
            return std::nullopt;
        }
    }
    if (columns.empty() || columns.size() > 63)
        return std::nullopt;
    return columns;
}

}

// An empty optional leaves Enter to its normal handling; a filled one means Enter has been dealt
// with, successfully or not. A line of one repeated border character is tried before a table line.
std::optional<Result<json::Value>> autoformat_at_enter(Session& session, const doc::Pos& at)
{
    const auto& prefs = session.options.autocorrect;
    if (!prefs.enabled)
        return std::nullopt;
    const auto* paragraph = doc::paragraph_at(session.document, at.story, at.path);
    if (!paragraph || at.off != paragraph->text().size() || is_numbered(*paragraph))
        return std::nullopt;
    const std::string_view text = paragraph->text();
    std::optional<doc::Border> border;
    // The length test comes first, so `front()` is not called on empty text. "+++" passes this
    // line but has no border character, so it can still become a table with two empty columns.
    if (prefs.borderLines && text.size() >= 3 && text.find_first_not_of(text.front()) == std::string_view::npos) {
        for (const auto& b : kBorderChars) {
            if (b.c == text.front())
                border = doc::Border{b.style, b.width, std::nullopt, 1};
        }
    }
    std::optional<std::vector<std::size_t>> columns;
    // Tables are limited to top-level paragraphs of the body, as the width lookup takes the first
    // path index as a body block.
    if (!border && at.story.is_body() && at.path.size() == 1)
        columns = table_columns(text);
    if (!border && !columns)
        return std::nullopt;

    doc::Document before = session.document;
    const Selection selection_before = session.selection;
    // A lambda so that `TRY` returns from it with a plain `Result`, which then fills the optional.
    // It moves `before` out and so may run only once.
    auto run = [&]() -> Result<json::Value> {
        // First performs an ordinary Enter and sets that document aside, then goes back to the
        // earlier state and formats it. Undo therefore leads to the marker line followed by a new
        // paragraph, as if no formatting had taken place.
        const doc::Pos next = TRY(new_paragraph_at(session, at, EndLists::Yes));
        doc::Document split = std::move(session.document);
        const Selection split_selection = selection_caret(next);
        session.document = std::move(before);
        session.selection = selection_before;
        if (border)
            TRY(autoformat_border(session, at, *border));
        else
            TRY(autoformat_table(session, at, *columns));
        session.caret.goal.set = false;
        push_undo_step(session, kAutoFormatLabel, std::move(split), split_selection);
        return selection_to_json(session);
    };
    return run();
}

}
