#pragma once

// One pass of the external Tesseract 5 program over a picture small enough for it: a private
// scratch folder, a version probe, the picture as a raw PPM file, a fixed command line, and the
// engine's plain text and word table read back. A mixed Arabic and English request whose Latin
// words all came out unsure gets a second, Arabic-only pass, kept when it scores better.

#include "ocr/ocr_types.h"

#include <tl/expected.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace calvera::ocr {

// Every file of the scratch folder but the picture, while the engine runs, and every output read.
inline constexpr std::uint64_t kMaxEngineFileBytes = 8'388'608;
inline constexpr std::chrono::milliseconds kEnginePollInterval{15};
inline constexpr int kScratchDirAttempts = 32;
inline constexpr std::string_view kEngineThreadLimit = "4";

// Owns one scratch folder, removed with everything in it when the value goes.
class ScratchDir {
public:
    ScratchDir() = default;
    explicit ScratchDir(std::string path) : m_path(std::move(path)) {}
    ScratchDir(ScratchDir&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
    ScratchDir& operator=(ScratchDir&& other) noexcept;
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();

    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

[[nodiscard]] tl::expected<ScratchDir, OcrError> make_scratch_dir();
// RGBA laid over white, as RGB rows.
[[nodiscard]] tl::expected<void, OcrError> write_ppm(const std::string& path, const OcrImage& image,
                                                     const JobBudget& budget);
[[nodiscard]] tl::expected<std::string, OcrError> read_output_text(const std::string& path);
[[nodiscard]] bool reports_tesseract_5(std::string_view version_report);

struct EngineCommand {
    std::string executable;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;  // set on top of ours
};
// Runs the command with both its outputs in `console_path`, watching the folder that holds it.
[[nodiscard]] tl::expected<void, OcrError> spawn_tesseract(const EngineCommand& command, const std::string& console_path,
                                                           const JobBudget& budget);
[[nodiscard]] tl::expected<OcrText, OcrError> tesseract_command_line(const OcrEngine& engine, const OcrImage& image,
                                                                     OcrLanguages languages,
                                                                     const std::string& input_path,
                                                                     const std::string& output_base,
                                                                     const JobBudget& budget);

[[nodiscard]] std::vector<OcrWord> non_arabic_words(const OcrText& result);
[[nodiscard]] bool should_retry_arabic(const OcrText& result);
[[nodiscard]] bool prefer_arabic_result(const OcrText& first, const OcrText& arabic);

// `job_start` is the instant the whole job began: all passes of one job share its deadline.
[[nodiscard]] tl::expected<OcrText, OcrError> run_tesseract(const OcrEngine& engine, const OcrImage& image,
                                                            const CancelFlag& cancel, Clock::time_point job_start);

}
