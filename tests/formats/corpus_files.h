#pragma once

// The shared corpus beside the checkout, for the corpus-wide tests of this module. A user's own
// clone may not have it; the lists are then empty and the tests skip.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace calvera::formats::corpus {

// The files of one corpus folder ("docx", "rtf", ...) with one of the extensions, sorted.
[[nodiscard]] std::vector<std::filesystem::path> corpus_files(std::string_view folder,
                                                              std::initializer_list<std::string_view> extensions);
// The DOCX family files of the "docx" folder.
[[nodiscard]] std::vector<std::filesystem::path> docx_corpus_files();

[[nodiscard]] std::vector<std::uint8_t> read_file(const std::filesystem::path& path);

}
