/*
 * Finds the sample files of a corpus folder by extension and reads a whole file into memory, so
 * that corpus-wide tests can walk the files.
 */
#include "corpus_files.h"
#include "test_paths.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace calvera::formats::corpus {

namespace fs = std::filesystem;

std::vector<fs::path> corpus_files(std::string_view folder, std::initializer_list<std::string_view> extensions)
{
    const fs::path dir = fs::path(CALVERA_SOURCE_DIR) / ".." / "shared" / "corpus" / folder;
    std::vector<fs::path> files;
    std::error_code ec;
    // With `ec` given, a missing folder yields an end iterator instead of an exception, so the
    // list comes out empty.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() &&
            std::find(extensions.begin(), extensions.end(), std::string_view(ext)) != extensions.end())
            files.push_back(entry.path());
    }
    // Directory iteration has no set order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> docx_corpus_files() { return corpus_files("docx", {".docx", ".docm"}); }

std::vector<std::uint8_t> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}
