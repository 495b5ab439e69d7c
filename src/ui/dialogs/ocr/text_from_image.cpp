/*
 * Reads the text out of a picture and inserts it into the document once the user has seen and
 * perhaps corrected it. A start takes the selected picture, or asks for a file, and hands it to a
 * background worker; the dialog polls that worker every frame, shows its text and confidence, and
 * runs the insert command on request. All steps share one OcrFlow held by the application state.
 * It remembers the document state and selection the request was made for, and an answer is
 * dropped, or an insert refused, once these have changed.
 */
#include "ui/dialogs/ocr/text_from_image.h"

#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/edit/ocr_text.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::ui {

namespace {

constexpr float kContentMaxWidth = kTextFromImageWidth;
constexpr float kContentMinWidth = 240;
constexpr float kContentMargin = 40;
constexpr float kTextFieldLines = 8;
constexpr float kButtonHeight = 28;
constexpr float kButtonMinWidth = 84;

bool blank(std::string_view text) { return base::trim_whitespace(text).empty(); }

// A null object, a missing key and a value that is no string all give the fallback.
std::string text_or(const json::Value* object, std::string_view key, std::string_view fallback)
{
    const json::Value* v = object ? object->get(key) : nullptr;
    return v && v->is_string() ? std::string(v->str()) : std::string(fallback);
}

// The picture whose object character the selection covers exactly, with its media key.
std::optional<std::string> selected_picture_media(const engine::Session& session)
{
    const auto [start, end] = engine::selection_range(session.selection);
    // The object character takes three offsets, so a selection from 5 to 8 matches, while 5 to 9
    // or one that crosses into another paragraph does not. An inline object that is not an image
    // also gives no result further down.
    if (start.story != end.story || start.path != end.path || end.off != start.off + 3)
        return std::nullopt;
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, start.off) : nullptr;
    const auto* image = object ? std::get_if<doc::InlineObject::Image>(&object->value) : nullptr;
    if (!image)
        return std::nullopt;
    return image->media;
}

// Closes the window only if it is this flow's own; another dialog that has taken its place stays
// open.
void close_window(AppState& state)
{
    if (state.dialog && state.dialog->kind == kTextFromImageDialog)
        state.dialog.reset();
}

// The flow ends: nothing runs and nothing is waited for.
void finish(OcrFlow& flow)
{
    // The reset comes first since it signals a running worker to stop. With active false
    // afterwards, polling leaves the flow alone until the next job starts.
    ocr_flow_reset(flow);
    flow.active = false;
    flow.request.reset();
    flow.from_picture = false;
    flow.editing = false;
}

float button_width(const std::string& label)
{
    // The third argument makes the toolkit leave out what follows "##" in the label, so the id
    // does not widen the button.
    return std::max(kButtonMinWidth,
                    ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2);
}

// The editable text: shaped lines, each from the edge its script reads from, until a click gives
// the field the keyboard; the toolkit's own field cannot shape Arabic or set it right to left.
void recognised_text_field(AppState& state, OcrFlow& flow, float width, bool rtl_text)
{
    const ThemePalette palette = current_palette(state);
    const float line_height = ImGui::GetTextLineHeightWithSpacing();
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    // Both the drawn view and the editing field use this height, so the dialog does not jump when
    // one replaces the other.
    const float height = kTextFieldLines * line_height + 2 * padding.y;
    if (!flow.editing) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The button only catches the click; the drawing goes on top of it. The editing field
        // appears on the next frame, since this branch still draws the view and returns.
        if (ImGui::InvisibleButton("##ocr.text", ImVec2(width, height)))
            flow.editing = true;
        record_dialog_control(state, "ocr.text");
        if (ImGui::IsItemHovered())
            ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 end(at.x + width, at.y + height);
        dl->AddRectFilled(at, end, palette.input_fill, ImGui::GetStyle().FrameRounding);
        dl->AddRect(at, end, palette.input_border, ImGui::GetStyle().FrameRounding);
        dl->PushClipRect(at, end, true);
        const float size = ImGui::GetFontSize();
        float y = at.y + padding.y;
        std::string_view rest = flow.text;
        // Lines that start below the box are not drawn, and the clip rectangle cuts those that
        // reach past its edges.
        while (y < end.y) {
            // For the last line cut is npos: substr then takes all that is left, and the loop
            // stops before remove_prefix could be given npos + 1.
            const std::size_t cut = rest.find('\n');
            const std::string_view line = rest.substr(0, cut);
            if (!blank(line)) {
                // A line with no letters of another script, such as one of digits alone, follows
                // the direction of the whole text. A line in Latin letters inside an Arabic text
                // still starts at the left.
                const bool rtl = ocr::is_mostly_arabic(line) || (rtl_text && !ocr::count_script_letters(line).other);
                const ChromeTextSize extent = chrome_text_size(size, line, rtl);
                const float x = rtl ? end.x - padding.x - extent.width : at.x + padding.x;
                chrome_text(dl, size, ImVec2(x, y), palette.text, line, rtl);
            }
            // Blank lines are not drawn but still take their height, which keeps the paragraphs
            // apart.
            y += line_height;
            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
        dl->PopClipRect();
        if (!flow.text.empty())
            note_drawn_text(flow.text);
        return;
    }
    // Gives the field the keyboard as soon as it replaces the drawn view, so that one click is
    // enough to start typing. While some item is active the focus is left alone, unless the window
    // has just appeared.
    if (ImGui::IsWindowAppearing() || !ImGui::IsAnyItemActive())
        ImGui::SetKeyboardFocusHere();
    (void)ImGui::InputTextMultiline("##ocr.text.edit", &flow.text, ImVec2(width, height),
                                    ImGuiInputTextFlags_NoHorizontalScroll);
    record_dialog_control(state, "ocr.text");
    // The limit is in bytes, not characters, and is applied after each frame's edits.
    if (flow.text.size() > kMaxEditableTextBytes)
        flow.text.resize(kMaxEditableTextBytes);
    // When the field loses the keyboard, the shaped view comes back on the next frame.
    if (ImGui::IsItemDeactivated())
        flow.editing = false;
}

}

// Settings that are absent or of the wrong type leave the language and quality at their OcrPrefs
// defaults and the engine path empty, so a null object is fine.
ocr::OcrPrefs ocr_prefs_from_settings(const json::Value* stored)
{
    ocr::OcrPrefs prefs;
    prefs.language = text_or(stored, "language", prefs.language);
    prefs.quality = text_or(stored, "quality", prefs.quality);
    prefs.engine_path = text_or(stored, "enginePath", "");
    const json::Value* confidence = stored ? stored->get("confidence") : nullptr;
    const std::optional<double> value = confidence ? confidence->as_f64() : std::nullopt;
    // NaN stands for "not set". It must not become 0 here, because 0 is a valid minimum that would
    // let any finite, non-negative confidence through; ocr_confidence_threshold turns NaN into the
    // default.
    prefs.confidence = value ? static_cast<float>(*value) : std::numeric_limits<float>::quiet_NaN();
    return prefs;
}

ocr::OcrPrefs ocr_prefs(const AppState& state)
{
    return ocr_prefs_from_settings(state.ui.kept.get("norvelOcr"));
}

// Brings a stored minimum into 0 to 100: 120 becomes 100, -5 becomes 0, and NaN or infinity gives
// the default.
float ocr_confidence_threshold(float min_confidence)
{
    if (!std::isfinite(min_confidence))
        return kDefaultMinConfidence;
    return std::clamp(min_confidence, 0.0f, 100.0f);
}

// Judges the worker's own text and confidence, not the user's edits. A confidence equal to the
// minimum passes: with 60 set, 60 does and 59.9 does not. An unknown confidence or blank text
// fails whatever the minimum.
bool ocr_confidence_passes(const ocr::OcrText& result, float min_confidence)
{
    return std::isfinite(result.mean_confidence) && !blank(result.text) &&
           result.mean_confidence >= ocr_confidence_threshold(min_confidence);
}

// The edited text is checked apart from the result, because the user may have emptied a field
// whose result passed. Any message also blocks the insert, including the one left by a failed
// insert.
bool ocr_insert_enabled(const OcrFlow& flow, float min_confidence)
{
    return flow.result && ocr_confidence_passes(*flow.result, min_confidence) && !blank(flow.text) &&
           !flow.message && !flow.job;
}

std::string ocr_confidence_label(float confidence)
{
    // The rounding is for display alone: 86.5 is shown as 87, while the comparison with the
    // minimum uses the unrounded value. An unknown confidence is shown as 0.
    const std::string whole = std::isfinite(confidence) ? std::to_string(static_cast<long long>(std::lround(confidence)))
                                                        : std::string("0");
    const FillArgument args[] = {{"confidence", whole}};
    return tr_fill(tr("Recognition confidence: {confidence}%"), args);
}

// The key changes with the document's generation or revision and with either end of the selection,
// so an edit or a moved cursor is enough to make a waiting request stale.
OcrRequestKey ocr_request_key(const AppState& state)
{
    return OcrRequestKey{state.session.generation, state.session.revision, state.session.selection.anchor,
                         state.session.selection.focus};
}

bool ocr_request_still_valid(const OcrRequestKey& key, const AppState& state)
{
    return !operation_gate(state) && ocr_request_key(state) == key;
}

// Drops the job and what it produced but keeps the request and the active flag, which finish
// clears as well.
void ocr_flow_reset(OcrFlow& flow)
{
    if (flow.job) {
        // The flag is set before the handle is let go, as afterwards there is no way left to reach
        // the worker from here. Nothing waits for it to end.
        flow.job->cancel->store(true);
        flow.job.reset();
    }
    flow.result.reset();
    flow.message.reset();
    flow.text.clear();
}

// The flow is created at its first use, so functions that take a const state must allow for it
// being null.
OcrFlow& ocr_flow(AppState& state)
{
    if (!state.ocr)
        state.ocr = std::make_shared<OcrFlow>();
    return *state.ocr;
}

bool text_from_image_running(const AppState& state)
{
    // A job whose window was closed is polled by nobody; it ends on its own time limit, and the
    // next start cancels it, so it must not keep the frames coming.
    return state.ocr && state.ocr->job && state.dialog && state.dialog->kind == kTextFromImageDialog;
}

OcrReply start_text_from_image(AppState& state)
{
    // Checked before anything is touched, so a refused start leaves the current flow as it is.
    if (state.pending_file_dialog)
        return tl::make_unexpected(std::string(tr("A file dialog is already open.")));
    OcrFlow& flow = ocr_flow(state);
    finish(flow);
    // The key is taken after the old flow has been cleared and before a file dialog opens, so that
    // changes made while the user picks a file are noticed.
    flow.request = ocr_request_key(state);
    const std::optional<std::string> media = selected_picture_media(state.session);
    flow.from_picture = media.has_value();
    state.dialog = Dialog{std::string(kTextFromImageDialog), json::Value::object(), json::Value::object()};
    if (media) {
        const base::Bytes* bytes = state.session.document.media->get(*media);
        // Two cases are caught: the document has no entry for the key, or the entry holds no data.
        if (!bytes || !*bytes)
            return tl::make_unexpected(std::string(tr(ocr::kPixelsInvalid)));
        if ((*bytes)->size() > kMaxSelectedPictureBytes)
            return tl::make_unexpected(std::string(tr(ocr::kPictureTooLarge)));
        if (auto started = start_recognition_job(state, ocr::EncodedPicture{**bytes}); !started)
            return tl::make_unexpected(started.error());
        return json::Value::object({{"pending", true}});
    }
    const FileDialogOutcome outcome =
        open_file_dialog(state, OpenFileRequest{"picture"}, TextFromImagePurpose{});
    // The file dialog may answer at once, and that reply is passed on. Otherwise the flow goes on
    // in text_from_image_file_chosen.
    if (const auto* reply = std::get_if<DialogReply>(&outcome))
        return *reply;
    return json::Value::object({{"pending", true}});
}

// Takes up the flow after the file dialog. No path means the user cancelled, which is a normal
// reply and not an error.
OcrReply text_from_image_file_chosen(AppState& state, const std::optional<std::string>& path)
{
    OcrFlow& flow = ocr_flow(state);
    if (!path) {
        finish(flow);
        close_window(state);
        return json::Value::object({{"cancelled", true}});
    }
    // The document or selection may have changed while the file dialog was open, and the text
    // would then land in the wrong place, so no job is started.
    if (!flow.request || !ocr_request_still_valid(*flow.request, state)) {
        finish(flow);
        close_window(state);
        return tl::make_unexpected(std::string(tr(kRequestChanged)));
    }
    if (auto started = start_recognition_job(state, ocr::PictureFile{*path}); !started)
        return tl::make_unexpected(started.error());
    // The window may have been closed or replaced in the meantime. It has to be open, as its body
    // is what polls the job.
    if (!state.dialog || state.dialog->kind != kTextFromImageDialog)
        state.dialog = Dialog{std::string(kTextFromImageDialog), json::Value::object(), json::Value::object()};
    return json::Value::object({{"pending", true}});
}

tl::expected<void, std::string> start_recognition_job(AppState& state, ocr::OcrSource source)
{
    OcrFlow& flow = ocr_flow(state);
    // From here on polling acts on the flow. While a file dialog is open active is still false, so
    // poll_text_from_image returns early and leaves the request alone.
    flow.active = true;
    auto job = ocr::spawn_ocr_worker(std::move(source), ocr_prefs(state), engine::ocr_picture_decoder());
    if (!job)
        return tl::make_unexpected(std::string(tr(job.error())));
    // An earlier job is cancelled only after the new worker has started, so a failed start does
    // not stop it.
    if (flow.job)
        flow.job->cancel->store(true);
    flow.job = std::move(*job);
    return {};
}

// Moves the flow on by at most one step and does not wait. An inactive flow, or one without a job,
// is left as it is once the request has been checked.
void poll_text_from_image(AppState& state)
{
    if (!state.ocr || !state.ocr->active)
        return;
    OcrFlow& flow = *state.ocr;
    // The request is checked before the answer is fetched, so text that arrives after an edit is
    // never offered. This also withdraws a result that is already on show.
    if (!flow.request || !ocr_request_still_valid(*flow.request, state)) {
        if (flow.job) {
            flow.job->cancel->store(true);
            flow.job.reset();
        }
        flow.result.reset();
        // Stored untranslated, since the dialog body translates the message when it draws it.
        flow.message = std::string(kRequestChanged);
        return;
    }
    if (!flow.job)
        return;
    std::optional<ocr::OcrAnswer> answer = ocr::poll_ocr_result(*flow.job);
    if (!answer)
        return;
    flow.job.reset();
    if (auto* text = std::get_if<ocr::OcrText>(&*answer)) {
        // The text is copied before the result is moved, as the move may leave the source empty.
        // flow.text is the copy the user edits; flow.result keeps what the worker read, for the
        // confidence check.
        flow.text = text->text;
        flow.result = std::move(*text);
    } else {
        flow.message = std::get<std::string>(std::move(*answer));
    }
}

// Makes its own checks rather than relying on the button's state, so a call from elsewhere meets
// the same conditions. On failure the flow is kept, and the text with it.
OcrReply insert_recognised_text(AppState& state)
{
    OcrFlow& flow = ocr_flow(state);
    if (!flow.request)
        return tl::make_unexpected(std::string(kRequestChanged));
    if (!ocr_request_still_valid(*flow.request, state))
        return tl::make_unexpected(std::string(tr(kRequestChanged)));
    if (!flow.result)
        return tl::make_unexpected(std::string(kRecognising));
    const float minimum = ocr_prefs(state).confidence;
    if (flow.job || !ocr_confidence_passes(*flow.result, minimum) || blank(flow.text))
        return tl::make_unexpected(std::string(tr(kBelowMinimum)));
    // The command must be known to the session before execute can find it by name.
    engine::ensure_session_command(state.session, engine::ocr_text_spec());
    auto inserted = engine::execute(state.session, "edit.ocrText",
                                    json::Value::object({{"text", flow.text}, {"picture", flow.from_picture}}));
    if (!inserted)
        return tl::make_unexpected(inserted.error().message());
    // Runs only after the insert, because it clears the text and the picture flag the command was
    // given. Ending the flow also keeps the next poll from taking the insert's own change for a
    // stale request.
    finish(flow);
    state.canvas_focus_request = true;
    return std::move(*inserted);
}

// An empty optional means the id is not this flow's command, which differs from a start that
// failed.
std::optional<OcrReply> text_from_image_command(AppState& state, std::string_view id)
{
    if (id != "ui.textFromImage")
        return std::nullopt;
    return start_text_from_image(state);
}

void cancel_text_from_image(AppState& state) { finish(ocr_flow(state)); }

bool text_from_image_dialog_body(AppState& state, Dialog& dialog)
{
    OcrFlow& flow = ocr_flow(state);
    // Polling comes before the drawing, so an answer that has arrived is shown in this same frame.
    poll_text_from_image(state);
    const float minimum = ocr_prefs(state).confidence;
    const bool rtl = dialog_rtl();
    // The width follows the main window within limits: a window 270 wide leaves 230, which is
    // raised to 240, and a large one stops at kContentMaxWidth.
    const float width = std::clamp(ImGui::GetMainViewport()->Size.x - kContentMargin, kContentMinWidth, kContentMaxWidth);

    section_heading(tr_noop("Text from Image"));
    if (flow.job) {
        const float size = ImGui::GetTextLineHeight();
        // The toolkit draws the shaped line, which stands before the label's "###".
        const std::string shaped = widget_label(tr(kRecognising), rtl);
        const std::string label = shaped.substr(0, shaped.find("###"));
        // The row's full width is needed up front, before its parts are drawn: spinner, gap and
        // label.
        start_mirrored_row(size + ImGui::GetStyle().ItemSpacing.x + ImGui::CalcTextSize(label.c_str()).x);
        // The spinner leads the line, so in Arabic it stands at the right, where the line starts.
        const auto line = [&] {
            ImGui::TextUnformatted(label.c_str());
            record_dialog_control(state, "ocr.recognising");
        };
        if (rtl) {
            line();
            ImGui::SameLine();
        }
        state.widgets.push_back({"dialog:ocr.spinner", spinner(state, size), true, false});
        if (!rtl) {
            ImGui::SameLine();
            line();
        }
    }
    if (flow.message)
        form_message_label(state, tr(*flow.message));
    if (flow.result) {
        section_heading(tr_noop("Recognised text"));
        recognised_text_field(state, flow, width, ocr::is_mostly_arabic(flow.text));
        form_text(ocr_confidence_label(flow.result->mean_confidence));
        record_dialog_control(state, "ocr.confidence");
        if (!ocr_confidence_passes(*flow.result, minimum)) {
            form_message_label(state, tr(kBelowMinimum));
            record_dialog_control(state, "ocr.warning");
        }
    }

    // Insert, then Cancel, read from the row's leading edge.
    const bool enabled = ocr_insert_enabled(flow, minimum);
    const std::string insert_label = widget_label(tr("Insert"), rtl) + "###ocr.insert";
    const std::string cancel_label = widget_label(tr("Cancel"), rtl) + "###ocr.cancel";
    const float row = button_width(insert_label) + ImGui::GetStyle().ItemSpacing.x + button_width(cancel_label);
    ImGui::Dummy(ImVec2(0, 8));
    // The width comes from button_width, which also sizes the buttons themselves, so the reserved
    // row and the drawn one agree.
    start_mirrored_row(row);
    bool insert_clicked = false;
    bool cancel_clicked = false;
    const ThemePalette palette = current_palette(state);
    const auto insert_button = [&] {
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::ColorConvertU32ToFloat4(palette.accent));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::ColorConvertU32ToFloat4(palette.accent_shade));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::ColorConvertU32ToFloat4(palette.accent_strong));
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette.on_accent));
        if (!enabled)
            ImGui::BeginDisabled();
        insert_clicked = ImGui::Button(insert_label.c_str(), ImVec2(button_width(insert_label), kButtonHeight));
        if (!enabled)
            ImGui::EndDisabled();
        // The count must match the four colours pushed above, or the style would leak into later
        // widgets.
        ImGui::PopStyleColor(4);
        record_dialog_control(state, "ocr.insert");
        // Corrects the entry that record_dialog_control has just added, so it must follow that
        // call directly.
        state.widgets.back().enabled = enabled;
    };
    const auto cancel_button = [&] {
        cancel_clicked = ImGui::Button(cancel_label.c_str(), ImVec2(button_width(cancel_label), kButtonHeight));
        record_dialog_control(state, "ocr.cancel");
    };
    if (rtl) {
        cancel_button();
        ImGui::SameLine();
        insert_button();
    } else {
        insert_button();
        ImGui::SameLine();
        cancel_button();
    }
    if (!flow.editing && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
        cancel_clicked = true;

    // The form is rebuilt from the flow every frame. It only reports the state: a value written
    // into it from outside is overwritten here and does not reach the flow.
    dialog.form = json::Value::object({{"recognising", flow.job.has_value()},
                                       {"text", flow.text},
                                       {"message", flow.message ? *flow.message : std::string()},
                                       {"insert", enabled}});
    // The key is present only once there is a result. An unknown confidence is written as an empty
    // JSON value, because JSON has no NaN.
    if (flow.result)
        dialog.form.set("confidence", std::isfinite(flow.result->mean_confidence)
                                          ? json::Value(static_cast<double>(flow.result->mean_confidence))
                                          : json::Value());
    // Cancel is looked at first, so it wins if both happen in one frame.
    if (cancel_clicked) {
        finish(flow);
        return true;
    }
    if (insert_clicked && enabled) {
        OcrReply inserted = insert_recognised_text(state);
        if (inserted)
            return true;
        // The window stays open with the text, and the message disables Insert from the next frame
        // on.
        flow.message = inserted.error();
    }
    return false;
}

}
