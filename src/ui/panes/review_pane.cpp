// The Spelling & Grammar pane: the review's current item with its context and suggestions, and
// the buttons that act on it and move on.

#include "ui/panes/review_pane.h"

#include "base/arabic_letters.h"
#include "base/log.h"
#include "base/utf8.h"
#include "doc/story.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "proof/arabic/tashkeel_text.h"
#include "ui/canvas/canvas.h"
#include "ui/chrome/chrome_text.h"
#include "ui/chrome/review_snippet.h"
#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/filetab/feedback_counts.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <span>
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
    UseMyForm, ChooseRow, ChooseRowByKey, Change, ChangeAll, IgnoreOnce, IgnoreAll, TurnOffRule, AddToDictionary, Next,
    Close
};

struct ReviewAction {
    ReviewActionKind kind;
    std::size_t row = 0;
    std::string form;  // UseMyForm: the typed form, trimmed
};

constexpr std::string_view kLogTarget = "spelling";

// What the keyboard did in the pane this frame; nothing unless the pane holds it.
struct PaneKeys {
    bool up = false;
    bool down = false;
    bool enter = false;
    bool escape = false;
};

PaneKeys pane_keys(const AppState& state, const SpellReview& review)
{
    if (!review.pane_keyboard || state.canvas->has_focus)
        return {};
    const ImGuiIO& io = ImGui::GetIO();
    if (io.KeyCtrl || io.KeyShift || io.KeyAlt || io.KeySuper || io.WantTextInput)
        return {};
    auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); };
    return {pressed(ImGuiKey_UpArrow), pressed(ImGuiKey_DownArrow),
            pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter), pressed(ImGuiKey_Escape)};
}

// The frame around the control that holds the pane's keyboard.
void focus_ring(AppState& state, const Rect& rect, const ThemePalette& palette)
{
    ImGui::GetWindowDrawList()->AddRect(ImVec2(rect.min.x - 1, rect.min.y - 1), ImVec2(rect.max.x + 1, rect.max.y + 1),
                                        palette.accent, 3, 0, 2);
    state.widgets.push_back({"review.focus", rect, true, true});
}

Rect last_item_rect()
{
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    return Rect{{lo.x, lo.y}, {hi.x, hi.y}};
}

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

// "Close" holds the keyboard in the states without a word: Enter closes the pane.
std::optional<ReviewAction> close_with_focus(AppState& state, const ThemePalette& palette, bool rtl, bool keyboard,
                                             const PaneKeys& keys)
{
    const bool clicked = pane_button(state, "close", "Close", true, rtl);
    if (keyboard)
        focus_ring(state, last_item_rect(), palette);
    if (clicked || (keyboard && keys.enter))
        return ReviewAction{ReviewActionKind::Close};
    return std::nullopt;
}

std::optional<ReviewAction> checking_body(AppState& state, const ThemePalette& palette, bool rtl, bool keyboard,
                                          const PaneKeys& keys)
{
    text_line(tr("Checking Arabic spelling…"), kStateSize, palette.text_muted, rtl);
    gap(6);
    return close_with_focus(state, palette, rtl, keyboard, keys);
}

std::optional<ReviewAction> complete_body(AppState& state, const ThemePalette& palette, bool rtl, bool keyboard,
                                          const PaneKeys& keys)
{
    text_line(tr("The spelling and grammar check is complete."), kStateSize, palette.text, rtl);
    gap(6);
    return close_with_focus(state, palette, rtl, keyboard, keys);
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

// The "Beta" badge beside an Arabic word's result: the Arabic checker's data is still being
// tested. Noted in the log once per word, for the reports users send.
void beta_badge(AppState& state, std::string_view lang, std::string_view word, const ThemePalette& palette, bool rtl)
{
    if (lang.substr(0, lang.find_first_of("-_")) != "ar")
        return;
    const std::string_view label = tr("Beta");
    note_drawn_text(label);
    const bool label_rtl = base::has_arabic_letter(label);
    const ChromeTextSize size = chrome_text_size(kHeadingSize, label, label_rtl);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = size.width + 12, height = size.height + 4;
    const float x = rtl ? at.x + ImGui::GetContentRegionAvail().x - width : at.x;
    const Rect badge{{x, at.y}, {x + width, at.y + height}};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(im(badge.min), im(badge.max), palette.accent_tint, height / 2);
    dl->AddRect(im(badge.min), im(badge.max), palette.accent, height / 2);
    chrome_text(dl, kHeadingSize, ImVec2(badge.min.x + 6, badge.min.y + 2), palette.accent, label, label_rtl);
    state.widgets.push_back({"review.beta", badge, true, false});
    ImGui::Dummy(ImVec2(width, height + 2));
    std::string& noted = proofing_ui(state).beta_noted;
    if (noted != word) {
        noted = std::string(word);
        base::log::debug(kLogTarget, "Tester spelling component: ArabicDictionary readings");
    }
}

// Small buttons side by side from the pane's start edge; the index of the one clicked.
std::optional<std::size_t> small_buttons(AppState& state, std::string_view prefix,
                                         std::span<const std::pair<std::string_view, std::string_view>> buttons,
                                         bool rtl)
{
    std::optional<std::size_t> clicked;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float avail = ImGui::GetContentRegionAvail().x;
    float used = 0, bottom = origin.y;
    float y = origin.y;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const std::string_view label = tr(buttons[i].second);
        const bool label_rtl = base::has_arabic_letter(label);
        const float width = chrome_text_size(panes_detail::kPaneButtonTextSize, label, label_rtl).width + 20;
        if (used > 0 && used + width > avail) {
            used = 0;
            y = bottom + 4;
        }
        const float x = rtl ? origin.x + avail - used - width : origin.x + used;
        Rect rect;
        if (panes_detail::pane_text_button(state, std::string(prefix) + std::string(buttons[i].first), label, {x, y},
                                           label_rtl, true, true, rect))
            clicked = i;
        used += width + 6;
        bottom = std::max(bottom, rect.max.y);
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom + 4));
    ImGui::Dummy(ImVec2(1, 1));
    return clicked;
}

// The feedback buttons of a flagged word or an Arabic grammar rule, while local feedback is on.
// "This word is correct" adds the word to the dictionary; the others file a report of their own.
std::optional<ReviewAction> feedback_row(AppState& state, const SpellReviewItem& item, bool rtl)
{
    if (item.ambiguous || !feedback_enabled(state))
        return std::nullopt;
    if (item.grammar) {
        if (!item.rule || item.rule->size() < 3 || !item.rule->starts_with("ar."))
            return std::nullopt;
        constexpr std::array<std::pair<std::string_view, std::string_view>, 2> rule_buttons{
            {{"useful", tr_noop("Useful")}, {"wrong", tr_noop("Wrong")}}};
        if (const auto clicked = small_buttons(state, "review.feedback:", rule_buttons, rtl)) {
            const ReportKind kind = *clicked == 0 ? ReportKind::GrammarUseful : ReportKind::GrammarWrong;
            (void)begin_feedback_report(state, ReportInput{kind, "rule", *item.rule, {}, {}, "ar", feedback_source_version()});
        }
        return std::nullopt;
    }
    constexpr std::array<std::pair<std::string_view, std::string_view>, 3> word_buttons{
        {{"correct", tr_noop("This word is correct")},
         {"report", tr_noop("Report feedback")},
         {"wrongSuggestion", tr_noop("Wrong suggestion")}}};
    const auto clicked = small_buttons(state, "review.feedback:", word_buttons, rtl);
    if (!clicked)
        return std::nullopt;
    if (*clicked == 0)
        return ReviewAction{ReviewActionKind::AddToDictionary};
    const ReportKind kind = *clicked == 1 ? ReportKind::SpellFalseFlag : ReportKind::SpellWrongSuggestion;
    const std::string lang = item.lang.substr(0, item.lang.find_first_of("-_"));
    (void)begin_feedback_report(state, ReportInput{kind, {}, {}, item.text, {}, lang, feedback_source_version()});
    return std::nullopt;
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t from = text.find_first_not_of(kSpace);
    if (from == std::string_view::npos)
        return {};
    return text.substr(from, text.find_last_not_of(kSpace) - from + 1);
}

// The writer's own form of an ambiguous word: the marks typed onto the word's letters.
std::optional<ReviewAction> form_row(AppState& state, const SpellReviewItem& item, std::string& form,
                                     const ThemePalette& palette, bool rtl)
{
    // The toolkit's own drawing of the field knows no Arabic glyphs: it edits the text unseen and
    // the text layer draws it shaped, from the field's right edge when it is Arabic.
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    (void)ImGui::InputText("##review.form", &form);
    ImGui::PopStyleColor();
    const Rect field = last_item_rect();
    state.widgets.push_back({"review.form", field, true, ImGui::IsItemActive()});
    if (!form.empty()) {
        const bool form_rtl = base::has_arabic_letter(form);
        const ChromeTextSize size = chrome_text_size(kLabelSize + 1, form, form_rtl);
        const float x = form_rtl ? field.max.x - 6 - size.width : field.min.x + 6;
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->PushClipRect(im(field.min), im(field.max), true);
        chrome_text(dl, kLabelSize + 1, ImVec2(x, field.min.y + (field.height() - size.height) / 2), palette.text, form,
                    form_rtl);
        dl->PopClipRect();
    }
    const std::string_view typed = trimmed(form);
    const std::optional<std::string> marked =
        typed.empty() ? std::nullopt : proof::apply_form_marks(item.text, typed);
    std::optional<ReviewAction> action;
    if (pane_button(state, "useMyForm", tr_noop("Use my form"), marked && *marked != item.text, rtl))
        action = ReviewAction{ReviewActionKind::UseMyForm, 0, std::string(typed)};
    if (marked && *marked == item.text)
        text_line(tr("Nothing to change in the selection."), kHeadingSize, palette.text_muted, rtl);
    else if (!typed.empty() && !marked)
        text_line(tr("The form must keep the original letters."), kHeadingSize, palette.text_muted, rtl);
    return action;
}

// The suggestion rows; a click chooses one, a double click changes to it. The row at the choice
// holds the pane's keyboard when `keyboard` is set.
std::optional<ReviewAction> suggestion_rows(AppState& state, const SpellReview& review, const ThemePalette& palette,
                                            bool rtl, bool keyboard)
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
        if (keyboard && i == review.chosen_row)
            focus_ring(state, row, palette);
    }
    return action;
}

// Up and Down move the choice; for an ambiguous word nothing is chosen until a key or a click
// chooses, and the first key chooses the first reading.
std::optional<ReviewAction> arrow_choice(const SpellReview& review, const PaneKeys& keys)
{
    const SpellReviewItem& item = review.display.item;
    if (!(keys.up || keys.down) || item.suggestions.empty())
        return std::nullopt;
    if (item.ambiguous && !review.row_chosen)
        return ReviewAction{ReviewActionKind::ChooseRowByKey, 0};
    if (keys.up && review.chosen_row > 0)
        return ReviewAction{ReviewActionKind::ChooseRowByKey, review.chosen_row - 1};
    if (keys.down && review.chosen_row + 1 < item.suggestions.size())
        return ReviewAction{ReviewActionKind::ChooseRowByKey, review.chosen_row + 1};
    return std::nullopt;
}

std::optional<ReviewAction> showing_body(AppState& state, const SpellReview& review,
                                         const std::optional<ReviewExcerpt>& excerpt, std::string& form,
                                         const ThemePalette& palette, bool rtl, bool keyboard, const PaneKeys& keys)
{
    const SpellReviewItem& item = review.display.item;
    const bool plain = !item.grammar && !item.ambiguous;
    if (plain)
        beta_badge(state, item.lang, item.text, palette, rtl);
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
    const bool has_suggestions = !item.suggestions.empty();
    if (!has_suggestions)
        text_line(tr("(no suggestions)"), kLabelSize, palette.text_muted, rtl);
    std::optional<ReviewAction> action = suggestion_rows(state, review, palette, rtl, keyboard && has_suggestions);
    if (item.ambiguous) {
        gap(4);
        if (auto used = form_row(state, item, form, palette, rtl))
            action = std::move(used);
    }
    gap(4);
    if (auto feedback = feedback_row(state, item, rtl))
        action = std::move(feedback);

    if (item.ambiguous) {
        if (pane_button(state, "change", "Apply to this occurrence", has_suggestions && review.row_chosen, rtl))
            action = ReviewAction{ReviewActionKind::Change, review.chosen_row};
    } else {
        if (pane_button(state, "change", "Change", has_suggestions, rtl))
            action = ReviewAction{ReviewActionKind::Change, review.chosen_row};
        if (plain && pane_button(state, "changeAll", "Change All", has_suggestions, rtl))
            action = ReviewAction{ReviewActionKind::ChangeAll, review.chosen_row};
    }
    // Without suggestions the keyboard waits on Ignore Once (Leave unchanged): Enter moves on.
    if (pane_button(state, "ignoreOnce", item.ambiguous ? "Leave unchanged" : "Ignore Once", true, rtl))
        action = ReviewAction{ReviewActionKind::IgnoreOnce};
    if (keyboard && !has_suggestions)
        focus_ring(state, last_item_rect(), palette);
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
    if (action || !keyboard)
        return action;
    if (auto moved = arrow_choice(review, keys))
        return moved;
    if (keys.enter) {
        if (!has_suggestions)
            return ReviewAction{ReviewActionKind::IgnoreOnce};
        // Enter on an ambiguous word's rows chooses before it applies.
        if (item.ambiguous && !review.row_chosen)
            return ReviewAction{ReviewActionKind::ChooseRow, review.chosen_row};
        return ReviewAction{ReviewActionKind::Change, review.chosen_row};
    }
    return std::nullopt;
}

void advance(AppState& state) { (void)spell_review_step(state, true); }

// An Arabic grammar rule's finding taken or passed over counts for the rule in the local feedback
// (nothing while feedback is off); a count the store refuses says why in the message window.
void count_rule(AppState& state, const SpellReviewItem& item, bool accepted)
{
    if (!item.grammar || !item.rule || item.rule->size() < 3 || !item.rule->starts_with("ar."))
        return;
    filetab::feedback_count("rule", *item.rule, accepted);
    show_feedback_refusal(state);
}

// An Arabic spelling suggestion taken or passed over counts for the lexicon's form of it, a
// reading of an ambiguous word for that reading; only while feedback is on, as the form's look-up
// may wait for the lexicon to finish loading.
void count_suggestion(AppState& state, const SpellReviewItem& item, std::size_t row, bool accepted)
{
    if (item.grammar || row >= item.suggestions.size() || !item.lang.starts_with("ar") || !feedback_enabled(state))
        return;
    if (item.ambiguous)
        filetab::feedback_count_reading(item.text, item.suggestions[row], accepted);
    else
        filetab::feedback_count_form(item.suggestions[row], accepted);
    show_feedback_refusal(state);
}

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
    case ChooseRowByKey:
        if (auto& review = proofing_ui(state).review) {
            review->chosen_row = action.row;
            review->row_chosen = true;
            review->focus_request = review->focus_request || action.kind == ChooseRowByKey;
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
    const std::size_t shown_row = proofing_ui(state).review ? proofing_ui(state).review->chosen_row : 0;
    const std::optional<SpellReviewItem> item = spell_review_take_item(state);
    if (!item)
        return;
    switch (action.kind) {
    case UseMyForm: {
        if (!item->ambiguous)
            return;
        const std::optional<std::string> marked = proof::apply_form_marks(item->text, action.form);
        if (!marked)
            return;
        if (*marked == item->text) {
            show_notice(state, std::string(tr("Nothing to change in the selection.")));
            return;
        }
        if (!run_for_item(state, "review.applySuggestion", json::Value::object({{"text", *marked}}), false))
            return;
        spell_review_after_change(state);
        advance(state);
        return;
    }
    case Change:
        if (apply_change(state, *item, action.row)) {
            count_rule(state, *item, true);
            count_suggestion(state, *item, action.row, true);
            advance(state);
        }
        return;
    case ChangeAll:
        change_all(state, *item, action.row);
        return;
    case IgnoreOnce:
        count_rule(state, *item, false);
        count_suggestion(state, *item, shown_row, false);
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
    SpellReview& live = *proofing_ui(state).review;
    // The pane takes the keyboard when the review asks for it: from the page as well right after
    // the review was started there. The page taking the focus back ends it.
    const bool focus = live.focus_request && (live.focus_override || !state.canvas->has_focus);
    if (focus) {
        live.pane_keyboard = true;
        state.canvas->has_focus = false;
    } else if (state.canvas->has_focus) {
        live.pane_keyboard = false;
    }
    // The body works on a copy: an action may replace or drop the review.
    const SpellReview review = live;
    const std::optional<ReviewExcerpt> excerpt = excerpt_of(state, review);
    const PaneKeys keys = pane_keys(state, review);
    const bool keyboard = review.pane_keyboard;
    std::string form = review.form_text;
    std::optional<ReviewAction> action;
    switch (review.display.kind) {
    case ReviewDisplayKind::Checking:
        action = checking_body(state, palette, rtl, keyboard, keys);
        break;
    case ReviewDisplayKind::Complete:
        action = complete_body(state, palette, rtl, keyboard, keys);
        break;
    case ReviewDisplayKind::Failed:
        action = failed_body(state, palette, rtl);
        break;
    case ReviewDisplayKind::Showing:
        action = showing_body(state, review, excerpt, form, palette, rtl, keyboard, keys);
        break;
    }
    if (!action && keys.escape)
        action = ReviewAction{ReviewActionKind::Close};
    if (auto& open = proofing_ui(state).review) {
        open->form_text = std::move(form);
        open->focus_override = false;
        if (focus)
            open->focus_request = false;
        // A press in the pane gives it the keyboard, as a press on the page gives the page.
        if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
            open->pane_keyboard = true;
    }
    if (action)
        perform(state, *action);
}

void spell_review_frame(AppState& state)
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    spell_review_upkeep(state, std::chrono::duration<double>(since).count());
    const double steady = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    flagged_word_gestures(state, steady);
    background_spelling_frame(state, steady, ImGui::IsMouseReleased(0));
}

}
