// The diacritics review's large window: the sentence of the current word as a row of word chips,
// each reading of the word in its sentence, and the buttons and keys that walk the review, over
// the dimmed program. The review itself, and what each action does, is the review's own; the
// window only turns clicks and keys into its actions.

#include "base/utf8.h"
#include "json/value.h"
#include "ui/canvas/canvas.h"
#include "ui/chrome/chrome_text.h"
#include "ui/chrome/review_snippet.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/diacritics_review.h"
#include "ui/panes/pane_drawing.h"
#include "ui/theme/appearance.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

using panes_detail::gap;
using panes_detail::im;
using panes_detail::text_line;

// Draws one frame of the full-size review and gathers what the user did as a list of steps. The
// drawing helpers take the review as const and only append to that list; it runs once, after the
// window has ended, so the current word and its readings stay put while chips, rows and buttons
// are laid out from them. Keys go through a function without drawing or state, which yields steps
// of the same kind. The review's compact flag, kept in step with a stored setting, decides whether
// this window shows at all.
constexpr std::string_view kCompactKey = "tashkeelCompact";
constexpr float kChipText = 24, kChipHeight = 32, kChipGap = 2, kSpaceGap = 4;
constexpr float kReadingText = 26, kContextText = 22, kNote = 11, kHeading = 14;
// Black at an alpha of 100 out of 255, about 39 percent, so the program stays visible beneath.
constexpr ImU32 kVeil = IM_COL32(0, 0, 0, 100);

// The accent as a tint: darkening it would put dark text on a dark fill in the light themes.
ImU32 tint(ImU32 colour, float share)
{
    // Only the alpha byte is replaced; red, green and blue stay as they are. The share must lie
    // between 0 and 1, since a larger one would run past the byte. A share of 0.22 gives 56 of
    // 255, cut down and not rounded.
    return (colour & ~IM_COL32_A_MASK) | (static_cast<ImU32>(share * 255) << IM_COL32_A_SHIFT);
}

// The marker of a word's chip by where the review stands with it.
ImU32 marker_colour(TashkeelWordStatus status)
{
    // There is no default label, so a compiler can point out a status added to the enum later.
    // Skipped and stale words leave the switch and share the grey below it.
    switch (status) {
    case TashkeelWordStatus::Pending:
        return IM_COL32(201, 138, 0, 255);
    case TashkeelWordStatus::Added:
    case TashkeelWordStatus::Left:
        return IM_COL32(46, 139, 87, 255);
    case TashkeelWordStatus::Skipped:
    case TashkeelWordStatus::Stale:
        break;
    }
    return IM_COL32(160, 160, 160, 255);
}

// The current word's sentence in its paragraph, and the review's words that still stand inside it.
struct Sentence {
    std::string text;
    std::size_t offset = 0;  // of `text` in the paragraph
    // Indices into the review's word list, in rising order because the list is walked from front
    // to back. The chip strip counts on them following the text.
    std::vector<std::size_t> words;
    // The sentence's own direction, which can differ from that of the interface; it decides the
    // side the chips start from.
    bool rtl = false;
};

// Cuts the sentence out of the paragraph as it stands now, and gives nothing when the paragraph is
// gone or the word's range is empty or runs past its end. The caller must have checked that the
// current index is inside the word list.
std::optional<Sentence> current_sentence(const AppState& state, const TashkeelReview& review)
{
    const TashkeelReviewWord& w = review.words[review.current];
    const std::optional<std::string> paragraph = tashkeel_word_paragraph(state, w);
    if (!paragraph || w.end > paragraph->size() || w.start >= w.end)
        return std::nullopt;
    // The span is in bytes of the paragraph. Its start is kept as the offset, because the words'
    // positions count from the paragraph and have to be shifted before they can index the
    // sentence.
    const TextSpan span = tashkeel_preview_excerpt(*paragraph, w.start, w.end);
    Sentence out{paragraph->substr(span.start, span.end - span.start), span.start, {}, false};
    for (std::size_t i = 0; i < review.words.size(); ++i) {
        const TashkeelReviewWord& other = review.words[i];
        // A word that has been written stands in the paragraph in its applied form, so that is the
        // text to look for; before that it is the original word.
        const std::string& written = other.applied_form ? *other.applied_form : other.word;
        // Offsets mean something only within the same story and paragraph, so those tests come
        // first. The last test compares the actual bytes: a word whose place now holds other text
        // gets no chip and shows as plain text.
        if (other.story != w.story || other.para != w.para || other.start < span.start || other.end > span.end ||
            other.end > paragraph->size() || std::string_view(*paragraph).substr(other.start, other.end - other.start) != written)
            continue;
        out.words.push_back(i);
    }
    out.rtl = snippet_direction(out.text, ui_language().code == "ar");
    return out;
}

// The sentence as chips, one a word or a piece between spaces, laid out in the sentence's direction
// and wrapped at the window's width; a chip of a review word goes to that word.
void sentence_strip(AppState& state, const TashkeelReview& review, const Sentence& sentence,
                    std::vector<TashkeelReviewStep>& steps, const ThemePalette& palette)
{
    // Start and end are bytes in the sentence, not in the paragraph. The word is an index into the
    // review's list and is empty for text that only stands beside a chip.
    struct Piece {
        std::size_t start = 0, end = 0;
        std::optional<std::size_t> word;
        float width = 0;
        bool space_after = false;
    };
    std::vector<Piece> pieces;
    const float avail = std::max(ImGui::GetContentRegionAvail().x, 40.0f);
    // Drops empty ranges, so the loop below can offer the text before and after each word without
    // testing it. The width is the text plus 16, capped at the width of a row.
    const auto add = [&](std::size_t start, std::size_t end, std::optional<std::size_t> word) {
        if (end <= start)
            return;
        const std::string_view text = std::string_view(sentence.text).substr(start, end - start);
        const float width = std::min(chrome_text_size(kChipText, text, sentence.rtl).width + 16, avail);
        pieces.push_back({start, end, word, width, false});
    };
    // Splits at the space byte alone, which is sound in UTF-8 because that byte never occurs
    // inside a longer character. Repeated spaces are stepped over and leave no piece.
    for (std::size_t at = 0; at < sentence.text.size();) {
        if (sentence.text[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = sentence.text.find(' ', at);
        if (end == std::string::npos)
            end = sentence.text.size();
        // A review word inside the run is a chip of its own; what clings to it (punctuation, a
        // word the review leaves alone) stands beside it without a frame.
        std::size_t from = at;
        // With an offset of 10, a run of bytes 0 to 7 and a review word at 11 to 15 of the
        // paragraph, the word becomes 1 to 5. The run then yields three pieces: 0 to 1 plain, 1 to
        // 5 as a chip, 5 to 7 plain.
        for (const std::size_t i : sentence.words) {
            const TashkeelReviewWord& w = review.words[i];
            const std::size_t ws = w.start - sentence.offset, we = w.end - sentence.offset;
            // Passes over words of other runs and those overlapping a chip already cut. A review
            // word with a space in it fits in no single run, so it stays plain text.
            if (ws < from || we > end)
                continue;
            add(from, ws, std::nullopt);
            add(ws, we, i);
            from = we;
        }
        add(from, end, std::nullopt);
        // Only the last piece of a run gets the wider gap, so punctuation stays close to its word.
        if (!pieces.empty())
            pieces.back().space_after = end < sentence.text.size();
        // This lands on the space or the end of the text, past the run just read, so the loop
        // moves forward each time.
        at = end;
    }
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float x = 0, y = 0;
    // A row takes 32 + 6 + 2 = 40 pixels: the chip, its padding and the gap beneath.
    const float row = kChipHeight + 6 + kChipGap;
    for (std::size_t n = 0; n < pieces.size(); ++n) {
        const Piece& piece = pieces[n];
        // A piece 50 wide moves the pen by 50 + 6 + 2 = 58, or by 62 when a space follows.
        const float advance = piece.width + 6 + kChipGap + (piece.space_after ? kSpaceGap : 0);
        // The first piece of a row is placed even if it is too wide. Without the test on x, a
        // piece capped at the full width, which still gains 6 of padding, would leave an empty row
        // above itself.
        if (x > 0 && x + piece.width + 6 > avail) {
            x = 0;
            y += row;
        }
        // In a right-to-left sentence x counts from the right edge. With 600 available, x at 62
        // and a width of 50, the chip starts at 482 and ends at 538, which is 62 short of the
        // edge.
        const float left = sentence.rtl ? origin.x + avail - x - piece.width - 6 : origin.x + x;
        const Rect chip{{left, origin.y + y}, {left + piece.width + 6, origin.y + y + kChipHeight + 6}};
        const std::string_view text = std::string_view(sentence.text).substr(piece.start, piece.end - piece.start);
        const bool current = piece.word && *piece.word == review.current;
        if (piece.word) {
            if (current) {
                dl->AddRectFilled(im(chip.min), im(chip.max), tint(palette.accent, 0.22f));
                dl->AddRect(im(chip.min), im(chip.max), palette.accent, 0, 0, 2);
            } else {
                dl->AddRectFilled(im(chip.min), im(chip.max), palette.panel_fill);
                dl->AddRect(im(chip.min), im(chip.max), palette.border_strong, 0, 0, 1);
            }
            const TashkeelReviewWord& w = review.words[*piece.word];
            dl->AddCircleFilled(ImVec2(chip.max.x - 6, chip.max.y - 6), 3, marker_colour(w.status));
            // The index keeps the id unique when the same word occurs twice in a sentence, as
            // ImGui tells buttons apart by id.
            const std::string id = "tashkeel.chip:" + std::to_string(*piece.word);
            // Drawing into the draw list does not move ImGui's cursor, so the click area has to be
            // put over the chip by hand.
            ImGui::SetCursorScreenPos(im(chip.min));
            if (ImGui::InvisibleButton(id.c_str(), ImVec2(chip.width(), chip.height())))
                steps.push_back({TashkeelReviewAction::GoTo, *piece.word});
            state.widgets.push_back({id, chip, true, current});
        }
        const ChromeTextSize size = chrome_text_size(kChipText, text, sentence.rtl);
        chrome_text(dl, kChipText, ImVec2(chip.min.x + (chip.width() - size.width) / 2, chip.min.y + (chip.height() - size.height) / 2),
                    current ? palette.accent : palette.text, text, sentence.rtl);
        note_drawn_text(text);
        x += advance;
    }
    // The buttons leave the cursor wherever the last chip was, so it is set below the final row:
    // with three rows y is 80 and the next content starts at 120. The dummy item then makes the
    // strip's width and end count in the window's layout.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + y + (pieces.empty() ? 0 : row)));
    ImGui::Dummy(ImVec2(avail, 1));
}

// One reading: the form beside its detail line, then its sentence with the form in the word's place.
void reading_rows(AppState& state, const TashkeelReview& review, const std::optional<Sentence>& sentence, bool finished,
                  std::vector<TashkeelReviewStep>& steps, const ThemePalette& palette, bool rtl)
{
    const TashkeelReviewWord& w = review.words[review.current];
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < w.readings.size(); ++i) {
        const TashkeelReading& reading = w.readings[i];
        // The reading index counts only while the choice is a reading; under another choice no row
        // is marked.
        const bool selected = w.choice == TashkeelChoiceKind::Reading && w.reading == i;
        const ImVec2 top = ImGui::GetCursorScreenPos();
        const float width = std::max(ImGui::GetContentRegionAvail().x - 4, 1.0f);
        // The row's frame goes under its content, whose height is known only once it is drawn.
        dl->ChannelsSplit(2);
        // Content goes to channel 1 and the frame later to channel 0, which the merge puts
        // underneath. Nothing may leave the loop body between the split and the merge.
        dl->ChannelsSetCurrent(1);
        ImGui::BeginGroup();
        ImGui::SetCursorScreenPos(ImVec2(top.x + 8, top.y + 8));
        const ChromeTextSize form_size = chrome_text_size(kReadingText, reading.form, true);
        // The form's column takes 30 percent of the row but at most 160: 120 in a row of 400, 160
        // in one of 800. Read left to right, the details start after this column and so line up
        // from row to row.
        const float form_box = std::min(0.3f * width, 160.0f);
        const float form_x = rtl ? top.x + width - 8 - std::min(form_size.width, form_box) : top.x + 8;
        chrome_text(dl, kReadingText, ImVec2(form_x, top.y + 8), palette.accent, reading.form, true);
        note_drawn_text(reading.form);
        std::string detail(base::trim_whitespace(reading.gloss));
        // The dot is put in only when a gloss stands before it, so the note can also stand alone.
        if (reading.learned)
            detail += (detail.empty() ? "" : " \u00B7 ") + std::string(tr("You chose this before"));
        if (!detail.empty()) {
            const ChromeTextSize size = chrome_text_size(kNote + 2, detail, rtl);
            const float detail_x = rtl ? form_x - 12 - size.width : top.x + 8 + form_box + 12;
            chrome_text(dl, kNote + 2, ImVec2(detail_x, top.y + 8 + (34 - size.height) / 2), palette.text_muted, detail, rtl);
            note_drawn_text(detail);
        }
        // The full mode's readings carry the network's confidence.
        if (review.mode == TashkeelReviewKind::Full && reading.prior > 0) {
            const float bar_x = rtl ? top.x + 8 : top.x + width - 8 - 120;
            // The clamp keeps the fill inside the 120-pixel bar: 0.75 fills 90, and a value above
            // 1 fills it whole. In a right-to-left interface the fill grows from the right end.
            const float fill = std::clamp(reading.prior, 0.0f, 1.0f) * 120;
            dl->AddRectFilled(ImVec2(bar_x, top.y + 22), ImVec2(bar_x + 120, top.y + 28), palette.border_strong);
            dl->AddRectFilled(ImVec2(rtl ? bar_x + 120 - fill : bar_x, top.y + 22), ImVec2(rtl ? bar_x + 120 : bar_x + fill, top.y + 28),
                              palette.accent);
        }
        // The form's line has a fixed height of 38, so the sentence starts 46 below the row's top
        // however tall the form is.
        ImGui::SetCursorScreenPos(ImVec2(top.x + 8, top.y + 8 + 38));
        // Besides skipping rows without a sentence, this guards the unsigned subtraction and the
        // two cuts below, which need the word to lie wholly inside the sentence.
        if (sentence && w.start >= sentence->offset && w.end <= sentence->offset + sentence->text.size()) {
            // For a sentence at offset 40 and a word at 52 to 60 these are 12 and 20. The text
            // before 12 and from 20 on is kept, and the reading's form goes between; this is only
            // a preview, and the document's paragraph is not changed.
            const std::size_t s = w.start - sentence->offset, e = w.end - sentence->offset;
            ReviewExcerpt excerpt{sentence->text.substr(0, s), reading.form, sentence->text.substr(e), false, false};
            // Clips at the sides of the row but leaves the bottom practically open, as the row's
            // height is not known yet. The last argument keeps the clip inside the window's own.
            ImGui::PushClipRect(ImVec2(top.x, top.y), ImVec2(top.x + width, top.y + 1e6f), true);
            (void)review_snippet_label(excerpt, kContextText, rtl, palette.accent, palette.text);
            ImGui::PopClipRect();
        }
        ImGui::EndGroup();
        // Uses the group's measured bottom, with a floor so that a row without a sentence is still
        // 46 + 8 = 54 high.
        const float bottom = std::max(ImGui::GetItemRectMax().y, top.y + 8 + 38) + 8;
        const Rect frame{{top.x, top.y}, {top.x + width, bottom}};
        dl->ChannelsSetCurrent(0);
        if (selected) {
            dl->AddRectFilled(im(frame.min), im(frame.max), tint(palette.accent, 0.15f));
            dl->AddRect(im(frame.min), im(frame.max), palette.accent, 0, 0, 2);
        } else {
            dl->AddRect(im(frame.min), im(frame.max), palette.border_strong, 0, 0, 1);
        }
        dl->ChannelsMerge();
        const std::string id = "tashkeel.reading:" + std::to_string(i);
        // The click area comes last because it needs the finished frame. The hover test below
        // refers to the item submitted just before it, so nothing may come between the two.
        ImGui::SetCursorScreenPos(im(frame.min));
        const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(frame.width(), frame.height()));
        if (!finished) {
            // ImGui reports a double click on the second press but a button click on release, so
            // the first click of the pair has already chosen the reading. Testing the double click
            // first keeps a row to one step per frame.
            if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                steps.push_back({TashkeelReviewAction::ChooseAndApply, i});
            else if (clicked)
                steps.push_back({TashkeelReviewAction::ChooseReading, i});
        }
        state.widgets.push_back({id, frame, !finished, selected});
        ImGui::SetCursorScreenPos(ImVec2(top.x, frame.max.y + 6));
    }
}

void button_rows(AppState& state, const TashkeelReview& review, bool finished, std::vector<TashkeelReviewStep>& steps,
                 const ThemePalette& palette, bool rtl)
{
    const TashkeelReviewWord& w = review.words[review.current];
    // Both ranges leave out the current word. The key handling asks the same two questions, so a
    // key and its button are available under the same conditions.
    const bool has_previous = tashkeel_eligible_between(review, 0, review.current);
    const bool has_next = tashkeel_eligible_between(review, review.current + 1, review.words.size());
    const std::array<panes_detail::PaneButton, 5> nav{{{"tashkeel.leave", tr_noop("Leave unchanged"), !finished && !w.readings.empty()},
                                                       {"tashkeel.skip", tr_noop("Skip"), !finished},
                                                       {"tashkeel.previous", tr_noop("Previous"), has_previous},
                                                       {"tashkeel.next", tr_noop("Next"), has_next},
                                                       {"tashkeel.undo", tr_noop("Undo"), tashkeel_can_undo(state, review)}}};
    if (const auto clicked = panes_detail::pane_button_row(state, nav, rtl)) {
        // The last branch takes whatever id is left, which is undo. A button added to the row
        // above needs its own test here, or it would undo.
        const TashkeelReviewAction action = *clicked == "tashkeel.leave"      ? TashkeelReviewAction::LeaveUnchanged
                                            : *clicked == "tashkeel.skip"     ? TashkeelReviewAction::Skip
                                            : *clicked == "tashkeel.previous" ? TashkeelReviewAction::Previous
                                            : *clicked == "tashkeel.next"     ? TashkeelReviewAction::Next
                                                                              : TashkeelReviewAction::Undo;
        steps.push_back({action, 0});
    }
    gap(4);
    // The index counts from 0 and the label from 1, so index 4 of 12 words reads as word 5 of 12.
    const std::string n = std::to_string(review.current + 1), total = std::to_string(review.words.size());
    const std::array<FillArgument, 2> args{{{"n", n}, {"total", total}}};
    text_line(tr_fill(tr("Word {n} of {total}"), args), kHeading, palette.text, rtl);
    // The index is checked against the readings as well, because it is handed on in a step below.
    const bool chosen = w.choice == TashkeelChoiceKind::Reading && w.reading < w.readings.size();
    const bool full = review.mode == TashkeelReviewKind::Full;
    // The suffix on the id marks the mode in force. Both the outline search and the click handling
    // below read it back from the id, so the three places must agree on its spelling.
    const std::array<panes_detail::PaneButton, 2> modes{
        {{review.mode == TashkeelReviewKind::Ambiguous ? "tashkeel.mode:ambiguous:current" : "tashkeel.mode:ambiguous",
          tr_noop("Ambiguous words only"), true},
         {full ? "tashkeel.mode:full:current" : "tashkeel.mode:full", tr_noop("Full"), (chosen && !finished) || full}}};
    const auto clicked = panes_detail::pane_button_row(state, modes, rtl);
    // The current mode's button is outlined in the accent.
    for (auto it = state.widgets.rbegin(); it != state.widgets.rend(); ++it) {
        if (it->id.starts_with("tashkeel.mode:") && it->id.ends_with(":current")) {
            ImGui::GetWindowDrawList()->AddRect(im(it->rect.min), im(it->rect.max), palette.accent, 3, 0, 2);
            break;
        }
    }
    if (clicked) {
        // Matching the start covers the id with and without its suffix. The suffix is then tested
        // separately, so clicking the ambiguous button while that mode is in force queues nothing.
        const bool full_button = clicked->starts_with("tashkeel.mode:full");
        if (full_button && chosen && !finished)
            steps.push_back({TashkeelReviewAction::ChooseAndApply, w.reading});
        else if (!clicked->ends_with(":current"))
            steps.push_back({TashkeelReviewAction::SetMode,
                             static_cast<std::size_t>(full_button ? TashkeelReviewKind::Full : TashkeelReviewKind::Ambiguous)});
    }
    gap(4);
    text_line(tr("Keys: Up / Down choose a reading, Enter applies, N next, P previous, S skip, Esc closes."), kNote,
              palette.text_muted, rtl);
}

}

// A setting that is missing or is not a boolean counts as false, which means the large window.
bool tashkeel_compact(const AppState& state)
{
    const json::Value* stored = state.ui.kept.get(kCompactKey);
    return stored && stored->is_bool() && stored->boolean();
}

// Writes the stored setting and also the open review's copy. The window looks only at the copy, so
// without the second write a review already open would not change its form.
void set_tashkeel_compact(AppState& state, bool compact)
{
    state.ui.kept.set(std::string(kCompactKey), json::Value(compact));
    if (TashkeelReviewState& shared = tashkeel_review_state(state); shared.review)
        shared.review->compact = compact;
}

// Turns one frame's keys into steps without touching the review, in a fixed order however the keys
// were pressed. The selection is a local copy that the arrows update, so Down and Enter in the
// same frame apply the reading just reached.
std::vector<TashkeelReviewStep> tashkeel_window_key_steps(const TashkeelWindowKeys& keys, std::size_t readings,
                                                          std::optional<std::size_t> selected, bool finished, bool has_next,
                                                          bool has_previous, bool can_undo)
{
    std::vector<TashkeelReviewStep> steps;
    // An index past the readings is treated as no selection, so Enter does nothing and the arrows
    // start afresh.
    if (selected && *selected >= readings)
        selected.reset();
    if (!finished && readings > 0) {
        if (keys.down) {
            // Wraps past the end: with 3 readings, 2 goes to 0. With nothing selected, Down starts
            // at the first reading and Up at the last. The test for readings above also keeps the
            // remainder from dividing by zero.
            selected = selected ? (*selected + 1) % readings : 0;
            steps.push_back({TashkeelReviewAction::ChooseReading, *selected});
        }
        if (keys.up) {
            // The count is added before 1 is taken off because the index is unsigned: with 3
            // readings, 0 becomes 2 and does not wrap to a huge number.
            selected = selected ? (*selected + readings - 1) % readings : readings - 1;
            steps.push_back({TashkeelReviewAction::ChooseReading, *selected});
        }
    }
    if (keys.enter && !finished && selected)
        steps.push_back({TashkeelReviewAction::ChooseAndApply, *selected});
    if (keys.next && has_next)
        steps.push_back({TashkeelReviewAction::Next, 0});
    if (keys.previous && has_previous)
        steps.push_back({TashkeelReviewAction::Previous, 0});
    if (keys.skip && !finished)
        steps.push_back({TashkeelReviewAction::Skip, 0});
    // Closing does not depend on whether the review is finished, unlike choosing, applying and
    // skipping.
    if (keys.escape)
        steps.push_back({TashkeelReviewAction::Close, 0});
    if (keys.undo && can_undo)
        steps.push_back({TashkeelReviewAction::Undo, 0});
    return steps;
}

void diacritics_review_window(AppState& state)
{
    // Stands before the early return, so it runs on each call, even with no review open or with
    // the compact form showing.
    diacritics_ending_suggestions(state);
    TashkeelReviewState& shared = tashkeel_review_state(state);
    // The index test also covers an empty word list. The helpers below index the current word
    // without checking, so they rely on it.
    if (!shared.review || shared.review->compact || shared.review->current >= shared.review->words.size())
        return;
    TashkeelReview& review = *shared.review;
    const bool rtl = ui_language().code == "ar";
    const ThemePalette palette = current_palette(state);
    const bool finished = !tashkeel_review_pending(review);
    std::vector<TashkeelReviewStep> steps;

    // The dimmed program takes the pointer, so nothing behind the review reacts to it.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGuiWindow* backdrop = nullptr;
    // The window draws its own veil, hence no background. Not coming to the front on focus keeps a
    // click on the veil from raising it over the dialog.
    if (ImGui::Begin("nv-tashkeel-dialog-backdrop", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav)) {
        ImGui::GetWindowDrawList()->AddRectFilled(viewport->Pos, ImVec2(viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y),
                                                  kVeil);
        ImGui::SetCursorScreenPos(viewport->Pos);
        (void)ImGui::InvisibleButton("backdrop", viewport->Size);
        backdrop = ImGui::GetCurrentWindow();
    }
    // ImGui wants End after each Begin, whatever Begin returned, so it stands outside the block;
    // the same holds for the dialog below.
    ImGui::End();
    ImGui::PopStyleVar(2);

    const float w = viewport->Size.x, h = viewport->Size.y;
    // The pivot of one half centres the window: in a viewport of 1000 by 800 it is 700 by 720 and
    // starts at 150, 40.
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + w / 2, viewport->Pos.y + h / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(0.7f * w, 0.9f * h), ImGuiCond_Always);
    bool open = true;
    // ImGui builds the window's id only from the part after the three hash signs, so a title in
    // another language still names the same window.
    const std::string title = std::string(tr("Tashkeel review")) + "###nv-tashkeel-dialog";
    note_drawn_text(tr("Tashkeel review"));
    // The program's keys are the review's while it shows.
    state.canvas->has_focus = false;
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                               ImGuiWindowFlags_NoSavedSettings)) {
        // Puts the veil directly beneath the dialog in the display order, so it covers the program
        // but not the review.
        if (backdrop)
            ImGui::BringWindowToDisplayBehind(backdrop, ImGui::GetCurrentWindow());
        // Focus is taken only in the frame the window appears; the keys below work only with
        // focus, so the review can be driven from the keyboard at once.
        if (ImGui::IsWindowAppearing())
            ImGui::SetWindowFocus();
        const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        state.widgets.push_back({"tashkeel.window", Rect{{at.x, at.y}, {at.x + size.x, at.y + size.y}}, true, false});
        const std::optional<Sentence> sentence = current_sentence(state, review);
        if (sentence)
            sentence_strip(state, review, *sentence, steps, palette);
        gap(4);
        const TashkeelReviewWord& word = review.words[review.current];
        if (word.provenance) {
            // The network's readings are not yet as good as the writer's eye.
            text_line(tr("Beta"), kNote, palette.accent, rtl);
            text_line(shared.case_endings ? tr("Beta: about 1 word in 4 wrong")
                                          : tr("Beta: about 1 word in 7 wrong (without case endings)"),
                      kNote, palette.text_muted, rtl);
        }
        ImGui::Separator();
        text_line(tr("Single click shows the preview. Double click applies the reading and goes to the next word."), kNote,
                  palette.text_muted, rtl);
        gap(4);
        // A word that cannot be written shows no readings; the message further down tells the user
        // why.
        if (!finished && tashkeel_word_eligible(word))
            reading_rows(state, review, sentence, finished, steps, palette, rtl);
        ImGui::Separator();
        button_rows(state, review, finished, steps, palette, rtl);
        // What the review has to say: its end, or why the current word cannot be written.
        if (finished) {
            state.widgets.push_back({"tashkeel.status:finished", Rect{}, true, false});
            text_line(std::string(tr("Review finished.")) + " " + tashkeel_summary_text(review.words), kHeading, palette.text, rtl);
        } else if (!tashkeel_word_eligible(word)) {
            state.widgets.push_back({"tashkeel.status:stale", Rect{}, true, false});
            // A notice from the review takes the place of the standard sentence. The order of the
            // cases matters: a finished review hides both this message and a plain notice.
            text_line(review.notice ? std::string_view(*review.notice)
                                    : tr("This word changed in the document, so nothing was written for it. Go on to the next word."),
                      kHeading, palette.text, rtl);
        } else if (review.notice) {
            text_line(*review.notice, kHeading, palette.text, rtl);
        }
        // While a text field is taking input, letters and Enter belong to it and must not move the
        // review.
        if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !ImGui::GetIO().WantTextInput) {
            const ImGuiIO& io = ImGui::GetIO();
            // The false turns off key repeat, so holding Enter applies one reading and does not
            // run on through the words.
            const auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); };
            TashkeelWindowKeys keys;
            // Keeps shortcuts apart from the single-letter keys, so Ctrl+S does not skip a word.
            const bool plain = !io.KeyCtrl && !io.KeySuper;
            keys.down = plain && pressed(ImGuiKey_DownArrow);
            keys.up = plain && pressed(ImGuiKey_UpArrow);
            keys.enter = plain && (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter));
            keys.escape = plain && pressed(ImGuiKey_Escape);
            keys.undo = io.KeyCtrl && pressed(ImGuiKey_Z);
            // The letter keys come as typed characters.
            for (const ImWchar c : io.InputQueueCharacters) {
                // Several characters can arrive in one frame, so each flag keeps an earlier hit
                // and is not overwritten by the next character.
                keys.next = keys.next || (plain && (c == 'n' || c == 'N'));
                keys.previous = keys.previous || (plain && (c == 'p' || c == 'P'));
                keys.skip = keys.skip || (plain && (c == 's' || c == 'S'));
            }
            const std::optional<std::size_t> selected =
                word.choice == TashkeelChoiceKind::Reading ? std::optional(word.reading) : std::nullopt;
            for (const TashkeelReviewStep& step :
                 tashkeel_window_key_steps(keys, word.readings.size(), selected, finished,
                                           tashkeel_eligible_between(review, review.current + 1, review.words.size()),
                                           tashkeel_eligible_between(review, 0, review.current), tashkeel_can_undo(state, review)))
                steps.push_back(step);
        }
    }
    ImGui::End();
    // ImGui clears the flag when the title bar's close button is clicked; that becomes the same
    // step as Escape.
    if (!open)
        steps.push_back({TashkeelReviewAction::Close, 0});
    // Comes after the last use of the references into the review, since a step may change what
    // they point to.
    run_tashkeel_review_steps(state, steps);
}

}
