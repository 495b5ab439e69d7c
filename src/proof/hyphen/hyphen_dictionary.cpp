/*
 * Turns a compressed word list into one flat string of keys with parallel offsets and break masks,
 * and answers exact lookups by binary search over it. Loading inflates the bytes and hands the
 * text to the parser, which rebuilds each line from the one before it. The first error ends the
 * load, so a caller gets a whole dictionary or a message. The parser does not check the order of
 * the keys, on which the search depends.
 */
#include "proof/hyphen/hyphen_dictionary.h"

#include "base/assert.h"
#include "base/utf8.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace calvera::proof::hyphen {

namespace {

namespace utf8 = base::utf8;

constexpr std::string_view kMagic = "QVHYPH1\n";
constexpr std::size_t kInflateChunk = 65'536;

[[nodiscard]] tl::expected<std::string, std::string> inflate_raw(std::span<const std::uint8_t> bytes)
{
    z_stream z{};
    // Negative window bits tell zlib that the stream is raw deflate, with no zlib header or
    // checksum around it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return tl::make_unexpected(std::string("hyphenation dictionary: inflate failed: ") + (z.msg ? z.msg : "init"));
    std::string out;
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const std::size_t have = out.size();
        out.resize(have + kInflateChunk);
        // Taken anew on each pass, since the resize above may have moved the buffer.
        z.next_out = reinterpret_cast<Bytef*>(out.data() + have);
        z.avail_out = static_cast<uInt>(kInflateChunk);
        rc = inflate(&z, Z_NO_FLUSH);
        out.resize(have + kInflateChunk - z.avail_out);
        if (rc == Z_STREAM_END)
            break;
        // Z_OK with input used up and output space left means the stream stopped before its end
        // marker. If the output filled up, inflate may still hold data, so the loop goes round
        // again.
        if (rc != Z_OK || (z.avail_in == 0 && z.avail_out != 0)) {
            std::string message = z.msg ? z.msg : rc == Z_OK || rc == Z_BUF_ERROR ? "unexpected end of stream" : "bad data";
            inflateEnd(&z);
            return tl::make_unexpected("hyphenation dictionary: inflate failed: " + message);
        }
    }
    inflateEnd(&z);
    return out;
}

}

tl::expected<HyphenDictionary, std::string> parse_hyphen_dictionary(std::string_view data)
{
    if (data.size() < kMagic.size() || !data.starts_with(kMagic))
        return tl::make_unexpected(std::string("hyphenation dictionary: bad header"));
    HyphenDictionary d;
    d.offsets.push_back(0);
    std::string line;
    std::size_t pos = kMagic.size();
    while (pos < data.size()) {
        if (data.size() - pos < 2)
            return tl::make_unexpected(std::string("hyphenation dictionary: truncated"));
        const std::size_t prefix = static_cast<unsigned char>(data[pos]);
        // The search starts after the prefix byte because a prefix of 10 has the same value as a
        // line feed.
        const std::size_t nl = data.find('\n', pos + 1);
        if (nl == std::string_view::npos)
            return tl::make_unexpected(std::string("hyphenation dictionary: truncated"));
        // The prefix counts bytes of the previous line, hyphens included, so the first entry must
        // have prefix 0.
        if (prefix > line.size())
            return tl::make_unexpected(std::string("hyphenation dictionary: bad prefix"));
        line.resize(prefix);
        line.append(data.substr(pos + 1, nl - pos - 1));
        // Checked on the rebuilt line, as the shared prefix may end inside a multi-byte character
        // that the rest completes.
        if (!utf8::is_valid(line))
            return tl::make_unexpected(std::string("hyphenation dictionary: bad utf-8"));
        std::uint64_t mask = 0;
        std::size_t chars = 0;
        for (std::size_t i = 0; i < line.size();) {
            const auto c = utf8::decode(line, i);
            if (c.scalar == '-') {
                // For ab-a-cus-es the hyphens come after 2, 3 and 6 characters, which sets those
                // bits and gives mask 76 for the key abacuses. A hyphen before the first character
                // or after more than 63 sets no bit.
                if (chars >= 1 && chars <= 63)
                    mask |= std::uint64_t{1} << chars;
            } else {
                utf8::append(d.keys, c.scalar);
                ++chars;
            }
            i += c.length;
        }
        d.offsets.push_back(static_cast<std::uint32_t>(d.keys.size()));
        d.masks.push_back(mask);
        pos = nl + 1;
    }
    return d;
}

tl::expected<HyphenDictionary, std::string> load_hyphen_dictionary(std::span<const std::uint8_t> compressed)
{
    auto inflated = inflate_raw(compressed);
    if (!inflated)
        return tl::make_unexpected(std::move(inflated).error());
    return parse_hyphen_dictionary(*inflated);
}

// The view points into d.keys and lasts only as long as that string is alive and unchanged.
std::string_view hyphen_dictionary_key(const HyphenDictionary& d, std::size_t i)
{
    CALVERA_ASSERT(i < d.size());
    const std::string_view key = std::string_view(d.keys).substr(d.offsets[i], d.offsets[i + 1] - d.offsets[i]);
    CALVERA_ASSERT(utf8::is_char_boundary(d.keys, d.offsets[i]) && utf8::is_char_boundary(d.keys, d.offsets[i + 1]));
    return key;
}

std::optional<std::uint64_t> hyphen_dictionary_lookup(const HyphenDictionary& d, std::string_view word)
{
    // The search keeps the half-open range [lo, hi). The order that counts is that of the keys
    // without their hyphens, which can differ from that of the stored lines.
    std::size_t lo = 0;
    std::size_t hi = d.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::string_view key = std::string_view(d.keys).substr(d.offsets[mid], d.offsets[mid + 1] - d.offsets[mid]);
        const int c = key.compare(word);  // byte order; a prefix sorts first
        if (c == 0)
            return d.masks[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::nullopt;
}

const HyphenDictionary& english_hyphen_dictionary()
{
    static const HyphenDictionary empty;
    return empty;
}

}
