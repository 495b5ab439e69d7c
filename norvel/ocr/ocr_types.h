#pragma once

// The request, failures, engine choice and result of text recognition, shared by every step from
// engine discovery to the job the interface runs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ocr {

// Bounds of one request, checked before any work.
inline constexpr std::uint32_t kMaxRequestSide = 65'536;
inline constexpr std::uint64_t kMaxRequestPixels = 256'000'000;
inline constexpr std::chrono::milliseconds kMinTimeLimit{1};
inline constexpr std::chrono::seconds kMaxTimeLimit{600};

// Bounds of one engine pass; a larger picture is reduced or recognised in parts.
inline constexpr std::uint64_t kMaxPassPixels = 16'000'000;
inline constexpr std::uint32_t kMaxPassSide = 32'767;

enum class TessdataPack : std::uint8_t { Best = 0, Fast = 1, System = 2 };
[[nodiscard]] std::string_view tessdata_folder_name(TessdataPack pack);

enum class OcrLanguages : std::uint8_t { ArabicAndEnglish = 0, English = 1, Arabic = 2 };
// "ara+eng", "eng", "ara": the engine's "-l" argument.
[[nodiscard]] std::string_view languages_text(OcrLanguages languages);
// The language codes of the set, in the order their files are looked for.
[[nodiscard]] std::vector<std::string_view> language_codes(OcrLanguages languages);

struct OcrEngine {
    std::string executable;    // as found: not made absolute, links not resolved
    std::string tessdata_dir;  // holds every language file of the requested set
    TessdataPack pack = TessdataPack::System;

    friend bool operator==(const OcrEngine&, const OcrEngine&) = default;
};

enum class OcrEngineError : std::uint8_t { EngineMissing, LanguageDataMissing };

enum class OcrError : std::uint8_t {
    AreaTooLarge = 0,
    ReducedTextTooSmall = 1,
    TextCrossesPartBoundary = 2,
    ImageTooWideForParts = 3,
    InvalidTimeLimit = 4,
    InvalidPixels = 5,
    Cancelled = 6,
    TimedOut = 7,
    OutputTooLarge = 8,
    InvalidOutput = 9,
    UnsupportedEngine = 10,
    EngineFailed = 11,
    LanguageDataUnavailable = 12,
    IoFailed = 13,
};
// The sentence the interface shows for the value.
[[nodiscard]] std::string_view ocr_error_message(OcrError error);

struct OcrImage {
    std::vector<std::uint8_t> pixels;  // RGBA, rows top to bottom, no padding
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::chrono::nanoseconds time_limit{0};  // of the whole job, from its start instant
    TessdataPack pack = TessdataPack::Best;
    OcrLanguages languages = OcrLanguages::ArabicAndEnglish;
};

using Clock = std::chrono::steady_clock;
using CancelFlag = std::atomic<bool>;

// The one failure of a step, or none to go on.
[[nodiscard]] std::optional<OcrError> check_ocr_image(const OcrImage& image);
// Cancel first, then the deadline: a job that is both cancelled and late reports Cancelled.
[[nodiscard]] std::optional<OcrError> check_job_budget(const CancelFlag& cancel, Clock::time_point job_start,
                                                       std::chrono::nanoseconds time_limit);

// The cancel flag, start instant and time limit one job's steps share.
struct JobBudget {
    const CancelFlag& cancel;
    Clock::time_point start;
    std::chrono::nanoseconds limit;

    [[nodiscard]] std::optional<OcrError> check() const { return check_job_budget(cancel, start, limit); }
};

struct OcrWord {
    std::string text;
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float confidence = 0;  // 0 to 100

    friend bool operator==(const OcrWord&, const OcrWord&) = default;
};

struct OcrLine {
    std::string text;  // as in the result's text; empty for a line made from word boxes alone
    std::vector<OcrWord> words;
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float confidence = 0;

    friend bool operator==(const OcrLine&, const OcrLine&) = default;
};

struct OcrText {
    std::string text;
    std::vector<OcrLine> lines;
    float mean_confidence = 0;
    bool mostly_arabic = false;

    friend bool operator==(const OcrText&, const OcrText&) = default;
};

struct ScriptLetters {
    std::uint64_t arabic = 0;
    std::uint64_t other = 0;
};
// Letters are ASCII letters and, from U+00AA on, characters with the Alphabetic property; Arabic
// ones lie in the Arabic blocks and presentation forms.
[[nodiscard]] ScriptLetters count_script_letters(std::string_view text);
[[nodiscard]] bool is_arabic_majority(std::string_view text);

// The union box and mean confidence of a line's words (all 0 without words).
void recompute_line_box(OcrLine& line);

}
