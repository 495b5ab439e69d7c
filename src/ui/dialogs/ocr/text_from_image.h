#pragma once

// Text from Image: a picture (the one selected in the document, or an image file the user picks)
// is recognised on the OCR worker and its paragraphs go in at the caret as one step of the undo
// history. The flow remembers which document, revision and selection it was asked for, because a
// text recognised for one caret must never land at another; the window shows the running job, the
// recognised text for correcting and its confidence, and inserts through "edit.ocrText".

#include "doc/document.h"
#include "json/value.h"
#include "ocr/ocr_job.h"
#include "ui/dialogs/dialog.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

inline constexpr std::string_view kTextFromImageDialog = "textFromImage";
// The window's content width; a narrower screen narrows the text field to its width less 40 px,
// down to 240 px.
inline constexpr float kTextFromImageWidth = 500;
// A picture stored in the document larger than this is refused before any decoding.
inline constexpr std::uint64_t kMaxSelectedPictureBytes = ocr::kMaxPictureBytes;
// The editable text holds at most what "edit.ocrText" takes.
inline constexpr std::size_t kMaxEditableTextBytes = 1'000'000;
inline constexpr float kDefaultMinConfidence = 60;

inline constexpr std::string_view kRequestChanged = "The document or selection changed. Open Text from Image again.";
inline constexpr std::string_view kRecognising = "Recognising text…";
inline constexpr std::string_view kBelowMinimum = "Recognition confidence is below the configured minimum.";

// What the request was made for: the document (its generation), its revision and both ends of the
// selection.
struct OcrRequestKey {
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    doc::Pos anchor;
    doc::Pos focus;
    friend bool operator==(const OcrRequestKey&, const OcrRequestKey&) = default;
};

struct OcrFlow {
    std::optional<ocr::OcrJob> job;
    bool active = false;  // a job was started; the window polls only while set
    std::optional<OcrRequestKey> request;
    bool from_picture = false;  // asked with a picture selected in the document
    std::optional<ocr::OcrText> result;
    std::string text;  // what Insert puts in: the result's text as the user corrected it
    std::optional<std::string> message;
    bool editing = false;  // the text field has the keyboard (otherwise it shows shaped lines)
};

// The interface's OCR settings: "norvelOcr" of the settings file. A missing or non-numeric
// "confidence" is NaN, which the threshold reads as its default.
[[nodiscard]] ocr::OcrPrefs ocr_prefs_from_settings(const json::Value* stored);
[[nodiscard]] ocr::OcrPrefs ocr_prefs(const AppState& state);

// `min_confidence` clamped to 0..100; 60 when it is not a finite number.
[[nodiscard]] float ocr_confidence_threshold(float min_confidence);
// A finite confidence of a text that is not blank, at least the threshold. The unrounded value
// decides, so 59.6 fails the default although it shows as 60%.
[[nodiscard]] bool ocr_confidence_passes(const ocr::OcrText& result, float min_confidence);
// Insert is offered: a passing result, a text that is not blank, no message and no running job.
[[nodiscard]] bool ocr_insert_enabled(const OcrFlow& flow, float min_confidence);
// "Recognition confidence: 60%": the confidence rounded to a whole number.
[[nodiscard]] std::string ocr_confidence_label(float confidence);

[[nodiscard]] OcrRequestKey ocr_request_key(const AppState& state);
// False while another document operation runs, after a change of document, revision or either
// end of the selection.
[[nodiscard]] bool ocr_request_still_valid(const OcrRequestKey& key, const AppState& state);
// Raises a running job's cancel flag and lets it go; drops the result, the message and the text.
void ocr_flow_reset(OcrFlow& flow);
// The application state's flow, made on first use.
[[nodiscard]] OcrFlow& ocr_flow(AppState& state);
// A job runs with its window open (the window repaints on a timer meanwhile, so that its answer
// shows without input).
[[nodiscard]] bool text_from_image_running(const AppState& state);

using OcrReply = tl::expected<json::Value, std::string>;

// "ui.textFromImage": recognises the selected picture, else asks for an image file; opens the
// window and answers {"pending": true}.
[[nodiscard]] OcrReply start_text_from_image(AppState& state);
// The answer of the file dialog opened for this flow: none when it was cancelled.
[[nodiscard]] OcrReply text_from_image_file_chosen(AppState& state, const std::optional<std::string>& path);
[[nodiscard]] tl::expected<void, std::string> start_recognition_job(AppState& state, ocr::OcrSource source);
// Once a frame: a stale request cancels the job; an answer of the worker becomes the result or
// the message.
void poll_text_from_image(AppState& state);
// Runs "edit.ocrText" with the editable text; on success the flow is reset.
[[nodiscard]] OcrReply insert_recognised_text(AppState& state);

// "ui.textFromImage"; none for any other id.
[[nodiscard]] std::optional<OcrReply> text_from_image_command(AppState& state, std::string_view id);

bool text_from_image_dialog_body(AppState& state, Dialog& dialog);
// The review is dismissed as Cancel does: nothing is inserted, nothing runs or is waited for.
void cancel_text_from_image(AppState& state);

}
