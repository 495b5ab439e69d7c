/*
 * Checks which file system changes a FileWatch reports and which paths it refuses to watch. Each
 * case builds a small tree, creates the watch, makes one change and asks changed(). The table of
 * cases pairs changes that touch a watched path, or a folder leading to it, with changes beside it
 * that must stay unnoticed.
 */
#include "engines/engine-dalilex/dataset/file_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using calvera::dalilex::dataset::FileWatch;

// Rewrites an existing file in place, so hard links to it see the new text. The stream closes on
// return, so the change is complete before the watch is asked.
void write(const fs::path& p, std::string_view text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A tree of its own: a/b/file.tsv and a/b/other.tsv watched through a/b, a/list watched in full,
// a/later not there yet; a/side and the tree's root hold what no watched path goes through.
class FileWatchTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::path(::testing::TempDir()) /
                 ("file-watch-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        for (const char* d : {"a/b", "a/list", "a/side"})
            fs::create_directories(m_root / d);
        write(m_root / "a/b/file.tsv", "one");
        write(m_root / "a/b/unwatched.tsv", "two");
        write(m_root / "a/list/x.tsv", "three");
    }
    void TearDown() override { fs::remove_all(m_root); }
    std::optional<FileWatch> watch()
    {
        // The three entries are a plain file, a folder whose second member true asks for its whole
        // listing, and a path whose folder does not exist yet. An absent path must not make
        // create() fail.
        return FileWatch::create({{(m_root / "a/b/file.tsv").string()},
                                  {(m_root / "a/list").string(), true},
                                  {(m_root / "a/later/new.tsv").string()}});
    }
    fs::path m_root;
};

TEST_F(FileWatchTree, SeesWhatChangesAWatchedPathAndNothingElse)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        bool changed;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, false},
        {"the file written", [](const fs::path& r) { write(r / "a/b/file.tsv", "uno"); }, true},
        {"the file's time stamp", [](const fs::path& r) { fs::last_write_time(r / "a/b/file.tsv", fs::file_time_type::clock::now() - std::chrono::hours(1)); }, true},
        {"the file removed", [](const fs::path& r) { fs::remove(r / "a/b/file.tsv"); }, true},
        {"the file replaced by a rename", [](const fs::path& r) { write(r / "a/side/n", "x"); fs::rename(r / "a/side/n", r / "a/b/file.tsv"); }, true},
        {"the file written through a hard link elsewhere", [](const fs::path& r) {
             // Both names lead to the same file, so writing through a/side changes the watched
             // content although the watched path itself is never opened.
             fs::create_hard_link(r / "a/b/file.tsv", r / "a/side/link");
             write(r / "a/side/link", "changed");
         }, true},
        {"a folder on the way renamed", [](const fs::path& r) { fs::rename(r / "a", r / "gone"); }, true},
        {"an entry added to the folder listed in full", [](const fs::path& r) { write(r / "a/list/y.tsv", "y"); }, true},
        {"a path that was absent made", [](const fs::path& r) { fs::create_directories(r / "a/later"); }, true},
        {"a neighbour of the file written", [](const fs::path& r) { write(r / "a/b/unwatched.tsv", "deux"); }, false},
        {"a folder no path goes through", [](const fs::path& r) { write(r / "a/side/z", "z"); fs::create_directories(r / "elsewhere"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the tree for each case, since an earlier one may have removed or renamed parts
        // of it. The watch has to be created afterwards, or the rebuilding itself would count as a
        // change.
        SetUp();
        auto w = watch();
        ASSERT_TRUE(w);
        // Rules out a watch that reports a change from the start, which would let the cases
        // expecting true pass for nothing.
        EXPECT_FALSE(w->changed());
        c.change(m_root);
        EXPECT_EQ(w->changed(), c.changed);
        // Once changed, always changed.
        EXPECT_EQ(w->changed(), c.changed);
    }
}

TEST_F(FileWatchTree, RefusesPathsItCannotWatchSoundly)
{
    EXPECT_FALSE(FileWatch::create({{"relative/path.tsv"}}));
    // The linked path leads to a file that exists, and absent paths are accepted elsewhere, so the
    // refusal is due to the link on the way.
    fs::create_directory_symlink(m_root / "a/b", m_root / "a/linked");
    EXPECT_FALSE(FileWatch::create({{(m_root / "a/linked/file.tsv").string()}}));
    // Here the folders are real and only the last part of the path is a link; that is refused too.
    fs::create_symlink(m_root / "a/b/file.tsv", m_root / "a/b/file-link.tsv");
    EXPECT_FALSE(FileWatch::create({{(m_root / "a/b/file-link.tsv").string()}}));
    // ".." is taken as written once no link is on the way.
    auto up = FileWatch::create({{(m_root / "a/side/../b/file.tsv").string()}});
    // a/side/../b/file.tsv names the same file as a/b/file.tsv, so a write through the shorter
    // path must be noticed.
    ASSERT_TRUE(up);
    write(m_root / "a/b/file.tsv", "changed");
    EXPECT_TRUE(up->changed());
}

}
