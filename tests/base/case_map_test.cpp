#include "base/case_map.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <string>

using namespace calvera::base;

namespace {

icu::UnicodeString icu_text(const std::string& text) { return icu::UnicodeString::fromUTF8(text); }

std::string utf8_of(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

}

// The mappings write into buffers of their own and grow them when ICU says they are short: every
// case is checked against ICU's own string classes, with texts whose result is much longer than
// the input (İ lowers to i and a combining dot, ŉ uppers to ʼN, é decomposes into two units, ﬃ
// into three letters), so the second attempt is taken.
TEST(CaseMap, MatchesIcuStringsWhenTheResultOutgrowsTheInput)
{
    std::string grow_lower, grow_upper, grow_nfd, grow_nfkd;
    for (int i = 0; i < 40; ++i) {
        grow_lower += "\u0130";
        grow_upper += "\u0149";
        grow_nfd += "\u00e9";
        grow_nfkd += "\ufb03";
    }
    const std::string cases[] = {"", "Plain ASCII", "\u00c9t\u00e9 \u0416\u0401", "Stra\u00dfe", "e\u0301",
                                 grow_lower,    grow_upper,     grow_nfd,      grow_nfkd};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(unicode_lower(text), utf8_of(icu_text(text).toLower(icu::Locale::getRoot())));
        EXPECT_EQ(unicode_upper(text), utf8_of(icu_text(text).toUpper(icu::Locale::getRoot())));
        EXPECT_EQ(unicode_nfc(text), utf8_of(nfc->normalize(icu_text(text), status)));
        EXPECT_EQ(unicode_nfd(text), utf8_of(nfd->normalize(icu_text(text), status)));
        EXPECT_EQ(unicode_nfkd(text), utf8_of(nfkd->normalize(icu_text(text), status)));
    }
    EXPECT_EQ(unicode_upper("Stra\u00dfe"), "STRASSE");
    EXPECT_EQ(unicode_nfkd("\ufb01"), "fi");
}
