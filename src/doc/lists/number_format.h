#pragma once

// How a list level, a page number or a note number is written. The enumeration and its names are
// header-only so that records holding a format (list levels, sections, settings) need no library
// for them; only the text of a number lives in the .cpp.

#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace calvera::doc {

// The value order is the order of the names in files and in the JSON form; do not reorder.
enum class NumFormat : std::uint8_t {
    Decimal,
    UpperRoman,
    LowerRoman,
    UpperLetter,
    LowerLetter,
    Ordinal,
    CardinalText,
    OrdinalText,
    DecimalZero,
    Bullet,
    None,
    Hex,
    Chicago,
    IdeographDigital,
    JapaneseCounting,
    Aiueo,
    Iroha,
    DecimalFullWidth,
    DecimalHalfWidth,
    JapaneseLegal,
    JapaneseDigitalTenThousand,
    DecimalEnclosedCircle,
    DecimalFullWidth2,
    AiueoFullWidth,
    IrohaFullWidth,
    Ganada,
    Chosung,
    DecimalEnclosedFullstop,
    DecimalEnclosedParen,
    DecimalEnclosedCircleChinese,
    IdeographEnclosedCircle,
    IdeographTraditional,
    IdeographZodiac,
    IdeographZodiacTraditional,
    TaiwaneseCounting,
    IdeographLegalTraditional,
    TaiwaneseCountingThousand,
    TaiwaneseDigital,
    ChineseCounting,
    ChineseLegalSimplified,
    ChineseCountingThousand,
    KoreanDigital,
    KoreanCounting,
    KoreanLegal,
    KoreanDigital2,
    VietnameseCounting,
    RussianLower,
    RussianUpper,
    NumberInDash,
    Hebrew1,
    Hebrew2,
    ArabicAlpha,
    ArabicAbjad,
    HindiVowels,
    HindiConsonants,
    HindiNumbers,
    HindiCounting,
    ThaiLetters,
    ThaiNumbers,
    ThaiCounting,
    BahtText,
    DollarText,
};

inline constexpr std::size_t kNumFormatCount = 62;

}

namespace calvera::json {

template <>
struct Enum<doc::NumFormat> {
    static constexpr std::array<std::string_view, doc::kNumFormatCount> names = {
        "decimal",
        "upperRoman",
        "lowerRoman",
        "upperLetter",
        "lowerLetter",
        "ordinal",
        "cardinalText",
        "ordinalText",
        "decimalZero",
        "bullet",
        "none",
        "hex",
        "chicago",
        "ideographDigital",
        "japaneseCounting",
        "aiueo",
        "iroha",
        "decimalFullWidth",
        "decimalHalfWidth",
        "japaneseLegal",
        "japaneseDigitalTenThousand",
        "decimalEnclosedCircle",
        "decimalFullWidth2",
        "aiueoFullWidth",
        "irohaFullWidth",
        "ganada",
        "chosung",
        "decimalEnclosedFullstop",
        "decimalEnclosedParen",
        "decimalEnclosedCircleChinese",
        "ideographEnclosedCircle",
        "ideographTraditional",
        "ideographZodiac",
        "ideographZodiacTraditional",
        "taiwaneseCounting",
        "ideographLegalTraditional",
        "taiwaneseCountingThousand",
        "taiwaneseDigital",
        "chineseCounting",
        "chineseLegalSimplified",
        "chineseCountingThousand",
        "koreanDigital",
        "koreanCounting",
        "koreanLegal",
        "koreanDigital2",
        "vietnameseCounting",
        "russianLower",
        "russianUpper",
        "numberInDash",
        "hebrew1",
        "hebrew2",
        "arabicAlpha",
        "arabicAbjad",
        "hindiVowels",
        "hindiConsonants",
        "hindiNumbers",
        "hindiCounting",
        "thaiLetters",
        "thaiNumbers",
        "thaiCounting",
        "bahtText",
        "dollarText",
    };
};

}

namespace calvera::doc {

static_assert(json::Enum<NumFormat>::names.size() == static_cast<std::size_t>(NumFormat::DollarText) + 1);

[[nodiscard]] constexpr std::string_view numformat_name(NumFormat format)
{
    return json::enum_name(format);
}

// Exact, case-sensitive match; anything unknown (also "Decimal") is decimal, so a file with a
// format this program does not know still numbers its list.
[[nodiscard]] constexpr NumFormat numformat_from_name(std::string_view name)
{
    const auto& names = json::Enum<NumFormat>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<NumFormat>(i);
    }
    return NumFormat::Decimal;
}

// The number written in the format. Never fails: numbers a format cannot write fall back to
// decimal digits or are limited (roman numerals to 50000, letters to 30 repeats, words to 999999).
[[nodiscard]] std::string format_list_number(NumFormat format, std::uint32_t number);

}
