#include "engine/cmd/text/text_input.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/text/char_class.h"
#include "doc/edit/edit.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/cmd/tools/autocorrect.h"
#include "engine/cmd/tools/autoformat.h"
#include "engine/cmd/fields/control_checks.h"
#include "engine/cmd/routines.h"
#include "engine/declared_params.h"
#include "engine/params.h"
#include "engine/session.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace calvera::engine {

Result<doc::Pos> new_paragraph_at(Session& session, const doc::Pos& pos, EndLists end_lists)
{
    auto& document = session.document;
    const auto* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    if (!paragraph)
        return tl::make_unexpected(CommandError::failed("no paragraph at caret"));
    const base::OptStr style = paragraph->props().style;
    const std::size_t length = paragraph->text().size();

    const auto& numbering = paragraph->props().numbering;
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

// --- Letters and writing direction ------------------------------------------------------------------

// A strong character: an ASCII letter or an alphabetic character from U+00AA on, the two direction
// marks aside. The document model judges direction by the first strong character of a text and
// counts a text without one as left to right; a character is strong exactly when that judgement
// does not change with a mark of either direction after it.
bool is_letter(char32_t c)
{
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
        return true;
    if (c < 0xAA || c == 0x200E || c == 0x200F)
        return false;
    const std::string one = base::utf8::encode(c);
    return doc::first_strong_char_class(one + "\u200E") == doc::first_strong_char_class(one + "\u200F");
}

bool has_letter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = base::utf8::decode(text, i);
        if (is_letter(decoded.scalar))
            return true;
        i += decoded.length;
    }
    return false;
}

// Whether any style of the paragraph style's chain ("Normal" for none) sets a direction.
bool style_sets_direction(const doc::Document& document, const doc::Paragraph& paragraph)
{
    const auto chain = doc::style_chain(*document.styles, doc::paragraph_style_id(paragraph.props()));
    for (const doc::Style* style : chain) {
        if (style->para.bidi)
            return true;
    }
    return false;
}

// Before the insertion: whether the paragraph at the position may take the direction of the text.
bool paragraph_open_to_auto_direction(const Session& session, const doc::Pos& pos)
{
    const auto* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
    if (!paragraph || style_sets_direction(session.document, *paragraph))
        return false;
    const auto& bidi = paragraph->props().bidi;
    if (session.options.autoParagraphDirection)
        return !has_letter(paragraph->text()) && (!bidi || bidi == paragraph->auto_direction());
    return !bidi && !has_letter(paragraph->text()) && !session.document.styles->defaultPara.bidi;
}

// After the insertion: the paragraph that was open to it reads in the direction of its text.
void apply_auto_paragraph_direction(Session& session, const doc::Pos& pos, bool was_open)
{
    if (!was_open)
        return;
    const auto* current = doc::paragraph_at(session.document, pos.story, pos.path);
    if (!current || !has_letter(current->text()))
        return;
    const bool rtl = doc::first_strong_char_class(current->text());
    auto target = doc::paragraph_mut_at(session.document, pos.story, pos.path);
    if (!target)
        return;
    doc::Paragraph& paragraph = **target;
    if (session.options.autoParagraphDirection) {
        doc::ParaProps style_only;
        style_only.style = paragraph.props().style;
        const bool style_rtl = doc::resolve_para_style(*session.document.styles, style_only).bidi;
        const std::optional<bool> wanted = rtl == style_rtl ? std::nullopt : std::optional<bool>(rtl);
        if (paragraph.props().bidi == wanted && paragraph.auto_direction() == wanted)
            return;
        auto edit = paragraph.edit();
        edit.props().bidi = wanted;
        edit.auto_direction() = wanted;
    } else if (rtl) {
        paragraph.edit().props().bidi = true;
    }
}

// An untouched, never-saved document turns to the direction of the first strong text typed into
// it: every top-level block a paragraph with no direction of its own and no strong character yet.
bool body_without_strong_text(const doc::Document& document)
{
    for (const auto& block : document.body) {
        const auto* paragraph = block->paragraph();
        if (!paragraph || paragraph->props().bidi || has_letter(paragraph->text()))
            return false;
    }
    return true;
}

// Before the insertion: the direction the whole document should take, if any.
std::optional<bool> auto_page_direction(const Session& session, const doc::Pos& pos, std::string_view text)
{
    if (session.direction_fixed || !session.options.autoPageDirection || session.file_path ||
        !pos.story.is_body() || !has_letter(text))
        return std::nullopt;
    const bool rtl = doc::first_strong_char_class(text);
    if (rtl == session.document.lastSection.rtl)
        return std::nullopt;
    const auto* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
    if (!paragraph || paragraph->props().bidi || style_sets_direction(session.document, *paragraph) ||
        !body_without_strong_text(session.document))
        return std::nullopt;
    return rtl;
}

// The automatic turn of the whole document: every section; the default paragraph direction is
// unset when turning to left to right and left alone otherwise. Only a body of paragraphs turns
// this way, so there are no tables to turn with it.
void turn_document_direction(doc::Document& document, bool rtl)
{
    document.lastSection.rtl = rtl;
    for (auto& block : document.body) {
        const auto* peek = block->paragraph();
        if (!peek || !peek->section() || peek->section()->rtl == rtl)
            continue;
        auto edit = doc::make_block_mut(block).paragraph()->edit();
        (*edit.section()).rtl = rtl;
    }
    if (!rtl && document.styles->defaultPara.bidi)
        document.styles.make_mut().defaultPara.bidi.reset();
}

// --- Language tags ---------------------------------------------------------------------------------

enum class LanguageKind : std::uint8_t { Arabic, English, Other };

// By the primary subtag of the tag.
LanguageKind language_kind(std::string_view tag)
{
    const std::string primary = base::to_ascii_lower(tag.substr(0, tag.find_first_of("-_")));
    if (primary == "ar")
        return LanguageKind::Arabic;
    if (primary == "en")
        return LanguageKind::English;
    return LanguageKind::Other;
}

// Arabic harakat and the Quranic marks ride on a letter and never start a run of their own.
bool is_arabic_mark(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06ED) || (c >= 0x08D3 && c <= 0x08FF);
}

bool is_arabic_letter(char32_t c)
{
    return (c >= 0x0620 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// The kind a letter gives its run: Arabic script is Arabic, a Latin letter is English, and the
// letters of other scripts keep the hint. Persian is not told apart from Arabic yet.
std::optional<LanguageKind> letter_kind(char32_t c, LanguageKind hint)
{
    if (!is_letter(c) || is_arabic_mark(c))
        return std::nullopt;
    if (is_arabic_letter(c))
        return LanguageKind::Arabic;
    if (c < 0x80)
        return LanguageKind::English;
    return hint;
}

struct LanguageRun {
    std::size_t start = 0;
    std::size_t end = 0;
    LanguageKind kind = LanguageKind::Other;
    bool has_letter = false;
};

// Consecutive runs of one kind covering the text; characters that are not letters extend the run
// they follow.
std::vector<LanguageRun> language_runs(std::string_view text, LanguageKind hint)
{
    std::vector<LanguageRun> runs;
    LanguageRun current{0, 0, hint, false};
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = base::utf8::decode(text, i);
        if (const auto kind = letter_kind(decoded.scalar, hint)) {
            if (!current.has_letter && current.start == i) {
                current.kind = *kind;
            } else if (*kind != current.kind) {
                current.end = i;
                runs.push_back(current);
                current = LanguageRun{i, i, *kind, false};
            }
            current.has_letter = true;
        }
        i += decoded.length;
    }
    current.end = text.size();
    if (current.end > current.start)
        runs.push_back(current);
    return runs;
}

std::string_view tag_for_kind(LanguageKind kind) { return kind == LanguageKind::Arabic ? "ar-SA" : "en-US"; }

}

Result<void> insert_text_at_caret(Session& session, std::string_view text, EndLists end_lists)
{
    doc::CharProps props = typing_char_props(session);
    if (session.selection.collapsed()) {
        const auto past = doc::skip_marker_objects(session.document, session.selection.focus);
        session.selection = selection_caret(past);
    }
    // Content controls decide before anything is deleted or inserted.
    if (auto control_props = TRY(content_control_edit_check(session)))
        props = std::move(*control_props);
    doc::Pos at = TRY(insertion_point(session));

    props.fmtChange.reset();
    if (session.document.settings->trackChanges) {
        props.ins = intern_revision(session, doc::RevisionKind::Insert);
        props.del.reset();
    }

    auto insert_with = [&](std::string_view piece, const doc::CharProps& with) -> Result<void> {
        at = TRY(doc::insert_text_at(session.document, at, piece, with));
        return {};
    };
    auto insert_piece = [&](std::string_view piece) -> Result<void> {
        if (piece.empty())
            return {};
        std::string owned(piece);
        for (auto& c : owned) {
            if (c == '\v')
                c = '\n';
        }
        const doc::Pos start = at;
        const bool open_to_direction = paragraph_open_to_auto_direction(session, start);
        const std::optional<bool> page_direction = auto_page_direction(session, start, owned);

        const auto* paragraph = doc::paragraph_at(session.document, at.story, at.path);
        std::optional<doc::ResolvedRunFormat> style_text;
        if (paragraph) {
            const base::OptStr& style = paragraph->props().style;
            style_text = doc::resolve_char_style(*session.document.styles,
                                                 style ? std::optional<std::string_view>(*style) : std::nullopt,
                                                 nullptr, doc::CharProps{});
        }
        const LanguageKind style_kind = style_text && style_text->lang ? language_kind(*style_text->lang)
                                                                       : LanguageKind::Other;
        const bool tag_languages = session.options.detectLanguage && style_text && !style_text->noProof &&
                                   style_kind != LanguageKind::Other;
        if (tag_languages) {
            base::OptStr last = props.lang;
            for (const LanguageRun& run : language_runs(owned, style_kind)) {
                doc::CharProps tagged = props;
                if (run.has_letter)
                    last = run.kind == style_kind ? props.lang : base::OptStr(tag_for_kind(run.kind));
                tagged.lang = last;
                TRY(insert_with(std::string_view(owned).substr(run.start, run.end - run.start), tagged));
            }
            if (session.typing_props)
                session.typing_props->lang = last;
        } else {
            TRY(insert_with(owned, props));
        }
        if (page_direction)
            turn_document_direction(session.document, *page_direction);
        apply_auto_paragraph_direction(session, start, open_to_direction);
        return {};
    };
    std::size_t piece_start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 0;
        if (paragraph_separator_at(text, i, length)) {
            TRY(insert_piece(text.substr(piece_start, i - piece_start)));
            at = TRY(new_paragraph_at(session, at, end_lists));
            i += length;
            piece_start = i;
        } else {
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

}

Result<json::Value> text_insert(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kInsertParams)));
    const std::string_view text = *params.text("text");
    if (!session.selection.collapsed() && !session.options.typingReplacesSelection) {
        session.selection = selection_caret(selection_range(session.selection).first);
    } else if (session.selection.collapsed() && session.options.overtype && !breaks_line(text)) {
        auto& focus = session.selection.focus;
        if (const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path)) {
            const auto& content = paragraph->text();
            if (focus.off <= content.size() && base::utf8::is_char_boundary(content, focus.off)) {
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
    const bool raw = *params.boolean("raw");
    const std::string typed = raw ? std::string(text) : replace_typed_quote(session, text);
    TRY(insert_text_at_caret(session, typed, EndLists::Yes));
    if (!raw && base::utf8::scalar_count(text) == 1) {
        const char32_t c = base::utf8::decode(text, 0).scalar;
        if (c == U' ' || c == U',' || c == U'.' || c == U';' || c == U':' || c == U'!' || c == U'?')
            TRY(after_typing(session, c));
    }
    return selection_to_json(session);
}

Result<json::Value> text_new_paragraph(Session& session, const json::Value&)
{
    // A single-line control takes no paragraph break: Enter there is no error and changes nothing.
    if (control_refuses_line_break(session))
        return selection_to_json(session);
    TRY(content_control_edit_check(session));
    if (auto sample = expand_sample_text(session))
        return std::move(*sample);
    doc::Pos at = TRY(insertion_point(session));
    if (auto converted = autoformat_at_enter(session, at))
        return std::move(*converted);
    if (session.selection.collapsed() && session.selection.focus.off != 0) {
        TRY(autocorrect_at_caret(session, AutoCorrectForm::Enter));
        at = session.selection.focus;
    }
    const doc::Pos next = TRY(new_paragraph_at(session, at, EndLists::Yes));
    session.selection = selection_caret(next);
    session.caret.goal.set = false;
    return selection_to_json(session);
}

}
