/*
 * Turns bytes of unknown encoding into UTF-8 by trying the surest evidence first.
 * decode_text_bytes takes a byte-order mark at its word, then counts zero bytes, then tests UTF-8
 * validity, and hands what is left to decode_legacy_text, which asks uchardet for a charset name
 * and ICU to convert, with the windows-1252 table as the last resort. looks_like_text is a
 * separate yes-or-no test that shares the mark checks and the zero-byte count but decodes nothing.
 * No state outlives a call: detector and converter are made and closed inside it.
 */
#include "formats/text_decode.h"

#include "base/utf8.h"

#include <uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace calvera::formats {

namespace {

// The detector sees at most this much: enough for any guess, and bounded for huge files.
constexpr std::size_t kDetectorFeed = 1'048'576;
constexpr std::size_t kUtf16Sniff = 512;
constexpr std::size_t kTextTestWindow = 65'536;

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix)
{
    // The size is compared first, since std::equal would read past the end of input shorter than
    // the prefix.
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

std::string_view as_chars(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

enum class Utf16Guess : std::uint8_t { None, LittleEndian, BigEndian };

// Text in UTF-16 without a mark shows itself by its zero bytes: the high byte of every Latin
// character is 0, so one offset parity is full of zeros and the other nearly free of them.
Utf16Guess guess_utf16(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4 || bytes.size() % 2 != 0)
        return Utf16Guess::None;
    const std::size_t n = std::min(bytes.size(), kUtf16Sniff);
    std::size_t even_zeros = 0, odd_zeros = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] == 0)
            (i % 2 == 0 ? even_zeros : odd_zeros) += 1;
    }
    // The counts are over bytes, so 20 percent of n is 40 percent of the units. With n = 512,
    // little-endian needs at least 103 zeros at odd offsets and at most 25 at even ones. Text with
    // few zero high bytes, or with many zeros at both parities, stays None.
    if (10 * odd_zeros >= 2 * n && 10 * even_zeros < n / 2)
        return Utf16Guess::LittleEndian;
    if (10 * even_zeros >= 2 * n && 10 * odd_zeros < n / 2)
        return Utf16Guess::BigEndian;
    return Utf16Guess::None;
}

// Control values that do not occur in text: tab, line feed, form feed, carriage return, 26 and 27
// are allowed (old editors end files with 26, ANSI escapes use 27).
bool is_bad_text_value(std::uint32_t value)
{
    return value <= 8 || value == 11 || (value >= 14 && value <= 25) || (value >= 28 && value <= 31) || value == 127;
}

// Indexed by the byte minus 0x80: 0x93 is entry 19, U+201C. Five entries equal their own byte
// value, so those bytes become control characters instead of being lost.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// ICU substitutes U+001A for bytes a single-byte code page does not map; we want U+FFFD always.
void substitute_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* error)
{
    // Reasons above UCNV_IRREGULAR are reset, close and clone notices, not bad input, so nothing
    // may be written for them.
    if (reason > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    static const UChar replacement = 0xFFFD;
    // The error has to be cleared before this call, because ICU functions do nothing when entered
    // with a failure code. If the output buffer is full, ICU keeps the character and reports an
    // overflow, which the loop in decode_with_icu answers with another round.
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

struct ConverterClose {
    void operator()(UConverter* converter) const noexcept { ucnv_close(converter); }
};
struct DetectorClose {
    void operator()(uchardet* detector) const noexcept { uchardet_delete(detector); }
};

// Gives none when ICU cannot open the converter or fails for a reason other than a full buffer.
// The charset must not be empty, because ucnv_open would then pick the default converter;
// decode_legacy_text settles that case before calling.
std::optional<std::string> decode_with_icu(std::span<const std::uint8_t> bytes, const std::string& charset)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open(charset.c_str(), &status));
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    ucnv_setToUCallBack(converter.get(), substitute_replacement, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::u16string text;
    std::array<UChar, 16384> buffer;
    const char* source = reinterpret_cast<const char*>(bytes.data());
    const char* const source_end = source + bytes.size();
    for (;;) {
        UChar* target = buffer.data();
        status = U_ZERO_ERROR;
        // ICU moves source past what it consumed, so each round resumes where the last one
        // stopped, with the old overflow status cleared. Flush is true from the first round
        // because the whole input is present; a sequence cut off at the end then reaches the
        // callback instead of waiting in the converter.
        ucnv_toUnicode(converter.get(), &target, buffer.data() + buffer.size(), &source, source_end, nullptr, true,
                       &status);
        // Appended before the status is looked at, since a round that overflows still delivers
        // converted text.
        text.append(buffer.data(), static_cast<std::size_t>(target - buffer.data()));
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(status))
            return std::nullopt;
        break;
    }
    return base::utf8::from_utf16(text);
}

// The detector's names for what the WHATWG Encoding Standard decodes as windows-1252.
bool is_windows_1252_label(std::string_view charset)
{
    // These are kept away from ICU because its iso-8859-1 converter maps 0x80 to 0x9F to control
    // characters: 0x93 would become U+0093, not a quotation mark.
    static constexpr std::string_view kLabels[] = {"windows-1252", "iso-8859-1", "ascii", "us-ascii", "latin1",
                                                   "cp1252",       "iso8859-1",  "l1",    "iso_8859-1"};
    return std::any_of(std::begin(kLabels), std::end(kLabels),
                       [&](std::string_view label) { return base::equals_ignore_ascii_case(charset, label); });
}

// Where the WHATWG Encoding Standard decodes a label with a wider encoding than ICU's converter of
// that name, use the wider one, so bytes the narrower table lacks are not lost.
std::string icu_name_for(std::string_view charset)
{
    struct Alias {
        std::string_view label;
        std::string_view icu;
    };
    static constexpr Alias kAliases[] = {
        {"iso-8859-9", "windows-1254"}, {"iso-8859-11", "windows-874"}, {"tis-620", "windows-874"},
        {"euc-kr", "windows-949"},      {"gb2312", "GB18030"},          {"gbk", "GB18030"},
        {"big5", "Big5-HKSCS"},         {"shift_jis", "windows-31j"},
    };
    for (const auto& alias : kAliases) {
        if (base::equals_ignore_ascii_case(charset, alias.label))
            return std::string(alias.icu);
    }
    return std::string(charset);
}

}

std::string decode_text_bytes(std::span<const std::uint8_t> bytes)
{
    if (starts_with(bytes, {0xEF, 0xBB, 0xBF}))
        return base::utf8::decode_lossy(as_chars(bytes.subspan(3)));
    if (starts_with(bytes, {0xFF, 0xFE}))
        return decode_utf16_text(bytes.subspan(2), ByteOrder::LittleEndian);
    if (starts_with(bytes, {0xFE, 0xFF}))
        return decode_utf16_text(bytes.subspan(2), ByteOrder::BigEndian);
    // Must come before the UTF-8 test, because zero bytes are valid UTF-8: 41 00 42 00 would pass
    // as four characters. Here two zeros at odd offsets and none at even ones give 20 >= 8 and 0 <
    // 2, so it is read as little-endian "AB".
    switch (guess_utf16(bytes)) {
    case Utf16Guess::LittleEndian:
        return decode_utf16_text(bytes, ByteOrder::LittleEndian);
    case Utf16Guess::BigEndian:
        return decode_utf16_text(bytes, ByteOrder::BigEndian);
    case Utf16Guess::None:
        break;
    }
    if (base::utf8::is_valid(as_chars(bytes)))
        return std::string(as_chars(bytes));
    return decode_legacy_text(bytes);
}

std::optional<std::string> decode_text_bytes_within(std::span<const std::uint8_t> bytes, std::uint64_t max_bytes)
{
    if (bytes.size() > max_bytes)
        return std::nullopt;
    std::string text = decode_text_bytes(bytes);
    // Decoding can grow the data, so the first check is not enough: byte 0x80 in windows-1252
    // becomes three UTF-8 bytes, and 100 of them under a bound of 200 would give 300.
    if (text.size() > max_bytes)
        return std::nullopt;
    return text;
}

std::string decode_text_bytes(std::string_view bytes)
{
    return decode_text_bytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string decode_utf16_text(std::span<const std::uint8_t> bytes, ByteOrder order)
{
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) -> char32_t {
        const std::uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
        return order == ByteOrder::LittleEndian ? static_cast<char32_t>(a | b << 8) : static_cast<char32_t>(a << 8 | b);
    };
    std::string out;
    out.reserve(units * 2);
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < units) {
                const char32_t low = unit(i + 1);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600; the extra step of i then skips the low half.
                    base::utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    ++i;
                    continue;
                }
            }
            // Only the high surrogate is replaced. The unit after it is read again on its own, so
            // D83D 0041 gives U+FFFD and then "A".
            base::utf8::append(out, base::utf8::kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            base::utf8::append(out, base::utf8::kReplacement);
        } else {
            base::utf8::append(out, u);
        }
    }
    return out;
}

std::string decode_legacy_text(std::span<const std::uint8_t> bytes)
{
    std::string charset;
    if (std::unique_ptr<uchardet, DetectorClose> detector(uchardet_new()); detector) {
        const auto feed = bytes.first(std::min(bytes.size(), kDetectorFeed));
        if (uchardet_handle_data(detector.get(), reinterpret_cast<const char*>(feed.data()), feed.size()) == 0) {
            // Signals the end of input so that the detector settles its guess; it must come before
            // the charset is asked for.
            uchardet_data_end(detector.get());
            // The name belongs to the detector, so it is copied into charset before the detector
            // is deleted at the end of this block.
            if (const char* guess = uchardet_get_charset(detector.get()))
                charset = guess;
        }
    }
    // No guess at all: windows-1252 keeps every byte visible, where a guess could lose them.
    if (charset.empty() || is_windows_1252_label(charset))
        return decode_windows_1252(bytes);
    // From decode_text_bytes this is reached only with bytes that failed the UTF-8 test, such as a
    // UTF-8 file with a few damaged bytes. Lossy decoding keeps the rest readable.
    if (base::equals_ignore_ascii_case(charset, "utf-8"))
        return base::utf8::decode_lossy(as_chars(bytes));
    if (auto text = decode_with_icu(bytes, icu_name_for(charset)))
        return *text;
    return decode_windows_1252(bytes);
}

std::string decode_windows_1252(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    // From 0xA0 up the byte value is the code point itself: 0xE9 is U+00E9, written as C3 A9.
    for (const std::uint8_t byte : bytes) {
        if (byte < 0x80)
            out += static_cast<char>(byte);
        else if (byte < 0xA0)
            base::utf8::append(out, kWindows1252High[byte - 0x80]);
        else
            base::utf8::append(out, byte);
    }
    return out;
}

bool looks_like_text(std::span<const std::uint8_t> bytes)
{
    const std::size_t n = bytes.size();
    if (starts_with(bytes, {0xEF, 0xBB, 0xBF}) || n == 0)
        return true;
    if (starts_with(bytes, {0xFF, 0xFE}) || starts_with(bytes, {0xFE, 0xFF}))
        return true;
    // The signature is plain ASCII and what follows may hold few control values, so the counts
    // below could let a PDF through.
    if (starts_with(bytes, {'%', 'P', 'D', 'F', '-'}))
        return false;
    const std::size_t m = std::min(n, kTextTestWindow);
    const auto window = bytes.first(m);
    if (n >= 4 && m % 2 == 0) {
        const auto guess = guess_utf16(window);
        if (guess != Utf16Guess::None) {
            std::size_t bad = 0;
            for (std::size_t i = 0; i + 1 < m; i += 2) {
                const std::uint32_t unit = guess == Utf16Guess::LittleEndian ? (window[i] | window[i + 1] << 8)
                                                                             : (window[i] << 8 | window[i + 1]);
                bad += is_bad_text_value(unit) ? 1 : 0;
            }
            // There are m / 2 units, so a full window of 32,768 allows 327 bad ones, and fewer
            // than 100 units allow none. The answer is given here because the zero bytes of UTF-16
            // would fail the next test.
            return bad * 100 <= m / 2;
        }
    }
    if (std::find(window.begin(), window.end(), std::uint8_t{0}) != window.end())
        return false;
    const auto bad = static_cast<std::size_t>(std::count_if(window.begin(), window.end(), is_bad_text_value));
    // A full window allows 655 control values; under 100 bytes a single one is too many.
    return bad * 100 <= m;
}

}
