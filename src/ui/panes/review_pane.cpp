// The Spelling & Grammar pane: the review's current item with its context and suggestions, and
// the buttons that act on it and move on.

#include "ui/panes/review_pane.h"

#include "base/arabic_letters.h"
#include "base/utf8.h"
#include "doc/story.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "ui/chrome/chrome_text.h"
#include "ui/chrome/review_snippet.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

namespace calvera::ui {
namespace {

using panes_detail::im;

constexpr std::string_view kPaneId = "review_pane";
constexpr std::size_t kContextWords = 8;
constexpr float kStateSize = 14;
constexpr float kHeadingSize = 11;
constexpr float kLabelSize = 12;
constexpr float kExcerptSize = 14;
constexpr float kRowHeight = 24;

enum class ReviewActionKind : std::uint8_t {
    ChooseRow, Change, ChangeAll, IgnoreOnce, IgnoreAll, TurnOffRule, AddToDictionary, Next, Close
};

struct ReviewAction {
    ReviewActionKind kind;
    std::size_t row = 0;
};

bool is_sentence_mark(char32_t c) { return c == '.' || c == '!' || c == '?' || c == 0x061F || c == 0x06D4 || c == 0x2026; }

bool is_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Runs of characters between white space, with the byte offset where each starts.
std::vector<std::pair<std::size_t, std::size_t>> word_spans(std::string_view text)
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::optional<std::size_t> start;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (is_space(d.scalar)) {
            if (start)
                out.emplace_back(*start, i);
            start.reset();
        } else if (!start) {
            start = i;
        }
        i += d.length;
    }
    if (start)
        out.emplace_back(*start, text.size());
    return out;
}


std::string_view language_name(std::string_view lang)
{
    const std::string_view base = lang.substr(0, lang.find_first_of("-_"));
    if (base == "ar")
        return tr("Arabic");
    if (base == "en")
        return tr("English");
    return lang;
}

// A button the width of the pane, its label translated; records "review:<key>".
bool pane_button(AppState& state, std::string_view key, std::string_view label, bool enabled, bool rtl)
{
    return panes_detail::wide_button(state, "review:" + std::string(key), label, enabled, rtl);
}

using panes_detail::gap;
using panes_detail::text_line;

std::optional<ReviewAction> checking_body(AppState& state, const ThemePalette& palette, bool rtl)
{
    text_line(tr("Checking Arabic spelling…"), kStateSize, palette.text_muted, rtl);
    gap(6);
    if (pane_button(state, "close", "Close", true, rtl))
        return ReviewAction{ReviewActionKind::Close};
    return std::nullopt;
}

std::optional<ReviewAction> complete_body(AppState& state, const ThemePalette& palette, bool rtl)
{
    text_line(tr("The spelling and grammar check is complete."), kStateSize, palette.text, rtl);
    gap(6);
    if (pane_button(state, "close", "Close", true, rtl))
        return ReviewAction{ReviewActionKind::Close};
    return std::nullopt;
}

std::optional<ReviewAction> failed_body(AppState& state, const ThemePalette& palette, bool rtl)
{
    text_line(tr("Arabic spelling check is still running."), kStateSize, palette.text, rtl);
    gap(6);
    std::optional<ReviewAction> action;
    if (pane_button(state, "next", "Next", true, rtl))
        action = ReviewAction{ReviewActionKind::Next};
    if (pane_button(state, "close", "Close", true, rtl))
        action = ReviewAction{ReviewActionKind::Close};
    return action;
}

// The suggestion rows; a click chooses one, a double click changes to it.
std::optional<ReviewAction> suggestion_rows(AppState& state, const SpellReview& review, const ThemePalette& palette,
                                            bool rtl)
{
    const SpellReviewItem& item = review.display.item;
    std::optional<ReviewAction> action;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < item.suggestions.size(); ++i) {
        const std::string& suggestion = item.suggestions[i];
        const bool selected = i == review.chosen_row && (review.row_chosen || !item.ambiguous);
        const std::string id = "review.row:" + std::to_string(i);
        Rect row;
        if (panes_detail::pane_row(id.c_str(), kRowHeight, selected, palette, row))
            action = ReviewAction{ReviewActionKind::ChooseRow, i};
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            action = ReviewAction{ReviewActionKind::Change, i};
        // The suggestion keeps its own direction; it stands at the pane's start edge.
        const bool word_rtl = base::has_arabic_letter(suggestion);
        const ChromeTextSize size = chrome_text_size(kLabelSize + 1, suggestion, word_rtl);
        const float x = rtl ? row.max.x - 6 - size.width : row.min.x + 6;
        dl->PushClipRect(im(row.min), im(row.max), true);
        chrome_text(dl, kLabelSize + 1, ImVec2(x, row.min.y + (row.height() - size.height) / 2), palette.text,
                    suggestion, word_rtl);
        dl->PopClipRect();
        note_drawn_text(suggestion);
        state.widgets.push_back({id, row, true, selected});
    }
    return action;
}

std::optional<ReviewAction> showing_body(AppState& state, const SpellReview& review,
                                         const std::optional<ReviewExcerpt>& excerpt, const ThemePalette& palette,
                                         bool rtl)
{
    const SpellReviewItem& item = review.display.item;
    const std::string_view heading = item.ambiguous  ? tr("This word is correct")
                                     : item.grammar ? tr(item.message)
                                                    : tr("Not in Dictionary");
    text_line(heading, kHeadingSize + 2, palette.text, rtl);
    text_line(language_name(item.lang), kHeadingSize, palette.text_muted, rtl);
    gap(4);
    if (excerpt) {
        // The flagged word stands out of its sentence, wrapped and ordered for either direction.
        (void)review_snippet_label(*excerpt, kExcerptSize, rtl, palette.accent, palette.text);
        gap(6);
    }
    text_line(item.ambiguous ? tr("Choose the reading you mean. Nothing is changed until you apply.")
                             : tr("Suggestions:"),
              kLabelSize, palette.text_muted, rtl);
    if (item.suggestions.empty())
        text_line(tr("(no suggestions)"), kLabelSize, palette.text_muted, rtl);
    std::optional<ReviewAction> action = suggestion_rows(state, review, palette, rtl);
    gap(4);

    const bool has_suggestions = !item.suggestions.empty();
    const bool plain = !item.grammar && !item.ambiguous;
    if (item.ambiguous) {
        if (pane_button(state, "change", "Apply to this occurrence", has_suggestions && review.row_chosen, rtl))
            action = ReviewAction{ReviewActionKind::Change, review.chosen_row};
        if (pane_button(state, "ignoreOnce", "Leave unchanged", true, rtl))
            action = ReviewAction{ReviewActionKind::IgnoreOnce};
    } else {
        if (pane_button(state, "change", "Change", has_suggestions, rtl))
            action = ReviewAction{ReviewActionKind::Change, review.chosen_row};
        if (plain && pane_button(state, "changeAll", "Change All", has_suggestions, rtl))
            action = ReviewAction{ReviewActionKind::ChangeAll, review.chosen_row};
        if (pane_button(state, "ignoreOnce", "Ignore Once", true, rtl))
            action = ReviewAction{ReviewActionKind::IgnoreOnce};
    }
    if (item.grammar && item.rule && pane_button(state, "turnOffRule", "Turn off this rule", true, rtl))
        action = ReviewAction{ReviewActionKind::TurnOffRule};
    if (plain) {
        if (pane_button(state, "ignoreAll", "Ignore All", true, rtl))
            action = ReviewAction{ReviewActionKind::IgnoreAll};
        if (pane_button(state, "addToDictionary", "Add to Dictionary", true, rtl))
            action = ReviewAction{ReviewActionKind::AddToDictionary};
    }
    if (pane_button(state, "close", "Close", true, rtl))
        action = ReviewAction{ReviewActionKind::Close};
    return action;
}

void advance(AppState& state) { (void)spell_review_step(state, true); }

// Runs a command for the shown item; an error reaches the status line when `report` says so.
bool run_for_item(AppState& state, std::string_view id, json::Value params, bool report)
{
    TabResult result = dispatch_command(state, id, params);
    if (!result && report)
        show_notice(state, result.error());
    return result.has_value();
}

bool apply_change(AppState& state, const SpellReviewItem& item, std::size_t row)
{
    if (row >= item.suggestions.size())
        return false;
    if (!run_for_item(state, "review.applySuggestion", json::Value::object({{"text", item.suggestions[row]}}), false))
        return false;
    spell_review_after_change(state);
    return true;
}

// Characters that end a word for "Change All": white space and punctuation. Letters, digits and
// marks of any script belong to the word.
bool ends_word(char32_t c)
{
    if (is_space(c))
        return true;
    if (c < 0x80)
        return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' || c == '_');
    return c == 0x060C || c == 0x061B || c == 0x061F || c == 0x06D4 || (c >= 0x2010 && c <= 0x2027) ||
           c == 0x00AB || c == 0x00BB;
}

bool whole_word_at(std::string_view text, std::size_t at, std::size_t length)
{
    if (at > 0) {
        std::size_t back = at - 1;
        while (back > 0 && !base::utf8::is_char_boundary(text, back))
            --back;
        if (!ends_word(base::utf8::decode(text, back).scalar))
            return false;
    }
    return at + length >= text.size() || ends_word(base::utf8::decode(text, at + length).scalar);
}

// "Change All": every occurrence of the word in the body as a whole word, the shown one among
// them, each a change of its own that undo takes back one by one. The body is worked from its end
// back, so that each change leaves the places of those still to come as they were.
void change_all(AppState& state, const SpellReviewItem& item, std::size_t row)
{
    if (row >= item.suggestions.size() || item.text.empty())
        return;
    const std::string& replacement = item.suggestions[row];
    std::vector<doc::Pos> found;
    const doc::StoryRef body = doc::StoryRef::body();
    for (const doc::BlockPath& path : doc::story_paragraph_paths(state.session.document, body)) {
        const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, body, path);
        const std::string_view text = paragraph ? std::string_view(paragraph->text()) : std::string_view();
        for (std::size_t at = text.find(item.text); at != std::string_view::npos; at = text.find(item.text, at + 1)) {
            if (whole_word_at(text, at, item.text.size()))
                found.push_back(doc::Pos{body, path, at});
        }
    }
    const doc::Pos start = engine::selection_range(engine::Selection{item.anchor, item.focus}).first;
    if (std::find(found.begin(), found.end(), start) == found.end())
        found.push_back(start);  // the shown item lies outside the body (a note, a text box)
    std::sort(found.begin(), found.end(), [](const doc::Pos& a, const doc::Pos& b) { return engine::pos_before(a, b); });
    std::size_t before_in_paragraph = 0;
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        doc::Pos end = *it;
        end.off += item.text.size();
        state.session.selection = engine::Selection{*it, end};
        if (!run_for_item(state, "review.applySuggestion", json::Value::object({{"text", replacement}}), false))
            break;
        if (it->story == start.story && it->path == start.path && engine::pos_before(*it, start))
            ++before_in_paragraph;
    }
    // The caret goes after the shown item's replacement, wherever the changes before it moved it.
    doc::Pos caret = start;
    const std::int64_t shift = static_cast<std::int64_t>(replacement.size()) - static_cast<std::int64_t>(item.text.size());
    caret.off = static_cast<std::uint64_t>(static_cast<std::int64_t>(caret.off) +
                                           static_cast<std::int64_t>(before_in_paragraph) * shift) +
                replacement.size();
    state.session.selection = engine::Selection{caret, caret};
    spell_review_after_change(state);
    advance(state);
}

void perform(AppState& state, const ReviewAction& action)
{
    using enum ReviewActionKind;
    switch (action.kind) {
    case ChooseRow:
        if (auto& review = proofing_ui(state).review) {
            review->chosen_row = action.row;
            review->row_chosen = true;
        }
        return;
    case Next:
        advance(state);
        return;
    case Close:
        close_spell_review(state);
        return;
    default:
        break;
    }
    const std::optional<SpellReviewItem> item = spell_review_take_item(state);
    if (!item)
        return;
    switch (action.kind) {
    case Change:
        if (apply_change(state, *item, action.row))
            advance(state);
        return;
    case ChangeAll:
        change_all(state, *item, action.row);
        return;
    case IgnoreOnce:
        advance(state);
        return;
    case IgnoreAll:
        if (run_for_item(state, "review.ignoreAll", json::Value::object({{"word", item->text}}), false))
            advance(state);
        return;
    case TurnOffRule:
        if (item->rule &&
            run_for_item(state, "file.options",
                         json::Value::object({{"grammarRules", json::Value::object({{*item->rule, false}})}}), true))
            advance(state);
        return;
    case AddToDictionary:
        if (run_for_item(state, "review.addToDictionary", json::Value::object({{"word", item->text}}), true))
            advance(state);
        return;
    default:
        return;
    }
}

std::optional<ReviewExcerpt> excerpt_of(const AppState& state, const SpellReview& review)
{
    if (review.display.kind != ReviewDisplayKind::Showing)
        return std::nullopt;
    const SpellReviewItem& item = review.display.item;
    if (!(item.anchor.story == item.focus.story) || item.anchor.path != item.focus.path)
        return std::nullopt;
    const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, item.anchor.story, item.anchor.path);
    if (!paragraph)
        return std::nullopt;
    return review_item_text(paragraph->text(), item.anchor.off, item.focus.off, kContextWords);
}

}

std::optional<ReviewExcerpt> review_item_text(std::string_view text, std::size_t start, std::size_t end,
                                              std::size_t limit)
{
    if (start >= end || end > text.size() || !base::utf8::is_char_boundary(text, start) ||
        !base::utf8::is_char_boundary(text, end))
        return std::nullopt;
    // The sentence around the word: back to just after a line break or sentence mark, on to the
    // next line break, or through the next sentence marks.
    std::size_t from = 0;
    for (std::size_t i = 0; i < start;) {
        const auto d = base::utf8::decode(text, i);
        i += d.length;
        if (d.scalar == '\n' || d.scalar == 0x2029 || is_sentence_mark(d.scalar))
            from = i;
    }
    std::size_t to = text.size();
    for (std::size_t i = end; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (d.scalar == '\n' || d.scalar == 0x2029) {
            to = i;
            break;
        }
        i += d.length;
        if (is_sentence_mark(d.scalar)) {
            while (i < text.size()) {
                const auto more = base::utf8::decode(text, i);
                if (!is_sentence_mark(more.scalar))
                    break;
                i += more.length;
            }
            to = i;
            break;
        }
    }
    ReviewExcerpt out;
    out.word = std::string(text.substr(start, end - start));
    std::string_view before = text.substr(from, start - from);
    const auto before_words = word_spans(before);
    if (before_words.size() > limit) {
        before = before.substr(before_words[before_words.size() - limit].first);
        out.dropped_before = true;
    }
    out.before = std::string(before);
    std::string_view after = text.substr(end, to - end);
    const auto after_words = word_spans(after);
    if (after_words.size() > limit) {
        after = after.substr(0, after_words[limit - 1].second);
        out.dropped_after = true;
    }
    out.after = std::string(after);
    return out;
}

void spell_review_pane(AppState& state)
{
    if (!spell_review(state))
        return;
    if (side_pane_header(state, kPaneId, "Spelling & Grammar")) {
        close_spell_review(state);
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    // The body works on a copy: an action may replace or drop the review.
    const SpellReview review = *spell_review(state);
    const std::optional<ReviewExcerpt> excerpt = excerpt_of(state, review);
    std::optional<ReviewAction> action;
    switch (review.display.kind) {
    case ReviewDisplayKind::Checking:
        action = checking_body(state, palette, rtl);
        break;
    case ReviewDisplayKind::Complete:
        action = complete_body(state, palette, rtl);
        break;
    case ReviewDisplayKind::Failed:
        action = failed_body(state, palette, rtl);
        break;
    case ReviewDisplayKind::Showing:
        action = showing_body(state, review, excerpt, palette, rtl);
        break;
    }
    if (auto& open = proofing_ui(state).review) {
        open->focus_override = false;
        open->focus_request = false;
    }
    if (action)
        perform(state, *action);
}

void spell_review_frame(AppState& state)
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    spell_review_upkeep(state, std::chrono::duration<double>(since).count());
    const auto steady = std::chrono::steady_clock::now().time_since_epoch();
    background_spelling_frame(state, std::chrono::duration<double>(steady).count(), ImGui::IsMouseReleased(0));
}

}
