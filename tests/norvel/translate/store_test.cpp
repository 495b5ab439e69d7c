/*
 * Exercises the on-disk model store: the lock around changing operations, the check that a pack is
 * installed, verification of a single file, removal, and the time budget of a download. Each Store
 * test works in a data root of its own with a catalogue parsed from the standard packs. It
 * installs a pack, then damages, links or locks something and checks the answer. The order of
 * steps matters, since a held lock or a leftover file changes what the next call returns.
 */
#include "translate/model_store.h"

#include "pack_fixture.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

namespace calvera::translate {
namespace {

using namespace std::chrono_literals;
using namespace testing_packs;

// The catalogue starts out as an error and is replaced in SetUp; the ASSERT there keeps a test
// body from running with a catalogue that did not parse.
class Store : public testing::Test {
protected:
    void SetUp() override
    {
        m_catalog = read_translation_catalog(catalog_document(standard_packs()));
        ASSERT_TRUE(m_catalog.has_value());
    }
    // The id must be in the catalogue, because the result of the lookup is dereferenced unchecked.
    const ModelPack& pack(std::string_view id) const { return *find_pack(*m_catalog, id); }

    testing_support::TempFolder m_root;
    tl::expected<Catalog, CatalogInvalid> m_catalog = tl::make_unexpected(CatalogInvalid{});
};

TEST(ModelPackError, EveryValueHasItsMessage)
{
    // The texts are compared exactly, so a change of wording has to be made here as well.
    const std::pair<ModelPackError, std::string_view> cases[] = {
        {ModelPackError::Cancelled, "Translation model download cancelled."},
        {ModelPackError::Network, "The translation model could not be downloaded. Check your connection and try again."},
        {ModelPackError::TimedOut, "The translation model download timed out. Try again."},
        {ModelPackError::Storage, "The translation model could not be saved. Check storage and folder permissions."},
        {ModelPackError::Verification, "Translation model verification failed. No unverified model was installed."},
        {ModelPackError::Busy, "Another translation model operation is in progress."},
        {ModelPackError::Unavailable, "This translation model is not available yet."},
    };
    for (const auto& [error, message] : cases)
        EXPECT_EQ(model_pack_message(error), message);
}

TEST_F(Store, OneChangingOperationAtATime)
{
    auto first = lock_translation_models(m_root.path());
    ASSERT_TRUE(first.has_value());
    // A second attempt fails at once instead of waiting, even from the same process.
    EXPECT_EQ(lock_translation_models(m_root.path()).error(), ModelPackError::Busy);
    // Removal needs the lock too, even for a pack with no folder.
    EXPECT_EQ(remove_translation_model(m_root.path(), "ar-en", m_catalog).error(), ModelPackError::Busy);
    // Assigning an error destroys the lock held in the variable, and that releases it.
    first = tl::make_unexpected(ModelPackError::Busy);
    // This lock is a temporary that is released at the end of the statement, so the removal below
    // can take it.
    EXPECT_TRUE(lock_translation_models(m_root.path()).has_value());
    // The lock file stays behind after release; its presence does not mean that the lock is held.
    EXPECT_TRUE(std::filesystem::exists(m_root / "translate/models/.download.lock"));
    EXPECT_TRUE(remove_translation_model(m_root.path(), "ar-en", m_catalog).has_value());
}

TEST_F(Store, LinksAreNeverFollowedOrRemoved)
{
    // Here the link replaces a folder above the packs, and taking the lock already fails; below,
    // only the pack's own folder is a link.
    std::filesystem::create_directories(m_root / "real");
    std::filesystem::create_symlink(m_root / "real", m_root / "translate");
    EXPECT_EQ(lock_translation_models(m_root.path()).error(), ModelPackError::Storage);
    std::filesystem::remove(m_root / "translate");

    // A complete pack behind a link is not installed, and removing it keeps the link.
    install_pack(m_root / "elsewhere", standard_packs()[0]);
    std::filesystem::create_directories(m_root / "translate/models");
    std::filesystem::create_directory_symlink(translation_pack_dir(m_root / "elsewhere", "ar-en"),
                                              translation_pack_dir(m_root.path(), "ar-en"));
    // The same files count as installed by their real path, so the refusal that follows is caused
    // by the link alone.
    EXPECT_TRUE(translation_pack_installed(m_root / "elsewhere", "ar-en", m_catalog));
    EXPECT_FALSE(translation_pack_installed(m_root.path(), "ar-en", m_catalog));
    EXPECT_EQ(remove_translation_model(m_root.path(), "ar-en", m_catalog).error(), ModelPackError::Storage);
    EXPECT_TRUE(std::filesystem::is_symlink(translation_pack_dir(m_root.path(), "ar-en")));
}

TEST_F(Store, APackIsInstalledOnlyWhenEveryFileMatches)
{
    const std::string dir = translation_pack_dir(m_root.path(), "ar-en");
    install_pack(m_root.path(), standard_packs()[0]);
    EXPECT_TRUE(translation_pack_installed(m_root.path(), "ar-en", m_catalog));
    // Files the pack does not list are ignored.
    write_file(dir + "/notes.txt", "mine");
    EXPECT_TRUE(translation_pack_complete(dir, pack("ar-en")));

    struct Case {
        std::string name;
        std::function<void()> damage;
    };
    const std::string license(model_license_text());
    // The licence with each line feed turned into a carriage return and line feed, so that "a\nb"
    // becomes "a\r\nb" and the wording stays the same.
    std::string crlf;
    for (char c : license)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The changed model "ar-eX" is as long as the original "ar-en", five bytes, so a comparison of
    // sizes cannot notice it; only the digest can.
    const Case cases[] = {
        {"licence with one more newline", [&] { write_file(dir + "/LICENSE.txt", license + "\n"); }},
        {"licence with CRLF line ends", [&] { write_file(dir + "/LICENSE.txt", crlf); }},
        {"licence missing", [&] { std::filesystem::remove(dir + "/LICENSE.txt"); }},
        {"model changed", [&] { write_file(dir + "/model.bin", "ar-eX"); }},
        {"lex missing", [&] { std::filesystem::remove(dir + "/lex.bin"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Installing again rewrites each listed file and the licence, so every case starts from a
        // complete pack and fails only through its own damage.
        install_pack(m_root.path(), standard_packs()[0]);
        c.damage();
        EXPECT_FALSE(translation_pack_installed(m_root.path(), "ar-en", m_catalog));
    }
    // A disabled pack's complete folder counts as installed; an unknown id or a bad catalogue never.
    install_pack(m_root.path(), standard_packs()[4]);
    EXPECT_TRUE(translation_pack_installed(m_root.path(), "de-en", m_catalog));
    EXPECT_FALSE(translation_pack_installed(m_root.path(), "xx-en", m_catalog));
    // The folder is still complete here; without a valid catalogue there is nothing to compare it
    // with.
    EXPECT_FALSE(translation_pack_installed(m_root.path(), "de-en", tl::make_unexpected(CatalogInvalid{})));
}

TEST_F(Store, VerifyingOneFile)
{
    const std::string empty = m_root / "empty";
    write_file(empty, "");
    // The size and the lower-case digest both match the empty file. The next two checks change one
    // argument each: the case of the digest letters, then the size.
    EXPECT_TRUE(verify_model_file(empty, 0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_FALSE(verify_model_file(empty, 0, "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"));
    EXPECT_FALSE(verify_model_file(empty, 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_FALSE(verify_model_file(empty, 83'886'081, ""));
    // The link leads to the file that passed above, so the refusal comes from its being a link.
    std::filesystem::create_symlink(empty, m_root / "link");
    EXPECT_FALSE(verify_model_file(m_root / "link", 0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_FALSE(verify_model_file(m_root / "missing", 0, ""));
}

TEST_F(Store, Removal)
{
    install_pack(m_root.path(), standard_packs()[0]);
    EXPECT_TRUE(remove_translation_model(m_root.path(), "ar-en", m_catalog).has_value());
    EXPECT_FALSE(std::filesystem::exists(translation_pack_dir(m_root.path(), "ar-en")));
    // Removing a pack that is already gone succeeds, so a removal can be repeated.
    EXPECT_TRUE(remove_translation_model(m_root.path(), "ar-en", m_catalog).has_value());
    // A disabled pack can be removed; an unknown id is refused before the lock.
    install_pack(m_root.path(), standard_packs()[4]);
    EXPECT_TRUE(remove_translation_model(m_root.path(), "de-en", m_catalog).has_value());
    // With the lock held, a removal that got as far as locking would answer Busy. Unavailable and
    // Verification therefore show that the catalogue is consulted first.
    auto held = lock_translation_models(m_root.path());
    EXPECT_EQ(remove_translation_model(m_root.path(), "xx-yy", m_catalog).error(), ModelPackError::Unavailable);
    EXPECT_EQ(remove_translation_model(m_root.path(), "ar-en", tl::make_unexpected(CatalogInvalid{})).error(),
              ModelPackError::Verification);
}

TEST(DownloadBudget, CancelFirstThenThreeHundredSeconds)
{
    std::atomic<bool> cancel{false};
    const auto now = Clock::now();
    // The second argument is the moment the download began. 299 and 301 seconds lie on either side
    // of the limit, with a second to spare for the time that passes during the test.
    EXPECT_EQ(check_download_budget(cancel, now - 299s), std::nullopt);
    EXPECT_EQ(check_download_budget(cancel, now - 301s), ModelPackError::TimedOut);
    // A start that lies in the future does not count as timed out.
    EXPECT_EQ(check_download_budget(cancel, now + 5s), std::nullopt);
    cancel = true;
    // The time has run out as well here, and the cancel takes precedence.
    EXPECT_EQ(check_download_budget(cancel, now - 301s), ModelPackError::Cancelled);
    // A path that does not exist passes as not being a link.
    EXPECT_TRUE(not_a_symlink("/nonexistent/calvera"));
}

}
}
