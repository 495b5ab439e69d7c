/*
 * Loads test documents from two places under configured roots, the source tree and a corpus folder
 * that may be absent. The corpus tests first ask for the docx folder, then list its files or read
 * the manifest, which lies one level above. Absence is reported through empty optionals and empty
 * lists, so the caller decides whether to skip or fail. Nothing is cached: each call goes back to
 * the disk.
 */
#include "fixture_files.h"
#include "test_paths.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

namespace calvera::docx::corpus {
namespace fs = std::filesystem;

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Stream buffer iterators take the bytes as they are, without skipping white space. An empty
    // file gives an empty vector, which differs from none.
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

fs::path fixture_path(std::string_view name) { return fs::path(CALVERA_SOURCE_DIR) / "tests" / "data" / name; }

std::optional<fs::path> corpus_docx_dir()
{
    std::error_code ec;
    fs::path dir = fs::path(CALVERA_CORPUS_DIR) / "docx";
    if (!fs::is_directory(dir, ec))
        return std::nullopt;
    return dir;
}

namespace {

// Changes A to Z alone, whatever the locale, so the bytes of UTF-8 letters pass through untouched.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
    return out;
}

}

std::vector<fs::path> corpus_docx_files(const fs::path& dir)
{
    static constexpr std::array<std::string_view, 4> kExtensions = {".docx", ".docm", ".dotx", ".dotm"};
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        std::string ext = ascii_lowered(entry.path().extension().string());
        if (std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<ManifestEntry> read_manifest(const fs::path& corpus_dir)
{
    std::vector<ManifestEntry> entries;
    std::ifstream in(corpus_dir / "MANIFEST.tsv");
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) {
            header = false;
            continue;
        }
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        // The notes are the last column: "what it exercises | detected: ...".
        std::size_t last_tab = line.rfind('\t');
        // The file is the text before the first tab and the notes the text after the last, so
        // columns between them are ignored. In a line with a single tab the two meet at that tab.
        entries.push_back({line.substr(0, tab), line.substr(last_tab + 1)});
    }
    return entries;
}

// A name the manifest does not list gives false, so that file must open. When a name is listed
// twice, one marked entry is enough.
bool may_be_refused(const std::vector<ManifestEntry>& manifest, std::string_view relative_name)
{
    static constexpr std::array<std::string_view, 5> kMarks = {"encrypt", "broken", "damaged", "corrupt",
                                                               "truncated"};
    for (const auto& entry : manifest) {
        if (entry.file != relative_name)
            continue;
        std::string notes = ascii_lowered(entry.notes);
        for (auto mark : kMarks)
            if (notes.find(mark) != std::string::npos)
                return true;
    }
    return false;
}

}
