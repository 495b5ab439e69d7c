#include "docbin/read_doc.h"
#include "doc/block.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace calvera::docbin {
namespace {

namespace fs = std::filesystem;

fs::path corpus_dir() { return fs::path(CALVERA_SOURCE_DIR) / ".." / "shared" / "corpus" / "doc"; }

std::vector<fs::path> corpus_docs()
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(corpus_dir(), ec)) {
        std::string ext = entry.path().extension().string();
        for (auto& c : ext)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (entry.is_regular_file() && (ext == ".doc" || ext == ".dot"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files that do not open, with the text they fail with; every other file must open.
const std::map<std::string, std::string>& expected_failures()
{
    static const std::map<std::string, std::string> failures = {
        {"poi__Word6.doc", "not a Word 97-2003 document: Word 6.0/95 format, only Word 97-2003 is supported"},
        {"poi__Word95.doc", "not a Word 97-2003 document: Word 6.0/95 format, only Word 97-2003 is supported"},
        {"poi__Bug50955.doc", "not a Word 97-2003 document: Word 6.0/95 format, only Word 97-2003 is supported"},
        {"poi__cn.orthodox.www_divenbog_APRIL_30-APRIL.DOC",
         "not a Word 97-2003 document: Word 6.0/95 format, only Word 97-2003 is supported"},
        {"poi__password_password_cryptoapi.doc", "this document is protected with a password"},
        {"poi__password_tika_binaryrc4.doc", "this document is protected with a password"},
    };
    return failures;
}

TEST(DocCorpus, EveryFileOpensOrFailsWithItsText)
{
    const auto files = corpus_docs();
    if (files.empty())
        GTEST_SKIP() << "the shared corpus is not beside this checkout";
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        const auto bytes = read_file(path);
        auto read = read_doc(bytes, std::nullopt);
        const auto expected = expected_failures().find(name);
        if (expected == expected_failures().end()) {
            EXPECT_TRUE(read.has_value()) << read.error().message();
        } else {
            ASSERT_FALSE(read.has_value());
            EXPECT_EQ(read.error().message(), expected->second);
        }
    }
}

}
}
