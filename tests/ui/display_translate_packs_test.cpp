// The Translate panel on a virtual display: a route through English lists its packs, and the models
// section downloads a pack once the user allows it and removes it again.

#include "display_translate_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace translate_fixtures;

// A pair served through English: both packs are named while one is missing; the models section
// downloads it only once the user allows it, and removes it again; a pack whose folder holds no
// verified files says so and can only be removed.
TEST_F(TranslatePanelWindow, ARouteThroughEnglishListsItsPacksAndTheModelsSectionDownloadsAndRemoves)
{
    // What a download leaves, without the network: the files a real one would verify and keep.
    translate_panel(app->state).services.download = [](const std::string& root, const std::string& id,
                                                       const std::atomic<bool>&, const std::function<void(float)>& progress) {
        const auto packs = standard_packs();
        const auto pack = std::find_if(packs.begin(), packs.end(), [&](const PackSpec& p) { return p.id == id; });
        if (pack == packs.end())
            return tl::expected<void, translate::ModelPackError>(tl::make_unexpected(translate::ModelPackError::Unavailable));
        install_pack(root, *pack);
        progress(1);
        return tl::expected<void, translate::ModelPackError>();
    };
    // Files that never passed verification.
    write_file(translate::translation_pack_dir(data.path(), "sv-en") + "/model.bin", "half a model");
    write("Good morning.");
    run("review.translate");
    wait_idle();
    click("dialog:translate.source");
    click("dialog:translate.source=ru");
    (void)settle();
    EXPECT_EQ(form("source"), "ru");
    EXPECT_EQ(form("route"), "ru-en \u2192 en-ar");
    EXPECT_EQ(form("model"), "ru-en") << "the route's first pack";
    EXPECT_TRUE(drew("via English"));
    EXPECT_TRUE(drew("Download the required models below."));
    EXPECT_TRUE(drew("Russian \u2192 English"));
    EXPECT_TRUE(drew("English \u2192 Arabic")) << "the installed pack is listed with the missing one";
    EXPECT_FALSE(widget("dialog:translate.run")->enabled);
    EXPECT_FALSE(widget("dialog:translate.copy")->enabled) << "nothing to copy yet";

    click("dialog:translate.models");
    (void)settle();
    ASSERT_TRUE(widget("dialog:translate.download"));
    EXPECT_TRUE(drew("Models are downloaded separately and are not included in the installer."));
    const translate::ModelPack* ru_en = translate::find_pack(*catalog, "ru-en");
    ASSERT_TRUE(ru_en);
    EXPECT_TRUE(drew(translate_download_size(ru_en->download_bytes)));
    EXPECT_TRUE(drew("Model licence \u00b7 MPL-2.0"));
    EXPECT_FALSE(widget("dialog:translate.download")->enabled) << "not before the user allows it";
    EXPECT_FALSE(widget("dialog:translate.remove")->enabled);
    click("dialog:translate.allowDownload");
    (void)settle();
    ASSERT_TRUE(widget("dialog:translate.download")->enabled);
    keep_screenshot(settle(), "translate-models");
    click("dialog:translate.download");
    wait_idle();
    EXPECT_EQ(form("status"), "Ready.");
    EXPECT_TRUE(drew("Installed"));
    EXPECT_FALSE(drew("Download the required models below."));
    ASSERT_TRUE(widget("dialog:translate.run")->enabled) << "both packs of the route are there now";
    click("dialog:translate.run");
    wait_idle();
    EXPECT_EQ(form("result"), "Good morning. [ru-en] [en-ar]");
    EXPECT_TRUE(widget("dialog:translate.copy")->enabled);
    keep_screenshot(settle(), "translate-via-english");

    ASSERT_TRUE(widget("dialog:translate.remove")->enabled);
    click("dialog:translate.remove");
    wait_idle();
    EXPECT_FALSE(std::filesystem::exists(translate::translation_pack_dir(data.path(), "ru-en")));
    EXPECT_TRUE(drew("Download the required models below."));
    EXPECT_FALSE(widget("dialog:translate.run")->enabled);

    // Another language drops the result and the download permission.
    ASSERT_TRUE(app->state.dialog->form.get("allowDownload")->as_bool() == true);
    click("dialog:translate.source");
    click("dialog:translate.source=sv");
    (void)settle();
    EXPECT_EQ(form("model"), "sv-en");
    EXPECT_EQ(form("result"), "");
    EXPECT_TRUE(app->state.dialog->form.get("allowDownload")->as_bool() == false);
    EXPECT_TRUE(drew("Model verification failed. Remove this pack before downloading again."));
    click("dialog:translate.allowDownload");
    (void)settle();
    EXPECT_FALSE(widget("dialog:translate.download")->enabled) << "its files are on disk, unverified";
    EXPECT_TRUE(widget("dialog:translate.remove")->enabled);

    // A pack the catalogue does not offer yet cannot be allowed.
    click("dialog:translate.pack");
    EXPECT_TRUE(drew("German \u2192 English \u2014 Not available yet"));
    click("dialog:translate.pack=de-en");
    (void)settle();
    EXPECT_EQ(form("model"), "de-en");
    EXPECT_FALSE(widget("dialog:translate.allowDownload")->enabled);
    EXPECT_FALSE(widget("dialog:translate.download")->enabled);
    click("dialog:translate.close");
}

}
}
