/*
 * Checks how the OCR engine and its language data are found on disk, and in which order the places
 * are tried. Each fixture test gets a temporary folder that stands in for the user's data folder,
 * fills it with small fake programs and language files, and looks at what find_ocr_engine picks.
 * The environment is shared by the whole process, so the fixture saves what it changes before a
 * test and restores it after. Several expectations also rely on the machine having its own
 * tesseract language data.
 */
#include "ocr/discovery.h"

#include "base/env.h"

#include "../../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::ocr {
namespace {

// Replaces a file that is already there, which the tests use to turn good files into bad ones. The
// stream is a temporary, so it is closed and its bytes are written by the end of the statement,
// before discovery looks.
void write_file(const std::string& path, std::string_view bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Points the OCR data folder into a folder of the test's own and puts the environment back after.
class Discovery : public testing::Test {
protected:
    void SetUp() override
    {
        // Read before anything is set; an empty optional records that the variable did not exist,
        // which TearDown answers with unset rather than an empty value.
        m_saved_xdg = base::env::get("XDG_DATA_HOME");
        m_saved_path = base::env::get("PATH");
        ASSERT_TRUE(base::env::set("XDG_DATA_HOME", m_root.path()));
        // This folder is never created, so no tesseract can be picked up through PATH.
        ASSERT_TRUE(base::env::set("PATH", m_root / "nowhere"));
    }
    void TearDown() override
    {
        m_saved_xdg ? (void)base::env::set("XDG_DATA_HOME", *m_saved_xdg) : (void)base::env::unset("XDG_DATA_HOME");
        m_saved_path ? (void)base::env::set("PATH", *m_saved_path) : (void)base::env::unset("PATH");
    }
    // Spelled out by hand, so that the first test can hold ocr_data_dir() against it.
    std::string data() const { return m_root / "norvel/ocr"; }

    testing_support::TempFolder m_root;
    std::optional<std::string> m_saved_xdg;
    std::optional<std::string> m_saved_path;
};

TEST_F(Discovery, DataFolderFollowsTheEnvironment)
{
    EXPECT_EQ(ocr_data_dir(), data());
    // The fixture restores only XDG_DATA_HOME and PATH, so this test has to save HOME and TMPDIR
    // itself and put them back at its end.
    const auto home = base::env::get("HOME");
    // An empty value counts as not set, and the search moves on to HOME. With that gone too it
    // goes to TMPDIR, and at last to /tmp.
    ASSERT_TRUE(base::env::set("XDG_DATA_HOME", ""));
    ASSERT_TRUE(base::env::set("HOME", "/home/someone"));
    EXPECT_EQ(ocr_data_dir(), "/home/someone/.local/share/norvel/ocr");
    ASSERT_TRUE(base::env::unset("XDG_DATA_HOME"));
    ASSERT_TRUE(base::env::unset("HOME"));
    const auto tmp = base::env::get("TMPDIR");
    ASSERT_TRUE(base::env::set("TMPDIR", "/var/tmp"));
    EXPECT_EQ(ocr_data_dir(), "/var/tmp/norvel/ocr");
    ASSERT_TRUE(base::env::unset("TMPDIR"));
    EXPECT_EQ(ocr_data_dir(), "/tmp/norvel/ocr");
    if (tmp) {
        ASSERT_TRUE(base::env::set("TMPDIR", *tmp));
    }
    if (home) {
        ASSERT_TRUE(base::env::set("HOME", *home));
    }
}

TEST_F(Discovery, AGivenEnginePathIsTheOnlyOneTried)
{
    const std::string folder = m_root / "engine";
    // Two bytes and no execute permission are enough to be taken for the engine here, while the
    // zero-byte file below is not.
    write_file(folder + "/tesseract", "#!");
    auto found = find_ocr_engine(TessdataPack::Fast, OcrLanguages::English, folder);
    ASSERT_TRUE(found.has_value()) << "the system's tesseract data";
    EXPECT_EQ(found->executable, folder + "/tesseract");

    // /usr/bin/tesseract exists on this machine; a chosen folder without one still fails.
    auto missing = find_ocr_engine(TessdataPack::Fast, OcrLanguages::English, m_root / "empty");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), OcrEngineError::EngineMissing);

    write_file(m_root / "zero/tesseract", "");
    EXPECT_EQ(find_ocr_engine(TessdataPack::Fast, OcrLanguages::English, m_root / "zero").error(),
              OcrEngineError::EngineMissing);
}

TEST_F(Discovery, SettingsFilesNameTheEngine)
{
    // The setting may name the program itself, as here, or the folder that holds it, as in
    // preferences.json below.
    const std::string engine = m_root / "mine/tesseract";
    write_file(engine, "#!");
    const std::string named = "{\"tesseract_path\": \"" + engine + "\"}";
    // Padding to exactly 65,536 bytes is read; one byte more is passed over.
    std::string exact = named + std::string(65'536 - named.size(), ' ');
    write_file(data() + "/settings.json", exact);
    EXPECT_EQ(find_ocr_engine(TessdataPack::Fast, OcrLanguages::English, std::nullopt)->executable, engine);

    write_file(data() + "/settings.json", exact + " ");
    const std::string other = m_root / "other";
    write_file(other + "/tesseract", "#!");
    write_file(data() + "/preferences.json", "{\"tesseract_path\": \"" + other + "\"}");
    EXPECT_EQ(find_ocr_engine(TessdataPack::Fast, OcrLanguages::English, std::nullopt)->executable,
              other + "/tesseract");

    // An empty string, a number, an array and broken JSON are each passed over without an error,
    // and the preferences.json written above is still there to answer.
    for (std::string_view not_a_path : {"{\"tesseract_path\": \"\"}", "{\"tesseract_path\": 3}", "[1]", "{bad"}) {
        SCOPED_TRACE(not_a_path);
        write_file(data() + "/settings.json", not_a_path);
        EXPECT_EQ(find_ocr_engine(TessdataPack::Fast, OcrLanguages::English, std::nullopt)->executable,
                  other + "/tesseract");
    }
}

TEST_F(Discovery, LanguageDataInPackFoldersThenTheSystem)
{
    const std::string engine = m_root / "bin/tesseract";
    write_file(engine, "#!");
    const std::string best = data() + "/tessdata/best-e12c65a9";
    // The content is not looked into: four bytes pass as language data, and only a missing or
    // empty file counts against the folder.
    write_file(best + "/ara.traineddata", "data");
    auto arabic = find_ocr_engine(TessdataPack::Best, OcrLanguages::Arabic, engine);
    ASSERT_TRUE(arabic.has_value());
    EXPECT_EQ(arabic->tessdata_dir, best);
    EXPECT_EQ(arabic->pack, TessdataPack::Best);

    // Without "eng" there the search falls back to the system's data, as pack System.
    auto both = find_ocr_engine(TessdataPack::Best, OcrLanguages::ArabicAndEnglish, engine);
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->tessdata_dir, "/usr/share/tesseract-ocr/5/tessdata");
    EXPECT_EQ(both->pack, TessdataPack::System);

    // A zero-byte language file rejects its folder.
    write_file(best + "/ara.traineddata", "");
    EXPECT_EQ(find_ocr_engine(TessdataPack::Best, OcrLanguages::Arabic, engine)->pack, TessdataPack::System);

    // Files directly in the engine's own "tessdata" are seen only below a pack folder name.
    const std::string lonely = m_root / "lonely/bin/tesseract";
    write_file(lonely, "#!");
    write_file(m_root / "lonely/bin/tessdata/ara.traineddata", "data");
    // The list names a "system" folder that does not exist, next to the file and not around it.
    // Calling first_language_dir directly keeps the machine's own data out of the search, so the
    // error can show.
    std::vector<std::string> folders = {m_root / "lonely/bin/tessdata/system"};
    EXPECT_EQ(first_language_dir(lonely, folders, TessdataPack::System, OcrLanguages::Arabic).error(),
              OcrEngineError::LanguageDataMissing);
}

TEST(DiscoveryPaths, Join)
{
    EXPECT_EQ(join_path("/a", "b"), "/a/b");
    EXPECT_EQ(join_path("/a/", "b"), "/a/b");
    EXPECT_EQ(join_path("", "b"), "b");
    // An absolute second part replaces the first.
    EXPECT_EQ(join_path("/a", "/b"), "/b");
}

}
}
