#pragma once

// Installing Tesseract's Arabic and English language files of one pack into the user's OCR data
// folder, where engine discovery looks first. Each file is checked against its built-in size and
// SHA-256 while it streams in, written under a temporary name, flushed and renamed into place, so
// a file under its final name is always whole; a lock file keeps two installs of a pack apart.

#include "base/sha256.h"
#include "ocr/fetch.h"
#include "ocr/ocr_types.h"

#include <tl/expected.hpp>

#include <atomic>
#include <chrono>
#include <span>
#include <string>
#include <string_view>

namespace calvera::ocr {

inline constexpr std::chrono::seconds kInstallBudget{60};
inline constexpr std::size_t kDownloadBlockBytes = 65'536;

enum class TessdataPackError : std::uint8_t { Cancelled = 0, Network = 1, Storage = 2, Verification = 3, Busy = 4 };
// The outcome byte of a download job for success.
inline constexpr std::uint8_t kPackInstalled = 255;

struct TessdataFile {
    TessdataPack pack;
    std::string_view code;
    std::uint64_t size;
    std::string_view sha256;  // 64 lowercase hexadecimal digits
};

// The built-in table, in install order.
[[nodiscard]] std::span<const TessdataFile> tessdata_files();
// "/tesseract-ocr/<repository>/<revision>/<code>.traineddata" on the raw-file server `host`.
[[nodiscard]] std::string tessdata_file_url(std::string_view host, const TessdataFile& file);

[[nodiscard]] bool verify_tessdata_file(const std::string& path, const TessdataFile& file);
[[nodiscard]] std::optional<TessdataPackError> check_install_budget(const CancelFlag& cancel, Clock::time_point start);

struct TessdataSource {
    Fetcher* fetcher = nullptr;
    std::string host;  // the raw-file server, scheme included
    std::span<const TessdataFile> files = tessdata_files();
};

[[nodiscard]] tl::expected<void, TessdataPackError> install_tessdata_pack(TessdataPack pack, OcrLanguages languages,
                                                                          const CancelFlag& cancel,
                                                                          const TessdataSource& source);

// SHA-256 as 64 lowercase hexadecimal digits.
using base::sha256_hex;

}
