/*
 * Exercises the file helpers against real files in temporary folders. Fixtures are written and
 * inspected through write_plain, read_plain and mode_of, which bypass the helpers under test. The
 * save tests compare the content at the destination, its permissions and the folder's list of
 * entries, where a forgotten temporary file would show. One test forks writers and kills them to
 * show that a save is all or nothing. The later tests cover size limits and error texts of reads,
 * renames, and writes confined beneath an opened root.
 */
#include "base/files.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace calvera::base;
namespace stdfs = std::filesystem;

namespace {

using calvera::testing_support::TempFolder;


void write_plain(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_plain(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file, so a
    // comparison with "" alone does not prove that the file exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Uses lstat, so a symbolic link reports itself and not its target. The result holds the type bits
// too: callers mask with 07777 for permissions or ask S_ISREG. If lstat fails, the zeroed struct
// gives 0, which is no regular file.
mode_t mode_of(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

// The mask can be read here only by setting another one, so it is 0 for a moment and then put
// back. It belongs to the whole process: a file created by another thread in between would get
// unmasked permissions.
mode_t current_umask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}

TEST(AtomicWrite, ReplacingKeepsPermissionsAndLeavesNoTemporary)
{
    TempFolder folder;
    const auto dest = folder / "doc.docx";
    write_plain(dest, "old");
    ::chmod(dest.c_str(), 0640);
    // Replacing by nothing is a save like any other.
    ASSERT_TRUE(atomic_save(dest, std::span<const std::uint8_t>()).has_value());
    EXPECT_EQ(read_plain(dest), "");
    ASSERT_TRUE(atomic_write(dest, "new content", kDocumentSave).has_value());
    EXPECT_EQ(read_plain(dest), "new content");
    // Under the common umask 022 a new file would get 0644, so 0640 shows that the permissions
    // were taken over from the replaced file, through two saves in a row.
    EXPECT_EQ(mode_of(dest) & 07777, 0640u);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"doc.docx"});
}

TEST(AtomicWrite, NewFileGetsDefaultPermissionsLessUmask)
{
    TempFolder folder;
    const auto dest = folder / "new.txt";
    ASSERT_TRUE(atomic_write(dest, "x", kDocumentSave).has_value());
    // With a umask of 022, for example, 0666 & ~022 gives 0644.
    EXPECT_EQ(mode_of(dest) & 07777, 0666u & ~current_umask());
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"new.txt"});
}

TEST(AtomicWrite, RefusesDestinationsWithoutFileName)
{
    TempFolder folder;
    // None of these ends in a name a file could take: they are empty, end in a slash, or end in
    // "." or "..". The refusal has to come before anything is created, hence the empty folder at
    // the end.
    const std::string cases[] = {"", "/", folder / "..", folder / ".", folder.path() + "/", "..", "."};
    for (const auto& dest : cases) {
        SCOPED_TRACE(dest);
        auto result = atomic_write(dest, "x", kDocumentSave);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), "save destination needs a file name");
        EXPECT_EQ(result.error().kind(), FileErrorKind::InvalidInput);
    }
    EXPECT_TRUE(folder.entries().empty());
}

TEST(AtomicWrite, FailedRenameLeavesDestinationAndNoTemporary)
{
    TempFolder folder;
    // The destination is a folder with a file in it, which a rename cannot replace by a regular
    // file. The save therefore fails with a system error, and its temporary file has to be removed
    // on that path as well.
    const auto dest = folder / "busy";
    ::mkdir(dest.c_str(), 0755);
    write_plain(dest + "/inside", "keep");
    auto result = atomic_write(dest, "x", kDocumentSave);
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().os_error(), 0);
    EXPECT_EQ(read_plain(dest + "/inside"), "keep");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"busy"});
}

TEST(AtomicWrite, CreateIfAbsentNeverTouchesAnExistingFile)
{
    TempFolder folder;
    const auto dest = folder / "merge-1.docx";
    ASSERT_TRUE(atomic_write(dest, "first", kDocumentSaveNew).has_value());
    // The second save must fail on the name alone: the first content stays and the temporary file
    // of the refused attempt is gone.
    auto again = atomic_write(dest, "second", kDocumentSaveNew);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().kind(), FileErrorKind::AlreadyExists);
    EXPECT_EQ(read_plain(dest), "first");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"merge-1.docx"});
}

TEST(AtomicWrite, ReplacesALinkByARegularFileWithTheTargetsPermissions)
{
    TempFolder folder;
    const auto target = folder / "target";
    const auto link = folder / "link";
    write_plain(target, "target content");
    ::chmod(target.c_str(), 0604);
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // The save replaces the directory entry instead of writing through the link. The link's name
    // becomes a regular file with the 0604 of the file it pointed at, and that file keeps its
    // content.
    ASSERT_TRUE(atomic_write(link, "saved", kDocumentSave).has_value());
    EXPECT_TRUE(S_ISREG(mode_of(link)));
    EXPECT_EQ(mode_of(link) & 07777, 0604u);
    EXPECT_EQ(read_plain(link), "saved");
    EXPECT_EQ(read_plain(target), "target content");
}

TEST(AtomicWrite, GivesUpAfter128TakenTemporaryNames)
{
    TempFolder folder;
    const auto dest = folder / "doc.docx";
    // Peeking at the counter lets the test occupy the very names the next save will try: first to
    // first + 127, with this process's id. No other save may run between the peek and
    // atomic_write, or the names would no longer line up.
    const auto first = peek_save_temp_counter();
    for (std::uint64_t i = 0; i < 128; ++i)
        write_plain(save_temp_path(dest, static_cast<int>(::getpid()), first + i), "stale");
    auto result = atomic_write(dest, "x", kDocumentSave);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "could not create a save temporary file");
    // The 128 stale files are all there is: neither the destination nor a further temporary file
    // was created, and the taken files were not removed.
    EXPECT_EQ(folder.entries().size(), 128u);
    // The next attempt moves past the taken names.
    EXPECT_TRUE(atomic_write(dest, "x", kDocumentSave).has_value());
}

// A writer killed at a random moment while replacing a file leaves either the old file or the new
// one, whole, under the name; a later save clears what the killed writers left behind.
TEST(AtomicWrite, KilledWriterNeverLeavesAMix)
{
    TempFolder folder;
    const auto dest = folder / "report.docx";
    // Versions of different sizes and fills, so any mix or truncation shows.
    auto version = [](int i) { return std::string(static_cast<std::size_t>(200'000 + 37'000 * i), static_cast<char>('A' + i)); };
    constexpr int kVersions = 4;
    // Version 0 is 200,000 times 'A' and version 3 is 311,000 times 'D'. The writers below never
    // write version 0, so it is seen only until a first move succeeds.
    write_plain(dest, version(0));

    // The fixed seed repeats the same sequence of delays, from 0 to 6 ms, though where each kill
    // lands still depends on the machine.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay_us(0, 6000);
    // Two seconds is enough on an idle machine; under a loaded parallel test run the writer may
    // need longer before a kill first lands between its temporary file and the move.
    const auto start = std::chrono::steady_clock::now();
    const auto enough = start + std::chrono::seconds(2);
    const auto give_up = start + std::chrono::seconds(30);
    int rounds = 0;
    int killed_mid_save = 0;
    for (; rounds < 150; ++rounds) {
        const auto at = std::chrono::steady_clock::now();
        // Stops early once two seconds have passed, more than ten rounds are done and a kill has
        // left a temporary file behind. The 30 seconds end the loop in any case, and the checks
        // after it then decide.
        if (at >= give_up || (at >= enough && rounds > 10 && killed_mid_save > 0))
            break;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves without end, cycling through versions 1, 2, 3 and 1 again (3 % 3 + 1
            // = 1). It leaves only by the kill or, if a save fails, by _Exit(2), which skips the
            // exit handlers inherited from the parent.
            for (int i = 1;; i = i % (kVersions - 1) + 1) {
                const auto bytes = version(i);
                if (!atomic_write(dest, bytes, kDocumentSave))
                    std::_Exit(2);
            }
        }
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(child, SIGKILL);
        // Waiting for the child before reading makes sure that nothing can still change the file
        // during the check. The status also tells the kill apart from the writer's own exit with
        // code 2.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";

        const std::string now = read_plain(dest);
        // Any of the versions will do, since the kill may land before or after a move. A cut or
        // mixed file equals none of them.
        bool whole = false;
        for (int i = 0; i < kVersions; ++i)
            whole = whole || now == version(i);
        ASSERT_TRUE(whole) << "round " << rounds << ": " << now.size() << " bytes, mixed or cut";
        // The destination is always present, so a second entry is a temporary file whose writer
        // was killed before the move.
        if (folder.entries().size() > 1)
            ++killed_mid_save;
    }
    EXPECT_GT(rounds, 10);
    EXPECT_GT(killed_mid_save, 0) << "no writer was ever stopped between its temporary file and the move";

    // One undisturbed save must succeed despite the leftovers and clear them, which the entry list
    // below confirms.
    ASSERT_TRUE(atomic_write(dest, "final", kDocumentSave).has_value());
    EXPECT_EQ(read_plain(dest), "final");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"report.docx"});
}

TEST(ReadFileLimited, AcceptsTheLimitAndRefusesOneByteMore)
{
    TempFolder folder;
    const auto exact = folder / "exact.ttf";
    const auto over = folder / "over.ttf";
    // This is 3,145,738 bytes. The ten bytes over 3 MiB make the limit uneven, and the message
    // still says "3 MB", so the remainder is dropped from the text.
    constexpr std::uint64_t kLimit = 3 * 1'048'576 + 10;
    write_plain(exact, std::string(kLimit, 'f'));
    write_plain(over, std::string(kLimit + 1, 'f'));
    auto ok = read_file_limited(exact, kLimit, "font file");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->size(), kLimit);
    auto refused = read_file_limited(over, kLimit, "font file");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), over + ": the font file is larger than 3 MB");
}

TEST(ReadFile, ErrorsNameThePath)
{
    TempFolder folder;
    const auto missing = folder / "missing.docx";
    struct Case {
        std::string name;
        FileResult<std::vector<std::uint8_t>> result;
        std::string message;
    };
    // The calls run while the table is built, and the loop only compares. Each message starts with
    // the path; a folder gets wording of its own in place of a system error text.
    const Case cases[] = {
        {"whole, missing", read_file(missing), missing + ": No such file or directory"},
        {"limited, missing", read_file_limited(missing, kFontFileLimit, "font file"), missing + ": No such file or directory"},
        {"limited, folder", read_file_limited(folder.path(), kFontFileLimit, "font file"), folder.path() + ": not a file"},
        {"prefix, missing", read_file_prefix(missing, kXmlFlavourSniff), missing + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.result.has_value());
        EXPECT_EQ(c.result.error().message(), c.message);
    }
}

TEST(ReadFile, PrefixStopsAtTheCountOrTheEnd)
{
    TempFolder folder;
    const auto path = folder / "a.xml";
    write_plain(path, "<?xml version=\"1.0\"?><w:wordDocument/>");
    auto whole = read_file_prefix(path, kXmlFlavourSniff);
    ASSERT_TRUE(whole.has_value());
    // The file has 38 bytes, 21 for the declaration and 17 for the element. Being shorter than the
    // requested count is not an error.
    EXPECT_EQ(whole->size(), 38u);
    auto cut = read_file_prefix(path, 5);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(std::string(cut->begin(), cut->end()), "<?xml");
}

TEST(ReadFile, TellsEmptyRegularFiles)
{
    TempFolder folder;
    write_plain(folder / "empty.docx", "");
    write_plain(folder / "full.docx", "x");
    EXPECT_TRUE(is_empty_regular_file(folder / "empty.docx"));
    EXPECT_FALSE(is_empty_regular_file(folder / "full.docx"));
    // A missing path and a folder answer false instead of raising an error, so false does not mean
    // that the file has content.
    EXPECT_FALSE(is_empty_regular_file(folder / "missing"));
    EXPECT_FALSE(is_empty_regular_file(folder.path()));
}

TEST(RenameDocument, NeverReplacesAnotherFile)
{
    TempFolder folder;
    write_plain(folder / "a.docx", "a");
    write_plain(folder / "b.docx", "b");
    // The target exists, so the rename must fail and leave its content alone. A plain rename(2)
    // would replace it silently.
    auto refused = rename_document(folder / "a.docx", folder / "b.docx");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "Could not rename document: File exists");
    EXPECT_EQ(read_plain(folder / "b.docx"), "b");

    ASSERT_TRUE(rename_document(folder / "a.docx", folder / "c.docx").has_value());
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"b.docx", "c.docx"}));
    EXPECT_EQ(read_plain(folder / "c.docx"), "a");
}

TEST(RenameDocument, TellsCaseOnlyRenames)
{
    TempFolder folder;
    write_plain(folder / "Report.docx", "r");
    write_plain(folder / "Other.docx", "o");
    // Needs a file system that tells case apart; otherwise this would write to Other.docx again
    // and leave one entry instead of two.
    write_plain(folder / "other.docx", "o");
    struct Case {
        std::string from, to;
        bool expected;
    };
    // The ÉTÉ.docx pair is true although neither file exists, so the answer does not depend on the
    // source being there. "/./" does not make another folder, whereas "/sub/" does. An unchanged
    // name is no rename by case.
    const Case cases[] = {
        {folder / "Report.docx", folder / "report.docx", true},
        {folder / "Report.docx", folder.path() + "/./REPORT.DOCX", true},
        {folder / "ÉTÉ.docx", folder / "été.docx", true},  // full Unicode lower-casing
        {folder / "Report.docx", folder / "Report.docx", false},
        {folder / "Report.docx", folder / "memo.docx", false},
        {folder / "Other.docx", folder / "other.docx", false},  // both names are separate entries
        {folder / "Report.docx", folder.path() + "/sub/report.docx", false},
        {folder / "Report.docx", folder / "..", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        EXPECT_EQ(is_case_only_rename(c.from, c.to), c.expected);
    }
}

TEST(AtomicWriteBeneath, WritesBelowTheRootAndNeverThroughALink)
{
    TempFolder folder;
    TempFolder outside;
    ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((folder / "sub/deeper").c_str(), 0700), 0);
    // Two links to test with: "away" leads out of the root and "inner" leads to a folder inside
    // it. Both must be refused.
    ASSERT_EQ(::symlink(outside.path().c_str(), (folder / "away").c_str()), 0);
    ASSERT_EQ(::symlink((folder / "sub").c_str(), (folder / "inner").c_str()), 0);
    auto root = RootFolder::open(folder.path());
    ASSERT_TRUE(root.has_value()) << root.error().message();

    // The span points into the text passed in. The callers pass string literals, which outlive the
    // call.
    const auto bytes = [](std::string_view text) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    ASSERT_TRUE(atomic_write_beneath(*root, "top.txt", bytes("a"), kDocumentSave).has_value());
    EXPECT_EQ(read_plain(folder / "top.txt"), "a");
    ASSERT_TRUE(atomic_write_beneath(*root, "sub/deeper/doc.txt", bytes("deep"), kDocumentSave).has_value());
    EXPECT_EQ(read_plain(folder / "sub/deeper/doc.txt"), "deep");

    // A link on the way is refused, wherever it leads; so is a way up or an absolute path.
    struct Refused {
        const char* relative;
        int error;
    };
    // ELOOP stands for a link on the way and EXDEV for a path that leaves the root:
    // "sub/../../doc.txt" goes down one level and up two. ENOENT shows that missing folders are
    // not created.
    for (const Refused& c : {Refused{"away/doc.txt", ELOOP}, Refused{"inner/doc.txt", ELOOP},
                             Refused{"../doc.txt", EXDEV}, Refused{"sub/../../doc.txt", EXDEV},
                             Refused{"/doc.txt", EXDEV}, Refused{"missing/doc.txt", ENOENT}}) {
        SCOPED_TRACE(c.relative);
        auto written = atomic_write_beneath(*root, c.relative, bytes("x"), kDocumentSave);
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error().os_error(), c.error) << written.error().message();
    }
    auto unnamed = atomic_write_beneath(*root, "sub/", bytes("x"), kDocumentSave);
    ASSERT_FALSE(unnamed.has_value());
    EXPECT_EQ(unnamed.error().message(), "save destination needs a file name");
    // Nothing was written through "away", not even a temporary file.
    EXPECT_TRUE(outside.entries().empty());

    // A link at the name itself is replaced by the file; what it pointed at stays as it was.
    write_plain(outside / "kept.txt", "outside");
    ASSERT_EQ(::symlink((outside / "kept.txt").c_str(), (folder / "sub/named.txt").c_str()), 0);
    ASSERT_TRUE(atomic_write_beneath(*root, "sub/named.txt", bytes("saved"), kDocumentSave).has_value());
    EXPECT_TRUE(S_ISREG(mode_of(folder / "sub/named.txt")));
    EXPECT_EQ(read_plain(folder / "sub/named.txt"), "saved");
    EXPECT_EQ(read_plain(outside / "kept.txt"), "outside");
    EXPECT_EQ(outside.entries(), std::vector<std::string>{"kept.txt"});
    // No temporary file stays anywhere.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"away", "inner", "sub", "top.txt"}));
}
