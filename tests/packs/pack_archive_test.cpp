/*
 * Builds zip archives in memory, unpacks them into a fresh temporary folder, then checks both the
 * returned value and what is left on disk. The accepting test reads the files back by content. The
 * refusing test runs a table of archives under limits small enough to trip with little data, and
 * expects one exact refusal for each. The folder must also stay empty, so a refusal that comes
 * after a first file is written fails too.
 */
#include "packs/pack_archive.h"

#include "../support/temp_folder.h"
#include "../support/zip_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::packs {
namespace {

namespace fs = std::filesystem;
using testing_support::ZipItem;

// The span only points into s, so the string must outlive it; callers pass named strings, not
// temporaries.
std::span<const std::uint8_t> bytes_of(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a content
// mismatch.
std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(UnpackArchive, WritesEveryEntryOfEachMethod)
{
    const std::string big(300000, 'x');
    const auto zip = testing_support::zip_archive({
        {"pack.json", R"({"name":"ar"})", 0},
        {"dict/ar.dic", "كتاب\nقلم\n", 8},
        {"dict/", "", 0},
        {"models/model.bin", big, 93},
    });
    testing_support::TempFolder dir;
    const auto got = unpack_archive(bytes_of(zip), dir.path());
    ASSERT_TRUE(got) << archive_refusal_text(got.error().refusal) << " " << got.error().entry;
    // Four entries but three files: dict/ is a folder and is not counted. Its entry follows
    // dict/ar.dic, so a file may come before the folder that holds it.
    EXPECT_EQ(got->files, 3u);
    EXPECT_EQ(read(dir / "pack.json"), R"({"name":"ar"})");
    EXPECT_EQ(read(dir / "dict/ar.dic"), "كتاب\nقلم\n");
    EXPECT_EQ(read(dir / "models/model.bin"), big);
}

TEST(UnpackArchive, RefusesHostileArchivesBeforeOrWithoutHarm)
{
    const std::string zeros(8u << 20, '\0');
    struct Case {
        const char* name;
        std::vector<ZipItem> items;
        ArchiveRefusal want;
    };
    std::vector<Case> cases = {
        {"parent", {{"../evil.txt", "x"}}, ArchiveRefusal::UnsafeName},
        {"inner parent", {{"a/../../evil.txt", "x"}}, ArchiveRefusal::UnsafeName},
        {"absolute", {{"/tmp/evil.txt", "x"}}, ArchiveRefusal::UnsafeName},
        {"back slash", {{"..\\evil.txt", "x"}}, ArchiveRefusal::UnsafeName},
        {"drive", {{"C:evil.txt", "x"}}, ArchiveRefusal::UnsafeName},
        {"device", {{"dict/CON.txt", "x"}}, ArchiveRefusal::UnsafeName},
        {"twice", {{"a.txt", "x"}, {"a.txt", "y"}}, ArchiveRefusal::Duplicate},
        {"file over file", {{"a", "x"}, {"a/b", "y"}}, ArchiveRefusal::Duplicate},
        {"ratio bomb", {{"zeros.bin", zeros, 8}}, ArchiveRefusal::Bomb},
        {"zstd ratio bomb", {{"zeros.bin", zeros, 93}}, ArchiveRefusal::Bomb},
        // Many names over one stream: each entry looks modest, the whole claims far more.
        {"overlap", {{"a.bin", std::string(4000, 'q'), 0}, {"b.bin", std::string(4000, 'q'), 0, {}, 0}},
         ArchiveRefusal::Bomb},
        // The directory says 10 bytes; the data inflates past them.
        {"lying size", {{"a.txt", std::string(5000, 'z'), 8, 10}}, ArchiveRefusal::Bomb},
        {"too large", {{"a.bin", std::string(2000, 'r'), 0}}, ArchiveRefusal::TooLarge},
    };
    // Nine entries against the limit of eight set below.
    std::vector<ZipItem> many;
    for (int i = 0; i < 9; ++i)
        many.push_back({"f" + std::to_string(i), "x"});
    cases.push_back({"too many", many, ArchiveRefusal::TooMany});

    ArchiveLimits limits;
    limits.entries = 8;
    limits.entry_bytes = 1000000;
    limits.total_bytes = 1000000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy for each case, so that a limit changed for one does not carry over to the next.
        ArchiveLimits l = limits;
        // 2000 bytes fit the common limit of 1000000, so this case needs a lower one to be
        // refused.
        if (std::string_view(c.name) == "too large")
            l.entry_bytes = 1000;
        // Matches both the deflate and the zstd case. Their 8 MiB of zeros exceed 1000000 bytes;
        // under 64 MiB the plain size limits no longer apply, and the compression ratio alone has
        // to cause the refusal.
        if (std::string_view(c.name).ends_with("ratio bomb"))
            l.entry_bytes = l.total_bytes = 64u << 20;
        testing_support::TempFolder dir;
        const auto zip = testing_support::zip_archive(c.items);
        const auto got = unpack_archive(bytes_of(zip), dir.path(), l);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().refusal, c.want) << archive_refusal_text(got.error().refusal);
        EXPECT_FALSE(fs::exists(dir / "../evil.txt"));
        // Refused before anything was written, the lying size included: its one entry is read
        // whole before it is written.
        EXPECT_TRUE(dir.entries().empty());
    }
    testing_support::TempFolder dir;
    const std::string not_zip = "PK but not really";
    EXPECT_EQ(unpack_archive(bytes_of(not_zip), dir.path()).error().refusal, ArchiveRefusal::NotAnArchive);
}

}
}
