// The compound-file reader against files written by the common compound-file library, and against
// damaged ones made from them.

#include "doc_builder.h"

#include "docbin/compound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace calvera::docbin {
namespace {

using test::ByteVec;
using test::compound_file;

ByteVec pattern(std::size_t size, std::uint8_t seed)
{
    ByteVec out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 9));
    return out;
}

void put32(ByteVec& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get32(const ByteVec& bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The offset of the directory entry named `name` (ASCII), found by its UTF-16LE spelling.
std::size_t entry_offset(const ByteVec& file, std::string_view name)
{
    ByteVec wide;
    for (char c : name) {
        wide.push_back(static_cast<std::uint8_t>(c));
        wide.push_back(0);
    }
    wide.push_back(0);
    wide.push_back(0);
    auto at = std::search(file.begin(), file.end(), wide.begin(), wide.end());
    EXPECT_NE(at, file.end()) << name;
    return static_cast<std::size_t>(at - file.begin());
}

TEST(CompoundFile, ReadsMiniAndRegularStreamsAsWritten)
{
    // Below the 4096-byte cut-off a stream lives in the mini stream; the 8 MiB one needs more
    // allocation-table sectors than the header lists, so the DIFAT chain is walked too.
    const std::vector<std::pair<std::string, ByteVec>> streams = {
        {"Empty", {}},
        {"Small", pattern(100, 1)},
        {"Edge", pattern(4095, 2)},
        {"AtCutoff", pattern(4096, 3)},
        {"WordDocument", pattern(70'000, 4)},
        {"Huge", pattern(8u << 20, 5)},
        {"\x05SummaryInformation", pattern(300, 6)},
    };
    const ByteVec file = compound_file(streams);
    auto opened = CompoundFile::open(file);
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    for (const auto& [name, bytes] : streams) {
        SCOPED_TRACE(name);
        const auto read = opened->read_stream(name);
        ASSERT_EQ(read.state, CompoundFile::StreamState::Read);
        EXPECT_EQ(read.size, bytes.size());
        EXPECT_TRUE(read.bytes == bytes);
    }
    EXPECT_EQ(opened->read_stream("Missing").state, CompoundFile::StreamState::Missing);
    EXPECT_EQ(opened->read_stream("small").state, CompoundFile::StreamState::Missing);  // names match exactly
}

// A head read copies only the first bytes, yet says Read only where the whole stream could be read.
TEST(CompoundFile, AHeadReadIsTheStreamsStartAndItsState)
{
    const ByteVec alpha = pattern(20'000, 1);
    const ByteVec small = pattern(100, 2);
    const ByteVec good = compound_file({{"Alpha", alpha}, {"Small", small}});
    auto opened = CompoundFile::open(good);
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    struct Case {
        std::string name;
        std::uint64_t head;
        const ByteVec* whole;
    };
    const Case cases[] = {
        {"Alpha", 68, &alpha}, {"Alpha", 512, &alpha}, {"Alpha", 513, &alpha}, {"Alpha", 50'000, &alpha},
        {"Small", 68, &small}, {"Small", 0, &small},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.head));
        const auto read = opened->read_stream_head(c.name, c.head);
        ASSERT_EQ(read.state, CompoundFile::StreamState::Read);
        EXPECT_EQ(read.size, c.whole->size());
        const std::size_t kept = std::min<std::size_t>(c.head, c.whole->size());
        EXPECT_TRUE(read.bytes == ByteVec(c.whole->begin(), c.whole->begin() + static_cast<std::ptrdiff_t>(kept)));
    }

    // A chain that loops after its first sectors, or leaves the file, is no stream for a head read either.
    const std::size_t sector = 512;
    const std::size_t fat_at = (get32(good, 76) + 1) * sector;
    const std::uint32_t first = get32(good, entry_offset(good, "Alpha") + 116);
    const std::uint32_t second = get32(good, fat_at + 4 * first);
    for (std::uint32_t next : {first, 0x00FFFFF0u}) {
        SCOPED_TRACE(next);
        ByteVec damaged = good;
        put32(damaged, fat_at + 4 * second, next);
        auto reopened = CompoundFile::open(damaged);
        ASSERT_TRUE(reopened.has_value());
        EXPECT_EQ(reopened->read_stream("Alpha").state, CompoundFile::StreamState::Missing);
        EXPECT_EQ(reopened->read_stream_head("Alpha", 68).state, CompoundFile::StreamState::Missing);
    }
}

TEST(CompoundFile, RefusesWhatIsNoCompoundFileWithItsText)
{
    const ByteVec good = compound_file({{"WordDocument", pattern(5000, 1)}});
    struct Case {
        std::string name;
        ByteVec bytes;
        std::string message;
    };
    std::vector<Case> cases;
    cases.push_back({"short", ByteVec(good.begin(), good.begin() + 100), "No OLE2 signature"});
    ByteVec wrong = good;
    wrong[0] = 0;
    cases.push_back({"signature", wrong, "No OLE2 signature"});
    ByteVec zero_shift(good.begin(), good.begin() + 8);
    zero_shift.resize(512, 0);
    cases.push_back({"block sizes", zero_shift, "Unreasonable block sizes"});
    ByteVec mini_above = good;
    mini_above[32] = 10;
    cases.push_back({"mini sector above the sector", mini_above, "Unreasonable block sizes"});
    ByteVec cut(good.begin(), good.begin() + 1024);
    put32(cut, 76, 40);  // the first allocation-table sector lies past the end
    cases.push_back({"table outside", cut, "Inconsistent block allocation table"});
    ByteVec fat_count = good;
    put32(fat_count, 44, 0x00FFFFFF);
    cases.push_back({"more table sectors than the file", fat_count, "Inconsistent block allocation table"});
    ByteVec directory = good;
    put32(directory, 48, 0x00FFFFFF);
    cases.push_back({"directory outside", directory, "Problems making block allocation table"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = CompoundFile::open(c.bytes);
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error().kind(), DocErrorKind::NotCompoundFile);
        EXPECT_EQ(opened.error().message(), "not a Word document (compound file): " + c.message);
    }
}

TEST(CompoundFile, ADamagedChainOrDirectoryCountsAsMissingAndEnds)
{
    const ByteVec good = compound_file({{"Alpha", pattern(20'000, 1)}, {"Beta", pattern(20'000, 2)}, {"Gamma", pattern(50, 3)}});
    const std::size_t sector = 512;
    const std::uint32_t first_fat = get32(good, 76);
    const std::size_t fat_at = (first_fat + 1) * sector;

    // Alpha's chain made to point back at its own start: a loop, not a stream.
    ByteVec looped = good;
    const std::uint32_t alpha = get32(good, entry_offset(good, "Alpha") + 116);
    put32(looped, fat_at + 4 * alpha, alpha);
    auto opened = CompoundFile::open(looped);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->read_stream("Alpha").state, CompoundFile::StreamState::Missing);
    EXPECT_EQ(opened->read_stream("Beta").state, CompoundFile::StreamState::Read);

    // A stream claiming more than the file holds is missing without the reader allocating it.
    ByteVec claims = good;
    put32(claims, entry_offset(good, "Beta") + 120, 0x3FFFFFFF);
    opened = CompoundFile::open(claims);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->read_stream("Beta").state, CompoundFile::StreamState::Missing);
    put32(claims, entry_offset(good, "Beta") + 120, 0x7FFFFFFF);
    opened = CompoundFile::open(claims);
    ASSERT_TRUE(opened.has_value());
    const auto too_long = opened->read_stream("Beta");
    EXPECT_EQ(too_long.state, CompoundFile::StreamState::TooLong);
    EXPECT_EQ(too_long.size, 0x7FFFFFFFu);

    // Every sibling link pointing back at the root's first child: the walk still ends.
    ByteVec cycle = good;
    for (std::string_view name : {"Alpha", "Beta", "Gamma"}) {
        const std::size_t at = entry_offset(good, name);
        const std::uint32_t child = get32(good, entry_offset(good, "Root Entry") + 76);
        put32(cycle, at + 68, child);
        put32(cycle, at + 72, child);
    }
    opened = CompoundFile::open(cycle);
    ASSERT_TRUE(opened.has_value());
    (void)opened->read_stream("Nothing");
}

// In place, a stream is the bytes read_stream copies, seen where they lie; a stream whose sectors do
// not follow each other, a small one in the mini stream and a damaged chain have no such view.
TEST(CompoundFile, AStreamInPlaceIsTheReadStreamWhereItLies)
{
    const ByteVec good = compound_file({{"Alpha", pattern(20'000, 1)}, {"Beta", pattern(20'000, 2)},
                                        {"Small", pattern(100, 3)}, {"Empty", {}}});
    auto opened = CompoundFile::open(good);
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    for (std::string_view name : {"Alpha", "Beta"}) {
        SCOPED_TRACE(name);
        const auto view = opened->stream_in_place(name);
        ASSERT_TRUE(view.has_value());
        EXPECT_GE(view->data(), good.data());
        EXPECT_LE(view->data() + view->size(), good.data() + good.size());
        EXPECT_TRUE(ByteVec(view->begin(), view->end()) == opened->read_stream(name).bytes);
    }
    for (std::string_view name : {"Small", "Empty", "Missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(opened->stream_in_place(name).has_value());
    }

    const std::size_t sector = 512;
    const std::size_t fat_at = (get32(good, 76) + 1) * sector;
    const std::uint32_t alpha = get32(good, entry_offset(good, "Alpha") + 116);
    const std::uint32_t beta = get32(good, entry_offset(good, "Beta") + 116);
    // Alpha going on through Beta's sectors: still a stream to read, but not one in one piece.
    ByteVec jumps = good;
    put32(jumps, fat_at + 4 * alpha, beta);
    opened = CompoundFile::open(jumps);
    ASSERT_TRUE(opened.has_value());
    ASSERT_EQ(opened->read_stream("Alpha").state, CompoundFile::StreamState::Read);
    EXPECT_FALSE(opened->stream_in_place("Alpha").has_value());
    EXPECT_TRUE(opened->stream_in_place("Beta").has_value());
    // A chain that loops on its first sector is no stream either way.
    ByteVec looped = good;
    put32(looped, fat_at + 4 * alpha, alpha);
    opened = CompoundFile::open(looped);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->read_stream("Alpha").state, CompoundFile::StreamState::Missing);
    EXPECT_FALSE(opened->stream_in_place("Alpha").has_value());
}

}
}
