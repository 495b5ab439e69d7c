/*
 * Takes a locale list to the UTF-8 text of a dictionary in separate steps: find the pair, read
 * both files as raw bytes, then decode them. The search joins the configured folder with hints
 * made from the first locale and stops at the first complete pair. Decoding looks for the
 * character set in the ".aff" bytes alone and applies it to both files. A search without a result
 * is an empty optional, while reading and decoding hand their failures back as message text.
 */
#include "proof/hunspell/dictionary_loading.h"

#include "base/utf8.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/hunspell/hunspell_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace calvera::proof::hunspell {

namespace {

// KOI8-R as RFC 1489 gives it, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kKoi8rUpper = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,
};

// The windows-1251 code page, bytes 0x80 to 0xFF; 0x98 is unassigned there.
constexpr std::array<char16_t, 128> kWindows1251Upper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// ISO-8859-2, bytes 0xA0 to 0xFF.
constexpr std::array<char16_t, 96> kIso8859_2Upper = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The cut at this size may fall inside a line or a multi-byte character, and a declaration beyond
// it goes unseen.
constexpr std::size_t kDeclarationScanBytes = 8192;

// Changes only a to z and does not depend on the process locale; all other bytes stay as they are.
std::string ascii_upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

enum class Charset : std::uint8_t { Utf8, Koi8r, Windows1251, Iso8859_2 };

// The keyword must open its line and be followed by a space, so an indented or commented "SET"
// does not count. A line holding just "SET " gives an empty name, which the decoder refuses
// instead of falling back to UTF-8.
std::string declared_charset(std::string_view aff)
{
    // The character set is not known yet, so the bytes may not be UTF-8 at all. Lossy decoding
    // gets past such bytes, and the ASCII keyword and name can still be found.
    const std::string head = base::utf8::decode_lossy(aff.substr(0, kDeclarationScanBytes));
    std::string_view rest = head;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        // The last line may lack a newline: the substr above then took everything left, and the
        // empty rest ends the loop.
        rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
        // A mark before "SET " would hide the declaration on the first line, so marks are removed
        // before the comparison, several in a row if need be.
        while (line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        if (line.size() >= 4 && line.starts_with("SET "))
            return std::string(base::trim_whitespace(line.substr(4)));
    }
    return "UTF-8";
}

// Returns the message for the first bad sequence, or none when the bytes are valid. A stray 0xE9
// at index 12 of the ".dic" file ends its message with "byte 0xE9 at index 12".
std::optional<std::string> invalid_utf8(std::string_view label, std::string_view bytes)
{
    const auto at = base::utf8::first_invalid(bytes);
    if (!at)
        return std::nullopt;
    char byte[8];
    // The cast keeps a negative char from being widened to 0xFFFFFFE9; two digits, the prefix and
    // the closing zero take five of the eight bytes.
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(bytes[*at]));
    return std::string(label) + ": not UTF-8: invalid sequence starting with byte " + byte + " at index " +
           std::to_string(*at);
}

}


std::string decode_single_byte(std::string_view bytes, std::span<const char16_t> upper_half)
{
    std::string out;
    // Only a starting size: each byte from 0x80 up grows to two or three bytes in UTF-8.
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.push_back(ch);
            continue;
        }
        // Byte 0x80 reads entry 0 and 0xFF entry 127. A table shorter than 128 entries is allowed,
        // and bytes past its end become the replacement character.
        const std::size_t index = b - 0x80u;
        base::utf8::append(out, index < upper_half.size() ? char32_t{upper_half[index]} : base::utf8::kReplacement);
    }
    return out;
}

std::string decode_iso8859_2(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes below 0xA0, including 0x80 to 0x9F, stand for the code point of the same number,
        // so the table starts at 0xA0. The highest index is 0xFF - 0xA0 = 95, the last of its 96
        // entries.
        base::utf8::append(out, b < 0xA0 ? char32_t{b} : char32_t{kIso8859_2Upper[b - 0xA0u]});
    }
    return out;
}

tl::expected<DictionaryTexts, std::string> decode_dictionary_texts(std::string_view aff, std::string_view dic)
{
    // Names are compared in upper case, so "utf-8" and "UTF-8" are the same; the error message
    // also shows the upper-case form.
    const std::string name = ascii_upper(declared_charset(aff));
    Charset charset;
    if (name == "UTF-8" || name == "UTF8")
        charset = Charset::Utf8;
    else if (name == "KOI8-R" || name == "KOI8R")
        charset = Charset::Koi8r;
    else if (name == "CP1251" || name == "WINDOWS-1251" || name == "MICROSOFT-CP1251")
        charset = Charset::Windows1251;
    else if (name == "ISO8859-2" || name == "ISO-8859-2")
        charset = Charset::Iso8859_2;
    else
        return tl::make_unexpected("unsupported encoding " + name);
    // A byte-order mark is UTF-8's own: read through a single-byte table it would become three
    // letters at the head of the first line, so it goes before such a conversion.
    if (charset != Charset::Utf8) {
        // The pointers let the loop shorten the two local views themselves; the bytes they look at
        // are not changed.
        for (std::string_view* text : {&aff, &dic}) {
            if (text->starts_with("\xEF\xBB\xBF"))
                text->remove_prefix(3);
        }
    }
    switch (charset) {
    case Charset::Utf8:
        // The ".aff" file is checked first, so its message is the one returned when both are bad.
        // Valid texts are copied unchanged, and a leading byte-order mark stays in them.
        if (auto bad = invalid_utf8(".aff", aff))
            return tl::make_unexpected(std::move(*bad));
        if (auto bad = invalid_utf8(".dic", dic))
            return tl::make_unexpected(std::move(*bad));
        return DictionaryTexts{std::string(aff), std::string(dic)};
    case Charset::Koi8r: return DictionaryTexts{decode_single_byte(aff, kKoi8rUpper), decode_single_byte(dic, kKoi8rUpper)};
    case Charset::Windows1251:
        return DictionaryTexts{decode_single_byte(aff, kWindows1251Upper), decode_single_byte(dic, kWindows1251Upper)};
    case Charset::Iso8859_2: return DictionaryTexts{decode_iso8859_2(aff), decode_iso8859_2(dic)};
    }
    // Each case above returns, so no named character set gets here.
    return tl::make_unexpected("unsupported encoding " + name);
}

std::vector<std::string> dictionary_hints(std::span<const std::string> locales)
{
    if (locales.empty())
        return {};
    const std::string& first = locales.front();
    // Without a separator the whole name is the language: "it" gives the same text for both forms
    // and so a single hint.
    const std::string language = first.substr(0, first.find_first_of("_-"));
    std::string dashed = first;
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    std::vector<std::string> hints{"dict-" + language};
    if (dashed != language)
        hints.push_back("dict-" + dashed);
    return hints;
}

std::optional<DictionaryFiles> find_hunspell_dictionary(std::span<const std::string> locales)
{
    if (locales.empty())
        return std::nullopt;
    const std::vector<std::string> hints = dictionary_hints(locales);
    // The walk ends at the first folder with a complete pair, even if a later folder holds a
    // locale that stands earlier in the list.
    for (const std::string& folder : hunspell_dictionary_folders(hunspell_dictionary_folder(), hints)) {
        if (auto found = find_dictionary_in_folder(folder, locales))
            return found;
    }
    return std::nullopt;
}

tl::expected<std::string, std::string> read_hunspell_file(const std::string& path)
{
    // The error number is passed in as an argument, so errno is read before building the message
    // can change it.
    const auto failed = [&](int error) { return tl::make_unexpected(path + ": " + std::strerror(error)); };
    // O_CLOEXEC keeps the descriptor from leaking into a program that another thread starts during
    // the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    // Closes the descriptor on every way out from here on, including an exception from the
    // allocation below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failed(errno);
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    // Checked before the buffer is sized, so an oversized file is refused without taking its
    // memory.
    if (size > kMaxDictionaryFileBytes)
        return tl::make_unexpected(path + ": too large (" + std::to_string(size) + " bytes)");
    std::string content;
    content.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    // A file that grows while it is read is cut at the size it had; one that shrinks ends early.
    while (done < content.size()) {
        // One call may deliver less than was asked for. If 4096 of 10000 bytes arrive, the next
        // call asks for 5904 and writes them at offset 4096.
        const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            // A signal interrupted the call before it read anything; trying again loses no data.
            if (errno == EINTR)
                continue;
            return failed(errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Cuts off the zero bytes that resize put there and no read filled, as happens when the file
    // shrank.
    content.resize(done);
    return content;
}

tl::expected<DictionaryTexts, std::string> read_dictionary_texts(const DictionaryFiles& files)
{
    auto aff = read_hunspell_file(files.aff_path);
    if (!aff)
        return tl::make_unexpected(std::move(aff.error()));
    auto dic = read_hunspell_file(files.dic_path);
    if (!dic)
        return tl::make_unexpected(std::move(dic.error()));
    // Decoding works on views of the two buffers held here, and its result owns its own strings,
    // so the buffers may go when this returns.
    return decode_dictionary_texts(*aff, *dic);
}

}
