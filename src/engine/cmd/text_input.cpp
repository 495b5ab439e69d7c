/*
 * Carries typed or pasted text and Enter into the document. The text handler first settles the
 * selection, either moving the caret to its start or stretching it over what overtype replaces,
 * and then walks the text, inserting the pieces between separators and splitting the paragraph at
 * each separator through the same routine the Enter handler uses. Each step hands on the position
 * where the next one begins, and the session's selection is set from the last. Both handlers
 * return that selection as JSON.
 */
#include "engine/cmd/text_input.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit.h"
#include "doc/story.h"
#include "doc/style_sheet.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/session.h"

#include <array>
#include <string>

namespace calvera::engine {

Result<doc::Pos> new_paragraph_at(Session& session, const doc::Pos& pos, EndLists end_lists)
{
    auto& document = session.document;
    const auto* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    if (!paragraph)
        return tl::make_unexpected(CommandError::failed("no paragraph at caret"));
    // Style and length are taken before the split, because the style test after it asks about the
    // old paragraph: Enter at offset 5 of a 5-byte paragraph is Enter at its end.
    const base::OptStr style = paragraph->props().style;
    const std::size_t length = paragraph->text().size();

    const auto& numbering = paragraph->props().numbering;
    // Enter in an empty list item makes no paragraph: an item at level 2 moves to level 1, and one
    // at level 0 leaves the list. A `num` of 0 does not count as a list.
    if (end_lists == EndLists::Yes && length == 0 && numbering && numbering->num != 0) {
        auto* target = TRY(doc::paragraph_mut_at(document, pos.story, pos.path));
        if (numbering->level > 0) {
            auto edit = target->edit();
            edit.props().numbering->level -= 1;
        } else {
            leave_list(*target);
        }
        return pos;
    }

    const auto mark_ins = paragraph->mark().ins;
    const auto mark_del = paragraph->mark().del;
    const doc::Pos next = TRY(doc::split_paragraph_at(document, pos));

    // Only Enter at the end switches to the style's next style. When that is the same style, the
    // new paragraph's numbering and mark are not reset.
    if (pos.off >= length && style) {
        const auto* found = doc::style_by_exact_id(*document.styles, *style);
        if (found && found->next && !(found->next == style)) {
            auto* created = TRY(doc::paragraph_mut_at(document, next.story, next.path));
            auto edit = created->edit();
            edit.props().style = found->next;
            edit.props().numbering.reset();
            edit.mark() = doc::CharProps{};
        }
    }

    // This Enter adds the first paragraph's mark. The second one stands for the old mark and gets
    // its revisions back, after the style step, which may have cleared them.
    if (document.settings->trackChanges) {
        const auto revision = intern_revision(session, doc::RevisionKind::Insert);
        auto* first = TRY(doc::paragraph_mut_at(document, pos.story, pos.path));
        first->edit().mark().ins = revision;
        auto* second = TRY(doc::paragraph_mut_at(document, next.story, next.path));
        auto edit = second->edit();
        edit.mark().ins = mark_ins;
        edit.mark().del = mark_del;
    }
    return next;
}

namespace {

// U+2029 and carriage return end a paragraph; a line feed after a carriage return stays in the text.
bool paragraph_separator_at(std::string_view text, std::size_t i, std::size_t& length)
{
    if (text[i] == '\r') {
        length = 1;
        return true;
    }
    if (text.substr(i, 3) == "\xE2\x80\xA9") {
        length = 3;
        return true;
    }
    return false;
}

}

Result<void> insert_text_at_caret(Session& session, std::string_view text, EndLists end_lists)
{
    // Read before the lines below move the caret.
    doc::CharProps props = typing_char_props(session);
    if (session.selection.collapsed()) {
        const auto past = doc::skip_marker_objects(session.document, session.selection.focus);
        session.selection = selection_caret(past);
    }
    // FIXME: the content-control edit check belongs here, before anything is deleted.
    doc::Pos at = TRY(insertion_point(session));

    props.fmtChange.reset();
    if (session.document.settings->trackChanges) {
        props.ins = intern_revision(session, doc::RevisionKind::Insert);
        props.del.reset();
    }

    std::size_t piece_start = 0;
    std::size_t i = 0;
    auto insert_piece = [&](std::string_view piece) -> Result<void> {
        // Two separators in a row, or one at either end of the text, give an empty piece.
        if (piece.empty())
            return {};
        std::string owned(piece);
        for (auto& c : owned) {
            if (c == '\v')
                c = '\n';
        }
        at = TRY(doc::insert_text_at(session.document, at, owned, props));
        return {};
    };
    while (i < text.size()) {
        std::size_t length = 0;
        if (paragraph_separator_at(text, i, length)) {
            TRY(insert_piece(text.substr(piece_start, i - piece_start)));
            at = TRY(new_paragraph_at(session, at, end_lists));
            i += length;
            piece_start = i;
        } else {
            // Stepping by bytes is enough: 0xE2 is a lead byte and a carriage return is ASCII, so
            // neither separator matches inside another character.
            ++i;
        }
    }
    TRY(insert_piece(text.substr(piece_start)));
    session.selection = selection_caret(at);
    return {};
}

namespace {

bool breaks_line(std::string_view text)
{
    return text.find_first_of("\r\n\v") != std::string_view::npos ||
           text.find("\xE2\x80\xA9") != std::string_view::npos;
}

[[nodiscard]] Result<json::Value> text_insert(Session& session, const json::Value& params)
{
    const std::string_view text = TRY(param_str_required(params, "text"));
    // When typing does not replace, the selection collapses to its start and the selected text
    // stays behind the new text.
    if (!session.selection.collapsed() && !session.options.typingReplacesSelection) {
        session.selection = selection_caret(selection_range(session.selection).first);
    } else if (session.selection.collapsed() && session.options.overtype && !breaks_line(text)) {
        auto& focus = session.selection.focus;
        if (const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path)) {
            const auto& content = paragraph->text();
            if (focus.off <= content.size() && base::utf8::is_char_boundary(content, focus.off)) {
                // Overtype selects as many characters as are typed, and the insertion replaces
                // them: "xy" typed before "abc" selects "ab". The stretch stops at the paragraph's
                // end and at an object placeholder, U+FFFC, so neither is overwritten.
                std::size_t count = base::utf8::scalar_count(text);
                std::size_t end = focus.off;
                while (count > 0 && end < content.size() && content.compare(end, 3, "\xEF\xBF\xBC") != 0) {
                    end = base::utf8::next_boundary(content, end);
                    --count;
                }
                focus.off = end;
            }
        }
    }
    // FIXME: smart quotes and the typing automation after a space or punctuation are not run yet.
    TRY(insert_text_at_caret(session, text, EndLists::Yes));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> text_new_paragraph(Session& session, const json::Value&)
{
    const doc::Pos at = TRY(insertion_point(session));
    const doc::Pos next = TRY(new_paragraph_at(session, at, EndLists::Yes));
    session.selection = selection_caret(next);
    return selection_to_json(session);
}

constexpr CommandTraits kTextEntry{.ends_equation_edit = true};
constexpr CommandTraits kTyping{.typing = true, .ends_equation_edit = true};

constexpr std::array kTextCommands = {
    CommandSpec{"text.insert", "Type Text", "Editing", "", R"({"text": string})", always_available, text_insert,
                true, kTyping},
    CommandSpec{"text.newParagraph", "New Paragraph", "Editing", "Enter", "{}", always_available, text_new_paragraph,
                true, kTextEntry},
};

}

std::span<const CommandSpec> text_commands() { return kTextCommands; }

}
