// The ZIP reader on archives built byte by byte, for the forms the archive library of the other
// tests does not write: code page 437 names, ZIP64 records, and headers that point astray.

#include "zip/zip_reader.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

namespace calvera::zip {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as ZIP stores its numbers; bits above the sixteenth are dropped. The wider
// writers build on this one, so 0x04034B50 comes out as 50 4B 03 04.
void put16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put64(Bytes& out, std::uint64_t v)
{
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

// The data goes into the archive exactly as given: method only sets the number in the headers and
// compresses nothing, which lets a test label arbitrary bytes as deflate.
struct Stored {
    std::string name;
    std::string data;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
};

// One stored entry per item; `zip64` writes every size and offset through the ZIP64 records.
Bytes archive(const std::vector<Stored>& items, bool zip64 = false)
{
    Bytes out;
    Bytes directory;
    for (const auto& item : items) {
        // Taken before the local header is written, since the directory must point at the header's
        // first byte.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), static_cast<uInt>(item.data.size())));
        // The local header takes 30 bytes before the name. With a one-letter name the data
        // therefore starts at offset 31, the byte that the damage tests flip.
        put32(out, 0x04034B50);
        put16(out, 20);
        put16(out, item.flags);
        put16(out, item.method);
        put32(out, 0);
        put32(out, crc);
        // The local header carries the real sizes in both forms; only the directory and the end
        // record switch to ZIP64 placeholders.
        put32(out, static_cast<std::uint32_t>(item.data.size()));
        put32(out, static_cast<std::uint32_t>(item.data.size()));
        put16(out, static_cast<std::uint32_t>(item.name.size()));
        put16(out, 0);
        out.insert(out.end(), item.name.begin(), item.name.end());
        out.insert(out.end(), item.data.begin(), item.data.end());

        // A directory record is 46 bytes plus the name, so an entry named "a" makes a 47-byte
        // directory.
        put32(directory, 0x02014B50);
        put16(directory, 45);
        put16(directory, 45);
        put16(directory, item.flags);
        put16(directory, item.method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(item.data.size()));
        put32(directory, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(item.data.size()));
        put16(directory, static_cast<std::uint32_t>(item.name.size()));
        // The extra field is 28 bytes: a 2-byte tag, a 2-byte length and 24 bytes for three 64-bit
        // values.
        put16(directory, zip64 ? 28 : 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, zip64 ? 0xFFFFFFFF : offset);
        directory.insert(directory.end(), item.name.begin(), item.name.end());
        if (zip64) {
            // The order is fixed by the format: uncompressed size, compressed size, header offset.
            // Each stands in for a 32-bit field set to 0xFFFFFFFF above.
            put16(directory, 0x0001);
            put16(directory, 24);
            put64(directory, item.data.size());
            put64(directory, item.data.size());
            put64(directory, offset);
        }
    }
    const std::uint64_t directory_at = out.size();
    out.insert(out.end(), directory.begin(), directory.end());
    if (zip64) {
        const std::uint64_t record_at = out.size();
        put32(out, 0x06064B50);
        // The length leaves out the signature and this field itself: 2 + 2 + 4 + 4 bytes and four
        // 8-byte values make 44.
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, items.size());
        put64(out, items.size());
        put64(out, directory.size());
        put64(out, directory_at);
        // The locator sits right before the ordinary end record and gives the offset of the ZIP64
        // record, which is why record_at was saved before that record was written.
        put32(out, 0x07064B50);
        put32(out, 0);
        put64(out, record_at);
        put32(out, 1);
    }
    // This record is 22 bytes with no comment after it, so tests can patch it from the archive's
    // end: the entry count for this disk starts 14 bytes back, the total count 12 back and the
    // directory offset 6 back.
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, zip64 ? 0xFFFF : static_cast<std::uint32_t>(items.size()));
    put16(out, zip64 ? 0xFFFF : static_cast<std::uint32_t>(items.size()));
    put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(directory.size()));
    put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(directory_at));
    put16(out, 0);
    return out;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ZipReader, ReadsNamesAndSizesInBothForms)
{
    // 0x82 is "é" in code page 437; with the UTF-8 flag the bytes stay as written.
    const std::vector<Stored> items = {{"caf\x82.xml", "a"}, {"\xC3\xA9t\xC3\xA9.xml", "bb", 0x0800}, {"plain", "ccc"}};
    for (bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "zip64" : "zip");
        const Bytes bytes = archive(items, zip64);
        auto entries = read_directory(bytes);
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(entries->size(), 3u);
        EXPECT_EQ((*entries)[0].name, "caf\xC3\xA9.xml");
        EXPECT_EQ((*entries)[1].name, "\xC3\xA9t\xC3\xA9.xml");
        for (std::size_t i = 0; i < items.size(); ++i) {
            // In the ZIP64 round the 32-bit size fields hold 0xFFFFFFFF, so a match here means the
            // size came from the extra field.
            EXPECT_EQ((*entries)[i].size, items[i].data.size());
            auto read = read_entry(bytes, (*entries)[i], 100, 16);
            ASSERT_TRUE(read.has_value());
            EXPECT_TRUE(read->complete);
            EXPECT_EQ(text_of(read->data), items[i].data);
        }
    }
}

TEST(ZipReader, NamesEachFaultAndWhenItIsFound)
{
    struct Case {
        std::string name;
        Bytes bytes;
        ZipFault fault;
        std::optional<EntryStage> stage;  // empty: the directory itself is refused
    };
    std::vector<Case> cases;
    cases.push_back({"no end record", Bytes(40, 0), ZipFault::NoArchive, {}});
    Bytes many = archive({{"a", "x"}});
    many[many.size() - 12] = 9;  // nine entries on this disk, one in all
    cases.push_back({"split", many, ZipFault::MultiDisk, {}});
    Bytes counted = archive({{"a", "x"}});
    counted[counted.size() - 12] = 200;
    // Both counts are changed alike so that they still agree; 200 records of at least 46 bytes
    // need 9200 bytes.
    counted[counted.size() - 14] = 200;  // 200 entries in a 47-byte directory
    cases.push_back({"count past the directory", counted, ZipFault::Inconsistent, {}});
    Bytes outside = archive({{"a", "x"}});
    // The low byte goes from 0x20 (32, after header, name and data) to 240, while the whole
    // archive is only 101 bytes.
    outside[outside.size() - 6] = 0xF0;  // the directory offset past the end record
    cases.push_back({"directory outside", outside, ZipFault::Inconsistent, {}});
    cases.push_back({"encrypted", archive({{"a", "x", 0x0001}}), ZipFault::Encrypted, EntryStage::Open});
    cases.push_back({"bzip2", archive({{"a", "x", 0, 12}}), ZipFault::MethodNotSupported, EntryStage::Open});
    Bytes header = archive({{"a", "x"}});
    // Only the local signature is broken, so the directory still reads and the fault shows up when
    // the entry is opened.
    header[0] = 'Q';
    cases.push_back({"local header", header, ZipFault::Inconsistent, EntryStage::Open});
    Bytes damaged = archive({{"a", "stored text"}});
    damaged[31] ^= 1;
    cases.push_back({"checksum", damaged, ZipFault::Checksum, EntryStage::Read});
    // The first three bits of 0xFF announce a final block of the reserved type 3, which no deflate
    // stream may use.
    cases.push_back({"not deflate", archive({{"a", "\xFF\xFF\xFF\xFF", 0, 8}}), ZipFault::CorruptData, EntryStage::Read});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto entries = read_directory(c.bytes);
        if (!c.stage) {
            ASSERT_FALSE(entries.has_value());
            EXPECT_EQ(entries.error(), c.fault);
            continue;
        }
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(entries->size(), 1u);
        // check_entry reports only what can be seen without decoding; checksum and data faults
        // pass it and appear in read_entry.
        EXPECT_EQ(check_entry(c.bytes, entries->front()).has_value(), *c.stage == EntryStage::Open);
        // The limit lies well above every entry's size, since a read cut short would not reach the
        // checksum.
        auto read = read_entry(c.bytes, entries->front(), 1000, 16);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().fault, c.fault);
        EXPECT_EQ(read.error().stage, *c.stage);
    }
}

TEST(ZipReader, StopsAtTheLimitWithoutJudgingTheChecksum)
{
    Bytes bytes = archive({{"a", std::string(50, 'z')}});
    bytes[31] ^= 1;  // damaged, but only past the limit would that be seen
    auto entries = read_directory(bytes);
    ASSERT_TRUE(entries.has_value());
    auto read = read_entry(bytes, entries->front(), 10, 16);
    // Ten of the fifty bytes cannot confirm or refute the checksum, so the read succeeds and
    // complete tells the caller that data is missing.
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->complete);
    EXPECT_EQ(read->data.size(), 10u);
}

}
}

#include "../support/zip_builder.h"

namespace calvera::zip {
namespace {

// The span borrows the string's bytes. A temporary argument lasts until the end of the full
// expression, long enough for the call that receives the view.
std::span<const std::uint8_t> view(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(ZipReader, ReadsZstandardEntriesWithinTheLimit)
{
    const std::string text(300000, 'm');
    // This local hides the archive() function above; the entry uses method 93, Zstandard.
    const std::string archive = testing_support::zip_archive({{"model.bin", text, 93}});
    const auto directory = read_directory(view(archive));
    ASSERT_TRUE(directory);
    ASSERT_EQ(directory->size(), 1u);
    EXPECT_FALSE(check_entry(view(archive), directory->front()));
    const auto whole = read_entry(view(archive), directory->front(), text.size() + 1, text.size());
    ASSERT_TRUE(whole) << zip_fault_text(whole.error().fault);
    EXPECT_TRUE(whole->complete);
    EXPECT_EQ(std::string(whole->data.begin(), whole->data.end()), text);
    // Past the limit the data stops there and is not whole.
    const auto cut = read_entry(view(archive), directory->front(), 1000, 1000);
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->complete);
    EXPECT_EQ(cut->data.size(), 1000u);
}

TEST(ZipReader, ZstandardFramesAreBoundedAndChecked)
{
    const std::string text(100000, 'z');
    std::string frame(ZSTD_compressBound(text.size()), '\0');
    // The buffer starts at the worst-case size and is then shrunk to the byte count that
    // ZSTD_compress returns.
    frame.resize(ZSTD_compress(frame.data(), frame.size(), text.data(), text.size(), 3));
    // A limit equal to the content size still counts as complete; one byte less gives a result
    // marked incomplete, not an error.
    const auto whole = decode_zstd(view(frame), text.size(), 0);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->complete);
    EXPECT_EQ(whole->data.size(), text.size());
    const auto at_limit_short = decode_zstd(view(frame), text.size() - 1, 0);
    ASSERT_TRUE(at_limit_short);
    EXPECT_FALSE(at_limit_short->complete);
    // Half a frame is an error, unlike output stopped by the limit.
    EXPECT_FALSE(decode_zstd(view(frame.substr(0, frame.size() / 2)), text.size(), 0));
    EXPECT_FALSE(decode_zstd(view(std::string("not a frame")), 100, 0));
    // A frame that asks for a window past the bound is refused before anything is allocated.
    ZSTD_CCtx* c = ZSTD_createCCtx();
    // Asks for a window of 2^30 bytes, 1 GiB, for 1 MiB of content. With the content size left out
    // of the header, the frame states only its window.
    ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, 30);
    ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 0);
    const std::string big(1u << 20, 'w');
    std::string wide(ZSTD_compressBound(big.size()), '\0');
    ZSTD_inBuffer in{big.data(), big.size(), 0};
    ZSTD_outBuffer out{wide.data(), wide.size(), 0};
    // Fed in two calls, so that the encoder cannot shrink the window to the size it was given.
    ZSTD_compressStream2(c, &out, &in, ZSTD_e_continue);
    ZSTD_inBuffer none{nullptr, 0, 0};
    // ZSTD_e_end returns how much is still to be flushed, so the frame is finished only once it
    // returns 0.
    while (ZSTD_compressStream2(c, &out, &none, ZSTD_e_end) != 0) {
    }
    wide.resize(out.pos);
    ZSTD_freeCCtx(c);
    // The limit exceeds the content by one byte, so the output size cannot be the reason for the
    // refusal.
    EXPECT_FALSE(decode_zstd(view(wide), big.size() + 1, 0));
}

}
}
