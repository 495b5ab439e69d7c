/*
 * Turns an unsigned number into the text that a list label shows in a given format.
 * format_list_number is the entry point: it picks a helper by the format value and hands it a
 * digit table, a character sequence or an upper limit where the helper needs one. The helpers
 * share only constant tables, so calls do not affect each other. Systems that cover a limited
 * range fall back to decimal_text outside it, while the roman, letter, symbol and word formats cap
 * the number or the repeats. Upper and title case for Latin text are applied last, to the finished
 * lower-case string.
 */
#include "doc/lists/number_format.h"

#include "base/utf8.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <vector>

namespace calvera::doc {

namespace {

// to_chars writes no terminator, so the string is built from the returned end pointer. A 32-bit
// number has at most ten digits, so the 16 bytes suffice and the error code needs no check.
std::string decimal_text(std::uint32_t n)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, result.ptr);
}

// Each ASCII digit of the decimal text replaced by entry d of a ten-character table.
std::string digit_substitution_text(std::uint32_t n, std::span<const std::string_view, 10> digits)
{
    std::string out;
    // 0 still has one decimal digit, so it gives entry 0 rather than an empty string; 105 with the
    // ideograph digits gives 一〇五.
    for (const char c : decimal_text(n))
        out += digits[static_cast<std::size_t>(c - '0')];
    return out;
}

// The characters of a sequence, split once; every sequence here is short.
std::vector<std::string_view> split_chars(std::string_view sequence)
{
    std::vector<std::string_view> chars;
    std::size_t i = 0;
    while (i < sequence.size()) {
        // The characters take several bytes each in UTF-8, so cuts must fall on character
        // boundaries. The pieces are views into the sequence and stay valid only as long as its
        // storage.
        const std::size_t next = base::utf8::next_boundary(sequence, i);
        chars.push_back(sequence.substr(i, next - i));
        i = next;
    }
    return chars;
}

// 0 gives "0", 1..count the n-th character, anything larger decimal digits.
std::string character_sequence_text(std::uint32_t n, std::string_view sequence)
{
    if (n == 0)
        return "0";
    const auto chars = split_chars(sequence);
    // The sequence does not start over: with ten characters, 10 gives the last one and 11 is
    // written as 11.
    if (n <= chars.size())
        return std::string(chars[n - 1]);
    return decimal_text(n);
}

// Relies on Unicode holding the signs for 1 to limit in one unbroken run, so that adding n - 1 to
// the first code point finds the sign: 20 counted from U+2460 gives U+2473. 0 and numbers above
// the limit become plain digits.
std::string enclosed_number_text(std::uint32_t n, char32_t first, std::uint32_t limit)
{
    if (n >= 1 && n <= limit)
        return base::utf8::encode(first + n - 1);
    return decimal_text(n);
}

std::string fullwidth_decimal_text(std::uint32_t n)
{
    std::string out;
    // The full-width digits follow each other from U+FF10, so the distance from '0' selects the
    // sign and 12 becomes １２.
    for (const char c : decimal_text(n))
        base::utf8::append(out, U'\uFF10' + static_cast<char32_t>(c - '0'));
    return out;
}

constexpr std::string_view kIdeographDigits[10] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr std::string_view kKoreanDigits[10] = {"영", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"};

// The East Asian counting systems: ten digits, the units ten, hundred and thousand, the marks of
// the ten-thousand and hundred-million groups, an optional zero mark and a mode that says when a
// leading 1 is left out (0 never, 1 before ten at the very start, 2 before every unit).
struct CountingTable {
    // Indexed by digit value; counting_number_text skips zero digits before it looks here, so it
    // does not write entry 0.
    std::string_view digits[10];
    std::string_view units[3];  // ten, hundred, thousand
    std::string_view tenThousand;
    std::string_view hundredMillion;
    std::string_view zero;  // empty: the system has no zero mark
    int mode;
};

constexpr CountingTable kJapaneseCounting = {
    {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"}, {"十", "百", "千"}, "万", "億", "", 2};
constexpr CountingTable kJapaneseLegal = {
    {"〇", "壱", "弐", "参", "四", "伍", "六", "七", "八", "九"}, {"拾", "百", "阡"}, "萬", "億", "", 0};
constexpr CountingTable kKoreanCounting = {
    {"영", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"}, {"십", "백", "천"}, "만", "억", "", 2};
constexpr CountingTable kChineseCountingThousand = {
    {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"}, {"十", "百", "千"}, "万", "亿", "零", 1};
constexpr CountingTable kChineseLegalSimplified = {
    {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"}, {"拾", "佰", "仟"}, "万", "亿", "零", 0};
constexpr CountingTable kTaiwaneseCountingThousand = {
    {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"}, {"十", "百", "千"}, "萬", "億", "零", 1};
constexpr CountingTable kIdeographLegalTraditional = {
    {"零", "壹", "貳", "參", "肆", "伍", "陸", "柒", "捌", "玖"}, {"拾", "佰", "仟"}, "萬", "億", "零", 0};

// Cuts the number into groups of four digits, writes each digit with its unit and closes the group
// with its mark. For 10500 in the simplified Chinese counting table the groups are 0, 1 and 500:
// the first is skipped, the second gives 一万, the missing thousand of the third leaves a zero
// pending, and the 5 then writes 零五百, which makes 一万零五百.
std::string counting_number_text(std::uint32_t n, const CountingTable& table)
{
    if (n == 0)
        return std::string(table.zero.empty() ? std::string_view("〇") : table.zero);
    std::string out;
    bool zero_pending = false;
    // The top group is at most 42 for a 32-bit number, so three groups cover the whole range.
    const std::uint32_t groups[3] = {n / 100000000, (n / 10000) % 10000, n % 10000};
    const std::string_view group_marks[3] = {table.hundredMillion, table.tenThousand, {}};
    for (int g = 0; g < 3; ++g) {
        const std::uint32_t value = groups[g];
        if (value == 0) {
            // An empty group writes neither digits nor its mark, but a later digit must still show
            // the gap: 100000001 gives 一亿零一 in simplified Chinese.
            if (!out.empty())
                zero_pending = true;
            continue;
        }
        const std::uint32_t digits[4] = {value / 1000, (value / 100) % 10, (value / 10) % 10, value % 10};
        for (int position = 0; position < 4; ++position) {
            const std::uint32_t d = digits[position];
            if (d == 0) {
                // Leading zeros leave no trace because the text is still empty. A run of inner
                // zeros only sets the flag, so 1001 gets a single 零, and trailing zeros have no
                // digit after them that would write it.
                if (!out.empty())
                    zero_pending = true;
                continue;
            }
            if (zero_pending && !table.zero.empty()) {
                out += table.zero;
                zero_pending = false;
            }
            const bool has_unit = position < 3;
            bool omit_digit = false;
            if (d == 1 && has_unit) {
                // Mode 2 turns 110 into 百十. Mode 1 drops the 1 only for a ten that opens the text,
                // so 10 is 十 but 110 is 一百一十. The ones place has no unit and keeps its 1, so 10000
                // is 一万 in mode 2 as well.
                if (table.mode == 2)
                    omit_digit = true;
                else if (table.mode == 1 && position == 2 && out.empty())
                    omit_digit = true;
            }
            if (!omit_digit)
                out += table.digits[d];
            if (has_unit)
                out += table.units[2 - position];
        }
        out += group_marks[g];
    }
    return out;
}

std::string japanese_digital_ten_thousand_text(std::uint32_t n)
{
    if (n == 0)
        return std::string(kIdeographDigits[0]);
    std::string out;
    bool written = false;
    auto write_group = [&](std::uint32_t value) {
        std::string digits = digit_substitution_text(value, kIdeographDigits);
        // Groups after the first are padded to four digits to keep the place values: 120345 gives
        // 一二万〇三四五. The length is counted in code points because each digit takes several bytes.
        if (written) {
            const std::size_t count = base::utf8::scalar_count(digits);
            std::string padded;
            for (std::size_t i = count; i < 4; ++i)
                padded += kIdeographDigits[0];
            digits = padded + digits;
        }
        out += digits;
        written = true;
    };
    if (n >= 100000000) {
        write_group(n / 100000000);
        out += "億";
    }
    const std::uint32_t middle = (n / 10000) % 10000;
    // Once 億 is written, the middle group must appear even when it is 0, padded to 〇〇〇〇万.
    if (written || middle != 0) {
        write_group(middle);
        out += "万";
    }
    write_group(n % 10000);
    return out;
}

std::string korean_legal_text(std::uint32_t n)
{
    static constexpr std::string_view tens[10] = {"", "열", "스물", "서른", "마흔", "쉰", "예순", "일흔", "여든", "아흔"};
    static constexpr std::string_view units[10] = {"", "하나", "둘", "셋", "넷", "다섯", "여섯", "일곱", "여덟", "아홉"};
    if (n < 1 || n > 99)
        return decimal_text(n);
    // The empty entries at index 0 let both lookups run for the whole range: 20 gives 스물 alone, 21
    // gives 스물하나 and 5 gives 다섯.
    return std::string(tens[n / 10]) + std::string(units[n % 10]);
}

std::string zodiac_traditional_text(std::uint32_t n)
{
    static constexpr std::string_view stems[10] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
    static constexpr std::string_view branches[12] = {"子", "丑", "寅", "卯", "辰", "巳",
                                                       "午", "未", "申", "酉", "戌", "亥"};
    if (n < 1 || n > 60)
        return decimal_text(n);
    // Stem and branch both advance with each number and line up again after 60, the least common
    // multiple of 10 and 12: 1 is 甲子, 11 is 甲戌, 13 is 丙子 and 60 is 癸亥.
    return std::string(stems[(n - 1) % 10]) + std::string(branches[(n - 1) % 12]);
}

std::string lower_roman_text(std::uint32_t n)
{
    // The values must stay in descending order with the subtractive pairs among them, since the
    // loop takes the largest value that still fits: 1994 becomes m, cm, xc, iv. 0 matches no pair
    // and gives an empty string.
    static constexpr std::pair<std::uint32_t, std::string_view> pairs[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    // Thousands are written as repeated m, so the cap keeps that run to fifty letters.
    n = std::min<std::uint32_t>(n, 50000);
    std::string out;
    for (const auto& [value, letters] : pairs) {
        while (n >= value) {
            out += letters;
            n -= value;
        }
    }
    return out;
}

std::string lower_letter_text(std::uint32_t n)
{
    if (n == 0)
        return {};
    // Past z the letter is repeated instead of combined: 27 is aa and 28 is bb. 779 is the last
    // index of 26 letters times 30 repeats, so 780 and anything larger give thirty z.
    const std::uint32_t b = std::min<std::uint32_t>(n - 1, 779);
    return std::string(b / 26 + 1, static_cast<char>('a' + b % 26));
}

constexpr std::string_view kRussianLower[29] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "к",
                                                "л", "м", "н", "о", "п", "р", "с", "т", "у", "ф",
                                                "х", "ц", "ч", "ш", "щ", "ы", "э", "ю", "я"};
// The upper-case letters need a table of their own because upper_ascii changes ASCII letters only.
constexpr std::string_view kRussianUpper[29] = {"А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "К",
                                                "Л", "М", "Н", "О", "П", "Р", "С", "Т", "У", "Ф",
                                                "Х", "Ц", "Ч", "Ш", "Щ", "Ы", "Э", "Ю", "Я"};

std::string russian_text(std::uint32_t n, const std::string_view (&letters)[29])
{
    if (n == 0)
        return {};
    // Same scheme as lower_letter_text with 29 letters: 30 is аа, and from 870 on the text stays
    // at thirty я.
    const std::uint32_t b = std::min<std::uint32_t>(n - 1, 869);
    std::string out;
    for (std::uint32_t i = 0; i < b / 29 + 1; ++i)
        out += letters[b % 29];
    return out;
}

std::string chicago_text(std::uint32_t n)
{
    static constexpr std::string_view symbols[4] = {"*", "†", "‡", "§"};
    if (n == 0)
        return {};
    std::string out;
    // Four symbols per round, so 5 is two asterisks. Only the repeats are capped, at ten; the
    // symbol keeps cycling, so 41 looks the same as 37.
    const std::uint32_t repeats = std::min<std::uint32_t>((n - 1) / 4, 9) + 1;
    for (std::uint32_t i = 0; i < repeats; ++i)
        out += symbols[(n - 1) % 4];
    return out;
}

std::string ordinal_text(std::uint32_t n)
{
    std::string_view suffix = "th";
    const std::uint32_t last_two = n % 100;
    // 11, 12 and 13 keep "th" in every hundred, which is why the last two digits are tested before
    // the last one: 111th, but 121st.
    if (last_two < 11 || last_two > 13) {
        switch (n % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    return decimal_text(n) + std::string(suffix);
}

// Recurses on the part above and below each unit, so 21342 gives "twenty-one thousand three
// hundred forty-two". There is no word above thousand; format_list_number caps the value at
// 999999.
std::string english_words(std::uint32_t m)
{
    static constexpr std::string_view small[20] = {
        "zero",    "one",     "two",       "three",    "four",    "five",    "six",
        "seven",   "eight",   "nine",      "ten",      "eleven",  "twelve",  "thirteen",
        "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
    static constexpr std::string_view tens[10] = {"",      "",      "twenty",  "thirty", "forty",
                                                  "fifty", "sixty", "seventy", "eighty", "ninety"};
    if (m < 20)
        return std::string(small[m]);
    if (m < 100) {
        std::string out(tens[m / 10]);
        if (m % 10 != 0) {
            out += '-';
            out += small[m % 10];
        }
        return out;
    }
    if (m < 1000) {
        std::string out = english_words(m / 100) + " hundred";
        if (m % 100 != 0) {
            out += ' ';
            out += english_words(m % 100);
        }
        return out;
    }
    std::string out = english_words(m / 1000) + " thousand";
    if (m % 1000 != 0) {
        out += ' ';
        out += english_words(m % 1000);
    }
    return out;
}

// The words are ASCII, so the ASCII mapping is the whole of the Unicode upper-case mapping here.
std::string title_case(std::string words)
{
    bool start = true;
    for (char& c : words) {
        // Hyphens start a new word too, so 21 reads "Twenty-One".
        if (start)
            c = base::ascii_upper(c);
        start = c == ' ' || c == '-';
    }
    return words;
}

// Only the last word changes. 21 splits into "twenty-" and "one" and gives "twenty-first", while
// 100 gives "one hundredth". The lookup expects the lower-case words of english_words, so title
// case has to come afterwards.
std::string ordinal_words(std::uint32_t m)
{
    const std::string words = english_words(m);
    const std::size_t cut = words.find_last_of(" -");
    const std::size_t last_start = cut == std::string::npos ? 0 : cut + 1;
    const std::string rest = words.substr(0, last_start);
    std::string last = words.substr(last_start);
    static constexpr std::pair<std::string_view, std::string_view> irregular[] = {
        {"one", "first"}, {"two", "second"}, {"three", "third"}, {"five", "fifth"},
        {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"}};
    bool replaced = false;
    for (const auto& [word, ordinal] : irregular) {
        if (last == word) {
            last = ordinal;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        if (!last.empty() && last.back() == 'y') {
            // "twenty" loses its y and becomes "twentieth".
            while (!last.empty() && last.back() == 'y')
                last.pop_back();
            last += "ieth";
        } else {
            last += "th";
        }
    }
    return rest + last;
}

std::string upper_ascii(std::string text)
{
    for (char& c : text)
        c = base::ascii_upper(c);
    return text;
}

}

std::string format_list_number(NumFormat format, std::uint32_t n)
{
    using F = NumFormat;
    switch (format) {
    case F::Decimal:
    case F::Hex:
    case F::DecimalHalfWidth:
    case F::VietnameseCounting:
    case F::Hebrew1:
    case F::Hebrew2:
    case F::ArabicAlpha:
    case F::ArabicAbjad:
    case F::HindiVowels:
    case F::HindiConsonants:
    case F::HindiNumbers:
    case F::HindiCounting:
    case F::ThaiLetters:
    case F::ThaiNumbers:
    case F::ThaiCounting:
    case F::BahtText:
    case F::DollarText:
        return decimal_text(n);
    case F::DecimalZero:
        // Pads to two digits only, so 5 is 05, 0 is 00 and 10 is unchanged.
        return n < 10 ? std::string(1, '0').append(decimal_text(n)) : decimal_text(n);
    case F::NumberInDash:
        return std::string("- ").append(decimal_text(n)).append(" -");
    case F::Ordinal:
        return ordinal_text(n);
    case F::LowerRoman:
        return lower_roman_text(n);
    case F::UpperRoman:
        return upper_ascii(lower_roman_text(n));
    case F::LowerLetter:
        return lower_letter_text(n);
    case F::UpperLetter:
        return upper_ascii(lower_letter_text(n));
    case F::RussianLower:
        return russian_text(n, kRussianLower);
    case F::RussianUpper:
        return russian_text(n, kRussianUpper);
    case F::Chicago:
        return chicago_text(n);
    case F::CardinalText:
        return title_case(english_words(std::min<std::uint32_t>(n, 999999)));
    case F::OrdinalText:
        return title_case(ordinal_words(std::min<std::uint32_t>(n, 999999)));
    case F::Bullet:
    case F::None:
        return {};
    case F::DecimalFullWidth:
    case F::DecimalFullWidth2:
        return fullwidth_decimal_text(n);
    case F::IdeographDigital:
    case F::TaiwaneseDigital:
    case F::KoreanDigital2:
        return digit_substitution_text(n, kIdeographDigits);
    case F::KoreanDigital:
        return digit_substitution_text(n, kKoreanDigits);
    case F::DecimalEnclosedCircle:
        return enclosed_number_text(n, U'\u2460', 20);
    case F::DecimalEnclosedFullstop:
        return enclosed_number_text(n, U'\u2488', 20);
    case F::DecimalEnclosedParen:
        return enclosed_number_text(n, U'\u2474', 20);
    case F::DecimalEnclosedCircleChinese:
        return enclosed_number_text(n, U'\u2460', 10);
    case F::IdeographEnclosedCircle:
        return enclosed_number_text(n, U'\u3280', 10);
    case F::IdeographTraditional:
        return character_sequence_text(n, "甲乙丙丁戊己庚辛壬癸");
    case F::IdeographZodiac:
        return character_sequence_text(n, "子丑寅卯辰巳午未申酉戌亥");
    case F::IdeographZodiacTraditional:
        return zodiac_traditional_text(n);
    case F::Aiueo:
        return character_sequence_text(n, "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ");
    case F::AiueoFullWidth:
        return character_sequence_text(n, "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン");
    case F::Iroha:
        // ヰ and ヱ are full-width here because Unicode has no half-width form of them. The sequence
        // has 47 characters, so 48 falls back to digits.
        return character_sequence_text(n, "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳヰﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼヱﾋﾓｾｽ");
    case F::IrohaFullWidth:
        return character_sequence_text(n, "イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセス");
    case F::Ganada:
        return character_sequence_text(n, "가나다라마바사아자차카타파하");
    case F::Chosung:
        return character_sequence_text(n, "ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ");
    case F::KoreanLegal:
        return korean_legal_text(n);
    case F::JapaneseCounting:
        return counting_number_text(n, kJapaneseCounting);
    case F::JapaneseLegal:
        return counting_number_text(n, kJapaneseLegal);
    case F::JapaneseDigitalTenThousand:
        return japanese_digital_ten_thousand_text(n);
    case F::KoreanCounting:
        return counting_number_text(n, kKoreanCounting);
    case F::ChineseCounting:
        // From 100 on the digits are written one by one: 99 is 九十九 but 100 is 一〇〇.
        return n < 100 ? counting_number_text(n, kChineseCountingThousand)
                       : digit_substitution_text(n, kIdeographDigits);
    case F::ChineseCountingThousand:
        return counting_number_text(n, kChineseCountingThousand);
    case F::ChineseLegalSimplified:
        return counting_number_text(n, kChineseLegalSimplified);
    case F::TaiwaneseCounting:
        return n < 100 ? counting_number_text(n, kTaiwaneseCountingThousand)
                       : digit_substitution_text(n, kIdeographDigits);
    case F::TaiwaneseCountingThousand:
        return counting_number_text(n, kTaiwaneseCountingThousand);
    case F::IdeographLegalTraditional:
        return counting_number_text(n, kIdeographLegalTraditional);
    }
    // A value outside the enumeration (a corrupt byte) reads as decimal, as an unknown name does.
    return decimal_text(n);
}

}
