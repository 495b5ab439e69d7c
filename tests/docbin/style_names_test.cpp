#include "docbin/styles.h"

#include "base/utf8.h"

#include <gtest/gtest.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <string>
#include <utility>

namespace calvera::docbin {
namespace {

std::string icu_upper(char32_t c)
{
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, c);
    UChar upper[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strToUpper(upper, 8, source, length, "", &status);
    EXPECT_TRUE(U_SUCCESS(status));
    std::string out;
    for (int32_t i = 0; i < n;) {
        UChar32 cp;
        U16_NEXT(upper, i, n, cp);
        base::utf8::append(out, static_cast<char32_t>(cp));
    }
    return out;
}

// The letters whose capitals the reader writes without ICU must get ICU's capitals, every one of
// them: a wrong one would give a style another identifier than the rest of the program gives it.
TEST(CanonicalStyleId, CapitalsOfLatinAndCyrillicLettersAreIcusOwn)
{
    const std::pair<char32_t, char32_t> blocks[] = {{0x80, 0x180}, {0x400, 0x530}};
    for (const auto& [from, to] : blocks) {
        for (char32_t c = from; c < to; ++c) {
            std::string name = "a ";
            base::utf8::append(name, c);
            name += "x";
            SCOPED_TRACE(static_cast<unsigned>(c));
            EXPECT_EQ(canonical_style_id(name), "A " + icu_upper(c) + "x");
        }
    }
}

TEST(CanonicalStyleId, TitleCasesEachWord)
{
    struct Case {
        std::string_view name;
        std::string_view id;
    };
    const Case cases[] = {
        {"Символ сноски", "Символ Сноски"},
        {"WW-Символы концевой сноски", "WW-Символы Концевой Сноски"},
        {"straße ßtraße", "Straße SStraße"},
        {"ǆungla", "Ǆungla"},  // outside the blocks the reader maps itself: ICU's upper case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canonical_style_id(c.name), c.id);
    }
}

}
}
