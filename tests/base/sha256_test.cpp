#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace calvera::base {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The FIPS 180-2 examples: one block, two blocks, and the empty message.
TEST(Sha256, KnownDigestsInOneGoAndInPieces)
{
    struct Case {
        std::string_view text;
        std::string_view digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sha256_hex(bytes_of(c.text)), c.digest) << c.text;
        Sha256 pieces;
        for (char ch : c.text)
            pieces.update(&ch, 1);
        EXPECT_EQ(pieces.finish_hex(), c.digest) << c.text;
    }
}

// A prefix is the full digest cut short, odd lengths included, appended after what the text
// already holds; asking for more than 64 digits gives the 64.
TEST(Sha256, HexPrefixIsTheStartOfTheFullDigest)
{
    const std::string_view full = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    for (std::size_t digits : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{64}, std::size_t{100}}) {
        SCOPED_TRACE(digits);
        Sha256 digest;
        digest.update(bytes_of("abc"));
        std::string out = "id_";
        digest.finish_hex_prefix(out, digits);
        EXPECT_EQ(out, "id_" + std::string(full.substr(0, digits)));
        // Finished like finish_hex: the next use starts over.
        digest.update(bytes_of("abc"));
        EXPECT_EQ(digest.finish_hex(), full);
    }
}

TEST(Sha256, StartsOverAfterFinishing)
{
    Sha256 digest;
    digest.update(bytes_of("abc"));
    (void)digest.finish_hex();
    digest.update(bytes_of("abc"));
    EXPECT_EQ(digest.finish_hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // Finished again with nothing given, or only empty pieces, it is the digest of nothing.
    const char* empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    EXPECT_EQ(digest.finish_hex(), empty);
    digest.update(bytes_of(""));
    EXPECT_EQ(digest.finish_hex(), empty);
    Sha256 moved = std::move(digest);
    moved.update(bytes_of("abc"));
    EXPECT_EQ(moved.finish_hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}
}
