/*
 * Tests installing language packs without a network. FakeFetcher serves short bodies by URL, and
 * the Packs fixture points XDG_DATA_HOME at a temporary folder and supplies its own file table,
 * with sizes and digests computed from those bodies. Each test calls install and then compares the
 * returned error with what is left in the pack folder, since leftovers matter as much as the
 * result. The fixture's cancel flag is shared by the installer and the fetcher, so a download can
 * cancel itself part-way.
 */
#include "ocr/tessdata_packs.h"

#include "base/env.h"
#include "ocr/discovery.h"

#include "../../support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace calvera::ocr {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Serves fixed bodies by URL, counting requests; a body may set the cancel flag part-way.
class FakeFetcher : public Fetcher {
public:
    // The flag pointer is borrowed and may be null, which means the body never cancels.
    struct Answer {
        std::uint16_t status = 200;
        std::string body;
        CancelFlag* cancel_after_first_block = nullptr;
    };
    std::map<std::string, Answer> answers;
    std::vector<std::string> asked;

    // An unknown URL returns no response at all, as a failed connection would, whereas a known one
    // can carry an error status. Both are recorded in asked first, so its size counts attempts and
    // not successes.
    std::optional<FetchResponse> get(const std::string& url) override
    {
        asked.push_back(url);
        const auto found = answers.find(url);
        if (found == answers.end())
            return std::nullopt;
        // Holds its own copy of the answer, because the body is read after get has returned and
        // must not depend on the map.
        class Body : public FetchBody {
        public:
            explicit Body(Answer a) : m_answer(std::move(a)) {}
            std::optional<std::size_t> read(std::span<std::uint8_t> out) override
            {
                // The flag is raised at the start of the second read, when one block has already
                // been handed over. The read still delivers its bytes, so the installer has to
                // notice the flag by itself.
                if (m_at > 0 && m_answer.cancel_after_first_block)
                    *m_answer.cancel_after_first_block = true;
                // Small blocks, so a body takes several reads.
                const std::size_t n = std::min<std::size_t>({out.size(), m_answer.body.size() - m_at, 3});
                std::copy_n(m_answer.body.data() + m_at, n, out.data());
                m_at += n;
                // Zero marks the end of the body. With room for three bytes or more, the 13 bytes
                // of kEng arrive as 3, 3, 3, 3 and 1, followed by 0.
                return n;
            }

        private:
            Answer m_answer;
            std::size_t m_at = 0;
        };
        return FetchResponse{found->second.status, std::make_unique<Body>(found->second)};
    }
};

constexpr std::string_view kAra = "arabic data";
constexpr std::string_view kEng = "english data!";

// Gives each test a fresh data folder, fetcher and cancel flag. Once m_cancel is set it stays set
// for the rest of that test.
class Packs : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = base::env::get("XDG_DATA_HOME");
        ASSERT_TRUE(base::env::set("XDG_DATA_HOME", m_root.path()));
        // The digests must be computed before the table below, which is built from them.
        m_ara_digest = sha256_hex(bytes_of(kAra));
        m_eng_digest = sha256_hex(bytes_of(kEng));
        // Best has no Arabic entry, and only the Fast URLs get answers below; a test that installs
        // Best must add its own answer.
        m_files = {{TessdataPack::Fast, "ara", kAra.size(), m_ara_digest},
                   {TessdataPack::Fast, "eng", kEng.size(), m_eng_digest},
                   {TessdataPack::Best, "eng", kEng.size(), m_eng_digest}};
        m_fetcher.answers[url("ara")] = {200, std::string(kAra)};
        m_fetcher.answers[url("eng")] = {200, std::string(kEng)};
    }
    void TearDown() override
    {
        m_saved ? (void)base::env::set("XDG_DATA_HOME", *m_saved) : (void)base::env::unset("XDG_DATA_HOME");
    }
    // Size and digest are left blank because the URL depends on the pack and the code alone; the
    // keys made here must equal the URLs the installer asks for.
    std::string url(std::string_view code) const { return tessdata_file_url("https://raw.test", {TessdataPack::Fast, code, 0, ""}); }
    // The folder name ends in the first eight characters of the revision used in the download URL,
    // so both have to change together.
    std::string folder() const { return m_root / "norvel/ocr/tessdata/fast-87416418"; }
    tl::expected<void, TessdataPackError> install(OcrLanguages languages, TessdataPack pack = TessdataPack::Fast)
    {
        return install_tessdata_pack(pack, languages, m_cancel, TessdataSource{&m_fetcher, "https://raw.test", m_files});
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder()))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before comparison; the
        // lock file's leading dot puts it first.
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_support::TempFolder m_root;
    std::optional<std::string> m_saved;
    std::string m_ara_digest, m_eng_digest;
    std::vector<TessdataFile> m_files;
    FakeFetcher m_fetcher;
    CancelFlag m_cancel{false};
};

TEST(TessdataFiles, TheFastFilesAreTheOnesDebianShips)
{
    // Entries are picked by position: index 2 is the Fast Arabic file and index 3 the Fast English
    // one, so reordering the table breaks this test.
    EXPECT_EQ(tessdata_file_url("https://raw.test", tessdata_files()[3]),
              "https://raw.test/tesseract-ocr/tessdata_fast/87416418657359cb625c412a48b6e1d6d41c29bd/eng.traineddata");
    const std::string system = "/usr/share/tesseract-ocr/5/tessdata/";
    // The URL check above has already run; the rest needs the distribution's own files and is
    // skipped without them.
    if (!std::filesystem::exists(system + "eng.traineddata"))
        GTEST_SKIP() << "tesseract-ocr-eng is not installed";
    EXPECT_TRUE(verify_tessdata_file(system + "ara.traineddata", tessdata_files()[2]));
    EXPECT_TRUE(verify_tessdata_file(system + "eng.traineddata", tessdata_files()[3]));
}

TEST_F(Packs, InstallsVerifiedFilesAndThenHasNothingToFetch)
{
    ASSERT_TRUE(install(OcrLanguages::ArabicAndEnglish).has_value());
    // The lock file stays after a successful install, but no partial download does.
    EXPECT_EQ(entries(), (std::vector<std::string>{".photo-download.lock", "ara.traineddata", "eng.traineddata"}));
    EXPECT_EQ(m_fetcher.asked.size(), 2u);
    ASSERT_TRUE(install(OcrLanguages::ArabicAndEnglish).has_value());
    // The count is unchanged, so the second install accepted the files on disk without a request.
    EXPECT_EQ(m_fetcher.asked.size(), 2u);
    // Discovery finds what was installed, under the pack asked for.
    const std::string engine = m_root / "tesseract";
    std::ofstream(engine) << "#!";
    auto found = find_ocr_engine(TessdataPack::Fast, OcrLanguages::ArabicAndEnglish, engine);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->tessdata_dir, folder());
    EXPECT_EQ(found->pack, TessdataPack::Fast);
}

TEST_F(Packs, FailuresAndTheirValues)
{
    struct Case {
        std::string name;
        std::uint16_t status;
        std::string body;
        TessdataPackError error;
    };
    // The first two bodies are 14 and 12 bytes against the expected 13. The third has the right
    // length, so the digest alone can reject it. A redirect counts as a network failure and is not
    // followed.
    const Case cases[] = {
        {"one byte long", 200, std::string(kEng) + "x", TessdataPackError::Verification},
        {"one byte short", 200, std::string(kEng.substr(1)), TessdataPackError::Verification},
        {"same length, other bytes", 200, std::string(kEng.size(), 'x'), TessdataPackError::Verification},
        {"redirect", 302, "", TessdataPackError::Network},
        {"not found", 404, "", TessdataPackError::Network},
        {"server error", 500, "", TessdataPackError::Network},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_fetcher.answers[url("eng")] = {c.status, c.body};
        auto got = install(OcrLanguages::English);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), c.error);
        // Nothing but the lock may remain after a failure, which also gives the next case the same
        // starting point.
        EXPECT_EQ(entries(), std::vector<std::string>{".photo-download.lock"});
    }
    // With the answer erased, get returns nothing, and this must give the same error as a bad
    // status.
    m_fetcher.answers.erase(url("eng"));
    EXPECT_EQ(install(OcrLanguages::English).error(), TessdataPackError::Network);
    EXPECT_EQ(install(OcrLanguages::English, TessdataPack::System).error(), TessdataPackError::Verification);
}

TEST_F(Packs, SystemTouchesNothingAndLinksAreRefused)
{
    EXPECT_EQ(install(OcrLanguages::English, TessdataPack::System).error(), TessdataPackError::Verification);
    // The refusal comes before any folder or lock file is created.
    EXPECT_FALSE(std::filesystem::exists(m_root / "norvel"));
    std::filesystem::create_directories(m_root / "norvel/ocr");
    std::filesystem::create_directories(m_root / "real");
    // The link leads to an existing, writable folder, so the install must fail because it is a
    // link and not because the target is missing.
    std::filesystem::create_symlink(m_root / "real", m_root / "norvel/ocr/tessdata");
    EXPECT_EQ(install(OcrLanguages::English).error(), TessdataPackError::Storage);
    EXPECT_TRUE(std::filesystem::is_empty(m_root / "real"));
}

TEST_F(Packs, LockStalePartsAndWrongFiles)
{
    std::filesystem::create_directories(folder());
    // A second install while the lock is held is busy at once; the other pack is not.
    const int held = ::open((folder() + "/.photo-download.lock").c_str(), O_RDWR | O_CREAT, 0666);
    // flock ties a lock to the open file and not to the process, so a second open by the installer
    // conflicts with this one even within the same test.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(install(OcrLanguages::English).error(), TessdataPackError::Busy);
    // Each pack has its own folder and lock, so Best installs while Fast is held.
    m_fetcher.answers[tessdata_file_url("https://raw.test", {TessdataPack::Best, "eng", 0, ""})] = {200, std::string(kEng)};
    EXPECT_TRUE(install(OcrLanguages::English, TessdataPack::Best).has_value());
    ::close(held);

    // A stale download of "ara" goes even when only "eng" is asked for.
    std::ofstream(folder() + "/ara.photo-part") << "stale";
    // A wrong "eng" already in place blocks the install and stays.
    std::ofstream(folder() + "/eng.traineddata") << "truncated";
    // Storage and not Verification is expected, since the bad file was already on disk and did not
    // come from the download. It is neither replaced nor deleted.
    EXPECT_EQ(install(OcrLanguages::English).error(), TessdataPackError::Storage);
    EXPECT_EQ(entries(), (std::vector<std::string>{".photo-download.lock", "eng.traineddata"}));
}

TEST_F(Packs, CancelKeepsWhatWasInstalled)
{
    // Arabic is fetched first and completes; the flag is then raised during the English body. The
    // finished file stays and the partial one is removed.
    m_fetcher.answers[url("eng")].cancel_after_first_block = &m_cancel;
    EXPECT_EQ(install(OcrLanguages::ArabicAndEnglish).error(), TessdataPackError::Cancelled);
    EXPECT_EQ(entries(), (std::vector<std::string>{".photo-download.lock", "ara.traineddata"}));
}

TEST(InstallBudget, CancelFirstThenSixtySeconds)
{
    using namespace std::chrono_literals;
    CancelFlag cancel{false};
    const auto now = Clock::now();
    EXPECT_EQ(check_install_budget(cancel, now - 59s), std::nullopt);
    // Running out of time is reported as a network failure; there is no separate timeout value
    // here.
    EXPECT_EQ(check_install_budget(cancel, now - 61s), TessdataPackError::Network);
    // A start in the future counts as no time used.
    EXPECT_EQ(check_install_budget(cancel, now + 10s), std::nullopt);
    cancel = true;
    EXPECT_EQ(check_install_budget(cancel, now - 61s), TessdataPackError::Cancelled);
}

}
}
