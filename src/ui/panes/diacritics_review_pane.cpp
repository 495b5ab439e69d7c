// The diacritics review's side pane: the network's progress while it reads, then the current word
// in its sentence with the proposed readings, the writer's own form and the buttons that apply,
// leave, skip and move; a summary once no word is left to decide.

#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/session.h"
#include "proof/arabic/tashkeel_text.h"
#include "proof/proofing_folders.h"
#include "ui/canvas/canvas.h"
#include "ui/chrome/chrome_text.h"
#include "ui/chrome/review_snippet.h"
#include "ui/dialogs/feedback/local_reports.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/diacritics_review.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/review_pane.h"
#include "ui/panes/side_panes.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/beta_notices.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

using panes_detail::gap;
using panes_detail::im;
using panes_detail::text_line;

// Draws the review's side pane anew each frame and collects what the user does as a list of steps.
// diacritics_review_pane picks the body: a running job first, then the notice or the review. The
// review's body and pane_keys only append to the list, and run_tashkeel_review_steps carries it
// out after the drawing, while the body still holds references into the words. The own-form field
// is shared work: the toolkit edits it with invisible text, keep_clusters corrects the edit,
// paint_form_field draws the result, and a FieldMemory links one frame to the next.
constexpr std::string_view kPaneId = "diacritics_review_pane";
constexpr std::size_t kContextWords = 8;
constexpr float kSmall = 11, kNormal = 14, kSnippet = 15, kWordSize = 22, kReadingSize = 22, kReadingHeight = 40;

// Takes its rectangle from the last item the toolkit laid out, so it must be called straight after
// the widget it notes and before another item is added.
void record(AppState& state, const std::string& id, bool enabled = true, bool selected = false)
{
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    state.widgets.push_back({id, Rect{{lo.x, lo.y}, {hi.x, hi.y}}, enabled, selected});
}

void job_body(AppState& state, const TashkeelFullJob& job, const ThemePalette& palette, bool rtl)
{
    // An entry with an empty rectangle takes no place on the screen: it only states in the widget
    // list what the pane is showing.
    state.widgets.push_back({"tashkeel.status:pending", Rect{}, true, false});
    text_line(tr("Preparing tashkeel…"), kNormal, palette.text, rtl);
    const std::string count = std::to_string(job.progress);
    const std::array<FillArgument, 1> args{{{"count", count}}};
    text_line(tr_fill(tr("CATT chunks started: {count}"), args), kSmall, palette.text_muted, rtl);
    gap(6);
    // Cancel resets the review at once instead of adding a step. It stays the last thing done here
    // because job belongs to the state being reset.
    if (panes_detail::wide_button(state, "tashkeel.cancel", tr_noop("Cancel"), true, rtl))
        reset_tashkeel_review(state);
}

// The readings of the current word, one row each: a click chooses it, a double click writes it.
// Under each reading, its sentence with the reading in the word's place.
void reading_rows(AppState& state, const TashkeelReviewWord& w, const std::optional<std::string>& paragraph,
                  std::vector<TashkeelReviewStep>& steps, const ThemePalette& palette, bool rtl)
{
    // The word's byte offsets are checked against the paragraph as it stands now. The two range
    // tests come first because substr throws on a start past the end. If the bytes there are no
    // longer the word, the rows are drawn without their sentences.
    const bool in_place = paragraph && w.end <= paragraph->size() && w.start < w.end &&
                          std::string_view(*paragraph).substr(w.start, w.end - w.start) == w.word;
    const TextSpan excerpt = in_place ? tashkeel_preview_excerpt(*paragraph, w.start, w.end) : TextSpan{};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < w.readings.size(); ++i) {
        const TashkeelReading& reading = w.readings[i];
        // Both parts are needed: w.reading may still hold an index while the choice is the
        // writer's own form.
        const bool selected = w.choice == TashkeelChoiceKind::Reading && w.reading == i;
        const std::string id = "tashkeel.reading:" + std::to_string(i);
        Rect row;
        if (panes_detail::pane_row(id.c_str(), kReadingHeight, selected, palette, row))
            steps.push_back({TashkeelReviewAction::ChooseReading, i});
        // Tested apart from the row's own click. If both fire in one frame, the choice stands
        // before the apply in the list.
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            steps.push_back({TashkeelReviewAction::ChooseAndApply, i});
        // The form is Arabic whatever the interface: it stands at the pane's start edge.
        const ChromeTextSize size = chrome_text_size(kReadingSize, reading.form, true);
        // With a row ending at x = 300 and a form 60 wide, the mirrored pane starts the form at
        // 232, leaving 8 free at the right edge.
        const float x = rtl ? row.max.x - 8 - size.width : row.min.x + 8;
        // Keeps a form wider than the pane from being drawn outside its row.
        dl->PushClipRect(im(row.min), im(row.max), true);
        chrome_text(dl, kReadingSize, ImVec2(x, row.min.y + (row.height() - size.height) / 2), palette.text, reading.form, true);
        dl->PopClipRect();
        note_drawn_text(reading.form);
        state.widgets.push_back({id, row, true, selected});
        if (in_place && excerpt.end > excerpt.start) {
            // The offsets handed to splice_form count from the excerpt, not the paragraph. For an
            // excerpt starting at byte 20 and a word at 32 to 40, the form goes in at 12 to 20.
            const std::string_view sentence = std::string_view(*paragraph).substr(excerpt.start, excerpt.end - excerpt.start);
            text_line(splice_form(sentence, w.start - excerpt.start, w.end - excerpt.start, reading.form), kSmall + 2,
                      palette.text_muted, true);
        }
        // A gloss of nothing but spaces counts as none, so it leaves no blank line under the
        // reading.
        if (const std::string_view gloss = base::trim_whitespace(reading.gloss); !gloss.empty())
            text_line(gloss, kSmall, palette.text_muted, rtl);
        if (reading.learned)
            text_line(tr("You chose this before"), kSmall, palette.accent, rtl);
    }
}

// Counted in characters as next_boundary steps over them, not in bytes.
constexpr std::size_t kMaxOwnFormChars = 56;
constexpr float kOwnFormWidth = 150;

// Used both for painting the form and for finding the caret place under a click. The two must
// agree, or a click would land beside the character it points at.
constexpr float kFormSize = 15, kFormPad = 4;

// Turns a byte offset into a count of characters: the caret is kept in bytes, while bidi_caret_x
// takes an index. For a prefix of two two-byte letters the answer is 2, not 4.
std::size_t char_count(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); at = base::utf8::next_boundary(text, at))
        ++n;
    return n;
}

// The width callback for bidi_word_spans. The untyped pointer must lead to a float holding the
// text size; the callers here pass the address of kFormSize.
float measure(std::string_view text, bool rtl, const void* size)
{
    return chrome_text_size(*static_cast<const float*>(size), text, rtl).width;
}

// What the own-form field held after the last frame's edit, while it has the keyboard, and where
// its text was drawn, for the clicks of the next frame.
struct FieldMemory {
    std::string text;
    // A byte offset into text, as the toolkit's own cursor position is.
    std::size_t caret = 0;
    // While false, the next callback takes the field's present content as its starting point
    // instead of comparing it with older text.
    bool known = false;
    std::optional<Rect> box;
    // The screen x of the drawn text's left edge, after any scrolling. Subtracting it from the
    // mouse's x gives the place within the word.
    float text_left = 0;
};

// The byte offset of the caret place nearest to `x` (from the text's left edge) as the word is
// drawn; none for a word drawn as plain text.
std::optional<std::size_t> caret_for_click(std::string_view text, float x)
{
    const std::optional<BidiWord> order = bidi_word_order(text);
    const auto spans = order ? bidi_word_spans(*order, text, measure, &kFormSize) : std::nullopt;
    if (!spans)
        return std::nullopt;
    // A word of n spans has n + 1 caret places, so place 0 is measured before the loop, and k and
    // at then move on together. With places at 40, 25 and 10 and a click at 12, the distances are
    // 28, 13 and 2. The third place wins, which is byte 4 after two two-byte letters. On a tie the
    // earlier place stays.
    std::size_t best_at = 0;
    float distance = std::abs(bidi_caret_x(*order, *spans, 0) - x);
    std::size_t at = 0;
    for (std::size_t k = 1; k <= spans->size(); ++k) {
        at = base::utf8::next_boundary(text, at);
        const float d = std::abs(bidi_caret_x(*order, *spans, k) - x);
        if (d < distance) {
            distance = d;
            best_at = at;
        }
    }
    return best_at;
}

// Passes the same text as both the old and the new state and no key, so only the caret is settled.
// It serves the ends of a selection, which must each be moved on their own.
std::size_t at_stop(std::string_view text, std::size_t at)
{
    return settle_form_field(text, at, FormFieldText{std::string(text), at}, FormFieldKey::None).caret;
}

// Runs after the toolkit handled this frame's keys: a cluster goes whole, and the caret and the
// selection's ends move off the marks to the end of their cluster.
int keep_clusters(ImGuiInputTextCallbackData* data)
{
    // The pointer given to InputText as user data; its type must stay the same in both places.
    auto* memory = static_cast<FieldMemory*>(data->UserData);
    const std::string_view now(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    const std::size_t caret = static_cast<std::size_t>(data->CursorPos);
    // The first call since the field got the keyboard has no earlier state. Taking the present one
    // makes old and new equal, so nothing looks like an edit.
    if (!memory->known) {
        memory->text = std::string(now);
        memory->caret = caret;
        memory->known = true;
    }
    // The toolkit places a click by its own left-to-right layout of the text; the word is drawn
    // as it reads, so the click goes to the place under the pointer there.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && memory->box) {
        // The box is the one noted in the last frame, since this frame's is only known once
        // InputText has returned.
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        if (mouse.x >= memory->box->min.x && mouse.x <= memory->box->max.x && mouse.y >= memory->box->min.y &&
            mouse.y <= memory->box->max.y) {
            if (const auto at = caret_for_click(now, mouse.x - memory->text_left)) {
                // Setting all three to one offset leaves a bare caret without a selection. The
                // memory's caret is set here too, because the return skips the update at the end.
                data->SelectionStart = data->SelectionEnd = data->CursorPos = static_cast<int>(*at);
                memory->caret = *at;
                return 0;
            }
        }
    }
    // With a modifier held, the key is reported as None, so a chord such as Ctrl+Backspace is not
    // taken for the plain key that removes one cluster.
    const bool plain = !ImGui::GetIO().KeyCtrl && !ImGui::GetIO().KeyShift && !ImGui::GetIO().KeyAlt;
    const FormFieldKey key = !plain ? FormFieldKey::None
                             : ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace)) ? FormFieldKey::Backspace
                             : ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete))    ? FormFieldKey::Delete
                                                                                           : FormFieldKey::None;
    // Compares the state before the toolkit's edit with the one after it. The key tells the two
    // ways of deleting apart, which the texts alone may not show.
    const FormFieldText settled = settle_form_field(memory->text, memory->caret, FormFieldText{std::string(now), caret}, key);
    if (settled.text != now) {
        // The buffer is changed through the toolkit's own calls, which keep its length up to date
        // and mark it as changed. Writing to Buf directly would skip both.
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, settled.text.c_str());
        data->SelectionStart = data->SelectionEnd = data->CursorPos = static_cast<int>(settled.caret);
    } else if (data->SelectionStart == data->SelectionEnd) {
        // The text was fine and nothing is selected, so only the caret may need to move. Both ends
        // of the selection follow it, or a selection would appear.
        data->SelectionStart = data->SelectionEnd = data->CursorPos = static_cast<int>(settled.caret);
    } else {
        // With a selection, each end and the caret are settled separately. Setting them all to one
        // place would drop the selection while the user is still making it.
        data->SelectionStart = static_cast<int>(at_stop(now, static_cast<std::size_t>(data->SelectionStart)));
        data->SelectionEnd = static_cast<int>(at_stop(now, static_cast<std::size_t>(data->SelectionEnd)));
        data->CursorPos = static_cast<int>(at_stop(now, caret));
    }
    // A form longer than a word can be is cut, typed or pasted alike.
    const std::string_view held(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    // Steps over at most kMaxOwnFormChars characters. With 60 typed, cut stops after the 56th and
    // the last four go; with exactly 56 it reaches the end and nothing is removed. Cutting at a
    // boundary never splits a character's bytes.
    std::size_t cut = 0;
    for (std::size_t n = 0; n < kMaxOwnFormChars && cut < held.size(); ++n)
        cut = base::utf8::next_boundary(held, cut);
    if (cut < held.size()) {
        data->DeleteChars(static_cast<int>(cut), data->BufTextLen - static_cast<int>(cut));
        const int end = static_cast<int>(cut);
        // Offsets that pointed into the removed tail are pulled back to the new end.
        data->CursorPos = std::min(data->CursorPos, end);
        data->SelectionStart = std::min(data->SelectionStart, end);
        data->SelectionEnd = std::min(data->SelectionEnd, end);
    }
    // Read again from the buffer, because the steps above may have replaced or shortened it. The
    // next call compares against this state.
    memory->text = std::string(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    memory->caret = static_cast<std::size_t>(data->CursorPos);
    return 0;
}

// The field's text at the right edge of its box (scrolled to keep the caret inside when it is
// wider), the hint "My form" while it is empty, and the caret while it has the keyboard.
void paint_form_field(const std::string& text, std::optional<std::size_t> caret, const ThemePalette& palette,
                      FieldMemory& memory)
{
    constexpr float kSize = kFormSize, kPad = kFormPad;
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // A scrolled form reaches past the box on one side, and the clip keeps it inside.
    dl->PushClipRect(lo, hi, true);
    const float mid = (lo.y + hi.y) / 2;
    if (text.empty()) {
        const std::string_view hint = tr("My form");
        const ChromeTextSize size = chrome_text_size(kSize, hint, true);
        // The hint is painted only while the field lacks the keyboard; with it, the caret stands
        // there instead.
        if (!caret)
            chrome_text(dl, kSize, ImVec2(hi.x - kPad - size.width, mid - size.height / 2), palette.text_muted, hint, true);
        note_drawn_text(hint);
    } else {
        const ChromeTextSize size = chrome_text_size(kSize, text, true);
        const float room = hi.x - lo.x - 2 * kPad;
        float right = hi.x - kPad;
        // The caret stands where the character before it ends as drawn: left of an Arabic letter,
        // right of a digit inside the word. Without a right-to-left letter the word reads from
        // the left and so does the caret.
        const std::size_t index = caret ? char_count(std::string_view(text).substr(0, std::min(*caret, text.size()))) : 0;
        // The caret's distance from the text's right edge, since the text is hung from the right.
        // For a text 80 wide with the caret 30 from its left, this is 50. Without a caret the
        // index is 0, the word's start.
        float from_right = 0;
        const std::optional<BidiWord> order = bidi_word_order(text);
        const auto spans = order ? bidi_word_spans(*order, text, measure, &kFormSize) : std::nullopt;
        if (spans)
            from_right = size.width - bidi_caret_x(*order, *spans, index);
        else if (caret)
            from_right = size.width - chrome_text_size(kSize, std::string_view(text).substr(0, std::min(*caret, text.size())), true).width;
        // In a box 150 wide, room is 142. For a text 200 wide with the caret 180 from its right
        // edge, the text moves right by 38, which puts the caret exactly on the left padding.
        if (size.width > room && from_right > room)
            right += from_right - room;
        chrome_text(dl, kSize, ImVec2(right - size.width, mid - size.height / 2), palette.text, text, true);
        note_drawn_text(text);
        // Stored after the scrolling, so that the next frame's click is measured against the text
        // where it really stands.
        memory.text_left = right - size.width;
        if (caret)
            dl->AddLine(ImVec2(right - from_right, mid - size.height / 2), ImVec2(right - from_right, mid + size.height / 2),
                        palette.text);
    }
    // An empty form has no text to measure, so the caret stands at the right edge, where the first
    // Arabic letter will appear.
    if (caret && text.empty())
        dl->AddLine(ImVec2(hi.x - kPad, lo.y + 4), ImVec2(hi.x - kPad, hi.y - 4), palette.text);
    dl->PopClipRect();
}

void own_form_row(AppState& state, TashkeelReviewWord& w, std::vector<TashkeelReviewStep>& steps, const ThemePalette& palette,
                  bool rtl)
{
    const std::string_view typed = base::trim_whitespace(w.own_form);
    // An empty form is not valid, which switches the button off, but it is not a mistake either:
    // the red frame and the message below also ask for some typed text.
    const bool valid = !typed.empty() && proof::apply_form_marks(w.word, typed).has_value();
    // The field starts at the edge its right-to-left text reads from.
    if (rtl)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - kOwnFormWidth));
    ImGui::SetNextItemWidth(kOwnFormWidth);
    // Static because the callback and the click handling need what the last frame left. One is
    // shared by all words, as only the current word's field is drawn.
    static FieldMemory memory;
    // The toolkit's field edits and keeps the caret; the text layer paints what it holds, shaped
    // and right to left, since the toolkit's own drawing knows neither.
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    (void)ImGui::InputText("##tashkeel.ownForm", &w.own_form, ImGuiInputTextFlags_CallbackAlways, keep_clusters, &memory);
    // Popped right after the field, or the texts drawn next by the toolkit would be invisible too.
    ImGui::PopStyleColor();
    const bool active = ImGui::IsItemActive();
    // Tells the canvas that a widget has the keyboard. Once the field loses it, the memory is
    // marked unknown, so the next word's form is not compared with this one's.
    if (active)
        state.canvas->widget_has_keyboard = true;
    else
        memory.known = false;
    record(state, "tashkeel.ownForm");
    // This and the painting below read the last item's rectangle, so no other item may be placed
    // between the field and them.
    memory.box = Rect{{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
    paint_form_field(w.own_form, active ? std::optional<std::size_t>(memory.caret) : std::nullopt, palette, memory);
    // A form that does not fit the word is framed in red the frame it is typed.
    if (!valid && !typed.empty())
        ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), palette.status_red,
                                            ImGui::GetStyle().FrameRounding, 0, 2);
    // The choice shows only in the button's id, not in its label.
    const bool chosen = w.choice == TashkeelChoiceKind::OwnForm;
    const std::array<panes_detail::PaneButton, 1> use{{{chosen ? "tashkeel.useForm:chosen" : "tashkeel.useForm", tr_noop("Use my form"), valid}}};
    if (panes_detail::pane_button_row(state, use, rtl))
        steps.push_back({TashkeelReviewAction::ChooseOwnForm, 0});
    if (!valid && !typed.empty())
        text_line(tr("The form must keep the original letters."), kSmall, palette.text_muted, rtl);
}

void finished_body(AppState& state, const TashkeelReview& review, std::vector<TashkeelReviewStep>& steps,
                   const ThemePalette& palette, bool rtl)
{
    state.widgets.push_back({"tashkeel.status:finished", Rect{}, true, false});
    text_line(tr("Review finished."), kNormal, palette.text, rtl);
    text_line(tashkeel_summary_text(review.words), kNormal, palette.text, rtl);
    gap(6);
    // Adds a step instead of resetting here, since the caller still holds the review.
    if (panes_detail::wide_button(state, "tashkeel.close", tr_noop("Close"), true, rtl))
        steps.push_back({TashkeelReviewAction::Close, 0});
}

void review_body(AppState& state, TashkeelReview& review, std::vector<TashkeelReviewStep>& steps, const ThemePalette& palette,
                 bool rtl, bool case_endings)
{
    // Asked before anything touches the current word: once no word is pending, only the summary is
    // drawn.
    if (!tashkeel_review_pending(review)) {
        finished_body(state, review, steps, palette, rtl);
        return;
    }
    if (review.current >= review.words.size())
        return;
    TashkeelReviewWord& w = review.words[review.current];
    // The index counts from zero and the reader from one: index 4 of 12 words shows as 5 of 12.
    const std::string n = std::to_string(review.current + 1), total = std::to_string(review.words.size());
    const std::array<FillArgument, 2> args{{{"n", n}, {"total", total}}};
    text_line(tr_fill(tr("Word {n} of {total}"), args), kNormal, palette.text, rtl);
    if (review.truncated)
        text_line(tr("More words were found than can be shown. Run it again after applying these."), kSmall, palette.text_muted, rtl);
    // The beta note and the report button belong to words that carry provenance, which the report
    // also reads without a further test.
    if (w.provenance) {
        // The network's readings are not yet as good as the writer's eye.
        text_line(tr("Beta"), kSmall, palette.accent, rtl);
        text_line(case_endings ? tr("Beta: about 1 word in 4 wrong") : tr("Beta: about 1 word in 7 wrong (without case endings)"),
                  kSmall, palette.text_muted, rtl);
        // The reading shown is what the user reports; they see and may edit it before it is kept.
        if (report_problem_button(ReleaseStage::Beta)) {
            // Without a data folder an empty path is passed on.
            const std::optional<std::string> data = proof::product_data_folder();
            local_report_write(state,
                               json::Value::object({{"feature", "diacritization-review"},
                                                    {"word", w.word},
                                                    {"context_before", w.context_before},
                                                    {"context_after", w.context_after},
                                                    {"provenance", *w.provenance}}),
                               data ? *data + "/tashkeel-reports" : std::string());
        }
        record(state, "tashkeel.report");
    }
    gap(4);
    const bool eligible = tashkeel_word_eligible(w);
    // Fetched from the document every frame, so the sentence shown follows edits made while the
    // review is open.
    const std::optional<std::string> paragraph = tashkeel_word_paragraph(state, w);
    if (eligible && paragraph) {
        if (const auto excerpt = review_item_text(*paragraph, w.start, w.end, kContextWords)) {
            (void)review_snippet_label(*excerpt, kSnippet, rtl, palette.accent, palette.text);
            gap(6);
        }
    }
    // Both ranges leave out the current word. At the first word the range before it is empty, so
    // Previous is off; at the last word the same holds for Next.
    const bool before = tashkeel_eligible_between(review, 0, review.current);
    const bool after = tashkeel_eligible_between(review, review.current + 1, review.words.size());
    // A word that can no longer be written gets only the ways onward and out. The return below
    // keeps the readings, the own form and Apply from being drawn for it.
    if (!eligible) {
        state.widgets.push_back({"tashkeel.status:stale", Rect{}, true, false});
        text_line(review.notice ? std::string_view(*review.notice)
                                : tr("This word changed in the document, so nothing was written for it. Go on to the next word."),
                  kNormal, palette.text, rtl);
        gap(6);
        const std::array<panes_detail::PaneButton, 3> row{{{"tashkeel.next", tr_noop("Next"), after},
                                                           {"tashkeel.previous", tr_noop("Previous"), before},
                                                           {"tashkeel.close", tr_noop("Close"), true}}};
        if (const auto clicked = panes_detail::pane_button_row(state, row, rtl)) {
            if (*clicked == "tashkeel.next")
                steps.push_back({TashkeelReviewAction::Next, 0});
            else if (*clicked == "tashkeel.previous")
                steps.push_back({TashkeelReviewAction::Previous, 0});
            else
                steps.push_back({TashkeelReviewAction::Close, 0});
        }
        return;
    }
    state.widgets.push_back({"tashkeel.word:" + w.word, Rect{}, true, false});
    text_line(w.word, kWordSize, palette.text, true);
    if (w.hint) {
        const std::array<FillArgument, 1> prep{{{"prep", *w.hint}}};
        text_line(tr_fill(tr("After «{prep}» (a preposition) a noun is usually in the genitive, often with kasra. Not every noun follows this rule: check it."),
                          prep),
                  kNormal, palette.text, rtl);
    }
    text_line(tr("Nothing is added until you choose. Pick the reading you mean, or leave the word as it is."), kSmall,
              palette.text_muted, rtl);
    gap(2);
    reading_rows(state, w, paragraph, steps, palette, rtl);
    gap(4);
    own_form_row(state, w, steps, palette, rtl);
    if (review.notice)
        text_line(*review.notice, kSmall, palette.text_muted, rtl);
    gap(4);
    // Apply is on only while the word's present choice yields a decision.
    const bool can_apply = word_choice_decision(w).has_value();
    const std::array<panes_detail::PaneButton, 2> decide{{{"tashkeel.apply", tr_noop("Apply to this occurrence"), can_apply},
                                                          {"tashkeel.leave", tr_noop("Leave unchanged"), !w.readings.empty()}}};
    if (const auto clicked = panes_detail::pane_button_row(state, decide, rtl))
        steps.push_back({*clicked == "tashkeel.apply" ? TashkeelReviewAction::Apply : TashkeelReviewAction::LeaveUnchanged, 0});
    const bool can_undo = tashkeel_can_undo(state, review);
    const std::array<panes_detail::PaneButton, 4> move{{{"tashkeel.previous", tr_noop("Previous"), before},
                                                        {"tashkeel.next", tr_noop("Next"), after},
                                                        {"tashkeel.skip", tr_noop("Skip"), true},
                                                        {"tashkeel.undo", tr_noop("Undo"), can_undo}}};
    // The last branch stands for Undo without naming it, so a button added to this row needs its
    // own branch above it.
    if (const auto clicked = panes_detail::pane_button_row(state, move, rtl)) {
        if (*clicked == "tashkeel.previous")
            steps.push_back({TashkeelReviewAction::Previous, 0});
        else if (*clicked == "tashkeel.next")
            steps.push_back({TashkeelReviewAction::Next, 0});
        else if (*clicked == "tashkeel.skip")
            steps.push_back({TashkeelReviewAction::Skip, 0});
        else
            steps.push_back({TashkeelReviewAction::Undo, 0});
    }
    gap(6);
    text_line(tr("Keys while this panel has the focus: Up / Down choose a reading, Enter applies, N next, P previous, S skip, Esc closes."),
              kSmall, palette.text_muted, rtl);
    // The page keys are read by the canvas while the document has the keyboard.
    const std::array<FillArgument, 1> keys{{{"keys", "Ctrl+Alt"}}};
    text_line(tr_fill(tr("From the page: {keys} + arrow keys move between words, Up / Down choose a reading, Enter applies."), keys),
              kSmall, palette.text_muted, rtl);
    gap(4);
    // The close button is the last one drawn, so its step comes after those of the other buttons.
    if (panes_detail::wide_button(state, "tashkeel.close", tr_noop("Close"), true, rtl))
        steps.push_back({TashkeelReviewAction::Close, 0});
}

// The pane's keys, while it has the keyboard and its text field does not.
void pane_keys(const TashkeelReview& review, std::vector<TashkeelReviewStep>& steps)
{
    // While a text field wants input the pane reads no keys at all; otherwise typing an s into the
    // own form would skip the word.
    if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) || ImGui::GetIO().WantTextInput ||
        review.current >= review.words.size())
        return;
    const ImGuiIO& io = ImGui::GetIO();
    // Chords with Ctrl or the system key are left alone.
    if (io.KeyCtrl || io.KeySuper)
        return;
    const TashkeelReviewWord& w = review.words[review.current];
    const std::size_t n = w.readings.size();
    // None when the choice is of another kind or its index lies past the readings, so the arrows
    // then start from an end of the list.
    const std::optional<std::size_t> sel =
        w.choice == TashkeelChoiceKind::Reading && w.reading < n ? std::optional(w.reading) : std::nullopt;
    // The false turns key repeat off: a key held down acts once.
    const auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); };
    if (n > 0 && pressed(ImGuiKey_DownArrow))
        steps.push_back({TashkeelReviewAction::ChooseReading, sel ? std::min(*sel + 1, n - 1) : 0});
    // With four readings and none chosen, Up goes to 3 and Down to 0. At 0, Up stays there; the
    // list does not wrap around.
    if (n > 0 && pressed(ImGuiKey_UpArrow))
        steps.push_back({TashkeelReviewAction::ChooseReading, sel && *sel > 0 ? *sel - 1 : sel ? 0 : n - 1});
    if (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter))
        steps.push_back({TashkeelReviewAction::Apply, 0});
    // The letter keys come as typed characters: no text field of the pane takes them now.
    for (const ImWchar c : io.InputQueueCharacters) {
        // Each character queued in this frame adds its own step, so two quick presses of n move on
        // twice.
        if (c == 'n' || c == 'N')
            steps.push_back({TashkeelReviewAction::Next, 0});
        else if (c == 'p' || c == 'P')
            steps.push_back({TashkeelReviewAction::Previous, 0});
        else if (c == 's' || c == 'S')
            steps.push_back({TashkeelReviewAction::Skip, 0});
    }
    if (pressed(ImGuiKey_Escape))
        steps.push_back({TashkeelReviewAction::Close, 0});
}

}

// Looks at the status alone. A pending word therefore keeps the review open even when it can no
// longer be written, until something changes its status.
bool tashkeel_review_pending(const TashkeelReview& review)
{
    for (const TashkeelReviewWord& w : review.words)
        if (w.status == TashkeelWordStatus::Pending)
            return true;
    return false;
}

// The range takes in from and leaves out to, and is also cut at the end of the words. An empty
// range, or one starting past the end, gives false.
bool tashkeel_eligible_between(const TashkeelReview& review, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to && i < review.words.size(); ++i)
        if (tashkeel_word_eligible(review.words[i]))
            return true;
    return false;
}

// The word names its paragraph by its place among the story's paragraphs, so the paths are listed
// afresh and indexed. A place past the end or a path that leads to no paragraph gives none. The
// text is returned as a copy.
std::optional<std::string> tashkeel_word_paragraph(const AppState& state, const TashkeelReviewWord& w)
{
    const std::vector<doc::BlockPath> paths = doc::story_paragraph_paths(state.session.document, w.story);
    if (w.para >= paths.size())
        return std::nullopt;
    const doc::Paragraph* p = doc::paragraph_at(state.session.document, w.story, paths[w.para]);
    return p ? std::optional<std::string>(p->text()) : std::nullopt;
}

// Undo is offered only while the last apply is still the newest change. Both numbers noted then
// must match: with depth 5 and revision 40 noted, a session at depth 5 and revision 41 gives
// false.
bool tashkeel_can_undo(const AppState& state, const TashkeelReview& review)
{
    return review.last_apply && review.last_apply->undo_depth == state.session.undo_stack.size() &&
           review.last_apply->revision == state.session.revision;
}

// Without any review state the pane is closed. A notice or a running job opens it whichever window
// the review itself uses.
bool diacritics_review_pane_open(const AppState& state)
{
    const TashkeelReviewState* shared = tashkeel_review_state(state);
    // A review in the large window leaves the pane to the network's progress and the notices.
    return shared && ((shared->review && shared->review->compact) || shared->notice || shared->job);
}

void diacritics_review_pane(AppState& state)
{
    TashkeelReviewState& shared = tashkeel_review_state(state);
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    const std::string_view title = shared.review || shared.job ? tr_noop("Tashkeel review") : tr_noop("Tashkeel");
    if (side_pane_header(state, kPaneId, title)) {
        // The keyboard goes back to the page only if a review was open. This is asked before the
        // reset, which clears the state.
        if (shared.review)
            state.canvas_focus_request = true;
        reset_tashkeel_review(state);
        return;
    }
    // A running job comes before a review or a notice that may be there at the same time.
    if (shared.job) {
        job_body(state, *shared.job, palette, rtl);
        return;
    }
    if (!shared.review) {
        if (shared.notice) {
            state.widgets.push_back({"tashkeel.status:notice", Rect{}, true, false});
            text_line(*shared.notice, kNormal, palette.text, rtl);
            gap(6);
            // Closing a notice drops just the notice; the rest of the review state stays.
            if (panes_detail::wide_button(state, "tashkeel.close", tr_noop("Close"), true, rtl))
                shared.notice.reset();
        }
        return;
    }
    std::vector<TashkeelReviewStep> steps;
    review_body(state, *shared.review, steps, palette, rtl, shared.case_endings);
    if (shared.review)
        pane_keys(*shared.review, steps);
    // Run last because a step such as Close can change the very review that the drawing above was
    // reading.
    run_tashkeel_review_steps(state, steps);
}

}
