/*
 * Tests the file layer under the templates: capped reads, atomic writes, path checks, asset
 * lookup, and the loading of a template file or a manifest. The tests that touch the disk build
 * real files and links in their own temporary folder and mostly compare the error text, which
 * tells the causes apart. One rule runs through several of them: links are refused, both as the
 * final path and as a folder on the way to it.
 */
#include "templates/storage.h"

#include "../../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace calvera::templates {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Parent folders are made first because an ofstream does not create them and would fail without a
// word.
void put(const std::string& path, std::string_view text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string error_of(const auto& r) { return r ? std::string("ok") : r.error().message(); }

TEST(ReadCapped, CapIsInclusiveAndLinksAreRefused)
{
    testing_support::TempFolder dir;
    put(dir / "f", "12345");
    auto exact = read_capped(dir / "f", 5);
    ASSERT_TRUE(exact) << exact.error().message();
    EXPECT_EQ(*exact, bytes_of("12345"));
    EXPECT_EQ(error_of(read_capped(dir / "f", 4)), "Input is linked, non-file or oversized");
    fs::create_symlink(dir / "f", dir / "link");
    // The target is 5 bytes and the cap 100, so the link itself is the reason for the refusal, not
    // the size.
    EXPECT_EQ(error_of(read_capped(dir / "link", 100)), "Input is linked, non-file or oversized");
    EXPECT_EQ(error_of(read_capped(dir.path(), 100)), "Input is linked, non-file or oversized");
    // A missing file gives the system's error code instead of the refusal above, so a caller can
    // tell the two apart.
    auto missing = read_capped(dir / "none", 100);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), TemplateErrorKind::Io);
    EXPECT_EQ(missing.error().code(), std::errc::no_such_file_or_directory);
}

TEST(IsTemplateFileName, Extensions)
{
    for (auto name : {"a.DOCX", "notes.md", ".hidden.docx", "dir/x.dotm", "a.b.rtf", "c.odt", "t.dotx"})
        EXPECT_TRUE(is_template_file_name(name)) << name;
    // A name needs something before the extension: .docx alone fails, while .hidden.docx passes
    // above.
    for (auto name : {".docx", "docx", "a.", "a.pdf", "..", "", "dir/"})
        EXPECT_FALSE(is_template_file_name(name)) << name;
}

TEST(Sha256Hex, KnownDigest)
{
    EXPECT_EQ(sha256_hex(bytes_of("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(WriteFileAtomic, CreatesReplacesAndRefuses)
{
    testing_support::TempFolder dir;
    const std::string dest = dir / "sub/deeper/f.json";
    ASSERT_EQ(error_of(write_file_atomic(dest, bytes_of("one"), Replace::No)), "ok");
    EXPECT_EQ(*read_capped(dest, 100), bytes_of("one"));
    EXPECT_EQ(error_of(write_file_atomic(dest, bytes_of("two"), Replace::No)), "Destination exists or is linked");
    EXPECT_EQ(*read_capped(dest, 100), bytes_of("one"));
    ASSERT_EQ(error_of(write_file_atomic(dest, bytes_of("three"), Replace::Yes)), "ok");
    EXPECT_EQ(*read_capped(dest, 100), bytes_of("three"));

    // Replace::Yes covers a plain file but not a link, even one to a file that may be replaced. A
    // link among the folders gets a different message, the one about path ancestors.
    fs::create_symlink(dest, dir / "sub/deeper/link");
    EXPECT_EQ(error_of(write_file_atomic(dir / "sub/deeper/link", bytes_of("x"), Replace::Yes)),
              "Destination exists or is linked");
    fs::create_directory_symlink(dir / "sub", dir / "linked");
    EXPECT_EQ(error_of(write_file_atomic(dir / "linked/g", bytes_of("x"), Replace::No)),
              "Linked or non-directory path ancestor");
    EXPECT_EQ(error_of(write_file_atomic("f", bytes_of("x"), Replace::No)), "Missing destination directory");
    EXPECT_EQ(error_of(write_file_atomic("/", bytes_of("x"), Replace::No)), "Missing destination directory");

    // No temporary file stays behind, after successes or failures.
    for (const auto& entry : fs::directory_iterator(dir / "sub/deeper"))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".nvtpl-")) << entry.path();
}

TEST(CheckPathAncestors, RefusesLinksAndFiles)
{
    testing_support::TempFolder dir;
    put(dir / "a/file", "x");
    fs::create_directory_symlink(dir / "a", dir / "link");
    // Parts that do not exist yet are accepted, so a path can be checked before its folders are
    // made. The given path counts as well: a/file is refused although its parent is a folder.
    EXPECT_EQ(error_of(check_path_ancestors(dir / "a/not/yet")), "ok");
    EXPECT_EQ(error_of(check_path_ancestors(dir / "a/file")), "Linked or non-directory path ancestor");
    EXPECT_FALSE(check_path_ancestors(dir / "a/file/x"));  // the system's "not a directory"
    EXPECT_EQ(error_of(check_path_ancestors(dir / "link/x")), "Linked or non-directory path ancestor");
}

TEST(ResolveAsset, StaysInsideTheRootWithoutLinks)
{
    testing_support::TempFolder dir;
    const std::string root = dir / "pack";
    put(root + "/docs/a.docx", "doc");
    put(dir / "outside.docx", "secret");
    // A folder with a document's name tests that the asset must be a file. The link named up leads
    // back out of the root, so up/outside.docx would reach a file beyond it.
    fs::create_directories(root + "/folder.docx");
    fs::create_symlink(dir / "outside.docx", root + "/docs/link.docx");
    fs::create_directory_symlink(dir.path(), root + "/up");

    auto ok = resolve_asset(root, "docs/a.docx");
    ASSERT_TRUE(ok) << ok.error().message();
    // The result is a canonical path. The temporary folder may itself lie behind a link on some
    // systems, so the expected value is made canonical too.
    EXPECT_EQ(*ok, fs::canonical(root + "/docs/a.docx").string());
    EXPECT_EQ(error_of(resolve_asset(root, "docs/link.docx")), "Linked template assets are not allowed");
    EXPECT_EQ(error_of(resolve_asset(root, "up/outside.docx")), "Linked template assets are not allowed");
    EXPECT_EQ(error_of(resolve_asset(root, "../outside.docx")), "Asset path must be relative");
    EXPECT_EQ(error_of(resolve_asset(root, "folder.docx")), "Asset escapes root or is not a file");
    auto missing = resolve_asset(root, "docs/none.docx");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), TemplateErrorKind::Io);
}

TEST(LoadTemplateFile, ChecksSizeAndDigest)
{
    testing_support::TempFolder dir;
    put(dir / "docs/a.docx", "template bytes");
    put(dir / "docs/e.docx", "example");
    const auto digest = sha256_hex(bytes_of("template bytes"));
    // The computed digest is lower case, so the upper-case copy shows that the comparison ignores
    // case.
    std::string upper = digest;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Variant v{Language::Ar, "docs/a.docx", upper, 14, {}, {}, {}, {}};
    auto got = load_template_file(dir.path(), v, Which::Document);
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(*got, bytes_of("template bytes"));

    // The example fields are filled in one at a time, which fixes the order of the checks: file,
    // then hash, then size.
    EXPECT_EQ(error_of(load_template_file(dir.path(), v, Which::Example)), "Example unavailable");
    v.example_file = "docs/e.docx";
    EXPECT_EQ(error_of(load_template_file(dir.path(), v, Which::Example)), "Example hash unavailable");
    v.example_sha256 = sha256_hex(bytes_of("example"));
    EXPECT_EQ(error_of(load_template_file(dir.path(), v, Which::Example)), "Example size unavailable");
    v.example_size = 7;
    EXPECT_EQ(error_of(load_template_file(dir.path(), v, Which::Example)), "ok");

    // The new text is also 14 bytes long, so the digest alone can reveal the change. A size of 13
    // gives the same message, while a size of 0 is refused as an invalid value instead.
    put(dir / "docs/a.docx", "template bytez");
    EXPECT_EQ(error_of(load_template_file(dir.path(), v, Which::Document)), "Template integrity mismatch");
    v.size = 13;
    EXPECT_EQ(error_of(load_template_file(dir.path(), v, Which::Document)), "Template integrity mismatch");
    v.size = 0;
    EXPECT_EQ(error_of(load_template_file(dir.path(), v, Which::Document)), "Invalid file hash or size");
}

TEST(LoadTemplateManifest, ReadsParsesAndValidates)
{
    testing_support::TempFolder dir;
    put(dir / "ok.json", R"({"schema": 1, "templates": [{"id": "C01-01", "category": "C01"}]})");
    // This text parses, but its template has an empty id and category, so validation refuses it;
    // broken.json stops earlier, in the parser.
    put(dir / "bad.json", R"({"schema": 1, "templates": [{}]})");
    put(dir / "broken.json", R"({"schema": 1,)");
    auto ok = load_template_manifest(dir / "ok.json");
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(ok->templates.at(0).id, "C01-01");
    EXPECT_EQ(error_of(load_template_manifest(dir / "bad.json")), "Invalid template id/category");
    auto broken = load_template_manifest(dir / "broken.json");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind(), TemplateErrorKind::Json);
}

}
}
