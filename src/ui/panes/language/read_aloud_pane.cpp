// The Read Aloud pane and the frame step that keeps the window in time with the speech.

#include "ui/panes/language/read_aloud_pane.h"

#include "base/thread.h"
#include "doc/story.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/chrome/status_bar.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace calvera::ui {

// One answer of a worker thread: set once by the worker, read without waiting by the frame.
template <typename T>
struct WorkerAnswer {
    // Held by each side just long enough to move the value in or out, so a frame is not held up by
    // the listing itself.
    std::mutex mutex;
    // Empty until the worker has finished, which is how `take_answer` tells a running job from a
    // finished one whose list happens to be empty.
    std::optional<T> value;
};

// What reading the document's languages was asked for: the document as it stood and the story
// the caret was in.
struct ReadingDocumentKey {
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    // Moving the caret within one story leaves the key equal and starts no new listing; moving it
    // into another story does.
    doc::StoryRef story;

    friend bool operator==(const ReadingDocumentKey&, const ReadingDocumentKey&) = default;
};

struct ReadAloudPaneMemory {
    // Start of the spoken range the caret was last moved to, as the reader gave it and before
    // clamping. One range therefore moves the caret once, and the user may put the caret elsewhere
    // until the next range begins.
    std::optional<doc::Pos> last_followed;
    std::optional<std::string> last_error;
    std::map<std::string, RateDrag, std::less<>> drags;  // by slider id

    std::vector<engine::VoiceInfo> voices;
    // Set at the first attempt, even when the thread did not start, so a failure is not retried
    // every frame. From then on a listing starts on the refresh button alone.
    bool voices_requested = false;
    // Non-null from the start of a listing until its answer is taken. The worker shares ownership,
    // so the answer stays valid for whichever side lets go last.
    std::shared_ptr<WorkerAnswer<std::vector<engine::VoiceInfo>>> voices_pending;

    std::vector<std::string> languages;
    // The document state `languages` was read from; the list is shown only while this equals the
    // present key.
    std::optional<ReadingDocumentKey> languages_key;
    // The state the latest worker was started for. It does not change while a worker is pending,
    // so when the answer arrives it can be copied to `languages_key` and the list is tied to the
    // document it describes.
    std::optional<ReadingDocumentKey> languages_requested;
    std::shared_ptr<WorkerAnswer<std::vector<std::string>>> languages_pending;
};

namespace {

using panes_detail::gap;
using panes_detail::im;
using panes_detail::text_line;

constexpr std::string_view kPaneId = "read_aloud_pane";
constexpr std::string_view kWorkerName = "read-aloud-settings";
constexpr float kRowHeight = 30;
constexpr float kLabelSize = 12;
constexpr float kStatusSize = 13;
constexpr float kVoiceBoxWidth = 220;
constexpr float kMinRate = 0.5f;
constexpr float kMaxRate = 3.0f;
constexpr float kRateStep = 0.05f;

// Makes the pane's memory on first use, so it needs a mutable state. `read_aloud_wants_frame` has
// a const state and looks at `state.panes` directly.
ReadAloudPaneMemory& memory(AppState& state)
{
    PaneMemory& panes = pane_memory(state);
    if (!panes.read_aloud)
        panes.read_aloud = std::make_shared<ReadAloudPaneMemory>();
    return *panes.read_aloud;
}

// Null while the session has no reader, so callers test it before use.
engine::ReadAloudController* reader(const AppState& state) { return state.session.read_aloud.get(); }

// Sends a command through the common dispatch and turns a failure into a notice. The result is not
// passed on: callers that need to know what happened look at the reader again.
void run(AppState& state, std::string_view id, json::Value params)
{
    TabResult result = dispatch_command(state, id, params);
    if (!result)
        show_notice(state, result.error());
}

// JSON has no number for infinity or NaN, so such a rate goes out as a default-constructed value
// instead.
json::Value rate_json(float rate) { return std::isfinite(rate) ? json::Value(static_cast<double>(rate)) : json::Value(); }

struct SpeechSnapshot {
    engine::ReadingStatus status = engine::ReadingStatus::Stopped;
    std::size_t count = 0;
    std::size_t index = 0;
    float rate = 1.0f;
};

// Copies the four fields under one lock, so that count and index belong to the same moment. The
// lock is gone on return, before anything is drawn or any command runs.
SpeechSnapshot speech_snapshot(const engine::ReadAloudController& controller)
{
    engine::SpeechState& shared = *controller.state();
    std::lock_guard lock(shared.mutex);
    return {shared.status, shared.sentences.size(), shared.index, shared.rate};
}

// The transport buttons draw their own symbols, which point the other way when the row mirrors.
enum class Transport : std::uint8_t { Previous, PlayPause, Next, Stop };

void paint_transport(ImDrawList* dl, Transport kind, bool playing, const Rect& r, ImU32 colour, bool rtl)
{
    const float cx = (r.min.x + r.max.x) / 2, cy = (r.min.y + r.max.y) / 2;
    // Half the symbol's height. A button 30 high and at least as wide gives 8.4, so the triangles
    // stand 16.8 tall.
    const float h = std::min(r.height(), r.width()) * 0.28f;
    // A triangle pointing forward (to the right, or to the left when mirrored) centred at x.
    auto triangle = [&](float x, bool forward) {
        // Mirroring flips both directions: forward is +1 in a left-to-right row and -1 in a
        // right-to-left one, and backward is the opposite.
        const float dir = (forward != rtl) ? 1.0f : -1.0f;
        dl->AddTriangleFilled(ImVec2(x - dir * h * 0.8f, cy - h), ImVec2(x - dir * h * 0.8f, cy + h),
                              ImVec2(x + dir * h * 0.8f, cy), colour);
    };
    auto bar = [&](float x) { dl->AddRectFilled(ImVec2(x - h * 0.18f, cy - h), ImVec2(x + h * 0.18f, cy + h), colour); };
    // Moves the bar to the other side of the triangle when mirrored. For "previous" the bar lies
    // 0.9 h left of the centre normally and 0.9 h right of it in a mirrored row, always at the
    // triangle's tip.
    const float side = rtl ? -1.0f : 1.0f;
    switch (kind) {
    case Transport::Previous:
        bar(cx - side * h * 0.9f);
        triangle(cx + side * h * 0.1f, false);
        break;
    case Transport::Next:
        triangle(cx - side * h * 0.1f, true);
        bar(cx + side * h * 0.9f);
        break;
    case Transport::PlayPause:
        if (playing) {
            bar(cx - h * 0.45f);
            bar(cx + h * 0.45f);
        } else {
            triangle(cx, true);
        }
        break;
    case Transport::Stop:
        dl->AddRectFilled(ImVec2(cx - h * 0.8f, cy - h * 0.8f), ImVec2(cx + h * 0.8f, cy + h * 0.8f), colour, 1);
        break;
    }
}

// Previous, play or pause, next and stop, in reading order (mirrored for the Arabic interface).
void transport_row(AppState& state, const SpeechSnapshot& speech, const ThemePalette& palette, bool rtl)
{
    struct Button {
        Transport kind;
        std::string_view key;
        std::string_view label;
        std::string_view command;
    };
    const bool playing = speech.status == engine::ReadingStatus::Playing;
    const std::array<Button, 4> buttons = {{
        {Transport::Previous, "previous", tr_noop("Previous sentence"), "readAloud.previous"},
        {Transport::PlayPause, "playPause", playing ? tr_noop("Pause") : tr_noop("Play"), "readAloud.playPause"},
        {Transport::Next, "next", tr_noop("Next sentence"), "readAloud.next"},
        {Transport::Stop, "stop", tr_noop("Stop"), "readAloud.stop"},
    }};
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // Four equal buttons with three gaps between them: a width of 248 with a spacing of 8 gives
    // (248 - 24) / 4 = 56.
    const float each = (width - spacing * 3) / 4;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Kept until the row is complete, so that a command cannot change or close the reader while
    // its buttons are still being drawn from the snapshot.
    std::optional<std::string_view> clicked;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Button& button = buttons[i];
        // The first button starts at the reading edge. With width 248, buttons of 56 and spacing
        // 8, the first two lie at 0 and 64 from the left, or at 192 and 128 when mirrored.
        const float x = rtl ? origin.x + width - (static_cast<float>(i) + 1) * each - static_cast<float>(i) * spacing
                            : origin.x + static_cast<float>(i) * (each + spacing);
        const Rect rect{{x, origin.y}, {x + each, origin.y + kRowHeight}};
        ImGui::SetCursorScreenPos(im(rect.min));
        // The id is built from the fixed key rather than the label, so it stays the same when the
        // label switches between Play and Pause or is translated.
        const std::string id = "readAloud:" + std::string(button.key);
        if (ImGui::Button(("##" + id).c_str(), ImVec2(each, kRowHeight)))
            clicked = button.command;
        const std::string_view label = tr(button.label);
        note_drawn_text(label);
        if (ImGui::IsItemHovered())
            show_tooltip(label, rtl);
        paint_transport(dl, button.kind, playing, rect, palette.text, rtl);
        state.widgets.push_back({id, rect, true, button.kind == Transport::PlayPause && playing});
    }
    // In a mirrored row the last button drawn is the leftmost, and every button was placed by
    // hand. The cursor is therefore set under the row again, and the dummy item makes the window's
    // layout count that space.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + kRowHeight));
    ImGui::Dummy(ImVec2(width, ImGui::GetStyle().ItemSpacing.y));
    if (clicked)
        run(state, *clicked, json::Value::object());
}

// The speed slider: its label above it, the value stepped by 0.05. A new rate only when a drag
// ended or the value was typed or keyed in this frame.
std::optional<float> rate_slider(AppState& state, const std::string& id, float rate, const ThemePalette& palette, bool rtl)
{
    ReadAloudPaneMemory& mem = memory(state);
    // This adds an entry for an idle slider too. It is erased again below unless a drag is going
    // on, so between frames the map keeps entries for held sliders only.
    RateDrag& drag = mem.drags[id];
    // During a drag the reader still has the old rate, and showing that one would pull the knob
    // back in every frame.
    float value = drag.dragging.value_or(rate);
    text_line(tr("Speed"), kLabelSize, palette.text_muted, rtl);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    const bool edited = ImGui::SliderFloat(("##" + id).c_str(), &value, kMinRate, kMaxRate, "%.2f\xC3\x97");
    // Snaps to the step, then keeps the range: 1.237 / 0.05 is 24.74, which rounds to 25 and gives
    // 1.25. The clamp also covers a typed value, since ImGui lets typed input go past the slider's
    // ends: 5 becomes 3.
    value = std::clamp(std::round(value / kRateStep) * kRateStep, kMinRate, kMaxRate);
    const bool released = ImGui::IsItemDeactivated() && drag.dragging.has_value();
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    state.widgets.push_back({id, Rect{{lo.x, lo.y}, {hi.x, hi.y}}, true, false});
    const auto committed = slider_commit(drag, value, ImGui::IsItemActive(), released, edited);
    // Has to come after `slider_commit`, because `drag` refers into the map and the erase destroys
    // it.
    if (!drag.dragging)
        mem.drags.erase(id);
    return committed;
}

// The voice box of one language: "Automatic" and the installed voices that speak it.
void voice_box(AppState& state, std::string_view tag, const std::optional<engine::LanguageVoice>& choice,
               const std::vector<engine::VoiceInfo>& matching, bool rtl)
{
    // Stays null when no voice was chosen or the chosen one is not in `matching`; both cases show
    // "Automatic". Otherwise it points into `matching`, which lets the rows below compare
    // addresses.
    const engine::VoiceInfo* chosen = nullptr;
    if (choice && choice->voice) {
        for (const engine::VoiceInfo& voice : matching)
            if (voice.id == *choice->voice)
                chosen = &voice;
    }
    const std::string_view automatic = tr("Automatic");
    note_drawn_text(automatic);
    const std::string closed = chosen ? widget_label(chosen->name, false) : widget_label(automatic, rtl);
    const std::string id = "readAloud.voice:" + std::string(tag);
    const float width = std::min(kVoiceBoxWidth, ImGui::GetContentRegionAvail().x);
    // Aligns the box to the right edge: with 300 available and a box of 220 the cursor moves 80 to
    // the right.
    if (rtl)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - width);
    ImGui::SetNextItemWidth(width);
    // Two levels: the outer optional says whether a row was clicked in this frame, the inner one
    // is empty for "Automatic" and holds the voice's id otherwise.
    std::optional<std::optional<std::string>> picked;
    const bool open = ImGui::BeginCombo(("##" + id).c_str(), closed.c_str());
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    state.widgets.push_back({id, Rect{{lo.x, lo.y}, {hi.x, hi.y}}, true, false});
    if (open) {
        if (ImGui::Selectable((widget_label(automatic, rtl) + "##automatic").c_str(), !chosen))
            picked = std::optional<std::string>();
        for (const engine::VoiceInfo& voice : matching) {
            // The part after "##" is not drawn but counts in ImGui's id, so two voices with the
            // same name remain separate rows.
            if (ImGui::Selectable((widget_label(voice.name, false) + "##" + voice.id).c_str(), chosen == &voice))
                picked = voice.id;
        }
        ImGui::EndCombo();
    }
    if (!picked)
        return;
    json::Value params = json::Value::object({{"lang", std::string(tag)}});
    // The automatic choice is the voice left out: the reader then picks one for the language.
    params.set("voice", *picked ? json::Value(**picked) : json::Value());
    run(state, "readAloud.voice", std::move(params));
}

// Gives nothing both when no job is pending and when the job is unfinished. After a value comes
// back the caller must reset `pending`: a moved-from optional still counts as filled, and the next
// call would return an emptied value as a fresh answer.
template <typename T>
std::optional<T> take_answer(std::shared_ptr<WorkerAnswer<T>>& pending)
{
    if (!pending)
        return std::nullopt;
    std::lock_guard lock(pending->mutex);
    std::optional<T> value = std::move(pending->value);
    return value;
}

// Starts a listing when none has been asked for or a refresh is wanted, and collects a finished
// one. One worker runs at a time, so a refresh pressed during a listing starts nothing.
void poll_voice_listing(ReadAloudPaneMemory& mem, bool refresh)
{
    if (!mem.voices_pending && (!mem.voices_requested || refresh)) {
        mem.voices_requested = true;
        auto answer = std::make_shared<WorkerAnswer<std::vector<engine::VoiceInfo>>>();
        // The worker captures just the shared answer and no reference to the pane's memory, which
        // may therefore go away while it runs. It builds the list before taking the lock.
        if (base::spawn_thread(std::string(kWorkerName), [answer] {
                std::vector<engine::VoiceInfo> voices = engine::list_installed_voices();
                std::lock_guard lock(answer->mutex);
                answer->value = std::move(voices);
            }))
            mem.voices_pending = answer;
    }
    // The old list stays in use until the new one is in, so the voice boxes do not empty during a
    // refresh.
    if (auto voices = take_answer(mem.voices_pending)) {
        mem.voices = std::move(*voices);
        mem.voices_pending.reset();
    }
}

ReadingDocumentKey document_key(const AppState& state)
{
    return {state.session.generation, state.session.revision, state.session.selection.focus.story};
}

// The languages shown: the last list when it belongs to the document as it is; none while the
// list for a changed document is being made.
const std::vector<std::string>* poll_document_languages(AppState& state, ReadAloudPaneMemory& mem)
{
    // The finished answer is taken before the key is compared. If revision 7 was asked for and the
    // document is now at 9, the list is filed under 7, a worker for 9 starts below, and this call
    // returns null.
    if (auto languages = take_answer(mem.languages_pending)) {
        mem.languages = std::move(*languages);
        mem.languages_key = mem.languages_requested;
        mem.languages_pending.reset();
    }
    const ReadingDocumentKey key = document_key(state);
    // While a worker runs, further edits start no second one; the next request uses whatever state
    // the document has by then, and the revisions in between are skipped.
    if (!mem.languages_pending && mem.languages_requested != key) {
        mem.languages_requested = key;
        auto answer = std::make_shared<WorkerAnswer<std::vector<std::string>>>();
        // The worker gets its own document object and story by capture, not a reference to the
        // state, which the interface thread goes on changing.
        if (base::spawn_thread(std::string(kWorkerName), [answer, document = state.session.document, story = key.story] {
                std::vector<std::string> languages = engine::document_languages(document, story);
                std::lock_guard lock(answer->mutex);
                answer->value = std::move(languages);
            }))
            mem.languages_pending = answer;
    }
    // The pointer leads into the pane's memory and holds until the next finished listing replaces
    // the list, so callers use it within the frame.
    return mem.languages_key == key ? &mem.languages : nullptr;
}

// Drawn both by the pane and by the Options. Voices are polled before the languages are known, so
// that both workers can run side by side; until the languages are in, the refresh button is all
// that shows.
void voices_block(AppState& state, engine::ReadAloudController& controller, const ThemePalette& palette, bool rtl)
{
    ReadAloudPaneMemory& mem = memory(state);
    const bool refresh = panes_detail::wide_button(state, "readAloud:refreshVoices", tr_noop("Refresh voices"), true, rtl);
    poll_voice_listing(mem, refresh);
    const std::vector<std::string>* languages = poll_document_languages(state, mem);
    if (!languages)
        return;
    const auto choices = controller.language_voices();
    const float global_rate = controller.rate();
    for (const std::string& tag : *languages) {
        const auto choice = engine::voice_choice_for_language(choices, tag);
        // A language without a choice of its own shows the reader's general rate.
        const float rate = choice ? choice->rate : global_rate;
        gap(4);
        text_line(language_display_name(tag), kLabelSize + 1, palette.text, rtl);
        std::vector<engine::VoiceInfo> matching;
        for (const engine::VoiceInfo& voice : mem.voices)
            if (engine::same_primary_language(voice.language, tag))
                matching.push_back(voice);
        voice_box(state, tag, choice, matching, rtl);
        if (matching.empty())
            text_line(tr("No voice installed for this language"), kLabelSize, palette.text_muted, rtl);
        // The tag in the id gives each language's slider its own drag memory. The command carries
        // the language and the rate without a voice, just as the voice box sends a voice without a
        // rate.
        if (const auto committed = rate_slider(state, "readAloud.speed:" + tag, rate, palette, rtl))
            run(state, "readAloud.voice", json::Value::object({{"lang", tag}, {"rate", rate_json(*committed)}}));
    }
}

// Compares story, path and offset, so a bare caret counts as empty and "Read selection" is
// disabled for it.
bool selection_empty(const engine::Selection& selection)
{
    return selection.anchor.story == selection.focus.story && selection.anchor.path == selection.focus.path &&
           selection.anchor.off == selection.focus.off;
}

}

bool read_aloud_pane_open(const AppState& state)
{
    const engine::ReadAloudController* controller = reader(state);
    return controller && controller->open;
}

std::string reading_status_text(engine::ReadingStatus status, std::size_t count, std::size_t index)
{
    switch (status) {
    case engine::ReadingStatus::Playing:
        // The index counts from 0: index 2 of 12 reads "3 / 12". The minimum keeps an index that
        // has already run past the end at "12 / 12".
        return std::string(tr("Sentence")) + " " + std::to_string(std::min(count, index + 1)) + " / " +
               std::to_string(count);
    case engine::ReadingStatus::Stopped:
        // An index at or past the count means that the last sentence was passed. With no sentences
        // at all the text is "Stopped", since 0 >= 0 alone would wrongly say "Finished".
        return std::string(count >= 1 && index >= count ? tr("Finished") : tr("Stopped"));
    case engine::ReadingStatus::Paused:
        break;
    }
    return std::string(tr("Paused"));
}

std::string missing_voice_text(std::string_view tag)
{
    std::string text(tr("No {language} voice is installed. Add one in your system speech settings."));
    const std::string name = language_display_name(tag);
    constexpr std::string_view kSlot = "{language}";
    // Replaces the slot wherever a translation has it, even more than once. The search goes on
    // behind the inserted name, so text within the name is not searched again.
    for (std::size_t at = text.find(kSlot); at != std::string::npos; at = text.find(kSlot, at + name.size()))
        text.replace(at, kSlot.size(), name);
    return text;
}

// Dragging from 1.0 to 1.5 returns nothing while the slider is held and stores each value; the
// frame of the release returns 1.5 once and clears the memory. A change with the slider not held
// is returned at once.
std::optional<float> slider_commit(RateDrag& drag, float value, bool active, bool released, bool edited)
{
    if (released || (edited && !active)) {
        drag.dragging.reset();
        return value;
    }
    if (active)
        drag.dragging = value;
    return std::nullopt;
}

// Needs a reader but not an open one, so voices can be set up while nothing is being read.
void read_aloud_voices_section(AppState& state)
{
    if (engine::ReadAloudController* controller = reader(state))
        voices_block(state, *controller, current_palette(state), panes_detail::panes_mirrored(state));
}

void read_aloud_pane(AppState& state)
{
    engine::ReadAloudController* controller = reader(state);
    if (!controller || !controller->open)
        return;
    // Closing the pane goes through the stop command. The pane has no open flag of its own, as
    // `read_aloud_pane_open` follows the reader's.
    if (side_pane_header(state, kPaneId, tr_noop("Read Aloud"))) {
        run(state, "readAloud.stop", json::Value::object());
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    using panes_detail::wide_button;
    const bool has_selection = !selection_empty(state.session.selection);
    if (wide_button(state, "readAloud:selection", tr_noop("Read selection"), has_selection, rtl))
        run(state, "review.readAloud", json::Value::object({{"scope", "selection"}}));
    if (wide_button(state, "readAloud:caret", tr_noop("Read from caret"), true, rtl))
        run(state, "review.readAloud", json::Value::object({{"scope", "caret"}}));
    if (wide_button(state, "readAloud:document", tr_noop("Read document"), true, rtl))
        run(state, "review.readAloud", json::Value::object({{"scope", "document"}}));
    // A command above may have closed the reader.
    if (!read_aloud_pane_open(state))
        return;
    ImGui::Separator();

    // Taken after the buttons above have run their commands, so the row shows the state they left.
    const SpeechSnapshot speech = speech_snapshot(*controller);
    transport_row(state, speech, palette, rtl);
    // The row's own commands may have closed the reader too, which is why this is asked again
    // before more of it is drawn.
    if (!read_aloud_pane_open(state))
        return;
    const std::string status = reading_status_text(speech.status, speech.count, speech.index);
    text_line(status, kStatusSize, palette.text, rtl);
    // The record carries the status text in its name; its rectangle is empty, so it marks no place
    // on screen.
    state.widgets.push_back({"readAloud.status:" + status, Rect{}, true, false});
    for (const std::string& tag : controller->missing_languages())
        text_line(missing_voice_text(tag), kLabelSize, palette.text_muted, rtl);

    gap(4);
    if (const auto committed = rate_slider(state, "readAloud.speed", speech.rate, palette, rtl))
        run(state, "readAloud.speed", json::Value::object({{"value", rate_json(*committed)}}));
    // The boxes show copies; the reader's options change only through its commands.
    bool follow = controller->follow_text;
    if (panes_detail::pane_check_box(state, "readAloud:follow", tr("Follow text"), {}, follow, rtl))
        run(state, "readAloud.follow", json::Value::object({{"value", follow}}));
    bool skip = controller->skip_citations;
    if (panes_detail::pane_check_box(state, "readAloud:skipCitations", tr("Skip citations & bibliography"), {}, skip,
                                     rtl))
        run(state, "readAloud.skipCitations", json::Value::object({{"value", skip}}));
    if (!read_aloud_pane_open(state))
        return;
    ImGui::Separator();
    voices_block(state, *controller, palette, rtl);
    if (const auto error = controller->last_error()) {
        gap(4);
        text_line(*error, kLabelSize, palette.status_red, rtl);
    }
}

// Runs whether or not the pane is drawn: errors first, then the caret. The error step comes before
// the "Follow text" test, so errors are reported with following turned off as well.
void pump_read_aloud(AppState& state)
{
    ReadAloudPaneMemory& mem = memory(state);
    engine::ReadAloudController* controller = reader(state);
    if (!controller || !controller->open) {
        // Without this, reading the same sentence again after closing the reader would look
        // already followed, and the caret would stay put.
        mem.last_followed.reset();
        return;
    }
    // Each distinct speech error reaches the status line once.
    if (auto error = controller->last_error(); error && error != mem.last_error) {
        mem.last_error = error;
        show_notice(state, *error);
    }
    if (!controller->follow_text)
        return;
    const auto range = controller->follow_range();
    if (!range) {
        mem.last_followed.reset();
        return;
    }
    if (mem.last_followed == range->first)
        return;
    // The range was made from the document as the reader knew it. An edit since then may have
    // shortened the paragraph, so the position is brought within the present text.
    const doc::Pos start = doc::clamp_pos(state.session.document, range->first);
    // Both ends are the same position, so a selection the user had is replaced by a bare caret.
    state.session.selection = engine::Selection{start, start};
    state.canvas->reveal_caret = true;
    // Stores the reader's own position, not the clamped one. The comparison above uses the
    // reader's too, and storing `start` would make a clamped range look new in every frame.
    mem.last_followed = range->first;
}

// With the reader open but paused or stopped, and no listing pending, the answer is false and the
// window may rest.
bool read_aloud_wants_frame(const AppState& state)
{
    const engine::ReadAloudController* controller = reader(state);
    if (!controller || !controller->open)
        return false;
    if (controller->status() == engine::ReadingStatus::Playing)
        return true;
    const ReadAloudPaneMemory* mem = state.panes ? state.panes->read_aloud.get() : nullptr;
    return mem && (mem->voices_pending || mem->languages_pending);
}

// Does not depend on "Follow text": the spoken range is given to the canvas even when the caret
// stays where it is.
std::optional<std::pair<doc::Pos, doc::Pos>> spoken_range_for_canvas(const AppState& state)
{
    const engine::ReadAloudController* controller = reader(state);
    if (!controller || !controller->open)
        return std::nullopt;
    const auto range = controller->follow_range();
    if (!range)
        return std::nullopt;
    return std::pair{doc::clamp_pos(state.session.document, range->first),
                     doc::clamp_pos(state.session.document, range->second)};
}

}
