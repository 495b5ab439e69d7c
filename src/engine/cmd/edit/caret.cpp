/*
 * Moves the caret, extends the selection and finds text for the navigation commands. Most of the
 * work is finding a target position from the focus: character, word and paragraph steps use the
 * document alone, while line and page moves, clicks and right-to-left text ask a laid-out view
 * through CaretLayout. move_focus then applies the target. Commands share two pieces of session
 * state: the goal column, set by up and down and cleared by horizontal moves, and the page hint,
 * which tells the instances of a repeated header or footer apart. Offsets are bytes in a
 * paragraph's UTF-8 text.
 */
#include "engine/cmd/edit/caret.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/text/char_class.h"
#include "doc/props/resolve.h"
#include "doc/text/segmentation.h"
#include "doc/story.h"
#include "engine/caret_geometry.h"
#include "engine/cmd/routines.h"
#include "engine/layout_caret_geometry.h"
#include "engine/declared_params.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

namespace calvera::engine {

namespace utf8 = base::utf8;

// Only an explicit true extends; a missing flag counts as No.
Extend extend_param(const json::Value& params)
{
    return param_bool(params, "extend") == true ? Extend::Yes : Extend::No;
}

// Extending moves the focus and leaves the anchor, so the selection grows or shrinks from where it
// began. The typing properties belong to the old caret place and are dropped either way. The goal
// column is not touched here, so each handler decides about it itself.
void move_focus(Session& session, const doc::Pos& pos, Extend extend)
{
    if (extend == Extend::Yes)
        session.selection.focus = pos;
    else
        session.selection = selection_caret(pos);
    session.typing_props.reset();
}

// Steps back one cluster, or from offset 0 to the end of the previous paragraph, so crossing a
// paragraph boundary is a step of its own. At the start of the story, or where the path names no
// paragraph, the position comes back unchanged.
doc::Pos prev_position(const doc::Document& document, const doc::Pos& pos)
{
    const auto* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    if (!paragraph)
        return pos;
    if (pos.off > 0)
        return doc::Pos{pos.story, pos.path, doc::prev_cluster_boundary(paragraph->text(), pos.off)};
    const auto previous = doc::prev_paragraph_path(document, pos.story, pos.path);
    if (!previous)
        return pos;
    const auto* before = doc::paragraph_at(document, pos.story, *previous);
    return doc::Pos{pos.story, *previous, before ? before->text().size() : 0};
}

// Mirror of prev_position. In the text "ab", offset 1 goes to 2, offset 2 goes to offset 0 of the
// next paragraph, and at the end of the last paragraph the position stays.
doc::Pos next_position(const doc::Document& document, const doc::Pos& pos)
{
    const auto* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    if (!paragraph)
        return pos;
    if (pos.off < paragraph->text().size())
        return doc::Pos{pos.story, pos.path, doc::next_cluster_boundary(paragraph->text(), pos.off)};
    const auto next = doc::next_paragraph_path(document, pos.story, pos.path);
    if (!next)
        return pos;
    return doc::Pos{pos.story, *next, 0};
}

namespace {

// The offset must lie inside the text and at the start of a character.
char32_t char_at(std::string_view text, std::size_t offset) { return utf8::decode(text, offset).scalar; }

// Only the space and the no-break space are skipped along with a word. A tab is not, so it makes a
// stop of its own.
bool is_word_space(char32_t c) { return c == 0x20 || c == 0xA0; }

// Word steps go from caret stop to caret stop, and a cluster counts as a word character when its
// first character does. Walking character by character would stop between a letter and a
// combining mark that is no word character itself (U+0301), or inside an emoji sequence.
bool word_cluster_at(std::string_view text, std::size_t offset) { return doc::word_char_class(char_at(text, offset)); }

}

// Passes one word, or one cluster that is no word, and then the spaces behind it. In "foo  bar",
// offset 0 runs to 3 over the letters and to 5 over the spaces, which is the start of the next
// word. The result never leaves the paragraph; word_forward handles the crossing.
std::size_t next_word_stop(std::string_view text, std::size_t offset)
{
    // An offset past the end is cut to the text's size and one inside a multi-byte character is
    // moved back to its start, so the decoding below begins at a whole character.
    std::size_t p = utf8::floor_boundary(text, std::min(offset, text.size()));
    if (p >= text.size())
        return text.size();
    const char32_t first = char_at(text, p);
    // A leading apostrophe is stepped over alone, as an opening quote would be. Inside a run of
    // word characters it is left to the character class.
    if (first != '\'' && doc::word_char_class(first)) {
        while (p < text.size() && word_cluster_at(text, p))
            p = doc::next_cluster_boundary(text, p);
    } else {
        // Moves by one cluster whatever it is, so the function advances whenever text is left.
        // Each punctuation mark therefore gets its own stop.
        p = doc::next_cluster_boundary(text, p);
    }
    while (p < text.size() && is_word_space(char_at(text, p)))
        p = doc::next_cluster_boundary(text, p);
    return p;
}

// First skips back over everything that is no word, then over the word itself, and so lands on a
// word's start. In "foo, bar", offset 8 goes to 5, and offset 5 passes the space and the comma and
// goes to 0. Punctuation makes no stop here, unlike in next_word_stop.
std::size_t prev_word_stop(std::string_view text, std::size_t offset)
{
    std::size_t p = utf8::floor_boundary(text, std::min(offset, text.size()));
    while (p > 0) {
        const std::size_t before = doc::prev_cluster_boundary(text, p);
        // Looks at the cluster before `p`, not at it, because the caret stands between clusters.
        // If no word is found, the loop ends at 0.
        if (word_cluster_at(text, before))
            break;
        p = before;
    }
    while (p > 0) {
        const std::size_t before = doc::prev_cluster_boundary(text, p);
        if (!word_cluster_at(text, before))
            break;
        p = before;
    }
    return p;
}

// Asks the resolved properties rather than the paragraph's own, so a direction that comes from a
// style counts too.
bool paragraph_is_rtl(const doc::Document& document, const doc::Paragraph& paragraph)
{
    return doc::resolve_para_style(*document.styles, paragraph.props()).bidi;
}

bool has_rtl_char(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        // ASCII bytes hold no right-to-left letter and are passed without decoding, which keeps
        // the scan cheap for plain Latin text.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const auto decoded = utf8::decode(text, i);
        const char32_t c = decoded.scalar;
        // Whole Unicode ranges are tested, from Hebrew and Arabic to the right-to-left blocks of
        // the supplementary plane, rather than single letters. A character in them that has no
        // strong direction merely sends the move through the layout instead of the plain logical
        // step.
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF))
            return true;
        i += decoded.length;
    }
    return false;
}

namespace {

// The layout that the moves by line, page or visual order ask: the one a view lent the session,
// else the session's own print layout, laid out on demand and kept in its cache until the
// document changes. A headless session (the command-line program, an automation client) moves by
// lines and pages as a view would.
class CaretLayout {
public:
    explicit CaretLayout(Session& session) : m_session(session) {}

    // Builds the session's own layout on the first call that needs it, so a session with a lent
    // view never pays for one. The reference is valid while this object lives, which is why
    // handlers keep the CaretLayout in a local beside the pointer they take from it.
    [[nodiscard]] const CaretGeometry& get()
    {
        if (m_session.caret.geometry)
            return *m_session.caret.geometry;
        if (!m_owned)
            m_owned.emplace(session_layout(m_session));
        return *m_owned;
    }

private:
    Session& m_session;
    std::optional<LayoutCaretGeometry> m_owned;
};

using Step = doc::Pos (*)(const doc::Document&, const doc::Pos&);

// Shared by the moves that need no layout. They change the horizontal place, so the goal column is
// cleared and the next up or down starts from the caret's new x. `step` is a plain function
// pointer, so lambdas passed here cannot capture anything.
[[nodiscard]] Result<json::Value> apply_caret_move(Session& session, const json::Value& params, Step step)
{
    const Extend extend = extend_param(params);
    session.caret.goal.set = false;
    const doc::Pos target = step(session.document, session.selection.focus);
    move_focus(session, target, extend);
    return selection_to_json(session);
}

// Left means back in text order here, whatever the script. That matches the screen only for
// left-to-right text, so horizontal_move sends other text to visual_target.
doc::Pos logical_step(const doc::Document& document, const doc::Pos& pos, CaretDirection direction)
{
    return direction == CaretDirection::Left ? prev_position(document, pos) : next_position(document, pos);
}

// Where a visual step from the focus lands, the paragraph at the focus being `paragraph`.
doc::Pos visual_target(Session& session, const doc::Paragraph& paragraph, CaretDirection direction)
{
    const auto& document = session.document;
    const doc::Pos& focus = session.selection.focus;
    CaretLayout layout(session);
    const CaretGeometry* geometry = &layout.get();
    const auto& text = paragraph.text();
    // A lent view may have laid out an earlier state of the document, so its offsets are cut to
    // the current text's length before they become positions.
    const auto at = [&](std::uint64_t off) {
        return doc::Pos{focus.story, focus.path, std::min<std::uint64_t>(off, text.size())};
    };
    const VisualStep step = geometry->visual_caret_step(focus, direction, session.caret.page_hint);
    if (const auto* on_line = std::get_if<VisualStep::OnLine>(&step.value))
        return at(on_line->off);
    if (const auto* edge = std::get_if<VisualStep::LineEdge>(&step.value)) {
        // Along the line's reading direction the caret goes on to the next line (or paragraph);
        // against it, back to the previous one.
        const bool forward = (direction == CaretDirection::Right) != edge->rtl;
        // Forward is Right on a left-to-right line and Left on a right-to-left one. On the last
        // line the step starts from the text's end, which next_position turns into the start of
        // the next paragraph.
        if (forward)
            return edge->lastLine ? next_position(document, at(text.size())) : at(edge->end);
        // The paragraph's first line has nothing before it, so the step crosses to the end of the
        // previous paragraph.
        if (edge->start == 0)
            return prev_position(document, at(0));
        // Goes one cluster before the line's start. The start itself would leave the caret on the
        // edge it is already at.
        return at(doc::prev_cluster_boundary(text, std::min<std::uint64_t>(edge->start, text.size())));
    }
    // The position is not laid out; a step in text order still moves the caret instead of leaving
    // it stuck.
    return logical_step(document, focus, direction);
}

[[nodiscard]] Result<json::Value> horizontal_move(Session& session, const json::Value& params, CaretDirection direction)
{
    const Extend extend = extend_param(params);
    const auto& document = session.document;
    // A copy, since the selection it comes from is overwritten below.
    const doc::Pos focus = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(document, focus.story, focus.path);
    const bool rtl = paragraph && paragraph_is_rtl(document, *paragraph);
    session.caret.goal.set = false;

    if (extend == Extend::No && !session.selection.collapsed()) {
        // The first press only collapses, to the end that lies in the arrow's direction; the
        // typing properties stay, since the caret lands where the user chose them.
        const auto [start, end] = selection_range(session.selection);
        // With offsets 2 to 5 selected in a left-to-right paragraph, Right collapses to 5 and Left
        // to 2; in a right-to-left paragraph it is the other way round.
        const bool later = (direction == CaretDirection::Right) != rtl;
        session.selection = selection_caret(later ? end : start);
        return selection_to_json(session);
    }

    doc::Pos target;
    // In a left-to-right paragraph without right-to-left characters, text order and screen order
    // agree, so the common case is settled without laying anything out.
    if (!paragraph || (!rtl && !has_rtl_char(paragraph->text())))
        target = logical_step(document, focus, direction);
    else
        target = visual_target(session, *paragraph, direction);
    move_focus(session, target, extend);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> caret_left(Session& session, const json::Value& params)
{
    return horizontal_move(session, params, CaretDirection::Left);
}

[[nodiscard]] Result<json::Value> caret_right(Session& session, const json::Value& params)
{
    return horizontal_move(session, params, CaretDirection::Right);
}

// Steps to the line above (-1) or below (+1) and keeps the aimed x between presses. It is the one
// handler that sets the goal column.
[[nodiscard]] Result<json::Value> vertical_move(Session& session, const json::Value& params, int direction)
{
    const Extend extend = extend_param(params);
    CaretLayout layout(session);
    const CaretGeometry* geometry = &layout.get();
    const doc::Pos focus = session.selection.focus;
    doc::Pos target;
    if (auto found = geometry->vertical_caret_target(focus, session.caret.goal, direction, session.caret.page_hint)) {
        // Stores the x the layout aimed for, not the x of the place reached. From x 200 through a
        // line that ends at 80, the goal stays 200, so the next longer line brings the caret back
        // to its column.
        session.caret.goal = GoalColumn{true, found->x};
        target = std::move(found->pos);
    } else {
        // On the first or last line there is no line to go to, so the caret goes to the story's
        // end in that direction, as in every editor; the goal column stays for the way back.
        target = direction < 0 ? doc::story_start_pos(session.document, focus.story)
                               : doc::story_end_pos(session.document, focus.story);
    }
    // The step may have crossed a page. Following the target's page keeps the next query on the
    // right instance of the story; if the target is not laid out, the old hint stays.
    if (auto rect = geometry->caret_rect(target, session.caret.page_hint))
        session.caret.page_hint = rect->page;
    move_focus(session, target, extend);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> caret_up(Session& session, const json::Value& params)
{
    return vertical_move(session, params, -1);
}

[[nodiscard]] Result<json::Value> caret_down(Session& session, const json::Value& params)
{
    return vertical_move(session, params, +1);
}

// At the paragraph's end the step crosses to the next paragraph's start, since next_word_stop
// stays within one text.
doc::Pos word_forward(const doc::Document& document, const doc::Pos& pos)
{
    const auto* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    if (!paragraph || pos.off >= paragraph->text().size())
        return next_position(document, pos);
    return doc::Pos{pos.story, pos.path, next_word_stop(paragraph->text(), pos.off)};
}

// At offset 0 the step crosses to the end of the previous paragraph, not to the start of its last
// word.
doc::Pos word_backward(const doc::Document& document, const doc::Pos& pos)
{
    const auto* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    if (!paragraph || pos.off == 0)
        return prev_position(document, pos);
    return doc::Pos{pos.story, pos.path, prev_word_stop(paragraph->text(), pos.off)};
}

// Word Left and Word Right follow the paragraph's reading direction: in a right-to-left paragraph
// the word on the left is the next one.
[[nodiscard]] Result<json::Value> word_move(Session& session, const json::Value& params, CaretDirection direction)
{
    const doc::Pos& focus = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
    const bool rtl = paragraph && paragraph_is_rtl(session.document, *paragraph);
    const bool forward = (direction == CaretDirection::Right) != rtl;
    // The paragraph's direction alone decides. Unlike horizontal_move, this does not look at the
    // script of the text, so no layout is needed.
    return apply_caret_move(session, params, forward ? word_forward : word_backward);
}

[[nodiscard]] Result<json::Value> caret_word_left(Session& session, const json::Value& params)
{
    return word_move(session, params, CaretDirection::Left);
}

[[nodiscard]] Result<json::Value> caret_word_right(Session& session, const json::Value& params)
{
    return word_move(session, params, CaretDirection::Right);
}

[[nodiscard]] Result<json::Value> line_end_move(Session& session, const json::Value& params, bool to_start)
{
    const Extend extend = extend_param(params);
    CaretLayout layout(session);
    const CaretGeometry* geometry = &layout.get();
    // Starting from the focus means that a position without a laid-out line stays put. move_focus
    // still runs, so without `extend` a selection collapses to its focus.
    doc::Pos target = session.selection.focus;
    if (auto bounds = geometry->line_bounds_at(target, session.caret.page_hint))
        target = to_start ? std::move(bounds->start) : std::move(bounds->end);
    session.caret.goal.set = false;
    move_focus(session, target, extend);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> caret_home(Session& session, const json::Value& params)
{
    return line_end_move(session, params, true);
}

[[nodiscard]] Result<json::Value> caret_end(Session& session, const json::Value& params)
{
    return line_end_move(session, params, false);
}

// From inside a paragraph the first press goes to its own start and the next one to the start of
// the paragraph before. At the start of the first paragraph nothing changes.
doc::Pos paragraph_up(const doc::Document& document, const doc::Pos& pos)
{
    if (!doc::paragraph_at(document, pos.story, pos.path))
        return pos;
    if (pos.off > 0)
        return doc::Pos{pos.story, pos.path, 0};
    if (auto previous = doc::prev_paragraph_path(document, pos.story, pos.path))
        return doc::Pos{pos.story, std::move(*previous), 0};
    return doc::Pos{pos.story, pos.path, 0};
}

// Goes straight to the next paragraph's start from any offset. In the last paragraph it goes to
// the end of the text instead.
doc::Pos paragraph_down(const doc::Document& document, const doc::Pos& pos)
{
    const auto* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    if (!paragraph)
        return pos;
    if (auto next = doc::next_paragraph_path(document, pos.story, pos.path))
        return doc::Pos{pos.story, std::move(*next), 0};
    return doc::Pos{pos.story, pos.path, paragraph->text().size()};
}

[[nodiscard]] Result<json::Value> caret_para_up(Session& session, const json::Value& params)
{
    return apply_caret_move(session, params, paragraph_up);
}

[[nodiscard]] Result<json::Value> caret_para_down(Session& session, const json::Value& params)
{
    return apply_caret_move(session, params, paragraph_down);
}

[[nodiscard]] Result<json::Value> caret_doc_start(Session& session, const json::Value& params)
{
    // The start is that of the caret's own story: from a header, the command goes to the start of
    // the header, not of the body.
    return apply_caret_move(session, params, [](const doc::Document& document, const doc::Pos& pos) {
        return doc::story_start_pos(document, pos.story);
    });
}

[[nodiscard]] Result<json::Value> caret_doc_end(Session& session, const json::Value& params)
{
    // As with the start, the end meant is that of the story the caret is in.
    return apply_caret_move(session, params, [](const doc::Document& document, const doc::Pos& pos) {
        return doc::story_end_pos(document, pos.story);
    });
}

// Page Up and Page Down keep the goal column: they move by a page at the caret's own x.
[[nodiscard]] Result<json::Value> page_move(Session& session, const json::Value& params, bool up)
{
    const Extend extend = extend_param(params);
    CaretLayout layout(session);
    const CaretGeometry* geometry = &layout.get();
    const doc::Pos focus = session.selection.focus;
    const auto rect = geometry->caret_rect(focus, session.caret.page_hint);
    // Without a drawn caret there is no x or y to carry over to another page, so the selection is
    // returned as it was, even when a plain move would have collapsed it.
    if (!rect)
        return selection_to_json(session);
    std::size_t page = rect->page;
    // On the first or last page the page stays the same, and the hit test then answers for the
    // caret's own height on it. Comparing page + 1 with the count also holds when there are no
    // pages.
    if (up && page > 0)
        --page;
    else if (!up && page + 1 < geometry->page_count())
        ++page;
    // One point below the caret's top, so that the hit lands inside the line rather than on the
    // boundary with the line above.
    auto hit = geometry->hit_test_page(page, focus.story, rect->x, rect->y + 1.0f);
    // Set even when nothing is hit. In that case the focus position stays, but the caret refers to
    // the instance of its story on the new page.
    session.caret.page_hint = page;
    move_focus(session, hit ? *hit : focus, extend);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> caret_page_up(Session& session, const json::Value& params)
{
    return page_move(session, params, true);
}

[[nodiscard]] Result<json::Value> caret_page_down(Session& session, const json::Value& params)
{
    return page_move(session, params, false);
}

// Takes a position or a point on a page; when both are given, `pos` wins and the point is not
// read. A failure leaves the selection as it was.
[[nodiscard]] Result<json::Value> caret_set(Session& session, const json::Value& params)
{
    const Extend extend = extend_param(params);
    doc::Pos target;
    if (const auto* pos = param_member(params, "pos")) {
        const auto read = pos_from_json(*pos);
        if (!read)
            return tl::make_unexpected(CommandError::bad_params("bad `pos`"));
        // The position comes from outside and may name a place the document no longer has, so it
        // is fitted to the document before use.
        target = doc::clamp_pos(session.document, *read);
    } else {
        const auto page = param_u64(params, "page");
        const auto x = param_f32(params, "x");
        const auto y = param_f32(params, "y");
        if (!page || !x || !y)
            return tl::make_unexpected(CommandError::bad_params("`pos` or `page`/`x`/`y` required"));
        const doc::StoryRef story = param_story(session, params);
        CaretLayout layout(session);
        const CaretGeometry* geometry = &layout.get();
        // Where size_t is narrower than 64 bits, a huge page number becomes the largest index
        // instead of wrapping round to a real page.
        const auto page_index = static_cast<std::size_t>(std::min<std::uint64_t>(*page, std::numeric_limits<std::size_t>::max()));
        // The page is taken also when nothing is hit: the click was on that page.
        session.caret.page_hint = page_index;
        const auto hit = geometry->hit_test_page(page_index, story, *x, *y);
        if (!hit)
            return tl::make_unexpected(CommandError::bad_params("no text on that page"));
        // The hit answers for the document as laid out, which can be behind the current one, so it
        // is fitted like a given position.
        target = doc::clamp_pos(session.document, *hit);
    }
    session.caret.goal.set = false;
    move_focus(session, target, extend);
    return selection_to_json(session);
}

// The count of the match to select: whole and positive as given, a positive fraction cut toward
// zero, and anything else (0, negative, not a number, absent) the first.
std::uint64_t occurrence_param(const json::Value& params)
{
    const json::Value* value = param_member(params, "occurrence");
    const auto number = value ? value->as_f64() : std::nullopt;
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // the first match. A value of 0.5 gives 1 and 2.7 gives 2.
    if (!number || !(*number >= 1))
        return 1;
    // The literal is two to the power of 64, one more than the largest result. Converting a double
    // that large to the integer type is undefined, so it is capped first.
    if (*number >= 18446744073709551615.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(*number);
}

// `occurrence` is declared as Any because occurrence_param gives a meaning to every kind of value,
// including those that are not numbers.
constexpr ParamSpec kSelectTextDecl[] = {
    {.name = "text", .type = ParamType::String, .required = true},
    {.name = "occurrence", .type = ParamType::Any, .fallback = "1",
     .description = "1-based; a fraction is cut toward zero, anything below 1 is the first"},
    {.name = "story", .type = ParamType::Object},
};

[[nodiscard]] Result<json::Value> select_text(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kSelectTextDecl)));
    // `text` is declared as required, so a successful read has it and the dereference holds.
    const std::string_view needle = *params.text("text");
    // An empty needle matches at every place and would move the search on by zero bytes, so the
    // loop below would count the same spot again and again.
    if (needle.empty())
        return tl::make_unexpected(CommandError::bad_params("`text` is empty"));
    const std::uint64_t wanted = occurrence_param(given);
    const doc::StoryRef story = param_story(session, given);
    const doc::Document& document = session.document;

    std::uint64_t seen = 0;
    // The search begins at the story's start, not at the caret, so the same parameters pick the
    // same match wherever the selection is.
    std::optional<doc::BlockPath> path = doc::story_start_pos(document, story).path;
    while (path) {
        if (const auto* paragraph = doc::paragraph_at(document, story, *path)) {
            const std::string_view text = paragraph->text();
            // Matches are exact bytes within one paragraph and do not overlap: "aa" in "aaaa" is
            // found at 0 and 2. The count runs on from paragraph to paragraph.
            for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + needle.size())) {
                if (++seen == wanted) {
                    // The anchor goes before the match and the focus behind it, so a later
                    // extending move changes the selection at its end.
                    session.selection.anchor = doc::Pos{story, *path, at};
                    session.selection.focus = doc::Pos{story, *path, at + needle.size()};
                    return selection_to_json(session);
                }
            }
        }
        path = doc::next_paragraph_path(document, story, *path);
    }
    // Reached also when the text occurs, but fewer times than the wanted count.
    return tl::make_unexpected(CommandError::failed("`" + std::string(needle) + "` not found"));
}

constexpr std::string_view kGroup = "Navigation";
constexpr ParamSpec kExtendDecl[] = {
    {.name = "extend", .type = ParamType::Boolean, .fallback = "false", .description = "extend the selection"}};
// A position, or else a point on a page; the story is the focus's when left out.
constexpr ParamSpec kSetDecl[] = {
    {.name = "pos", .type = ParamType::Object, .description = "a position: story, path and offset"},
    {.name = "page", .type = ParamType::Count, .description = "0-based page"},
    {.name = "x", .type = ParamType::Number, .description = "points from the page's left edge"},
    {.name = "y", .type = ParamType::Number, .description = "points from the page's top edge"},
    {.name = "story", .type = ParamType::Object},
    {.name = "extend", .type = ParamType::Boolean, .fallback = "false", .description = "extend the selection"},
};
// These strings describe the parameters to a reader, while the ParamSpec tables declare them field
// by field. A new parameter has to be added to both.
constexpr std::string_view kExtendParams = R"({"extend"?: bool})";
constexpr std::string_view kSetParams = R"({"pos": Pos, "extend"?: bool} | {"page": n, "x": pt, "y": pt})";

// The defaults describe a plain caret move that takes only `extend`, so such a command needs just
// its names, shortcut and handler. A command with other parameters must replace both the text and
// the declared list, or the two disagree.
constexpr CommandSpec caret_spec(std::string_view id, std::string_view label, std::string_view shortcut,
                                 HandlerFn handler, std::string_view params = kExtendParams,
                                 CommandTraits traits = kCaretMoveTraits,
                                 ParamList declared = declare_params(kExtendDecl))
{
    return CommandSpec{id, label, kGroup, shortcut, params, always_available, handler, false, traits, declared};
}

constexpr CommandTraits kSetCaretTraits{.macro = MacroRule::Always,
                                        .ends_equation_edit = true,
                                        .closes_typing = true,
                                        .sets_caret = true,
                                        .shifted_chord = ShiftedChord::Extends};

// Finding text shares the macro rule and the end of equation editing with setting the caret, and
// leaves the other traits at their defaults.
constexpr CommandTraits kSelectTraits{.macro = MacroRule::Always, .ends_equation_edit = true};

// Only caret.set departs from the defaults of caret_spec, as it takes a target instead of a
// direction.
constexpr std::array kCaretCommands = {
    caret_spec("caret.left", "Left", "Left", caret_left),
    caret_spec("caret.right", "Right", "Right", caret_right),
    caret_spec("caret.up", "Up", "Up", caret_up),
    caret_spec("caret.down", "Down", "Down", caret_down),
    caret_spec("caret.wordLeft", "Word Left", "Mod+Left / Alt+Left", caret_word_left),
    caret_spec("caret.wordRight", "Word Right", "Mod+Right / Alt+Right", caret_word_right),
    caret_spec("caret.home", "Line Start", "Home", caret_home),
    caret_spec("caret.end", "Line End", "End", caret_end),
    caret_spec("caret.paraUp", "Paragraph Up", "Mod+Up / Alt+Up", caret_para_up),
    caret_spec("caret.paraDown", "Paragraph Down", "Mod+Down / Alt+Down", caret_para_down),
    caret_spec("caret.docStart", "Document Start", "Mod+Home", caret_doc_start),
    caret_spec("caret.docEnd", "Document End", "Mod+End", caret_doc_end),
    caret_spec("caret.pageUp", "Page Up", "PageUp", caret_page_up),
    caret_spec("caret.pageDown", "Page Down", "PageDown", caret_page_down),
    caret_spec("caret.set", "Set Caret", "", caret_set, kSetParams, kSetCaretTraits, declare_params(kSetDecl)),
};

constexpr std::array kSelectTextCommands = {
    caret_spec("select.text", "Select Text", "", select_text, R"({"text": string, "occurrence"?: n})",
               kSelectTraits, declare_params(kSelectTextDecl)),
};

}

// Both spans view constant tables that last as long as the program, so callers may keep them.
std::span<const CommandSpec> caret_commands() { return kCaretCommands; }
std::span<const CommandSpec> select_text_commands() { return kSelectTextCommands; }

}
