#pragma once

// HTML files opened from disk with the pictures they refer to. Only files inside the HTML file's
// own folder (or below it) are read, never remote addresses, absolute paths or paths that lead
// out; a budget and a per-picture cap bound what a page can make us read.

#include "base/bytes.h"
#include "doc/document.h"
#include "engine/command_error.h"
#include "engine/locale.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::engine {

inline constexpr std::uint64_t kMaxLocalPictureBytes = 268'435'456;   // 256 MiB
inline constexpr std::uint64_t kLocalPictureBudget = 1'073'741'824;   // 1 GiB per opened file
inline constexpr std::size_t kLocalPictureCacheEntries = 64;

// One per opened HTML file, on the opening thread.
class LocalPictureLoader {
public:
    // `html_path` is the HTML file's path as given; its folder is the only one pictures come from.
    explicit LocalPictureLoader(std::string_view html_path);

    // The bytes of the picture a source text names, or null when it is refused or unreadable.
    [[nodiscard]] base::Bytes load(std::string_view source);

    [[nodiscard]] std::uint64_t budget() const { return m_budget; }

private:
    [[nodiscard]] base::Bytes hand_out(base::Bytes bytes);

    std::optional<std::filesystem::path> m_base;
    std::uint64_t m_budget = kLocalPictureBudget;
    std::vector<std::pair<std::filesystem::path, base::Bytes>> m_cache;
};

// Reads the HTML file's bytes with its local pictures, fits them to the text width; the caller
// finishes the document as every opened document is finished. Bytes or text past the bound on a
// read's text are refused unread.
[[nodiscard]] Result<doc::Document> open_html_path(std::string_view path, std::span<const std::uint8_t> bytes,
                                           const Locale& locale);

}
