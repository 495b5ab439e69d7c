/*
 * Builds small packs folders on disk and checks what the gallery makes of them: where preferences
 * live, which categories count as installed, which problem is shown to the user, and which
 * previews are acceptable. write_packs lays out a manifest with matching files, and
 * template_catalog_load then reads that folder together with a preferences folder holding
 * downloaded packs and user settings. The folder test alters the process environment and puts it
 * back at the end, so it must not share its process with parallel tests that read those variables.
 */
#include "templates/catalog.h"

#include "base/env.h"
#include "templates/category_pack.h"
#include "templates/storage.h"

#include "../../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::templates {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as given, since sizes and digests are computed from the same string.
// The temporary stream closes at the end of the statement, so the file is complete when this
// returns.
void put(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string digest_of(const std::string& text)
{
    return sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The signature and header of a 40 x 30 picture: all the gallery reads of a preview.
std::string png_header(std::uint32_t width = 40, std::uint32_t height = 30)
{
    // The length is passed because the literal contains zero bytes, at which a plain C string
    // would end: 8 signature bytes, 4 of length and 4 of chunk name make 16.
    std::string out("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    // PNG stores numbers with the high byte first, so 40 is written as 00 00 00 28 in hexadecimal.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((v >> shift) & 0xFF));
    // Five more bytes complete the 13 of header data, 4 + 4 + 5. The result is 29 bytes long and
    // has neither a checksum nor pixels.
    return out + std::string("\x08\x06\0\0\0", 5);
}

// A packs folder with one C07 template in Arabic and English, its files and (unless told not to)
// its previews.
Manifest write_packs(const std::string& packs, bool previews)
{
    Template t;
    t.id = "C07-01";
    t.category = "C07";
    t.name_en = "CV";
    t.page_sizes = {PageSize::A4};
    t.orientations = {Orientation::Portrait};
    for (const auto& [language, name] : {std::pair{Language::Ar, "ar"}, std::pair{Language::En, "en"}}) {
        const std::string body = std::string("document ") + name;
        const std::string file = std::string("cv/") + name + ".docx";
        put(packs + "/" + file, body);
        // Size and digest come from the very body just written, so the files agree with the
        // manifest.
        Variant v{language, file, digest_of(body), body.size(), {}, {}, {}, {}};
        if (previews) {
            // Preview paths are relative to the packs folder, like the document paths.
            v.preview = std::string("cv/") + name + ".png";
            put(packs + "/" + *v.preview, png_header());
        }
        t.variants.push_back(v);
    }
    Manifest m{1, {t}};
    put(packs + "/" + std::string(kManifestFileName), manifest_to_pretty_json(m));
    // Returned so that a test can plan a category pack from the same data and compare it with what
    // was loaded.
    return m;
}

TEST(TemplatePrefsFolder, FirstSetVariableThenTheTemporaryFolder)
{
    const auto saved = base::env::snapshot();
    // Cleared first, or the machine's own settings would decide the result.
    for (const char* name : {"LOCALAPPDATA", "XDG_DATA_HOME", "HOME", "TMPDIR"})
        ASSERT_TRUE(base::env::unset(name));
    {
        testing_support::TempFolder tmp;
        ASSERT_TRUE(base::env::set("TMPDIR", tmp.path()));
        // TMPDIR is used because the other three are unset. The lookup must also have made the
        // Norvel folder, as changing the permissions of a missing folder throws.
        EXPECT_EQ(template_prefs_folder(), tmp / "Norvel/NorvelCalvera/templates");
        // A folder others may write into is not the user's: no preferences are read or kept there.
        std::filesystem::permissions(tmp / "Norvel", std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::add);
        EXPECT_EQ(template_prefs_folder(), "");
        ASSERT_TRUE(base::env::unset("TMPDIR"));
    }
    // From here the variables are set from the weakest to the strongest: HOME gives an answer,
    // then XDG_DATA_HOME overrides it while HOME is still set.
    ASSERT_TRUE(base::env::set("HOME", "/home/u"));
    EXPECT_EQ(template_prefs_folder(), "/home/u/Norvel/NorvelCalvera/templates");
    ASSERT_TRUE(base::env::set("XDG_DATA_HOME", "/data"));
    EXPECT_EQ(template_prefs_folder(), "/data/Norvel/NorvelCalvera/templates");
    // The loop below can set variables but not remove them, so those added by the test go first.
    for (const char* name : {"XDG_DATA_HOME", "HOME"})
        ASSERT_TRUE(base::env::unset(name));
    for (const auto& entry : saved) {
        // Entries have the form NAME=value and are split at the first equals sign, because a value
        // may contain more of them.
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            (void)base::env::set(entry.substr(0, eq), entry.substr(eq + 1));
    }
}

TEST(TemplateCatalogLoad, InstalledWithTheProgramOnlyWithPreviews)
{
    testing_support::TempFolder dir;
    const std::string packs = dir / "packs";
    const std::string prefs = dir / "prefs";
    {
        // Neither folder exists yet: that gives an empty catalogue with a message, not a failure.
        const auto empty = template_catalog_load(packs, prefs);
        EXPECT_TRUE(empty.templates.empty());
        EXPECT_EQ(empty.status_message, kNoPacksMessage);
    }
    write_packs(packs, true);
    const auto with = template_catalog_load(packs, prefs);
    EXPECT_EQ(with.installed_categories, std::vector<std::string>{"C07"});
    EXPECT_EQ(with.status_message, "");
    ASSERT_NE(find_installed_template(with, "C07-01"), nullptr);
    EXPECT_EQ(find_installed_template(with, "C07-01")->root, packs);

    // Without previews the category is listed but not installed.
    fs::remove_all(packs);
    const Manifest m = write_packs(packs, false);
    const auto without = template_catalog_load(packs, prefs);
    EXPECT_TRUE(without.installed_categories.empty());
    // The template is still in the list, but find_installed_template returns null for it because
    // its category is not installed.
    EXPECT_EQ(without.templates.size(), 1u);
    EXPECT_EQ(find_installed_template(without, "C07-01"), nullptr);

    // A downloaded pack of the category installs it and replaces the manifest's entry.
    const auto plan = build_category_pack(m, "C07");
    // Two checks in one: the plan may have failed, or it may have succeeded with nothing to
    // download.
    ASSERT_TRUE(plan && *plan);
    const std::string downloaded = category_pack_dir(prefs + "/packs", "C07");
    put(downloaded + "/" + std::string(kManifestFileName), (*plan)->manifest);
    // Copies each planned file to the same relative path under the download folder, which gives
    // the layout of a finished download.
    for (const auto& asset : (*plan)->assets)
        put(downloaded + "/" + asset.path, [&] {
            std::ifstream in(packs + "/" + asset.path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }());
    // The downloaded copy has no previews either, yet it counts as installed: the preview rule
    // applies to packs that came with the program.
    const auto pack = template_catalog_load(packs, prefs);
    EXPECT_EQ(pack.installed_categories, std::vector<std::string>{"C07"});
    // Both folders describe C07-01, and the entry with the download as its root replaces the
    // other, so the list does not grow to two.
    ASSERT_EQ(pack.templates.size(), 1u);
    EXPECT_EQ(pack.templates[0].root, downloaded);
    EXPECT_EQ(pack.manifest, m);  // the main manifest alone
}

TEST(TemplateCatalogLoad, LastFailureIsTheMessage)
{
    testing_support::TempFolder dir;
    const std::string packs = dir / "packs";
    const std::string prefs = dir / "prefs";
    write_packs(packs, true);
    // A plain file where a folder is expected makes reading the user's templates fail.
    put(prefs + "/user", "a file where the folder should be");
    const auto users = template_catalog_load(packs, prefs);
    EXPECT_TRUE(users.status_message.starts_with(std::string(kUserTemplatesMessage) + " ")) << users.status_message;
    // Adds a second failure while the first remains. The later message replaces the earlier one
    // instead of being joined to it.
    put(prefs + "/" + std::string(kGalleryPrefsFileName), "{not json");
    const auto both = template_catalog_load(packs, prefs);
    EXPECT_TRUE(both.status_message.starts_with(std::string(kPreferencesMessage) + " ")) << both.status_message;
    // Unreadable preferences fall back to empty ones, and the packs still load in spite of both
    // failures.
    EXPECT_TRUE(both.prefs.recents.empty());
    EXPECT_EQ(both.installed_categories, std::vector<std::string>{"C07"});
}

TEST(UsablePreview, PngHeaderWithinTheBounds)
{
    const std::string good = png_header();
    EXPECT_TRUE(is_usable_preview(std::span(reinterpret_cast<const std::uint8_t*>(good.data()), good.size())));
    // Too wide, zero width, wrong signature, and cut short. The GIF text is padded to 36 bytes so
    // that its length is not the reason, and 20 bytes end after the width, before the height.
    for (const std::string& bad : {png_header(5000, 10), png_header(0, 10), std::string("GIF89a") + std::string(30, '\0'),
                                   png_header().substr(0, 20)}) {
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size());
        EXPECT_FALSE(is_usable_preview(bytes));
    }
}

}
}
