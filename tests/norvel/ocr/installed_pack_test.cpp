/*
 * Runs a language pack through its whole life: downloaded from a local server, installed, picked
 * by discovery, then removed again. The second test takes the same fetcher alone and shows which
 * answers it turns down. Only the data folder is redirected; PATH is left as it is, because the
 * first test needs the machine's real tesseract and skips without it.
 */
#include "ocr/discovery.h"
#include "ocr/pack_fetcher.h"
#include "ocr/tessdata_packs.h"

#include "base/env.h"

#include "../../support/pack_server.h"
#include "../../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvera::ocr {
namespace {

namespace fs = std::filesystem;

// The machine's own English language file is the one the fast pack pins; the test serves it from
// the stand-in server, so nothing of it is kept in the repository.
constexpr const char* kSystemEnglish = "/usr/share/tesseract-ocr/5/tessdata/eng.traineddata";

// A file that cannot be opened gives an empty string and no error, so the caller checks first that
// it exists.
std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class InstalledPack : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved_xdg = base::env::get("XDG_DATA_HOME");
        ASSERT_TRUE(base::env::set("XDG_DATA_HOME", m_root.path()));
    }
    void TearDown() override
    {
        m_saved_xdg ? (void)base::env::set("XDG_DATA_HOME", *m_saved_xdg) : (void)base::env::unset("XDG_DATA_HOME");
    }

    testing_support::TempFolder m_root;
    std::optional<std::string> m_saved_xdg;
};

// Throws when the table has no such entry, since there is nothing to return a reference to.
const TessdataFile& fast_english()
{
    for (const TessdataFile& file : tessdata_files())
        if (file.pack == TessdataPack::Fast && file.code == "eng")
            return file;
    throw std::logic_error("no fast English file in the table");
}

TEST_F(InstalledPack, ALanguagePackFromTheServerIsUsedByTheNextJob)
{
    if (!fs::exists(kSystemEnglish))
        GTEST_SKIP() << "tesseract-ocr-eng is not installed";
    const auto before = find_ocr_engine(TessdataPack::Fast, OcrLanguages::English, std::nullopt);
    if (!before)
        GTEST_SKIP() << "no tesseract program";
    // The data folder is still empty, so this can only be the machine's data; it makes the change
    // to Fast below meaningful.
    EXPECT_EQ(before->pack, TessdataPack::System);

    testing_support::PackServer server;
    const std::string host = server.url("");
    const TessdataFile& file = fast_english();
    const std::string url = tessdata_file_url(host, file);
    // The server is keyed by path, so the host is cut off the front of the full URL.
    server.set(url.substr(host.size()), {200, read(kSystemEnglish), {}, 0, 0});
    packs::HttpClient client;
    client.allow_loopback_http = true;
    client.connect_timeout_ms = 2000;
    const auto fetcher = pack_fetcher(client);
    CancelFlag cancel{false};
    const TessdataSource source{fetcher.get(), host};
    ASSERT_TRUE(install_tessdata_pack(TessdataPack::Fast, OcrLanguages::English, cancel, source).has_value());
    // One language is one file, fetched once.
    EXPECT_EQ(server.requests(), 1);

    // Discovery looks again on every call: the installed pack is taken at once.
    const auto after = find_ocr_engine(TessdataPack::Fast, OcrLanguages::English, std::nullopt);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->pack, TessdataPack::Fast);
    EXPECT_EQ(after->tessdata_dir, ocr_data_dir() + "/tessdata/" + std::string(tessdata_folder_name(TessdataPack::Fast)));
    EXPECT_EQ(after->executable, before->executable);

    // Once the pack's file is gone the next job is back on the system's data.
    fs::remove(after->tessdata_dir + "/eng.traineddata");
    const auto removed = find_ocr_engine(TessdataPack::Fast, OcrLanguages::English, std::nullopt);
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->pack, TessdataPack::System);
}

TEST_F(InstalledPack, TheProgramsFetcherRefusesWhatThePinsCannotJudge)
{
    testing_support::PackServer server;
    // The target of the redirect exists and answers 200, so the refusal below is for the redirect
    // itself and not for a dead end.
    server.set("/moved", {302, "", server.url("/elsewhere"), 0, 0});
    server.set("/elsewhere", {200, "data", {}, 0, 0});
    // Three bytes are sent where 10 are announced, as in a download that breaks off.
    server.set("/cut", {200, "abc", {}, 10, 0});
    packs::HttpClient client;
    client.allow_loopback_http = true;
    client.connect_timeout_ms = 2000;
    const auto fetcher = pack_fetcher(client);
    EXPECT_FALSE(fetcher->get(server.url("/moved")));
    EXPECT_FALSE(fetcher->get(server.url("/cut")));
    EXPECT_FALSE(fetcher->get(server.url("/missing")));
    // Plain HTTP is for the loopback stand-in only.
    EXPECT_FALSE(pack_fetcher(packs::HttpClient{})->get(server.url("/elsewhere")));
    // The very URL that the default client has just refused works with loopback HTTP allowed, so
    // the flag made the difference.
    auto got = fetcher->get(server.url("/elsewhere"));
    ASSERT_TRUE(got);
    std::uint8_t buffer[8];
    // The buffer holds 8 bytes, but the count returned is that of the body, 4.
    EXPECT_EQ(got->body->read(buffer), 4u);
}

}
}
