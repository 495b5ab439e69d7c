#pragma once

// Finding and loading the documents the corpus tests read: the fixtures under tests/data and the
// shared corpus beside the checkout, with what its manifest says about each file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx::corpus {

// The whole file; none when it cannot be read.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path);

// tests/data/<name> in the source tree.
[[nodiscard]] std::filesystem::path fixture_path(std::string_view name);

// The corpus's docx folder; none when the corpus is not beside the checkout.
[[nodiscard]] std::optional<std::filesystem::path> corpus_docx_dir();

// The word-processing packages of the folder (".docx", ".docm", ".dotx", ".dotm"), sorted by name
// so that failures are reported in the same order on every machine.
[[nodiscard]] std::vector<std::filesystem::path> corpus_docx_files(const std::filesystem::path& dir);

struct ManifestEntry {
    std::string file;   // relative to the corpus, such as "docx/name.docx"
    std::string notes;  // what the file exercises, with the detected features
};

// The entries of MANIFEST.tsv; empty when it is missing.
[[nodiscard]] std::vector<ManifestEntry> read_manifest(const std::filesystem::path& corpus_dir);

// Files the manifest marks as encrypted or damaged may be refused; every other one must open.
[[nodiscard]] bool may_be_refused(const std::vector<ManifestEntry>& manifest, std::string_view relative_name);

}
