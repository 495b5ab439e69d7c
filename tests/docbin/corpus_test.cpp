/*
 * Runs the Word reader over a directory of documents beside the source tree, and skips when it is
 * not there. One test opens each .doc and .dot file without a password and expects either success
 * or the exact failure text listed for that file name. The other opens two encrypted files with
 * their passwords and, where a Python with the msoffcrypto module is found, compares the body text
 * with that of a decrypted copy.
 */
#include "docbin/read_doc.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>

namespace calvera::docbin {
namespace {

namespace fs = std::filesystem;

fs::path corpus_dir() { return fs::path(CALVERA_SOURCE_DIR) / ".." / "shared" / "corpus" / "doc"; }

// A missing directory is reported through ec and leaves the list empty, which the caller turns
// into a skip. Directory iteration has no fixed order, so sorting keeps the order of files the
// same from run to run.
std::vector<fs::path> corpus_docs()
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(corpus_dir(), ec)) {
        std::string ext = entry.path().extension().string();
        // Folding ASCII letters is enough for an extension such as .DOC, which one of the listed
        // failures has.
        for (auto& c : ext)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (entry.is_regular_file() && (ext == ".doc" || ext == ".dot"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// istreambuf_iterator takes the raw bytes, where formatted input would skip white space. A file
// that cannot be opened gives an empty vector.
std::vector<std::uint8_t> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files that do not open, with the text they fail with; every other file must open.
const std::map<std::string, std::string>& expected_failures()
{
    // Built once and returned by reference, so the find and end calls in the test refer to the
    // same map.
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
        // No password is given, so the encrypted files have to fail with the text the map holds
        // for them.
        auto read = read_doc(bytes, std::nullopt);
        const auto expected = expected_failures().find(name);
        if (expected == expected_failures().end()) {
            // A failure is recorded and the loop goes on. The message on the right is evaluated
            // only when the check fails, which is when there is an error to read.
            EXPECT_TRUE(read.has_value()) << read.error().message();
        } else {
            // The next line reads the error, which exists only without a value, so a file that
            // opens against expectation ends the test here.
            ASSERT_FALSE(read.has_value());
            EXPECT_EQ(read.error().message(), expected->second);
        }
    }
}

}
}

namespace calvera::docbin {
namespace {

// Blocks of the body that are not paragraphs add nothing. The newline after each paragraph makes
// texts with the same letters but different paragraph breaks compare as different.
std::string body_text(const doc::Document& document)
{
    std::string out;
    for (const auto& block : document.body) {
        if (const auto* p = block->paragraph()) {
            out += doc::visible_text(*p);
            out += '\n';
        }
    }
    return out;
}

// The interpreter that has the decryption tool: the one on the path, or the system's own when the
// path leads to another installation.
std::optional<std::string> msoffcrypto_python()
{
    // A candidate counts only if it can import the module, which the shell reports as status 0.
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        const std::string probe = std::string(python) + " -c 'import msoffcrypto' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return python;
    }
    return std::nullopt;
}

// The encrypted corpus files against the copies the decryption tool makes of them.
TEST(DocCorpus, EncryptedFilesOpenWithTheirPasswords)
{
    struct Case {
        const char* file;
        const char* password;
    };
    const Case cases[] = {
        {"poi__password_password_cryptoapi.doc", "password"},
        {"poi__password_tika_binaryrc4.doc", "tika"},
    };
    if (!fs::exists(corpus_dir() / cases[0].file))
        GTEST_SKIP() << "the shared corpus is not beside this checkout";
    const auto python = msoffcrypto_python();
    const fs::path out_dir = fs::path(CALVERA_BINARY_DIR) / "docbin-decrypted";
    fs::create_directories(out_dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = read_file(corpus_dir() / c.file);
        EXPECT_TRUE(is_doc_encrypted(bytes));
        // The reader has to notice a wrong password itself and say so, not return garbled text as
        // a document.
        auto wrong = read_doc(bytes, std::string_view("not the password"));
        ASSERT_FALSE(wrong.has_value());
        EXPECT_EQ(wrong.error().kind(), DocErrorKind::WrongPassword);
        auto read = read_doc(bytes, std::string_view(c.password));
        ASSERT_TRUE(read.has_value()) << read.error().message();
        const std::string ours = body_text(*read);
        EXPECT_FALSE(ours.empty());
        // The checks above need no Python, so only the comparison is left out without it.
        if (!python) {
            std::cout << "python3-msoffcrypto-tool is not installed: the decrypted copies are not compared\n";
            continue;
        }
        const fs::path plain = out_dir / c.file;
        const std::string command = *python + " -m msoffcrypto -p '" + std::string(c.password) + "' '" +
                                    (corpus_dir() / c.file).string() + "' '" + plain.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const auto plain_bytes = read_file(plain);
        // Both texts come from the same reader, so a difference points to the decryption rather
        // than to the text extraction.
        auto reference = read_doc(plain_bytes, std::nullopt);
        ASSERT_TRUE(reference.has_value()) << reference.error().message();
        EXPECT_EQ(ours, body_text(*reference));
    }
}

}
}
