#include "layout/para/bidi_levels.h"

#include "base/utf8.h"
#include "layout/para/char_ranges.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <limits>
#include <memory>

namespace calvera::layout {

namespace {

namespace utf8 = base::utf8;

struct BidiClose {
    void operator()(UBiDi* bidi) const noexcept { ubidi_close(bidi); }
};

// The algorithm takes UTF-16, which the model never holds: each thread converts into buffers it
// keeps, so a paragraph costs no allocation once the buffers have grown to its size.
struct Scratch {
    std::unique_ptr<UBiDi, BidiClose> bidi{ubidi_open()};
    std::vector<UChar> units;
    std::vector<std::uint32_t> unit_of_byte;  // the UTF-16 index of the character each byte belongs to
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

}

bool has_rtl_chars(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;  // no ASCII character is right to left
            continue;
        }
        const auto d = decode_char(text, i);
        if (d.valid) {
            const auto dir = u_charDirection(static_cast<UChar32>(d.scalar));
            if (dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC)
                return true;
        }
        i += d.length;
    }
    return false;
}

std::vector<std::uint8_t> bidi_levels(std::string_view text, bool rtl)
{
    std::vector<std::uint8_t> levels;
    if (!rtl && !has_rtl_chars(text))
        return levels;
    bidi_levels_into(text, rtl, levels);
    return levels;
}

void bidi_levels_into(std::string_view text, bool rtl, std::vector<std::uint8_t>& levels)
{
    const std::uint8_t paragraph_level = rtl ? 1 : 0;
    levels.assign(text.size(), paragraph_level);
    if (text.empty())
        return;
    // ICU counts in 32-bit signed units; a text beyond that keeps the paragraph level.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2))
        return;

    Scratch& s = scratch();
    if (!s.bidi)
        return;
    s.units.clear();
    s.unit_of_byte.resize(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto d = decode_char(text, i);
        const auto unit = static_cast<std::uint32_t>(s.units.size());
        for (std::size_t k = 0; k < d.length; ++k)
            s.unit_of_byte[i + k] = unit;
        // An invalid sequence counts as one U+FFFD, a neutral, as the shaper treats it.
        const char32_t c = d.valid ? d.scalar : utf8::kReplacement;
        if (c >= 0x10000) {
            s.units.push_back(static_cast<UChar>(0xD800 + ((c - 0x10000) >> 10)));
            s.units.push_back(static_cast<UChar>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            s.units.push_back(static_cast<UChar>(c));
        }
        i += d.length;
    }

    UErrorCode status = U_ZERO_ERROR;
    ubidi_setPara(s.bidi.get(), s.units.data(), static_cast<std::int32_t>(s.units.size()), paragraph_level, nullptr,
                  &status);
    if (U_FAILURE(status))
        return;
    const UBiDiLevel* unit_levels = ubidi_getLevels(s.bidi.get(), &status);
    if (U_FAILURE(status) || !unit_levels)
        return;
    for (std::size_t i = 0; i < text.size(); ++i)
        levels[i] = unit_levels[s.unit_of_byte[i]];
}

}
