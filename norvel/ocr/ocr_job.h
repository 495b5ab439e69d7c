#pragma once

// The layer between the interface and recognition: one picture and the user's OCR settings become
// one answer, the recognised text or one fixed message, computed on a worker thread of its own
// that the interface polls each frame. The options page's language-pack downloads run the same way.

#include "base/chan.h"
#include "ocr/discovery.h"
#include "ocr/ocr_types.h"
#include "ocr/tessdata_packs.h"

#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace calvera::ocr {

inline constexpr std::uint64_t kMaxPictureBytes = 67'108'864;
// A grey picture of kMaxPictureBytes samples, the most the decoder's allowance admits, in RGBA.
inline constexpr std::uint64_t kMaxDecodedRgbaBytes = 4 * kMaxPictureBytes;
inline constexpr std::chrono::seconds kSmallPictureTimeLimit{30};
inline constexpr std::chrono::seconds kLargePictureTimeLimit{600};

inline constexpr std::string_view kWorkerStopped = "The text recognition worker stopped.";
inline constexpr std::string_view kPictureUnreadable = "The selected image could not be prepared for recognition.";
inline constexpr std::string_view kPictureTooLarge = "Choose an image area of at most 16 million pixels.";
inline constexpr std::string_view kPixelsInvalid = "The selected image pixels are invalid.";
inline constexpr std::string_view kAreaTooLarge =
    "This area is too large to prepare safely. Select an area first, or use reduced-size recognition.";
inline constexpr std::string_view kRecognitionCancelled = "Text recognition cancelled.";
inline constexpr std::string_view kLanguagePacksMissing =
    "The selected OCR language packs are missing. Get language packs, then try again.";
inline constexpr std::string_view kEngineMissing =
    "The OCR engine is missing. Get language packs to set up Tesseract 5 and the selected languages.";
inline constexpr std::string_view kPacksInstalled = "Language packs installed.";
inline constexpr std::string_view kPackDownloadFailed = "Language pack download failed.";

// The interface's OCR settings ("norvelOcr" of its settings file).
struct OcrPrefs {
    std::string language = "ara+eng";
    std::string quality = "best";
    std::string engine_path;
    float confidence = 0;
};

struct EncodedPicture {
    std::vector<std::uint8_t> bytes;
};
struct PictureFile {
    std::string path;
};
using OcrSource = std::variant<EncodedPicture, PictureFile>;

// What the image codecs give: 8-bit straight RGBA.
struct DecodedRgba {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};
// The program's codecs, found from the content (PNG, JPEG, GIF, WebP, TIFF, BMP), allowed at most
// `max_rgba_bytes` of decoded pixels; none for anything they cannot read.
using PictureDecoder = std::function<std::optional<DecodedRgba>(std::span<const std::uint8_t>, std::uint64_t max_rgba_bytes)>;

using OcrAnswer = std::variant<OcrText, std::string>;

struct OcrJob {
    base::chan::Receiver<OcrAnswer> answers;
    std::shared_ptr<CancelFlag> cancel;
};

[[nodiscard]] TessdataPack pack_for(const OcrPrefs& prefs);
[[nodiscard]] OcrLanguages languages_for(const OcrPrefs& prefs);

// `pack` and `languages` are left at their defaults for run_ocr_job to fill.
[[nodiscard]] tl::expected<OcrImage, std::string> prepare_ocr_image(OcrSource source, const PictureDecoder& decode);
[[nodiscard]] tl::expected<OcrEngine, OcrEngineError> check_ocr_engine(const OcrPrefs& prefs);
[[nodiscard]] std::string_view engine_error_message(OcrEngineError error);
[[nodiscard]] OcrAnswer run_ocr_job(OcrSource source, const OcrPrefs& prefs, const CancelFlag& cancel,
                                    const PictureDecoder& decode);

[[nodiscard]] tl::expected<OcrJob, std::string> spawn_ocr_worker(OcrSource source, OcrPrefs prefs, PictureDecoder decode);
// Never blocks; none while the job runs.
[[nodiscard]] std::optional<OcrAnswer> poll_ocr_result(OcrJob& job);

struct OcrPackDownload {
    base::chan::Receiver<std::uint8_t> outcome;
    std::shared_ptr<CancelFlag> cancel;
};

struct OcrPackState {
    std::optional<OcrPackDownload> download;
    tl::expected<OcrEngine, OcrEngineError> engine = tl::make_unexpected(OcrEngineError::EngineMissing);
    std::optional<std::string> message;
};

void spawn_ocr_pack_download(OcrPackState& state, const OcrPrefs& prefs, TessdataSource source);
void poll_ocr_pack_download(OcrPackState& state, const OcrPrefs& prefs);
void cancel_ocr_pack_download(OcrPackState& state);

// Letter majority as the interface uses it: marks and tatweel are not counted.
[[nodiscard]] bool is_mostly_arabic(std::string_view text);

}
