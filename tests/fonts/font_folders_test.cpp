#include "fonts/font_db.h"

#include "fixtures.h"
#include "fonts/font_files.h"
#include "fonts/matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace calvera::fonts {
namespace {

using fixtures::TempDir;

std::vector<std::string> entry_files(FontDb& db)
{
    std::vector<std::string> out;
    for (const auto& e : catalog_entries(db))
        out.push_back(std::filesystem::path(e.path).filename().string() + ":" + e.family + ":" +
                      std::to_string(e.index));
    return out;
}

TEST(FontFolders, CatalogSkipsBadFilesWithALineAndNeverFollowsFolderLinks)
{
    TempDir dir;
    auto mono = fixtures::builtin_bytes(12);
    dir.write("a/Mono.TTF", mono);  // the extension is compared in lower case
    dir.write("a/mono.woff", mono);
    dir.write("a/mono.ttf.bak", mono);
    dir.write("b/empty.ttf", {});
    dir.write("b/short.otf", {0, 1, 0, 0, 0});
    std::vector<std::uint8_t> truncated(mono.begin(), mono.begin() + 200);
    dir.write("b/truncated.ttf", truncated);
    std::vector<std::uint8_t> junk(4096, 0x5A);
    dir.write("b/junk.ttf", junk);
    std::filesystem::create_directory_symlink(dir.path() / "a", dir.path() / "b/link-to-a");
    std::filesystem::create_directory_symlink(dir.path(), dir.path() / "a/loop");

    std::vector<std::string> lines;
    std::mutex lock;
    set_font_warning_hook([&](std::string_view line) {
        std::lock_guard guard(lock);
        lines.emplace_back(line);
    });
    // The same folder twice, once through a path that resolves to it, is walked once.
    auto db = open_font_db({dir.str(), dir.str() + "/a/.."});
    EXPECT_EQ(scan_system_fonts(*db), 1u);
    set_font_warning_hook(nullptr);

    EXPECT_EQ(entry_files(*db), (std::vector<std::string>{"Mono.TTF:JetBrains Mono:0"}));
    auto skipped = skipped_font_files(*db);
    std::vector<std::string> names;
    for (const auto& s : skipped)
        names.push_back(std::filesystem::path(s.path).filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empty.ttf", "junk.ttf", "short.otf", "truncated.ttf"}));
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines)
        EXPECT_TRUE(l.starts_with("skipped the font file ")) << l;
    // The scan runs once per database.
    EXPECT_EQ(scan_system_fonts(*db), 1u);
}

TEST(FontFolders, CollectionsAreBoundedAndCheckedBeforeTheirFacesAreRead)
{
    TempDir dir;
    auto mono = fixtures::builtin_bytes(12);
    dir.write("many.ttc", fixtures::make_collection(mono, 1000));
    std::vector<std::uint8_t> cut = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 50, 0, 0, 0, 16};
    dir.write("cut.ttc", cut);
    auto db = open_font_db({dir.str()});
    auto entries = catalog_entries(*db);
    EXPECT_EQ(entries.size(), 256u);
    EXPECT_EQ(entries.back().index, 255u);
    EXPECT_TRUE(std::all_of(entries.begin(), entries.end(),
                            [](const CatalogEntry& e) { return e.path.ends_with("many.ttc"); }));
}

TEST(FontFiles, ReadWholeWithinTheLimit)
{
    TempDir dir;
    std::vector<std::uint8_t> exact(kMaxFontFileBytes, 1);
    dir.write("exact.ttf", exact);
    exact.push_back(1);
    dir.write("over.ttf", exact);
    EXPECT_EQ(read_font_file(dir.str() + "/exact.ttf")->size(), kMaxFontFileBytes);
    EXPECT_FALSE(read_font_file(dir.str() + "/over.ttf").has_value());
    EXPECT_FALSE(read_font_file(dir.str() + "/missing.ttf").has_value());
    EXPECT_FALSE(read_font_file(dir.str()).has_value());
}

TEST(FontFiles, DirectoriesFollowHome)
{
    auto dirs = font_directories();
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_EQ(dirs[0], "/usr/share/fonts");
    EXPECT_EQ(dirs[1], "/usr/local/share/fonts");
    EXPECT_EQ(dirs.back(), "/usr/share/texmf/fonts/opentype/public/lm-math");
    if (dirs.size() == 5) {
        EXPECT_TRUE(dirs[2].ends_with("/.fonts"));
        EXPECT_TRUE(dirs[3].ends_with("/.local/share/fonts"));
    }
}

TEST(AddFontFiles, RegistersEachFamilyAndStyleOnce)
{
    TempDir dir;
    auto db = open_font_db({dir.str()});
    auto serif = base::make_bytes(fixtures::builtin_bytes(4));
    // A built-in face is already there.
    EXPECT_EQ(add_font_files(*db, {serif}), 0u);
    auto generation = font_generation(*db);
    auto ttc = base::make_bytes(fixtures::make_collection(fixtures::builtin_bytes(12), 2));
    EXPECT_EQ(add_font_files(*db, {base::make_bytes(std::vector<std::uint8_t>(10, 0)), ttc}), 0u);
    EXPECT_EQ(font_generation(*db), generation);
    EXPECT_EQ(face_count(*db), 13u);
}

}
}
