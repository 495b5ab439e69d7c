#pragma once

#include "fonts/names.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The system font folders and bounded reading of font files.
namespace calvera::fonts {

inline constexpr std::uint64_t kMaxFontFileBytes = 41'943'040;   // one font file read whole
inline constexpr std::uint32_t kMaxTableBytes = 1'048'576;       // one table read for names
inline constexpr std::uint32_t kMaxCollectionFaces = 256;

// "/usr/share/fonts", "/usr/local/share/fonts", with HOME set "$HOME/.fonts" and
// "$HOME/.local/share/fonts", and with an absolute XDG_DATA_HOME "$XDG_DATA_HOME/fonts". Read from
// the environment at each call, so a rescan sees the folders as they are named then.
[[nodiscard]] std::vector<std::string> font_directories();

// The whole file when it is a regular file of at most kMaxFontFileBytes.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> read_font_file(const std::string& path);

// The faces of the font whose table directory starts at `offset`, named from its 'name', 'OS/2' and
// 'fvar' tables alone.
[[nodiscard]] std::optional<std::vector<FaceDescription>> describe_file_face(int fd, std::uint32_t offset);

struct CodeRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;  // inclusive

    friend bool operator==(const CodeRange&, const CodeRange&) = default;
};

// Sorted, with overlapping and adjacent ranges merged.
[[nodiscard]] std::vector<CodeRange> merge_ranges(std::vector<CodeRange> ranges);

}
