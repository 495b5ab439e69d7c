/*
 * Maps case and normal forms through ICU, with plain ASCII lower and upper casing answered without
 * it. Case mapping works on UTF-8 directly, while normalisation converts to UTF-16, normalises
 * there and converts back. Both write into a buffer of guessed size and try once more at the
 * length ICU reports. search_fold_case swaps the Turkish letters first and then relies on the root
 * lower-casing.
 */
#include "base/case_map.h"

#include "base/utf8.h"

#include <unicode/casemap.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>

// No ICU class object is made here and no ICU sink is filled: an ICU vtable or type_info named by
// the program would make the loader map ICU at every start, while calls alone let the program load
// it when a text first needs it.

namespace calvera::base {

namespace {

bool is_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ICU's UTF-8 case mapping into a buffer of ours, grown once when the first guess is short.
template<typename Map>
std::string map_case(std::string_view text, Map map)
{
    // Room for a quarter more bytes than the input, plus 8 so that short texts can grow too.
    std::string out(text.size() + text.size() / 4 + 8, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n =
            map(text.data(), static_cast<int32_t>(text.size()), out.data(), static_cast<int32_t>(out.size()), status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow ICU still returns the full length needed, so the second attempt has a
            // buffer that fits.
            out.assign(static_cast<std::size_t>(n), '\0');
            continue;
        }
        if (U_FAILURE(status))
            return std::string(text);
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
    return std::string(text);
}

enum class Form { C, D, KD };

// UTF-8 in, as ICU's own UTF-8 reading gives it (ill-formed sequences as U+FFFD), UTF-16 out.
std::u16string to_utf16(std::string_view text, UErrorCode& status)
{
    // UTF-16 never needs more units than UTF-8 has bytes: "é" is two bytes and one unit, a
    // four-byte sequence two units. ASCII fills the buffer exactly, which leaves ICU only a
    // warning about the missing terminator, and U_SUCCESS accepts that.
    std::u16string units(text.size(), u'\0');
    int32_t length = 0;
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    units.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return units;
}

std::string normalised(std::string_view text, Form form)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* n = form == Form::C   ? unorm2_getNFCInstance(&status)
                            : form == Form::D ? unorm2_getNFDInstance(&status)
                                              : unorm2_getNFKDInstance(&status);
    if (U_FAILURE(status))
        return std::string(text);
    const std::u16string in = to_utf16(text, status);
    if (U_FAILURE(status))
        return std::string(text);
    std::u16string out(in.size() + in.size() / 2 + 8, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // ICU functions return at once when given a failing status, so the overflow of the first
        // attempt must be cleared before the second.
        status = U_ZERO_ERROR;
        const int32_t length = unorm2_normalize(n, in.data(), static_cast<int32_t>(in.size()), out.data(),
                                                static_cast<int32_t>(out.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length), u'\0');
            continue;
        }
        if (U_FAILURE(status))
            return std::string(text);
        out.resize(static_cast<std::size_t>(length));
        return utf8::from_utf16(out);
    }
    return std::string(text);
}

}

std::string unicode_lower(std::string_view text)
{
    if (is_ascii(text))
        return to_ascii_lower(text);
    return map_case(text, [](const char* src, int32_t length, char* dest, int32_t capacity, UErrorCode& status) {
        // The empty locale name is ICU's root locale; a null one would mean the process's default
        // locale and bring in its language rules.
        return icu::CaseMap::utf8ToLower("", 0, src, length, dest, capacity, nullptr, status);
    });
}

std::string unicode_upper(std::string_view text)
{
    if (is_ascii(text)) {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(), ascii_upper);
        return out;
    }
    return map_case(text, [](const char* src, int32_t length, char* dest, int32_t capacity, UErrorCode& status) {
        return icu::CaseMap::utf8ToUpper("", 0, src, length, dest, capacity, nullptr, status);
    });
}

std::string search_fold_case(std::string_view text, std::string_view language)
{
    if (language != "tr")
        return unicode_lower(text);
    // The root mapping turns "I" into "i" and "İ" into "i" with a combining dot, so both are
    // replaced before it runs: "Iİ" becomes "ıi", which lower-casing then leaves alone.
    std::string turkish;
    turkish.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == 'I')
            turkish += "\u0131";
        else if (text.compare(i, 2, "\u0130") == 0) {
            turkish += 'i';
            // "İ" takes two bytes in UTF-8, so its second byte is skipped here.
            ++i;
        } else
            turkish += text[i];
    }
    return unicode_lower(turkish);
}

std::string unicode_nfc(std::string_view text) { return normalised(text, Form::C); }
std::string unicode_nfd(std::string_view text) { return normalised(text, Form::D); }
std::string unicode_nfkd(std::string_view text) { return normalised(text, Form::KD); }

}
