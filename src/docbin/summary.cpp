/*
 * Reads the descriptive strings and the revision number of a property set stream into a
 * doc::CoreProps. read_summary_info checks the header, copies the table of ids and offsets into a
 * PropertySet, then looks up the code page, because 8-bit text can't be decoded without it. Each
 * string after that goes through find_property for its bytes and summary_string for its type and
 * length. A broken header or a missing code page gives no result at all, while a bad string leaves
 * just its own field empty, or the revision at 0.
 */
#include "docbin/summary.h"

#include "base/utf8.h"
#include "docbin/stsh.h"

#include <unicode/ucnv.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>

namespace calvera::docbin {

namespace {

constexpr std::array<std::uint8_t, 16> kSummaryFmtid = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                                        0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
constexpr std::uint32_t kMaxProperties = 4096;
constexpr std::uint32_t kMaxStringBytes = 0x10000;
constexpr std::uint32_t kTypeI2 = 2;
constexpr std::uint32_t kTypeString8 = 30;
constexpr std::uint32_t kTypeString16 = 31;
constexpr std::uint16_t kCodePageUtf16 = 1200;
constexpr std::uint16_t kCodePageUtf8 = 65001;

// Offsets count from the start of bytes, not of the stream. pairs and pairs_end must both be
// filled before find_property is called.
struct PropertySet {
    ByteSpan bytes;  // from the set's start to its Size
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;  // id, offset
    std::size_t pairs_end = 0;
};

// The table gives no lengths, so a property runs to the nearest larger offset, or to the end of
// the set. With offsets 40, 60 and 80 in a set of 100 bytes, the property at 60 gets 20 bytes.
// When an id occurs twice, the first pair counts.
std::optional<ByteSpan> find_property(const PropertySet& set, std::uint32_t id)
{
    const auto it = std::find_if(set.pairs.begin(), set.pairs.end(), [&](const auto& p) { return p.first == id; });
    if (it == set.pairs.end())
        return std::nullopt;
    const std::uint32_t offset = it->second;
    // An offset below pairs_end would read the table itself as a value.
    if (offset % 4 != 0 || offset < set.pairs_end)
        return std::nullopt;
    std::size_t end = set.bytes.size();
    for (const auto& [other, other_offset] : set.pairs) {
        if (other_offset > offset && other_offset < end)
            end = other_offset;
    }
    if (offset > end)
        return std::nullopt;
    return set.bytes.subspan(offset, end - offset);
}

// Windows-1252 keeps the code point of the bytes it leaves undefined; the other code pages go
// through ICU's converters.
std::string decode_code_page(ByteSpan bytes, std::uint16_t code_page)
{
    if (code_page == kCodePageUtf8)
        return base::utf8::decode_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (code_page == 1252) {
        static constexpr std::array<char16_t, 32> kHigh = {
            0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
        };
        std::string out;
        // 0x80 becomes U+20AC through the table; 0x41 and 0xE9 lie outside its range and are their
        // own code points.
        for (std::uint8_t b : bytes)
            base::utf8::append(out, b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80] : char32_t{b});
        return out;
    }
    const std::string name = code_page == 10000 ? "macintosh"
                             : (code_page >= 1250 && code_page <= 1258) || code_page == 874
                                 ? fmt::format("windows-{}", code_page)
                                 : fmt::format("cp{}", code_page);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(name.c_str(), &status), &ucnv_close);
    if (U_FAILURE(status) || !converter)
        return {};
    // Four bytes of UTF-8 hold any one code point, and the extra four keep the buffer from being
    // empty. Text that still doesn't fit makes ICU report an overflow, which is a failure below
    // and gives an empty string.
    std::vector<char> out(bytes.size() * 4 + 4);
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_toAlgorithmic(UCNV_UTF8, converter.get(), out.data(), static_cast<int32_t>(out.size()),
                                         reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                                         &status);
    if (U_FAILURE(status) || n < 0)
        return {};
    return std::string(out.data(), static_cast<std::size_t>(n));
}

std::string summary_string(const PropertySet& set, std::uint16_t code_page, std::uint32_t id)
{
    const auto prop = find_property(set, id);
    if (!prop || prop->size() < 8)
        return {};
    const std::uint32_t type = *u32_at(*prop, 0);
    const std::uint32_t count = *u32_at(*prop, 4);
    // 64 bits, because the count comes from the file: 0x80000000 UTF-16 units doubled would wrap
    // to 0 in 32 bits and pass the limit below.
    std::uint64_t bytes = 0;
    if (type == kTypeString8)
        bytes = count;
    else if (type == kTypeString16)
        bytes = 2 * std::uint64_t{count};
    else
        return {};
    if (bytes > kMaxStringBytes || bytes > prop->size() - 8)
        return {};
    const ByteSpan text = prop->subspan(8, static_cast<std::size_t>(bytes));
    // Under code page 1200 the 8-bit type holds UTF-16 too, so its byte count has to be even.
    if (type == kTypeString16 || code_page == kCodePageUtf16) {
        if (text.size() % 2 != 0)
            return {};
        std::size_t units = 0;
        while (2 * units + 1 < text.size() && *u16_at(text, 2 * units) != 0)
            ++units;
        return utf16le_to_utf8(text, units);
    }
    const auto nul = std::find(text.begin(), text.end(), 0);
    return decode_code_page(text.first(static_cast<std::size_t>(nul - text.begin())), code_page);
}

// Takes digits after an optional plus sign: "+12" gives 12, while "12a" and "4294967296" give 0.
std::uint32_t parse_revision(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return 0;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so value is below 2^32 before the next multiplication and can't
        // wrap.
        if (value > 0xFFFFFFFFu)
            return 0;
    }
    return static_cast<std::uint32_t>(value);
}

}

std::optional<doc::CoreProps> read_summary_info(ByteSpan stream)
{
    if (stream.size() > kMaxSummaryBytes || stream.size() < 2)
        return std::nullopt;
    // 44 bytes cover the identifier compared next, at 28 to 43. The offset field after it needs
    // 48, tested before that read.
    if (*u16_at(stream, 0) != 0xFFFE || stream.size() < 44)
        return std::nullopt;
    if (!std::equal(kSummaryFmtid.begin(), kSummaryFmtid.end(), stream.begin() + 28))
        return std::nullopt;
    if (*u32_at(stream, 24) != 1)
        return std::nullopt;
    const std::uint16_t version = *u16_at(stream, 2);
    if (version > 1 || stream.size() < 48)
        return std::nullopt;
    const std::uint32_t offset = *u32_at(stream, 44);
    if (offset < 48 || offset % 4 != 0)
        return std::nullopt;
    const auto size = u32_at(stream, offset);
    if (!size || *size < 8 || !fits(stream, offset, *size))
        return std::nullopt;
    PropertySet set;
    set.bytes = stream.subspan(offset, *size);
    const std::uint32_t count = *u32_at(set.bytes, 4);
    // Once this holds, the pairs lie inside the set and the loop may dereference its reads. Three
    // pairs need 8 + 24 = 32 bytes.
    if (count > kMaxProperties || 8 + 8 * std::uint64_t{count} > *size)
        return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i)
        set.pairs.emplace_back(*u32_at(set.bytes, 8 + 8 * i), *u32_at(set.bytes, 12 + 8 * i));
    set.pairs_end = 8 + 8 * std::size_t{count};
    const auto code_page_prop = find_property(set, 1);
    if (!code_page_prop || code_page_prop->size() < 6 || *u32_at(*code_page_prop, 0) != kTypeI2)
        return std::nullopt;
    const std::uint16_t code_page = *u16_at(*code_page_prop, 4);
    doc::CoreProps core;
    core.title = summary_string(set, code_page, 2);
    core.subject = summary_string(set, code_page, 3);
    core.creator = summary_string(set, code_page, 4);
    core.keywords = summary_string(set, code_page, 5);
    core.description = summary_string(set, code_page, 6);
    core.lastModifiedBy = summary_string(set, code_page, 8);
    core.revision = parse_revision(summary_string(set, code_page, 9));
    return core;
}

}
