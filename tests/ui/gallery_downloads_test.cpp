// The template gallery's category downloads against a stand-in pack server on loopback: what the
// strip offers for the categories in view, the size texts, a whole download through the real pack
// worker that ends with the category installed, and the failures the strip tells apart.

#include "ui/filetab/gallery_downloads.h"

#include "templates/storage.h"
#include "ui/filetab/gallery_page.h"

#include "../support/pack_server.h"
#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace calvera::ui::filetab {
namespace {

namespace fs = std::filesystem;
using testing_support::PackResponse;
using testing_support::PackServer;

// Builds a small pack catalogue in a temporary folder, serves its documents from a local server,
// and drives the gallery's download functions as the interface would, frame by frame. The fixture
// takes each document's address, digest and size from the same bytes, so a download passes its
// checks unless a test changes the served answer. Jobs live in the gallery's download map:
// starting a download puts one there, strip_inputs reads it, and polling takes a finished one out
// and reloads the catalogue.
void put(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream is closed at the end of the statement, so the bytes are on disk when
    // the function returns and the gallery can read them at once.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Views the text as bytes without copying it. The hash must cover exactly what the server sends,
// because the manifest's digest is compared with the downloaded file.
std::string digest_of(const std::string& text)
{
    return templates::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(GalleryDownloadSize, KilobytesBelowAMillionBytesThenMegabytes)
{
    const std::string dot = " \xC2\xB7 ";
    // Kilobytes are cut off, not rounded, but never shown below 1: 1999 gives 1 and 999'999 gives
    // 999. Megabytes are rounded to one decimal, so 1'260'000 gives 1.3. Zero gives no text at
    // all, not even the dot.
    const std::pair<std::uint64_t, std::string> cases[] = {
        {0, ""},           {1, dot + "1 KB"},          {999, dot + "1 KB"},         {1000, dot + "1 KB"},
        {1999, dot + "1 KB"}, {999'999, dot + "999 KB"}, {1'000'000, dot + "1.0 MB"}, {1'260'000, dot + "1.3 MB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(download_size_suffix(bytes), text) << bytes;
}

// A packs folder whose manifest lists two categories that are not installed: C10 with one template
// and C11 with two. Their files are on the stand-in server only.
class GalleryDownloads : public testing::Test {
protected:
    void SetUp() override
    {
        // Order matters from here on: the templates are added first, then the manifest is written,
        // and the gallery is loaded last, since it reads the file and needs its folders and source
        // set.
        templates::Manifest manifest{1, {}};
        add(manifest, "C10-01", "");
        add(manifest, "C11-01", "");
        add(manifest, "C11-02", "x");
        put(dir / "packs/templates.manifest.json", templates::manifest_to_pretty_json(manifest));
        // The local server speaks plain HTTP, which the client has to be told to accept for
        // loopback.
        client.allow_loopback_http = true;
        client.connect_timeout_ms = 2000;
        client.stall_timeout_ms = 2000;
        gallery.packs_folder = dir / "packs";
        gallery.prefs_folder = dir / "prefs";
        gallery.source = std::make_shared<templates::HttpPackFetcher>(client, server.url("/packs/"));
        reload_gallery(gallery);
    }

    void add(templates::Manifest& manifest, const std::string& id, const std::string& extra)
    {
        templates::Template t;
        // The category is the first three characters of the id, so "C11-02" belongs to C11 and its
        // files are served below /packs/C11/.
        t.id = id;
        t.category = id.substr(0, 3);
        t.name_en = "Letter " + id;
        t.page_sizes = {templates::PageSize::A4};
        t.orientations = {templates::Orientation::Portrait};
        for (const auto& [language, name] : {std::pair{templates::Language::Ar, "ar"}, std::pair{templates::Language::En, "en"}}) {
            // For C10-01 in English this is "document C10-01 en". The retry test writes that text
            // out again, so the two must change together.
            const std::string body = "document " + id + " " + name + extra;
            const std::string file = id + "/" + name + ".docx";
            server.set("/packs/" + t.category + "/" + file, PackResponse{200, body});
            t.variants.push_back(templates::Variant{language, file, digest_of(body), body.size(), {}, {}, {}, {}});
            // Adds up the expected download size: C10 has two bodies of 18 bytes, so 36; C11 has
            // two of 18 and two of 19, so 74.
            bytes[t.category] += body.size();
        }
        manifest.templates.push_back(t);
    }

    // Frames until a finished download is taken and the catalogue read again.
    bool wait_for_reload()
    {
        // At most 1000 rounds of 10 ms, about ten seconds, so a stuck download fails the test
        // instead of hanging it.
        for (int frame = 0; frame < 1000; ++frame) {
            if (poll_gallery_downloads(gallery))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Waits on the status without polling the gallery, so the finished job stays in the map for
    // the test to look at. It gives up silently after the same limit; the caller has to check the
    // status.
    void wait_until_done(std::string_view code)
    {
        for (int frame = 0; frame < 1000 && category_status(gallery, code) == CategoryStatus::Downloading; ++frame)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Members are destroyed in reverse order, so the gallery with its jobs goes before the server
    // and the folder they use.
    testing_support::TempFolder dir;
    PackServer server;
    templates::HttpClient client;
    GalleryState gallery;
    std::map<std::string, std::uint64_t> bytes;
};

TEST_F(GalleryDownloads, TheStripOffersTheMissingCategoriesOfTheNodeInView)
{
    EXPECT_EQ(category_status(gallery, "C10"), CategoryStatus::NotInstalled);
    EXPECT_EQ(category_download_size(gallery, "C11"), bytes["C11"]);
    EXPECT_EQ(category_download_size(gallery, "C20"), 0u);

    const StripInputs all = strip_inputs(gallery, GalleryNode{GalleryNodeKind::All, "", ""});
    EXPECT_EQ(all.missing, (std::vector<std::string>{"C10", "C11"}));
    EXPECT_EQ(all.downloadable, (std::vector<std::string>{"C10", "C11"}));
    EXPECT_FALSE(all.selected);
    EXPECT_TRUE(all.fractions.empty());

    const StripInputs one = strip_inputs(gallery, GalleryNode{GalleryNodeKind::Category, "C11", ""});
    EXPECT_EQ(one.missing, std::vector<std::string>{"C11"});
    EXPECT_EQ(one.selected, "C11");
    // A category with no templates in the catalogue is no missing one.
    EXPECT_TRUE(strip_inputs(gallery, GalleryNode{GalleryNodeKind::Category, "C20", ""}).missing.empty());
    EXPECT_TRUE(strip_inputs(gallery, GalleryNode{GalleryNodeKind::Favourites, "", ""}).missing.empty());

    // Two downloads at a quarter and three quarters of their sizes.
    auto quarter = std::make_shared<templates::PackJob>(100), most = std::make_shared<templates::PackJob>(100);
    // These jobs are placed in the map by hand and no worker runs them, so their progress stands
    // still while the strip is read.
    quarter->progress(25);
    most->progress(75);
    gallery.downloads["C10"] = quarter;
    gallery.downloads["C11"] = most;
    const StripInputs running = strip_inputs(gallery, GalleryNode{GalleryNodeKind::All, "", ""});
    ASSERT_EQ(running.fractions.size(), 2u);
    // The mean is compared, so the test does not depend on the order of the two fractions.
    EXPECT_FLOAT_EQ((running.fractions[0] + running.fractions[1]) / 2, 0.5f);
    EXPECT_TRUE(running.downloadable.empty());

    // A failure another try may mend asks for a retry; one without a place to fetch from does not.
    quarter->finish(templates::pack_result::kFetchFailed);
    most->finish(templates::pack_result::kNoLocation);
    const StripInputs failed = strip_inputs(gallery, GalleryNode{GalleryNodeKind::All, "", ""});
    EXPECT_TRUE(failed.retry);
    EXPECT_TRUE(failed.unavailable);
    // Both failed categories are offered again, while they were left out as long as their jobs
    // ran.
    EXPECT_EQ(failed.downloadable, (std::vector<std::string>{"C10", "C11"}));

    download_category(gallery, "C20");
    EXPECT_EQ(gallery.status, "This category has no downloadable templates yet.");
}

TEST_F(GalleryDownloads, ADownloadInstallsTheCategoryAndKeepsTheTreeWhereItWas)
{
    gallery.node = GalleryNode{GalleryNodeKind::Category, "C11", ""};
    download_category(gallery, "C11");
    // The worker may already be done at this point, so the test can only rule out that nothing was
    // started.
    EXPECT_NE(category_status(gallery, "C11"), CategoryStatus::NotInstalled);
    ASSERT_TRUE(wait_for_reload());
    EXPECT_EQ(category_status(gallery, "C11"), CategoryStatus::Installed);
    EXPECT_EQ(category_status(gallery, "C10"), CategoryStatus::NotInstalled);
    EXPECT_EQ(gallery.node, (GalleryNode{GalleryNodeKind::Category, "C11", ""}));
    // Polling has removed the finished job, so the status above comes from the reloaded catalogue.
    EXPECT_TRUE(gallery.downloads.empty());
    // The pack's files are where the catalogue reads them, checked whole.
    EXPECT_TRUE(fs::is_regular_file(dir / "prefs/packs/templates-C11/C11-02/en.docx"));
    const auto* entry = templates::find_installed_template(gallery.catalog, "C11-02");
    ASSERT_NE(entry, nullptr);
    // The entry's root is the downloaded pack's folder under prefs, not the packs folder that
    // holds the manifest.
    EXPECT_EQ(fs::path(entry->root).filename(), "templates-C11");
    EXPECT_TRUE(strip_inputs(gallery, gallery.node).missing.empty());
}

TEST_F(GalleryDownloads, AFailedDownloadLeavesTheCatalogueAndARetryReplacesItsRecord)
{
    // Only one of the category's two files fails; that is enough to fail the whole download and
    // leave no pack folder behind.
    server.set("/packs/C10/C10-01/en.docx", PackResponse{404, "gone"});
    download_category(gallery, "C10");
    wait_until_done("C10");
    EXPECT_EQ(category_status(gallery, "C10"), CategoryStatus::Failed);
    // A failed job is no reason to read the catalogue again, and it stays in the map so that the
    // strip can offer a retry.
    EXPECT_FALSE(poll_gallery_downloads(gallery));
    const StripInputs failed = strip_inputs(gallery, GalleryNode{GalleryNodeKind::Category, "C10", ""});
    EXPECT_TRUE(failed.retry);
    EXPECT_FALSE(fs::exists(dir / "prefs/packs/templates-C10"));

    // Holding the old job keeps it alive, so the new one cannot be given the same address and the
    // comparison below is reliable.
    const std::shared_ptr<templates::PackJob> first = gallery.downloads["C10"];
    // The body must be byte for byte the one SetUp registered, or the digest in the manifest would
    // not match.
    server.set("/packs/C10/C10-01/en.docx", PackResponse{200, "document C10-01 en"});
    download_category(gallery, "C10");
    EXPECT_NE(gallery.downloads["C10"], first);
    ASSERT_TRUE(wait_for_reload());
    EXPECT_EQ(category_status(gallery, "C10"), CategoryStatus::Installed);
}

}
}
