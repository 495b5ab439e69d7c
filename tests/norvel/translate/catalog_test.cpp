/*
 * Checks the reader of the translation catalogue, a JSON document that lists model packs and pins
 * each of their files by size and digest. Small builders nest the text, files within a pack and
 * packs within a document, so a case can spoil one spot and leave the rest valid. Further tests
 * read the fixture's packs, look them up by id, and check the built-in catalogue and the licence
 * text that goes with it.
 */
#include "translate/catalog.h"

#include "pack_fixture.h"

#include <gtest/gtest.h>

namespace calvera::translate {
namespace {

// One valid pack; each case changes one thing in its text.
std::string pack_json(std::string_view id = "ar-en", std::string_view files = "", std::string_view extra = "",
                      std::string_view download_bytes = "3", std::string_view license = "MPL-2.0")
{
    // Taken from the constant under test, because the reader refuses file URLs that do not start
    // with it.
    const std::string base(kModelDownloadBase);
    const std::string digest(64, 'a');
    // The files have 1 and 2 bytes, which gives the default download total of 3. A case that
    // changes a size must keep the sum right or it fails for that reason too.
    const std::string default_files =
        "{\"role\": \"model\", \"name\": \"m\", \"url\": \"" + base + "x.zst\", \"bytes\": 1, \"sha256\": \"" + digest +
        "\", \"decompressed_bytes\": 1, \"decompressed_sha256\": \"" + digest +
        "\"}, {\"role\": \"vocab\", \"name\": \"v\", \"url\": \"" + base + "\", \"bytes\": 2, \"sha256\": \"" + digest +
        "\", \"decompressed_bytes\": 2, \"decompressed_sha256\": \"" + digest + "\"}";
    // The extra text lands between two keys, so it has to end with a comma. An empty files
    // argument selects the default list; a single space is how a case asks for an empty one.
    return "{\"id\": \"" + std::string(id) + "\", \"source\": \"ar\", \"target\": \"en\", \"enabled\": true, " +
           std::string(extra) + "\"architecture\": \"tiny\", \"license\": \"" + std::string(license) +
           "\", \"license_url\": \"u\", \"download_bytes\": " + std::string(download_bytes) + ", \"files\": [" +
           (files.empty() ? default_files : std::string(files)) + "]}";
}

// Numbers are passed as text so that forms such as -2 or 2.0 reach the reader unchanged. Size and
// digest are used for both the compressed and the decompressed entry.
std::string file_json(std::string_view role, std::string_view bytes = "1", std::string_view digest = "",
                      std::string_view url = "")
{
    const std::string d = digest.empty() ? std::string(64, 'a') : std::string(digest);
    const std::string u = url.empty() ? std::string(kModelDownloadBase) + "f.zst" : std::string(url);
    return "{\"role\": \"" + std::string(role) + "\", \"name\": \"n\", \"url\": \"" + u + "\", \"bytes\": " +
           std::string(bytes) + ", \"sha256\": \"" + d + "\", \"decompressed_bytes\": " + std::string(bytes) +
           ", \"decompressed_sha256\": \"" + d + "\"}";
}

std::string doc(std::string_view models, std::string_view after = "\n")
{
    return "{\"schema\": 1, \"decoder\": \"d=1 x\", \"models\": [" + std::string(models) + "]}" + std::string(after);
}

TEST(TranslationCatalog, TheRulesEveryPackMustPass)
{
    const std::string model = file_json("model");
    const std::string vocab = file_json("vocab");
    struct Case {
        std::string name;
        std::string document;
        bool valid;
    };
    // Ids may have up to 39 bytes, and a file up to 83886080 bytes, which is 80 MiB. In the size
    // rows the total is adjusted, for instance 1 + 83886080 = 83886081, so that the file size
    // alone decides. Unknown keys are ignored but repeated ones are refused. A lone srcvocab does
    // not replace vocab. The edits by position rely on the exact text: the schema digit is at
    // offset 11, and the removed enabled entry is 17 characters long.
    const std::vector<Case> cases = {
        {"the base pack", doc(pack_json()), true},
        {"no packs", doc(""), true},
        {"white space after", doc(pack_json(), " \t\r\n"), true},
        {"a second value after", doc(pack_json(), " {}"), false},
        {"39-byte id", doc(pack_json(std::string(39, 'a'))), true},
        {"40-byte id", doc(pack_json(std::string(40, 'a'))), false},
        {"empty id", doc(pack_json("")), false},
        {"id with _", doc(pack_json("ar_en")), false},
        {"id with a space", doc(pack_json("ar en")), false},
        {"same id twice", doc(pack_json() + "," + pack_json()), false},
        {"licence in other case", doc(pack_json("ar-en", "", "", "3", "mpl-2.0")), false},
        {"licence with a space", doc(pack_json("ar-en", "", "", "3", "MPL-2.0 ")), false},
        {"model and srcvocab only", doc(pack_json("ar-en", model + "," + file_json("srcvocab", "2"))), false},
        {"model, vocab and srcvocab", doc(pack_json("ar-en", model + "," + file_json("vocab", "1") + "," + file_json("srcvocab", "1"))), true},
        {"role twice", doc(pack_json("ar-en", model + "," + file_json("vocab", "1") + "," + file_json("vocab", "1"))), false},
        {"unknown role", doc(pack_json("ar-en", model + "," + file_json("vocab", "1") + "," + file_json("extra", "1"))), false},
        {"no files", doc(pack_json("ar-en", " ")), false},
        {"bytes 0", doc(pack_json("ar-en", model + "," + file_json("vocab", "0"), "", "1")), false},
        {"bytes 83886081", doc(pack_json("ar-en", model + "," + file_json("vocab", "83886081"), "", "83886082")), false},
        {"bytes 83886080", doc(pack_json("ar-en", model + "," + file_json("vocab", "83886080"), "", "83886081")), true},
        {"negative bytes", doc(pack_json("ar-en", model + "," + file_json("vocab", "-2"), "", "3")), false},
        {"fractional bytes", doc(pack_json("ar-en", model + "," + file_json("vocab", "2.0"), "", "3")), false},
        {"digest in capitals", doc(pack_json("ar-en", model + "," + file_json("vocab", "2", std::string(64, 'A')))), true},
        {"digest of 63", doc(pack_json("ar-en", model + "," + file_json("vocab", "2", std::string(63, 'a')))), false},
        {"digest of 65", doc(pack_json("ar-en", model + "," + file_json("vocab", "2", std::string(65, 'a')))), false},
        {"digest with g", doc(pack_json("ar-en", model + "," + file_json("vocab", "2", std::string(63, 'a') + "g"))), false},
        {"url of another host", doc(pack_json("ar-en", model + "," + file_json("vocab", "2", "", "https://example.test/x"))), false},
        {"url equal to the base", doc(pack_json("ar-en", model + "," + file_json("vocab", "2", "", kModelDownloadBase))), true},
        {"download bytes one more", doc(pack_json("ar-en", "", "", "4")), false},
        {"an extra key", doc(pack_json("ar-en", "", "\"colour\": [1, {\"a\": 2}], ")), true},
        {"a repeated key", doc(pack_json("ar-en", "", "\"enabled\": false, ")), false},
        {"missing enabled", doc(std::string(pack_json()).replace(pack_json().find("\"enabled\": true, "), 17, "")), false},
        {"schema 2", std::string(doc(pack_json())).replace(11, 1, "2"), true},
        {"not JSON", "{", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = read_translation_catalog(c.document);
        EXPECT_EQ(got.has_value(), c.valid) << c.document;
    }
    // A disabled pack is judged like an enabled one.
    const std::string disabled = std::string(pack_json(std::string(40, 'a'))).replace(
        pack_json(std::string(40, 'a')).find("true"), 4, "false");
    // The 40-byte id is the fault here; switching the pack off does not excuse it.
    EXPECT_FALSE(read_translation_catalog(doc(disabled)).has_value());
}

TEST(TranslationCatalog, PacksAreReadInOrderWithTheirFiles)
{
    const auto packs = testing_packs::standard_packs();
    auto catalog = read_translation_catalog(testing_packs::catalog_document(packs));
    ASSERT_TRUE(catalog.has_value());
    ASSERT_EQ(catalog->size(), packs.size());
    // The lookup gives null when no pack matches, and it compares ids by exact case, as the last
    // check shows.
    const ModelPack* ja = find_pack(*catalog, "en-ja");
    ASSERT_NE(ja, nullptr);
    ASSERT_EQ(ja->files.size(), 4u);
    // Files keep the order of the document, so they can be checked by index.
    EXPECT_EQ(ja->files[1].role, "trgvocab");
    EXPECT_EQ(find_pack(*catalog, "EN-JA"), nullptr);
}

TEST(TranslationCatalog, BuiltInDocumentAndLicence)
{
    const auto& builtin = translation_catalog();
    EXPECT_TRUE(builtin.has_value());
    // Both calls return the same object, so a reference taken from one stays comparable with the
    // next.
    EXPECT_EQ(&builtin, &translation_catalog());
    const std::string_view license = model_license_text();
    // The exact length catches a cut or altered licence text that the checks on its first and last
    // line would miss.
    EXPECT_EQ(license.size(), 16'725u);
    EXPECT_TRUE(license.starts_with("Mozilla Public License Version 2.0\n"));
    EXPECT_TRUE(license.ends_with("Mozilla Public License, v. 2.0.\n"));
    // Every byte gives two lower-case digits, so 0x00 and 0x0f keep their leading zeros.
    EXPECT_EQ(digest_hex(std::vector<std::uint8_t>{0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
}

}
}
