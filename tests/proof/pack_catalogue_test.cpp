/*
 * Exercises the pack catalogue from JSON text through to files on disk. The parser tests build a
 * valid catalogue in memory, break one thing at a time, and hand the compact text to
 * parse_pack_catalog, which gives back either the catalogue or an error string. One test reads the
 * built-in text and pins its counts, so a change to that data needs matching numbers here. The
 * last two tests cover the pack.json text written for one entry and the check of a folder against
 * its list of file names, sizes and SHA-256 digests.
 */
#include "proof/pack_catalogue.h"

#include "base/sha256.h"
#include "json/value.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace calvera::proof {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Hashes exactly the bytes of the view, with no terminator, so the result can serve as the pin for
// a file that write fills with the same text.
std::string digest_of(std::string_view text)
{
    return base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void write(const std::string& path, std::string_view content)
{
    // An output stream does not create missing folders, so the parent must exist before the file
    // is opened.
    fs::create_directories(fs::path(path).parent_path());
    // Binary mode keeps "\n" as one byte on every platform, which the pinned sizes and digests
    // rely on. Opening truncates an existing file, so a second write replaces the content, and the
    // temporary stream is closed by the end of the statement.
    std::ofstream(path, std::ios::binary) << content;
}

// Builds an entry the parser accepts, for tests to alter. It has no hold, and its attribution is
// present but empty, which is allowed, while leaving the key out is an error. The digest only has
// the right length, since parsing never looks at a real file.
json::Value pack(std::string_view locale)
{
    return json::Value::object(
        {{"locale", locale},
         {"route", locale},
         {"name", json::Value::object({{"en", "Breton"}, {"ar", "البريتونية"}})},
         {"spdx", "MPL-1.1"},
         {"offered", true},
         {"attribution", ""},
         {"size", 3},
         {"files", json::Value::array({json::Value::object({{"name", "br.aff"}, {"size", 3}, {"sha256", std::string(64, 'a')}})})}});
}

json::Value catalog_of(json::Value packs)
{
    return json::Value::object({{"schema", 1}, {"root", "https://packs.example/packs/proofing/v1"}, {"packs", std::move(packs)}});
}

TEST(PackCatalog, ReadsPacksInOrderWithTheirFields)
{
    // A regional variant: its route differs from its locale, it is not offered, and its hold gives
    // the reason.
    json::Value second = pack("es-MX");
    second.set("route", "es");
    second.set("offered", false);
    second.set("hold", "variant-routing: served by es");
    json::Value third = pack("ko");
    third.set("hold", 7);  // not a string: no hold
    json::Value fourth = pack("tk");
    fourth.set("hold", nullptr);
    auto read = parse_pack_catalog(catalog_of(json::Value::array({pack("br"), second, third, fourth})).to_compact());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->root, "https://packs.example/packs/proofing/v1");
    ASSERT_EQ(read->packs.size(), 4u);
    EXPECT_EQ(read->packs[0].name_ar, "البريتونية");
    EXPECT_EQ(read->packs[0].files, (std::vector<PackFile>{{"br.aff", 3, std::string(64, 'a')}}));
    EXPECT_EQ(read->packs[1].route, "es");
    EXPECT_FALSE(read->packs[1].offered);
    EXPECT_EQ(read->packs[1].hold, "variant-routing: served by es");
    // A hold that is a number or null reads as no hold and does not fail the parse, whereas a
    // wrongly typed offered or size does.
    EXPECT_FALSE(read->packs[2].hold);
    EXPECT_FALSE(read->packs[3].hold);
}

// Each case spoils one part of a valid catalogue and expects the exact error. A text field reads
// as "missing" even when it is there with the wrong type, as with a file name of 5. An absent name
// object gives "name", but a name that is a plain string gives "missing en", because the lookup
// inside it fails.
TEST(PackCatalog, ErrorsNameTheKeyAtFault)
{
    const auto with = [](std::string key, json::Value value) {
        json::Value p = pack("br");
        p.set(std::move(key), std::move(value));
        return catalog_of(json::Value::array({p})).to_compact();
    };
    // With no inner key the member itself is erased from the pack; otherwise the inner key is
    // erased from the object stored under key, which must therefore be an object.
    const auto without = [](std::string_view key, std::string_view inner = {}) {
        json::Value p = pack("br");
        if (inner.empty())
            p.as_object()->erase(key);
        else
            p.get(key)->as_object()->erase(inner);
        return catalog_of(json::Value::array({p})).to_compact();
    };
    // Alters the only file record of the pack, so an error about size or name here comes from the
    // file and not from the pack's own member of that name.
    const auto file_with = [](std::string key, json::Value value) {
        json::Value p = pack("br");
        p.get("files")->as_array()->at(0).set(std::move(key), std::move(value));
        return catalog_of(json::Value::array({p})).to_compact();
    };
    // Sizes must be whole numbers written as integers: -1, 1.5 and even 2.0 are refused. An empty
    // error marks the one text that is not valid JSON.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {without("locale"), "missing locale"},
        {without("route"), "missing route"},
        {without("spdx"), "missing spdx"},
        {without("attribution"), "missing attribution"},
        {without("name"), "name"},
        {without("name", "ar"), "missing ar"},
        {without("files"), "no files"},
        {with("files", json::Value::object()), "no files"},
        {with("offered", "true"), "offered"},
        {with("size", -1), "size"},
        {with("size", 1.5), "size"},
        {file_with("size", 2.0), "size"},
        {file_with("name", 5), "missing name"},
        {file_with("sha256", nullptr), "missing sha256"},
        {with("name", "Breton"), "missing en"},
        {json::Value::object({{"root", "r"}, {"packs", json::Value::object()}}).to_compact(), "no packs"},
        {json::Value::array().to_compact(), "no packs"},
        {json::Value::object({{"packs", json::Value::array({pack("br")})}}).to_compact(), "missing root"},
        {"{\"root\": \"r\",\n \"packs\": [}", ""},
    };
    for (const auto& c : cases) {
        auto read = parse_pack_catalog(c.text);
        ASSERT_FALSE(read) << c.text;
        if (c.error.empty()) {
            EXPECT_NE(read.error().find(" at line 2 column "), std::string::npos) << read.error();
        } else {
            EXPECT_EQ(read.error(), c.error) << c.text;
        }
    }
    // A pack that is not an object with members is refused.
    EXPECT_FALSE(parse_pack_catalog(catalog_of(json::Value::array({json::Value::object()})).to_compact()));
    EXPECT_FALSE(parse_pack_catalog(catalog_of(json::Value::array({json::Value(3)})).to_compact()));
}

TEST(PackCatalog, AtMost255Packs)
{
    json::Value packs = json::Value::array();
    // Locales run from p0 to p254, all different, so the count alone decides the outcome: 255
    // packs pass and the 256th, "last", is refused.
    for (int i = 0; i < 255; ++i)
        packs.push(pack("p" + std::to_string(i)));
    EXPECT_TRUE(parse_pack_catalog(catalog_of(packs).to_compact()));
    packs.push(pack("last"));
    auto read = parse_pack_catalog(catalog_of(packs).to_compact());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "too many packs");
}

TEST(PackCatalog, TheBuiltInCatalogueReads)
{
    auto read = parse_pack_catalog(builtin_pack_catalog_text());
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->root.starts_with("https://"));
    EXPECT_TRUE(read->root.ends_with("/packs/proofing/v1"));
    ASSERT_EQ(read->packs.size(), 91u);
    EXPECT_EQ(read->packs.front().locale, "bg");
    EXPECT_EQ(read->packs.back().locale, "vi");
    std::map<std::string, int> holds;
    int offered = 0;
    for (const PackEntry& p : read->packs) {
        EXPECT_FALSE(p.name_en.empty() || p.name_ar.empty() || p.spdx.empty()) << p.locale;
        // Offered and held exclude each other: an offered pack has no hold, and one that is not
        // offered must say why.
        if (p.offered) {
            ++offered;
            EXPECT_FALSE(p.hold) << p.locale;
        } else {
            ASSERT_TRUE(p.hold) << p.locale;
            // Counts by the text before the colon, so "variant-routing: served by es" falls under
            // "variant-routing". Without a colon, find gives npos and the whole hold becomes the
            // key.
            ++holds[p.hold->substr(0, p.hold->find(':'))];
        }
        // Regional variants route to their language, every other pack to itself.
        const std::string base = p.locale.substr(0, p.locale.find('-'));
        // For "es-MX" the base is "es"; a locale without a hyphen stays whole, so "fa" must route
        // to "fa".
        EXPECT_EQ(p.route, base) << p.locale;
    }
    // The held packs add up to 32 + 22 + 8 + 1 + 1 = 64, and with the 27 offered that makes the 91
    // above. Moving a pack from held to offered changes both figures.
    EXPECT_EQ(offered, 27);
    EXPECT_EQ(holds, (std::map<std::string, int>{{"variant-routing", 32},
                                                 {"needs founder licence decision", 22},
                                                 {"built-in-route", 8},
                                                 {"own-hyphenation-route", 1},
                                                 {"no licence text in the collection", 1}}));
    const auto fa = std::find_if(read->packs.begin(), read->packs.end(), [](const PackEntry& p) { return p.locale == "fa"; });
    ASSERT_NE(fa, read->packs.end());
    EXPECT_EQ(fa->name_ar, "الفارسية");
    EXPECT_EQ(fa->spdx, "Apache-2.0");
    EXPECT_TRUE(fa->offered);
}

// The comparison is byte for byte: keys are sorted at both levels and no newline follows the last
// brace. The schema number comes from the writer, as the entry does not set it.
TEST(PackJson, KeysAscendingWithTwoSpaces)
{
    PackEntry p;
    p.locale = "br";
    p.spdx = "MPL-1.1";
    p.files = {{"br.aff", 12, std::string(64, 'b')}};
    EXPECT_EQ(pack_json_text(p), "{\n"
                                 "  \"files\": [\n"
                                 "    {\n"
                                 "      \"name\": \"br.aff\",\n"
                                 "      \"sha256\": \"" + std::string(64, 'b') + "\",\n"
                                 "      \"size\": 12\n"
                                 "    }\n"
                                 "  ],\n"
                                 "  \"locale\": \"br\",\n"
                                 "  \"schema\": 1,\n"
                                 "  \"spdx\": \"MPL-1.1\"\n"
                                 "}");
}

TEST(PackVerification, APackFolderIsWholeOnlyWithItsRecordAndPinnedFiles)
{
    TempFolder dir;
    const std::string folder = dir / "br";
    // Sizes count bytes, newlines included: "SET\n" is 4 and "1\nkay\n" is 6. The steps below
    // build on one another, so their order matters.
    const std::vector<PackFile> files = {{"br.aff", 4, digest_of("SET\n")}, {"br.dic", 6, digest_of("1\nkay\n")}};
    write(folder + "/br.aff", "SET\n");
    write(folder + "/br.dic", "1\nkay\n");
    EXPECT_FALSE(verify_pack_files(files, folder));  // no pack.json
    fs::create_directory(folder + "/pack.json");
    EXPECT_FALSE(verify_pack_files(files, folder));  // pack.json is a folder
    // The folder has to go first, or the file of the same name could not be created.
    fs::remove(folder + "/pack.json");
    write(folder + "/pack.json", "{}");
    write(folder + "/notes.txt", "extra");
    // An unlisted file does no harm, and a pack.json of just "{}" is enough, so its content is not
    // compared with the list.
    EXPECT_TRUE(verify_pack_files(files, folder));
    EXPECT_TRUE(verify_pack_files({}, folder));

    // A capital-letter pin never matches.
    std::vector<PackFile> upper = files;
    for (char& c : upper[0].sha256)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_FALSE(verify_pack_files(upper, folder));

    // One added byte makes the file 7 bytes long where 6 are pinned.
    write(folder + "/br.dic", "1\nkay\nX");
    EXPECT_FALSE(verify_pack_files(files, folder));
    // Restores the good content, so that the next refusal can only come from the folder being
    // reached through a symbolic link.
    write(folder + "/br.dic", "1\nkay\n");
    fs::create_directory_symlink(folder, dir / "link");
    EXPECT_FALSE(verify_pack_files(files, dir / "link"));
}

}
}
