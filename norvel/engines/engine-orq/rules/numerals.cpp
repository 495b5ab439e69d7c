/*
 * Reads numerals, both listed number words and runs of digits. The built-in table is parsed once,
 * on first use, into a shared list that the word lookups scan; digit runs are computed directly
 * and do not touch it. Words are compared cell by cell, a letter with its marks, so a word typed
 * with few or no marks still finds its vowelled entry. A table that does not parse leaves the list
 * empty, and then no word matches.
 */
#include "engines/engine-orq/rules/numerals.h"

#include "base/utf8.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace calvera::orq::rules {

namespace {

// Tab-separated rows under a header line; the parser finds its columns by header name, so their
// order is free but the names are not. form_gender is the gender of the numeral's own form, not of
// the counted noun: ثلاثة is feminine here although it goes with masculine nouns. A single-word
// row with a malformed value makes the parser reject the whole table.
constexpr std::string_view kNumeralList =
    "word_vowelized\tword_bare\tclass\tsubclass\tnote_ar\tsource\tagreed_by\tstatus\tvalue\tform_gender\n"
    "وَاحِدٌ\tواحد\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t1\tmasculine\n"
    "وَاحِدَةٌ\tواحدة\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t1\tfeminine\n"
    "أَحَدٌ\tأحد\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t1\tmasculine\n"
    "إِحْدَى\tإحدى\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t1\tfeminine\n"
    "اثْنَانِ\tاثنان\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t2\tmasculine\n"
    "اثْنَيْنِ\tاثنين\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t2\tmasculine\n"
    "اثْنَتَانِ\tاثنتان\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t2\tfeminine\n"
    "اثْنَتَيْنِ\tاثنتين\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t2\tfeminine\n"
    "اثْنَا\tاثنا\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t2\tmasculine\n"
    "اثْنَيْ\tاثني\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t2\tmasculine\n"
    "اثْنَتَا\tاثنتا\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t2\tfeminine\n"
    "اثْنَتَيْ\tاثنتي\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t2\tfeminine\n"
    "ثَلَاثَةٌ\tثلاثة\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t3\tfeminine\n"
    "أَرْبَعَةٌ\tأربعة\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t4\tfeminine\n"
    "خَمْسَةٌ\tخمسة\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t5\tfeminine\n"
    "سِتَّةٌ\tستة\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t6\tfeminine\n"
    "سَبْعَةٌ\tسبعة\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t7\tfeminine\n"
    "ثَمَانِيَةٌ\tثمانية\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t8\tfeminine\n"
    "تِسْعَةٌ\tتسعة\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t9\tfeminine\n"
    "عَشَرَةٌ\tعشرة\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t10\tfeminine\n"
    "ثَلَاثٌ\tثلاث\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t3\tmasculine\n"
    "أَرْبَعٌ\tأربع\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t4\tmasculine\n"
    "خَمْسٌ\tخمس\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t5\tmasculine\n"
    "سِتٌّ\tست\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t6\tmasculine\n"
    "سَبْعٌ\tسبع\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t7\tmasculine\n"
    "ثَمَانٍ\tثمان\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t8\tmasculine\n"
    "ثَمَانِي\tثماني\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t8\tmasculine\n"
    "تِسْعٌ\tتسع\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t9\tmasculine\n"
    "عَشْرٌ\tعشر\tعدد\tمفرد\t\tنحو الوافي\tcore\tadjudicated\t10\tmasculine\n"
    "عِشْرُونَ\tعشرون\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t20\tn/a\n"
    "عِشْرِينَ\tعشرين\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t20\tn/a\n"
    "ثَلَاثُونَ\tثلاثون\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t30\tn/a\n"
    "ثَلَاثِينَ\tثلاثين\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t30\tn/a\n"
    "أَرْبَعُونَ\tأربعون\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t40\tn/a\n"
    "أَرْبَعِينَ\tأربعين\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t40\tn/a\n"
    "خَمْسُونَ\tخمسون\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t50\tn/a\n"
    "خَمْسِينَ\tخمسين\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t50\tn/a\n"
    "سِتُّونَ\tستون\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t60\tn/a\n"
    "سِتِّينَ\tستين\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t60\tn/a\n"
    "سَبْعُونَ\tسبعون\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t70\tn/a\n"
    "سَبْعِينَ\tسبعين\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t70\tn/a\n"
    "ثَمَانُونَ\tثمانون\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t80\tn/a\n"
    "ثَمَانِينَ\tثمانين\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t80\tn/a\n"
    "تِسْعُونَ\tتسعون\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t90\tn/a\n"
    "تِسْعِينَ\tتسعين\tعدد\tعقود\t\tنحو الوافي\tcore\tadjudicated\t90\tn/a\n"
    "مِئَةٌ\tمئة\tعدد\tمئة\t\tنحو الوافي\tcore\tadjudicated\t100\tn/a\n"
    "مِائَةٌ\tمائة\tعدد\tمئة\t\tنحو الوافي\tcore\tadjudicated\t100\tn/a\n"
    "أَلْفٌ\tألف\tعدد\tألف\t\tنحو الوافي\tcore\tadjudicated\t1000\tn/a\n"
    "أَحَدَ عَشَرَ\tأحد عشر\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t11\tn/a\n"
    "إِحْدَى عَشْرَةَ\tإحدى عشرة\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t11\tn/a\n"
    "اثْنَا عَشَرَ\tاثنا عشر\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t12\tn/a\n"
    "اثْنَيْ عَشَرَ\tاثني عشر\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t12\tn/a\n"
    "اثْنَتَا عَشْرَةَ\tاثنتا عشرة\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t12\tn/a\n"
    "اثْنَتَيْ عَشْرَةَ\tاثنتي عشرة\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t12\tn/a\n"
    "ثَلَاثَةَ عَشَرَ\tثلاثة عشر\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t13\tn/a\n"
    "ثَلَاثَ عَشْرَةَ\tثلاث عشرة\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t13\tn/a\n"
    "أَرْبَعَةَ عَشَرَ\tأربعة عشر\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t14\tn/a\n"
    "أَرْبَعَ عَشْرَةَ\tأربع عشرة\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t14\tn/a\n"
    "خَمْسَةَ عَشَرَ\tخمسة عشر\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t15\tn/a\n"
    "خَمْسَ عَشْرَةَ\tخمس عشرة\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t15\tn/a\n"
    "سِتَّةَ عَشَرَ\tستة عشر\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t16\tn/a\n"
    "سِتَّ عَشْرَةَ\tست عشرة\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t16\tn/a\n"
    "سَبْعَةَ عَشَرَ\tسبعة عشر\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t17\tn/a\n"
    "سَبْعَ عَشْرَةَ\tسبع عشرة\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t17\tn/a\n"
    "ثَمَانِيَةَ عَشَرَ\tثمانية عشر\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t18\tn/a\n"
    "ثَمَانِيَ عَشْرَةَ\tثماني عشرة\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t18\tn/a\n"
    "تِسْعَةَ عَشَرَ\tتسعة عشر\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t19\tn/a\n"
    "تِسْعَ عَشْرَةَ\tتسع عشرة\tعدد\tمركب\t\tنحو الوافي\tcore\tadjudicated\t19\tn/a\n";

// The pieces are views into s, so its text must outlive them. Empty pieces are kept: two adjacent
// tabs give an empty field, which keeps later columns at their index, and a final newline gives an
// empty last line. Even an empty s yields one piece.
std::vector<std::string_view> split(std::string_view s, char sep)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const auto at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return out;
        start = at + 1;
    }
}

// Lets text with CRLF line ends parse; a CR left on the last column would spoil its header name
// and its values.
std::string_view drop_cr(std::string_view line) { return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line; }

// Takes decimal digits with at most one leading plus; an empty string, a lone plus, any other
// character or a value beyond 32 bits gives none.
std::optional<std::uint32_t> parse_u32(std::string_view s)
{
    if (s.starts_with('+'))
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so v is at most 4294967295 before the next multiplication and
        // cannot overflow 64 bits. "4294967296" is refused at its last digit.
        if (v > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

// Decodes whole scalars because some Unicode spaces, such as U+00A0, take more than one byte.
bool has_white_space(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto d = base::utf8::decode(s, i);
        if (base::is_unicode_whitespace(d.scalar))
            return true;
        i += d.length;
    }
    return false;
}

// Accepts ASCII, Arabic-Indic (U+0660 to U+0669) and extended Arabic-Indic (U+06F0 to U+06F9)
// digits; U+0663 gives 3.
std::optional<unsigned> digit_of(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<unsigned>(c - U'0');
    if (c >= 0x0660 && c <= 0x0669)
        return static_cast<unsigned>(c - 0x0660);
    if (c >= 0x06F0 && c <= 0x06F9)
        return static_cast<unsigned>(c - 0x06F0);
    return std::nullopt;
}

}

std::string_view numeral_list_text() { return kNumeralList; }

// All or nothing: a missing column, a row that is too short, a bad value or a list without a
// usable word gives none, not a partial list.
std::optional<std::vector<NumberWord>> parse_number_words(std::string_view text)
{
    // Without a newline the whole text is the header, and the empty result is refused at the end.
    const auto nl = text.find('\n');
    std::string_view header = drop_cr(text.substr(0, nl));
    // A byte order mark would otherwise stick to the first column name and hide that column.
    while (header.starts_with("\uFEFF"))
        header.remove_prefix(std::string_view("\uFEFF").size());
    const auto names = split(header, '\t');
    auto column = [&](std::string_view name) -> std::optional<std::size_t> {
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(it - names.begin()));
    };
    const auto word_col = column("word_vowelized"), value_col = column("value"), gender_col = column("form_gender");
    if (!word_col || !value_col || !gender_col)
        return std::nullopt;
    std::vector<NumberWord> out;
    if (nl != std::string_view::npos) {
        for (std::string_view line : split(text.substr(nl + 1), '\n')) {
            line = drop_cr(line);
            if (line.empty())
                continue;
            const auto fields = split(line, '\t');
            // Only the word column is checked this early, so a compound row is skipped even if its
            // later columns are absent.
            if (*word_col >= fields.size())
                return std::nullopt;
            const std::string_view word = fields[*word_col];
            // The compounds 11 to 19 are two words; a token is one, so they can never match.
            if (has_white_space(word))
                continue;
            if (*value_col >= fields.size() || *gender_col >= fields.size())
                return std::nullopt;
            const auto value = parse_u32(fields[*value_col]);
            if (!value)
                return std::nullopt;
            NumberWord w;
            w.cells = text::split_cells(word);
            // The bare form is derived from the vowelled word, not read from the word_bare column,
            // so it is built from the same cells that the matching uses.
            w.bare = text::cell_letters(w.cells);
            w.value = *value;
            const std::string_view g = fields[*gender_col];
            // Any other text, such as the "n/a" of the tens, hundred and thousand, means Neither
            // and is not an error.
            w.form_gender = g == "feminine" ? FormGender::Feminine : g == "masculine" ? FormGender::Masculine : FormGender::Neither;
            out.push_back(std::move(w));
        }
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

const std::vector<NumberWord>& number_words()
{
    // Initialisation of a local static is thread-safe, and the list is not changed afterwards, so
    // pointers to its entries stay valid for later callers.
    static const std::vector<NumberWord> words = parse_number_words(kNumeralList).value_or(std::vector<NumberWord>{});
    return words;
}

// Finds the entries with the same letters whose marks do not contradict the typed ones. A typed
// mark must be present in the entry, but a missing one is no objection: خمسة and خَمسة both match
// خَمْسَةٌ, while عَشَر does not match عَشْرٌ, because its second letter has a fatha where the
// entry has a sukun.
std::vector<const NumberWord*> matching_number_words(std::string_view word)
{
    std::vector<const NumberWord*> out;
    if (!text::is_arabic_word(word))
        return out;
    const auto cells = text::split_cells(word);
    for (const auto& e : number_words()) {
        // Equal length is also what makes indexing both cell lists with the same i valid below.
        if (e.cells.size() != cells.size())
            continue;
        bool ok = true;
        for (std::size_t i = 0; ok && i < cells.size(); ++i) {
            ok = cells[i].letter == e.cells[i].letter;
            // The last cell's marks are not compared, since the case ending sits there: ثلاثةً and
            // ثلاثةٍ both match the entry listed with ٌ. std::includes needs both mark ranges
            // sorted in the same order.
            if (ok && i + 1 < cells.size())
                ok = std::includes(e.cells[i].marks.begin(), e.cells[i].marks.end(), cells[i].marks.begin(), cells[i].marks.end());
        }
        if (ok)
            out.push_back(&e);
    }
    return out;
}

// Several matching entries are accepted as long as they agree on the value; no match or a
// disagreement gives the default result.
UnitValue number_word_value(std::string_view word)
{
    const auto m = matching_number_words(word);
    // The empty test must come first, because the comparison reads m.front().
    if (m.empty() || std::any_of(m.begin(), m.end(), [&](const NumberWord* w) { return w->value != m.front()->value; }))
        return {};
    const auto v = m.front()->value;
    // The first field tells whether the value is a unit from 1 to 9: خمسة gives true with 5, عشرون
    // gives false with 20.
    return UnitValue{v >= 1 && v <= 9, v};
}

// None means the word has no digit at all, which also covers an empty word. A word made only of
// digits gives its value, and the digit sets may be mixed: "1٢" is 12.
std::optional<NumeralVerdict> digit_run_value(std::string_view word)
{
    const auto s = text::scalars(word);
    if (std::none_of(s.begin(), s.end(), [](char32_t c) { return digit_of(c).has_value(); }))
        return std::nullopt;
    std::uint64_t v = 0;
    bool saturated = false;
    for (char32_t c : s) {
        const auto d = digit_of(c);
        // One other character is enough, so "1,000" or "12a" is Unknown and not a partial number.
        // The loop keeps going after saturation so that a later non-digit is still caught.
        if (!d)
            return NumeralVerdict{text::Truth::Unknown, 0, 2, "digits mixed with other characters"};
        // Tests before multiplying, so v * 10 + d cannot wrap. With v at 1844674407370955161 a
        // next digit 5 gives exactly the 64-bit maximum, while 6 saturates. Once set, the flag
        // pins the value at that maximum for the remaining digits, and the verdict is still Holds.
        if (!saturated && (v > (std::numeric_limits<std::uint64_t>::max() - *d) / 10))
            saturated = true;
        v = saturated ? std::numeric_limits<std::uint64_t>::max() : v * 10 + *d;
    }
    return NumeralVerdict{text::Truth::Holds, v, 2, {}};
}

// Compares letters only, so the caller must pass a form already stripped of marks. The compounds
// are not in the list; their single parts are found only where they have a row of their own, as
// ثلاثة does.
bool is_listed_number_bare(std::string_view bare)
{
    const auto& words = number_words();
    return std::any_of(words.begin(), words.end(), [&](const NumberWord& w) { return w.bare == bare; });
}

}
