#include "base/case_map.h"

#include "base/utf8.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace calvera::base {

std::string unicode_lower(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return to_ascii_lower(text);
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                              status);
    if (U_FAILURE(status))
        return std::string(text);
    return out;
}

std::string search_fold_case(std::string_view text, std::string_view language)
{
    if (language != "tr")
        return unicode_lower(text);
    std::string turkish;
    turkish.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == 'I')
            turkish += "\u0131";
        else if (text.compare(i, 2, "\u0130") == 0) {
            turkish += 'i';
            ++i;
        } else
            turkish += text[i];
    }
    return unicode_lower(turkish);
}

namespace {

std::string normalised(std::string_view text, bool composed)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n =
        composed ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    const icu::UnicodeString in =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    const icu::UnicodeString out = n->normalize(in, status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string result;
    out.toUTF8String(result);
    return result;
}

}

std::string unicode_nfc(std::string_view text) { return normalised(text, true); }
std::string unicode_nfd(std::string_view text) { return normalised(text, false); }

}
