/*
 * Turns the raw text of a field into a name, arguments and switches in two passes: split_words
 * cuts it into words and remembers which were quoted, then parse_field_instruction sorts those
 * words. The quoted mark has to survive the first pass, because it tells a quoted argument that
 * begins with a backslash from a switch. date_picture_switch scans the raw instruction itself
 * instead of using the parsed words. For dates, date_parts_from_unix fills the DateParts that
 * format_date_pattern renders.
 */
#include "doc/field_instruction.h"

#include "base/civil_date.h"
#include "base/utf8.h"

#include <algorithm>
#include <array>

namespace calvera::doc {

namespace {

namespace utf8 = base::utf8;

struct Word {
    std::string text;
    bool quoted = false;
};

// A quote both opens a quoted word and ends an unquoted one, so a"b c" gives the two words a and b
// c. A quoted word may be empty; an unquoted one cannot, since its first character is neither
// white space nor a quote.
std::vector<Word> split_words(std::string_view text)
{
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto d = utf8::decode(text, i);
        if (base::is_unicode_whitespace(d.scalar)) {
            i += d.length;
            continue;
        }
        Word word;
        if (text[i] == '"') {
            word.quoted = true;
            ++i;
            while (i < text.size() && text[i] != '"') {
                // Inside quotes a backslash escapes only a backslash or a quote; before anything
                // else it is an ordinary character and stays in the word. Outside quotes there is
                // no escaping at all.
                if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
                    word.text += text[i + 1];
                    i += 2;
                    continue;
                }
                const auto c = utf8::decode(text, i);
                word.text.append(text.substr(i, c.length));
                i += c.length;
            }
            if (i < text.size())
                ++i;  // the closing quote
        } else {
            while (i < text.size() && text[i] != '"') {
                const auto c = utf8::decode(text, i);
                if (base::is_unicode_whitespace(c.scalar))
                    break;
                word.text.append(text.substr(i, c.length));
                i += c.length;
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The size test keeps a lone backslash out and guarantees that a byte follows for the switch
// letter, which parse_field_instruction decodes at offset 1.
bool is_switch_word(const Word& word) { return !word.quoted && word.text.size() >= 2 && word.text[0] == '\\'; }

std::string two_digits(std::uint64_t value)
{
    std::string out = std::to_string(value);
    if (out.size() < 2)
        out.insert(out.begin(), '0');
    return out;
}

constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kWeekdays = {"Thursday", "Friday",  "Saturday", "Sunday",
                                                       "Monday",   "Tuesday", "Wednesday"};

}

FieldInstruction parse_field_instruction(std::string_view text)
{
    FieldInstruction out;
    const auto words = split_words(text);
    if (words.empty())
        return out;
    std::string_view name = words[0].text;
    while (!name.empty() && name.front() == '=')
        name.remove_prefix(1);
    out.name.reserve(name.size());
    for (char c : name)
        out.name += base::ascii_upper(c);
    for (std::size_t i = 1; i < words.size(); ++i) {
        const Word& word = words[i];
        if (!is_switch_word(word)) {
            out.args.push_back(word.text);
            continue;
        }
        FieldSwitch sw;
        const auto letter = utf8::decode(word.text, 1);
        // Only the first character after the backslash counts; the rest of the word is dropped.
        // The range test comes before the narrowing to char, which would lose the value of a
        // larger scalar.
        sw.letter = letter.scalar < 0x80 ? static_cast<char32_t>(base::ascii_lower(static_cast<char>(letter.scalar)))
                                         : letter.scalar;
        // The word after a switch becomes its argument unless it looks like a switch itself, so \o
        // "1-3" \h gives o with 1-3 and h with none. An unquoted lone backslash is refused here
        // and lands in args on the next turn.
        if (i + 1 < words.size() && !is_switch_word(words[i + 1]) &&
            (words[i + 1].quoted || words[i + 1].text.empty() || words[i + 1].text[0] != '\\')) {
            sw.arg = words[i + 1].text;
            ++i;
        }
        out.switches.push_back(std::move(sw));
    }
    return out;
}

// The pointer goes into instruction.switches, so it lasts only as long as that vector is neither
// changed nor destroyed.
const FieldSwitch* find_switch(const FieldInstruction& instruction, char32_t letter)
{
    for (const auto& sw : instruction.switches) {
        if (sw.letter == letter)
            return &sw;
    }
    return nullptr;
}

bool has_switch(const FieldInstruction& instruction, char32_t letter) { return find_switch(instruction, letter); }

std::optional<std::uint8_t> parse_small_number(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Testing after each digit keeps value at 255 or less before the next multiplication, so a
        // long run of digits cannot overflow: 256 is refused at 25 * 10 + 6. Leading zeros pass,
        // so 007 is 7.
        if (value > 255)
            return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

std::optional<std::pair<std::uint8_t, std::uint8_t>> parse_level_range(std::string_view text)
{
    std::string_view low = text;
    std::string_view high = text;
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        low = text.substr(0, dash);
        high = text.substr(dash + 1);
        // A second dash and what follows it are ignored: 1-3-5 reads as 1-3.
        if (const auto next = high.find('-'); next != std::string_view::npos)
            high = high.substr(0, next);
    }
    const auto read = [](std::string_view part) -> std::optional<std::uint8_t> {
        const auto value = parse_small_number(base::trim_whitespace(part));
        if (!value)
            return std::nullopt;
        // Clamping only sees what parse_small_number let through: 0-12 becomes (1, 9), but 1-300
        // gives nothing, and neither does -3, whose lower part is empty.
        return std::clamp<std::uint8_t>(*value, 1, 9);
    };
    const auto a = read(low);
    const auto b = read(high);
    if (!a || !b)
        return std::nullopt;
    return std::pair{std::min(*a, *b), std::max(*a, *b)};
}

std::optional<std::string> date_picture_switch(std::string_view instruction)
{
    const auto at = instruction.find("\\@");
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t i = at + 2;
    while (i < instruction.size()) {
        const auto d = utf8::decode(instruction, i);
        if (!base::is_unicode_whitespace(d.scalar))
            break;
        i += d.length;
    }
    std::string picture;
    if (i < instruction.size() && instruction[i] == '"') {
        const auto close = instruction.find('"', i + 1);
        picture = std::string(instruction.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
    } else {
        std::size_t end = i;
        while (end < instruction.size()) {
            const auto d = utf8::decode(instruction, end);
            if (base::is_unicode_whitespace(d.scalar))
                break;
            end += d.length;
        }
        picture = std::string(instruction.substr(i, end - i));
    }
    if (picture.empty())
        return std::nullopt;
    return picture;
}

DateParts date_parts_from_unix(std::int64_t seconds)
{
    DateParts out;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates towards zero, so moments before 1970 need moving down a day: -1 second
    // gives rest -1 and days 0, corrected to 86399 and -1, which is 23:59:59 on 31 December 1969.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    out.days = days;
    out.hour = static_cast<std::uint32_t>(rest / 3600);
    out.minute = static_cast<std::uint32_t>(rest % 3600 / 60);
    out.second = static_cast<std::uint32_t>(rest % 60);
    const base::CivilDate date = base::civil_from_days(days);
    out.day = date.day;
    out.month = date.month;
    out.year = date.year;
    return out;
}

std::string format_date_pattern(std::string_view pattern, const DateParts& date)
{
    std::string out;
    const std::string_view month = date.month >= 1 && date.month <= 12 ? kMonths[date.month - 1] : kMonths[0];
    // The second modulo lifts a negative remainder: day -1 gives (-1 + 7) % 7 = 6, Wednesday.
    const std::string_view weekday = kWeekdays[static_cast<std::size_t>(((date.days % 7) + 7) % 7)];
    const std::string_view meridiem = date.hour < 12 ? "AM" : "PM";
    std::size_t i = 0;
    while (i < pattern.size()) {
        // Must be tested before the single letters, or the a would be rendered by itself and the m
        // taken for minutes.
        if (pattern.size() - i >= 5 && base::equals_ignore_ascii_case(pattern.substr(i, 5), "am/pm")) {
            out += meridiem;
            i += 5;
            continue;
        }
        const char c = pattern[i];
        // The length of a run of one letter picks the form: in March, M gives 3, MM 03, MMM Mar
        // and MMMM March.
        std::size_t n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c)
            ++n;
        switch (c) {
        case 'y': {
            if (n >= 4) {
                std::string year = std::to_string(date.year < 0 ? -date.year : date.year);
                while (year.size() < 4)
                    year.insert(year.begin(), '0');
                if (date.year < 0)
                    year.insert(year.begin(), '-');
                out += year;
            } else {
                // Under four letters only the last two digits remain, 2024 giving 24; the added
                // 100 keeps a negative year's remainder positive, so -5 gives 95.
                out += two_digits(static_cast<std::uint64_t>(((date.year % 100) + 100) % 100));
            }
            break;
        }
        case 'M':
            out += n == 1 ? std::to_string(date.month) : n == 2 ? two_digits(date.month)
                                                 : n == 3 ? std::string(month.substr(0, 3))
                                                          : std::string(month);
            break;
        case 'd':
            out += n == 1 ? std::to_string(date.day) : n == 2 ? two_digits(date.day)
                                               : n == 3 ? std::string(weekday.substr(0, 3))
                                                        : std::string(weekday);
            break;
        case 'H':
            out += n == 1 ? std::to_string(date.hour) : two_digits(date.hour);
            break;
        case 'h':
            out += std::to_string(date.hour % 12 == 0 ? 12 : date.hour % 12);
            break;
        case 'm':
            out += n == 1 ? std::to_string(date.minute) : two_digits(date.minute);
            break;
        case 's':
            out += n == 1 ? std::to_string(date.second) : two_digits(date.second);
            break;
        case 'a':
        case 'A':
            out += meridiem;
            break;
        default:
            out.append(pattern.substr(i, n));
            break;
        }
        i += n;
    }
    return out;
}

}
