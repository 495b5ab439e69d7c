#include "docx/package/encryption.h"

#include "test_package.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

struct Stream {
    std::string name;
    std::size_t size;
};

// A compound file with big sectors or small ones; the payloads are large enough to lie in the
// file's own sectors, so the directory, written last, sits behind them.
std::vector<std::uint8_t> compound_file(const std::vector<Stream>& streams, std::size_t sector_bytes)
{
    std::vector<test::CompoundStream> filled;
    for (const auto& stream : streams)
        filled.push_back({stream.name, std::vector<std::uint8_t>(stream.size, 0x41)});
    return test::make_compound_file_with(filled, sector_bytes);
}

std::vector<Stream> many_streams(bool with_package)
{
    std::vector<Stream> streams;
    for (int i = 0; i < 30; ++i)
        streams.push_back({"Stream" + std::to_string(i), 9000});
    if (with_package) {
        streams.push_back({"EncryptionInfo", 5000});
        streams.push_back({"EncryptedPackage", 70000});
    }
    return streams;
}

void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

TEST(IsEncryptedPackageDirectory, FindsTheStreamsInADirectoryOfManySectors)
{
    struct Case {
        std::string label;
        std::vector<std::uint8_t> bytes;
        bool encrypted;
    };
    const Case cases[] = {
        {"512-byte sectors", compound_file(many_streams(true), 512), true},
        {"4096-byte sectors", compound_file(many_streams(true), 4096), true},
        {"512-byte sectors, no package", compound_file(many_streams(false), 512), false},
        {"4096-byte sectors, no package", compound_file(many_streams(false), 4096), false},
        // The name at the start of a sector of a stream's data is no directory entry.
        {"the names as stream data", [] {
             auto streams = many_streams(false);
             std::vector<std::uint8_t> bytes = compound_file(streams, 512);
             const std::u16string names[] = {u"EncryptionInfo", u"EncryptedPackage"};
             // The first stream's data begins in the first sector after the header.
             std::size_t at = 512;
             for (const auto& name : names) {
                 for (std::size_t i = 0; i < name.size(); ++i) {
                     bytes[at + 2 * i] = static_cast<std::uint8_t>(name[i] & 0xFF);
                     bytes[at + 2 * i + 1] = static_cast<std::uint8_t>(name[i] >> 8);
                 }
                 at += 128;
             }
             return bytes;
         }(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(is_encrypted_package(c.bytes), c.encrypted);
    }
}

// A header whose tables point anywhere must neither read outside the file nor loop; what the
// compound-file library makes of such a file decides the answer.
TEST(IsEncryptedPackageDirectory, ForgedHeadersAreReadSafely)
{
    const std::vector<std::uint8_t> good = compound_file(many_streams(true), 512);
    const std::uint32_t directory = u32_at(good, 48);
    struct Case {
        std::string label;
        std::size_t at;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"directory past the end", 48, 0xFFFFFFF0},
        {"directory just past the last whole sector", 48, static_cast<std::uint32_t>(good.size() / 512 - 1)},
        {"allocation table past the end", 76, 0x7FFFFFFF},
        {"allocation table is the directory", 76, directory},
        {"a sector shift of 64 KiB", 30, 16},
        {"a sector larger than the file", 30, 20},
        {"a sector shift of 1 GiB", 30, 30},
        {"a sector shift of 64 bytes", 30, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::uint8_t> bytes = good;
        if (c.at == 30) {
            bytes[30] = static_cast<std::uint8_t>(c.value);
            bytes[31] = 0;
        } else {
            put_u32(bytes, c.at, c.value);
        }
        // Only the library's answer is asked for: reading outside the bytes is what the sanitizers catch.
        (void)is_encrypted_package(bytes);
    }
    // A small file whose header claims 4096-byte sectors holds not one whole sector past the header.
    std::vector<std::uint8_t> small = test::make_compound_file({"EncryptionInfo", "EncryptedPackage"});
    ASSERT_LT(small.size(), 2U * 4096U);
    small[30] = 12;
    small[31] = 0;
    (void)is_encrypted_package(small);
    // A directory whose chain returns to its own first sector loops; the walk must end.
    std::vector<std::uint8_t> looping = good;
    const std::uint32_t fat_sector = u32_at(good, 76 + 4 * (directory / 128));
    const std::size_t entry = ((static_cast<std::size_t>(fat_sector) + 1) << 9) + 4 * (directory % 128);
    ASSERT_LE(entry + 4, looping.size());
    put_u32(looping, entry, directory);
    (void)is_encrypted_package(looping);
    EXPECT_TRUE(is_encrypted_package(good));
}

}
}
