/*
 * Decodes bytes of the supported legacy code pages to Unicode by table lookup. Each public call
 * finds its code page in one of two constant lists, and the position found there also selects the
 * decoding table. The tables are filled through ICU converters the first time a lookup needs them
 * and are read-only afterwards, so text decoding itself does not call ICU. Windows-1252 is
 * computed here without ICU and serves as the fallback for code pages in neither list. For a
 * double-byte page the caller asks whether a byte is a lead byte, keeps it, and passes it back
 * with the trail byte.
 */
#include "formats/rtf/codepages.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace calvera::formats::rtf {

namespace {

// Indexed by byte less 0x80, so entry 0 is byte 0x80, the euro sign. The five U+FFFD entries are
// the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which have no character.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

char32_t windows_1252(std::uint8_t byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kWindows1252High[byte - 0x80];
    // Outside 0x80 to 0x9F the byte value is the code point, as in Latin-1: 0xE9 is U+00E9.
    return byte;
}

// Must hold a name for each entry of kSingleByte and kDoubleByte. An entry without one gets no
// converter, and its table stays at the fallback values.
const char* icu_name(std::uint32_t codepage)
{
    switch (codepage) {
    case 437: return "ibm-437";
    case 737: return "ibm-737";
    case 850: return "ibm-850";
    case 852: return "ibm-852";
    case 857: return "ibm-857";
    case 866: return "ibm-866";
    case 874: return "windows-874";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 932: return "windows-932";
    case 936: return "windows-936";
    case 949: return "windows-949";
    case 950: return "windows-950";
    default: return nullptr;
    }
}

struct ConverterClose {
    void operator()(UConverter* converter) const noexcept { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// Returns null when the code page has no name here, when ICU cannot open the converter or when the
// callback cannot be set. The table builders take null as the sign to keep their fallback values.
Converter open_converter(std::uint32_t codepage)
{
    const char* name = icu_name(codepage);
    if (!name)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return nullptr;
    // Unmapped bytes must be reported, not substituted, so the tables can hold U+FFFD for them.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// One character from the bytes, or U+FFFD when they are not exactly one mapped character.
char32_t convert_one(UConverter* converter, const char* bytes, std::size_t length)
{
    ucnv_resetToUnicode(converter);
    std::array<UChar, 4> out{};
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t n =
        ucnv_toUChars(converter, out.data(), static_cast<std::int32_t>(out.size()), bytes,
                      static_cast<std::int32_t>(length), &status);
    // A character is one UTF-16 unit or a surrogate pair, so three or more units mean the bytes
    // held several characters. The four-unit buffer leaves room to see that.
    if (U_FAILURE(status) || n <= 0 || n > 2)
        return 0xFFFD;
    // A surrogate standing alone is no character.
    if (n == 1)
        return out[0] >= 0xD800 && out[0] <= 0xDFFF ? 0xFFFD : out[0];
    // For example 0xD840 with 0xDC0B gives 0x10000 + (0x40 << 10) + 0x0B, which is U+2000B.
    if (out[0] >= 0xD800 && out[0] <= 0xDBFF && out[1] >= 0xDC00 && out[1] <= 0xDFFF)
        return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) + (out[1] - 0xDC00);
    return 0xFFFD;
}

using HighHalf = std::array<char32_t, 128>;

// The table starts as Windows-1252 and is returned that way when no converter opens. With a
// converter each entry is overwritten, so a byte the code page leaves unmapped becomes U+FFFD and
// not its Windows-1252 character.
HighHalf build_high_half(std::uint32_t codepage)
{
    HighHalf table;
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = windows_1252(static_cast<std::uint8_t>(0x80 + i));
    Converter converter = open_converter(codepage);
    if (!converter)
        return table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const char byte = static_cast<char>(0x80 + i);
        table[i] = convert_one(converter.get(), &byte, 1);
    }
    return table;
}

// The order fixes the index of each code page in the tables of high_half, which are built by
// walking this list.
constexpr std::array<std::uint32_t, 16> kSingleByte = {437,  737,  850,  852,  857,  866,  874,  1250,
                                                       1251, 1253, 1254, 1255, 1256, 1257, 1258, 10000};
constexpr std::array<std::uint32_t, 4> kDoubleByte = {932, 936, 949, 950};

template <std::size_t N>
int index_of(const std::array<std::uint32_t, N>& list, std::uint32_t codepage)
{
    for (std::size_t i = 0; i < N; ++i)
        if (list[i] == codepage)
            return static_cast<int>(i);
    return -1;
}

// The first call for any single-byte code page builds the tables of all of them. The index must
// come from index_of on kSingleByte and not be -1, since the cast would turn that into a huge
// offset.
const HighHalf& high_half(int index)
{
    // Built on first use; static initialisation of each element is thread-safe.
    static const std::array<HighHalf, kSingleByte.size()> tables = [] {
        std::array<HighHalf, kSingleByte.size()> out;
        for (std::size_t i = 0; i < kSingleByte.size(); ++i)
            out[i] = build_high_half(kSingleByte[i]);
        return out;
    }();
    return tables[static_cast<std::size_t>(index)];
}

// Lead bytes 0x80..0xFF by trail byte 0x00..0xFF, and the single upper-half bytes (katakana in 932).
struct DoubleByteTable {
    // One flat block with a row of 256 trail bytes for each lead byte, at (lead - 0x80) * 256 +
    // trail. Lead 0x81 with trail 0x40 is entry 320.
    std::vector<char32_t> pairs = std::vector<char32_t>(128 * 256, 0xFFFD);
    std::array<char32_t, 128> singles{};
    std::array<bool, 128> lead{};
};

DoubleByteTable build_double_byte(std::uint32_t codepage)
{
    DoubleByteTable table;
    for (std::size_t i = 0; i < 128; ++i) {
        const auto byte = static_cast<std::uint8_t>(0x80 + i);
        switch (codepage) {
        // In 932 the bytes between the two ranges, 0xA0 to 0xDF, stand alone, which is where the
        // half-width katakana are.
        case 932: table.lead[i] = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); break;
        default: table.lead[i] = byte >= 0x81 && byte <= 0xFE; break;
        }
        // Lead bytes keep this Windows-1252 value, because the loop below replaces only the
        // singles that are not lead bytes.
        table.singles[i] = windows_1252(byte);
    }
    Converter converter = open_converter(codepage);
    // Without a converter the lead ranges still hold, so text is still cut into pairs, but each
    // pair decodes to U+FFFD.
    if (!converter)
        return table;
    for (std::size_t i = 0; i < 128; ++i) {
        const char byte = static_cast<char>(0x80 + i);
        if (!table.lead[i]) {
            table.singles[i] = convert_one(converter.get(), &byte, 1);
            continue;
        }
        // Trail bytes below 0x40 are not tried and keep the U+FFFD the row was filled with.
        for (std::size_t trail = 0x40; trail < 0x100; ++trail) {
            const char pair[2] = {byte, static_cast<char>(trail)};
            table.pairs[i * 256 + trail] = convert_one(converter.get(), pair, 2);
        }
    }
    return table;
}

// Like high_half, the first use builds the tables of all the double-byte code pages, and the index
// must be one found in kDoubleByte.
const DoubleByteTable& double_byte(int index)
{
    static const std::array<DoubleByteTable, kDoubleByte.size()> tables = [] {
        std::array<DoubleByteTable, kDoubleByte.size()> out;
        for (std::size_t i = 0; i < kDoubleByte.size(); ++i)
            out[i] = build_double_byte(kDoubleByte[i]);
        return out;
    }();
    return tables[static_cast<std::size_t>(index)];
}

}

bool is_supported_codepage(std::uint32_t codepage)
{
    return index_of(kSingleByte, codepage) >= 0 || index_of(kDoubleByte, codepage) >= 0;
}

bool is_double_byte_codepage(std::uint32_t codepage) { return index_of(kDoubleByte, codepage) >= 0; }

char32_t decode_codepage_byte(std::uint32_t codepage, std::uint8_t byte)
{
    if (byte < 0x80)
        return byte;
    if (const int index = index_of(kSingleByte, codepage); index >= 0)
        return high_half(index)[byte - 0x80];
    // Reached by the bytes of a double-byte page that are decoded alone.
    if (const int index = index_of(kDoubleByte, codepage); index >= 0)
        return double_byte(index).singles[byte - 0x80];
    return windows_1252(byte);
}

// The range test comes before the lookup because the table starts at 0x80; a smaller byte would
// wrap the index.
bool is_lead_byte(std::uint32_t codepage, std::uint8_t byte)
{
    const int index = index_of(kDoubleByte, codepage);
    return index >= 0 && byte >= 0x80 && double_byte(index).lead[byte - 0x80];
}

// A trail of any value stays inside its row. A first byte that is no lead byte, such as 0x80, has
// a row of U+FFFD only.
char32_t decode_double_byte(std::uint32_t codepage, std::uint8_t lead, std::uint8_t trail)
{
    const int index = index_of(kDoubleByte, codepage);
    if (index < 0 || lead < 0x80)
        return 0xFFFD;
    return double_byte(index).pairs[static_cast<std::size_t>(lead - 0x80) * 256 + trail];
}

// Each code page returned here is in one of the two lists above, so it has a table. Other numbers,
// 0 among them, give none and leave the choice of code page to the caller.
std::optional<std::uint16_t> fcharset_codepage(std::int32_t charset)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    default: return std::nullopt;
    }
}

}
