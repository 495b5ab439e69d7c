/*
 * Writes font files into temporary folders and checks what the database makes of them: which files
 * enter the catalog, which are skipped with a warning, and in what order. A scan fills the catalog
 * once and later scans return the same count; only a rescan reads the folders again and takes a
 * new folder list. Other tests cover the file size limit, the folders derived from the
 * environment, and fonts added from memory. The warning hooks capture locals by reference, so they
 * are removed before those locals go.
 */
#include "fonts/font_db.h"

#include "base/env.h"
#include "fixtures.h"
#include "fonts/font_files.h"
#include "fonts/matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>

namespace calvera::fonts {
namespace {

using fixtures::TempDir;

// Puts each entry into one string, file name, family and face index, as in "Mono.TTF:JetBrains
// Mono:0". The folder is left out because its temporary name differs on each run.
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
    // The first 200 bytes of a real font: the start is valid, but the tables it lists are cut off.
    std::vector<std::uint8_t> truncated(mono.begin(), mono.begin() + 200);
    dir.write("b/truncated.ttf", truncated);
    std::vector<std::uint8_t> junk(4096, 0x5A);
    dir.write("b/junk.ttf", junk);
    // One link leads to a sibling folder and the other back to the root. Following the first would
    // list Mono.TTF twice, and following the second would lead round in a circle.
    std::filesystem::create_directory_symlink(dir.path() / "a", dir.path() / "b/link-to-a");
    std::filesystem::create_directory_symlink(dir.path(), dir.path() / "a/loop");

    std::vector<std::string> lines;
    std::mutex lock;
    // The lock is there because files may be read on several threads, and each may report a line.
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
    // One line for each bad file. The .woff and .bak files give none: their extensions keep them
    // out before they are read.
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines)
        EXPECT_TRUE(l.starts_with("skipped the font file ")) << l;
    // The scan runs once per database.
    EXPECT_EQ(scan_system_fonts(*db), 1u);
}

// A folder of many files is read on several threads: the catalog and the skipped files' lines
// still come in the files' order.
TEST(FontFolders, ManyFilesAreCataloguedAndSkippedInFileOrder)
{
    TempDir dir;
    std::size_t smallest = 0;
    for (std::size_t i = 1; i < builtin_fonts().size(); ++i)
        if (builtin_fonts()[i].data.size() < builtin_fonts()[smallest].data.size())
            smallest = i;
    // The font is written about 250 times, so the smallest one keeps the folder small.
    const auto font = fixtures::builtin_bytes(smallest);
    std::vector<std::string> fonts;
    std::vector<std::string> empties;
    for (int i = 0; i < 300; ++i) {
        const std::string number = std::to_string(i);
        // Padding to three digits makes the order by name the same as the order by number:
        // f007.ttf comes before f010.ttf, where f7 would come after f10.
        const std::string name = "f" + std::string(3 - number.size(), '0') + number + ".ttf";
        // Runs of skipped files at the start, inside and at the end of every thread's share.
        const bool empty = i % 7 == 0 || i < 3 || i >= 297;
        dir.write(name, empty ? std::vector<std::uint8_t>{} : font);
        (empty ? empties : fonts).push_back(name);
    }
    std::vector<std::string> lines;
    std::mutex lock;
    set_font_warning_hook([&](std::string_view line) {
        std::lock_guard guard(lock);
        lines.emplace_back(line);
    });
    auto db = open_font_db({dir.str()});
    const std::size_t scanned = scan_system_fonts(*db);
    set_font_warning_hook(nullptr);

    std::vector<std::string> catalogued;
    for (const auto& e : catalog_entries(*db))
        catalogued.push_back(std::filesystem::path(e.path).filename().string());
    EXPECT_EQ(scanned, catalogued.size());
    // Compared without sorting, since the order itself is under test.
    EXPECT_EQ(catalogued, fonts);
    std::vector<std::string> expected_lines;
    for (const auto& name : empties)
        expected_lines.push_back("skipped the font file " + dir.str() + "/" + name + ": the file is empty");
    EXPECT_EQ(lines, expected_lines);
    std::vector<std::string> skipped;
    for (const auto& f : skipped_font_files(*db))
        skipped.push_back(std::filesystem::path(f.path).filename().string());
    EXPECT_EQ(skipped, empties);
}

// A file that declares 1000 faces gives 256 entries, with indexes 0 to 255. The other file
// declares 50 faces, whose offsets alone would need 12 + 4 * 50 = 212 bytes, but it ends after 16,
// so it adds no entry.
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

// The limit is inclusive: a file of exactly kMaxFontFileBytes is read, and one byte more gives no
// value, as do a missing file and a folder. The content is no font, so the reader is seen to judge
// the size alone.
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

// Sets the variable (or removes it, for none) until the end of the scope.
class ScopedEnv {
public:
    // Members are initialised in the order they are declared, so m_name must stay before m_old,
    // which is read through it. The old value is taken before the new one is set.
    ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name)), m_old(base::env::get(m_name))
    {
        put(value);
    }
    ~ScopedEnv() { put(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // No value removes the variable, while an empty string sets it to empty; the cases below need
    // both.
    void put(const std::optional<std::string>& value) const
    {
        EXPECT_TRUE(value ? base::env::set(m_name, *value) : base::env::unset(m_name)) << m_name;
    }
    std::string m_name;
    std::optional<std::string> m_old;
};

// HOME adds two folders and an absolute XDG_DATA_HOME adds one more without replacing them. A
// slash at the end is not doubled: "/data/u/" gives "/data/u/fonts". An empty data folder counts
// as none, and the texmf folder comes last in each case.
TEST(FontFiles, DirectoriesFollowHomeAndTheUsersDataFolder)
{
    const std::string system_tail = "/usr/share/texmf/fonts/opentype/public/lm-math";
    struct Case {
        std::optional<std::string> home, data;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {"/usr/share/fonts", "/usr/local/share/fonts", system_tail}},
        {"/home/u", std::nullopt,
         {"/usr/share/fonts", "/usr/local/share/fonts", "/home/u/.fonts", "/home/u/.local/share/fonts", system_tail}},
        {"/home/u/", "/data/u",
         {"/usr/share/fonts", "/usr/local/share/fonts", "/home/u/.fonts", "/home/u/.local/share/fonts",
          "/data/u/fonts", system_tail}},
        {std::nullopt, "/data/u/", {"/usr/share/fonts", "/usr/local/share/fonts", "/data/u/fonts", system_tail}},
        // A relative data folder would be read from wherever the program started: it is no folder.
        {"/home/u", "data/u",
         {"/usr/share/fonts", "/usr/local/share/fonts", "/home/u/.fonts", "/home/u/.local/share/fonts", system_tail}},
        {std::nullopt, "", {"/usr/share/fonts", "/usr/local/share/fonts", system_tail}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home.value_or("(no HOME)") + " / " + c.data.value_or("(no XDG_DATA_HOME)"));
        // Both variables are set for one case only and put back before the next, so no case sees
        // the values of another.
        const ScopedEnv home("HOME", c.home);
        const ScopedEnv data("XDG_DATA_HOME", c.data);
        EXPECT_EQ(font_directories(), c.expected);
    }
}

TEST(FontFolders, ARescanFindsFilesPutInTheFoldersAfterTheFirstScan)
{
    TempDir first, later;
    first.write("mono.ttf", fixtures::builtin_bytes(12));
    auto db = open_font_db({first.str()});
    ASSERT_EQ(scan_system_fonts(*db), 1u);
    // Asked for before it is there, the family is not known, and the question is not asked twice.
    EXPECT_FALSE(family_is_known(*db, "Dropped In Later"));
    // Asking now matters: the database may keep the answer "not known", and the rescan has to drop
    // it for the checks after it to pass.
    EXPECT_FALSE(family_is_known(*db, "Second Folder Face"));
    first.write("sub/dropped.ttf", fixtures::renamed_font(fixtures::builtin_bytes(0), "Dropped In Later"));
    later.write("second.ttf", fixtures::renamed_font(fixtures::builtin_bytes(0), "Second Folder Face"));
    EXPECT_EQ(scan_system_fonts(*db), 1u) << "the first scan's catalog stays until a rescan";
    EXPECT_FALSE(family_is_known(*db, "Dropped In Later"));

    const std::uint64_t generation = font_generation(*db);
    // One file from before, one in a new subfolder and one in a folder the database did not know:
    // three faces.
    EXPECT_EQ(rescan_system_fonts(*db, {first.str(), later.str()}), 3u);
    EXPECT_GT(font_generation(*db), generation) << "the family lists are made again";
    EXPECT_EQ(scan_system_fonts(*db), 3u);
    for (const char* family : {"Dropped In Later", "Second Folder Face"}) {
        EXPECT_TRUE(family_is_known(*db, family)) << family;
        const auto names = picker_family_names(*db, "en");
        EXPECT_NE(std::find(names.begin(), names.end(), family), names.end()) << family;
    }
    // Its face loads from the new file when the text asks for it.
    const FaceRef face = face_for_family(*db, "Dropped In Later");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->family, "Dropped In Later");

    // A file taken away leaves the catalog with the next rescan; the list of folders is the new one.
    std::filesystem::remove(later.path() / "second.ttf");
    EXPECT_EQ(rescan_system_fonts(*db, {first.str()}), 2u);
    const auto files = entry_files(*db);
    EXPECT_EQ(files, (std::vector<std::string>{"mono.ttf:JetBrains Mono:0", "dropped.ttf:Dropped In Later:0"}));
}

// Neither call may add a face: the first brings a built-in one, the second ten zero bytes, which
// are no font, and a collection with two copies of a built-in face. The unchanged generation shows
// that lists made from the faces need not be made again.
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
