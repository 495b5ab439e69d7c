// Every word-processing package of the shared corpus must open: real files from other projects'
// test suites carry the constructs and the damage that hand-made fixtures never think of. Only the
// files the manifest marks as encrypted or damaged may be refused.

#include "fixture_files.h"

#include "docx/read/read_docx.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;

TEST(DocxCorpus, EveryFileOpens)
{
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout (" << CALVERA_CORPUS_DIR
                     << "); real-world documents are not checked";
    auto manifest = corpus::read_manifest(dir->parent_path());
    auto files = corpus::corpus_docx_files(*dir);
    ASSERT_FALSE(files.empty()) << "no packages in " << dir->string();
    for (const auto& path : files) {
        std::string name = path.filename().string();
        auto bytes = corpus::read_file(path);
        if (!bytes) {
            ADD_FAILURE() << name << ": cannot be read from disk";
            continue;
        }
        auto doc = read_docx(*bytes);
        if (!doc && !corpus::may_be_refused(manifest, "docx/" + name))
            ADD_FAILURE() << name << ": " << doc.error().message();
    }
}

TEST(DocxCorpus, AsksForThePasswordOfEncryptedPackages)
{
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout (" << CALVERA_CORPUS_DIR
                     << "); encrypted packages are not checked";
    auto manifest = corpus::read_manifest(dir->parent_path());
    for (const auto& entry : manifest) {
        if (entry.file.rfind("docx/", 0) != 0 || entry.notes.find("encrypted OOXML package") == std::string::npos)
            continue;
        SCOPED_TRACE(entry.file);
        auto bytes = corpus::read_file(dir->parent_path() / entry.file);
        ASSERT_TRUE(bytes) << "listed in the manifest but missing";
        auto doc = read_docx(*bytes);
        ASSERT_FALSE(doc);
        // Agile files ask for their password; the older Standard encryption is refused by name,
        // since no password would open it.
        if (doc.error().kind() == DocxErrorKind::Encrypted)
            EXPECT_EQ(doc.error().detail(),
                      "this file uses Standard encryption (Office 2007), which Norvel Calvera can't open yet");
        else
            EXPECT_EQ(doc.error().kind(), DocxErrorKind::PasswordRequired) << doc.error().message();
    }
}

}
}
