#pragma once

// Which Tesseract program runs and which language-data folder it reads: decided afresh on every
// call from the environment and the file system alone (nothing is started, fetched or written),
// so a pack installed or a path changed a moment ago is seen by the next job.

#include "ocr/ocr_types.h"

#include <tl/expected.hpp>

#include <optional>
#include <span>
#include <string>

namespace calvera::ocr {

// Settings files larger than this are passed over.
inline constexpr std::uint64_t kMaxSettingsFileBytes = 65'536;

// XDG_DATA_HOME, else HOME/.local/share, else TMPDIR (or /tmp); joined with "norvel/ocr".
[[nodiscard]] std::string ocr_data_dir();

// The usual rule for path names: an absolute second part replaces the first.
[[nodiscard]] std::string join_path(std::string_view first, std::string_view second);
// Links followed: a regular file that is not empty.
[[nodiscard]] bool is_usable_file(const std::string& path);
// A folder gives the "tesseract" inside it; anything else stays as it is.
[[nodiscard]] std::string engine_file_in(const std::string& path);
[[nodiscard]] bool has_language_data(const std::string& folder, OcrLanguages languages);
[[nodiscard]] tl::expected<OcrEngine, OcrEngineError> first_language_dir(const std::string& executable,
                                                                        std::span<const std::string> folders,
                                                                        TessdataPack pack, OcrLanguages languages);
// `engine_path`: the user's choice, already trimmed; when given, nothing else is tried.
[[nodiscard]] tl::expected<OcrEngine, OcrEngineError> find_ocr_engine(TessdataPack pack, OcrLanguages languages,
                                                                     const std::optional<std::string>& engine_path);

}
