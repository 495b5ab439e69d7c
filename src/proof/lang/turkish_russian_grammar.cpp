/*
 * Finds mechanical slips in Turkish and Russian text, such as doubled words, stray spaces,
 * misplaced or missing commas and lower-case sentence starts, and returns them as findings with
 * byte ranges and, for most, replacements. Each of the two checkers splits the text into word
 * spans once, then runs separate passes over the words, over the gaps between them and over the
 * raw bytes. The passes append to one vector, which is sorted just before it is returned. The word
 * lists are looked up with lowered words, so their entries have to be in lower case.
 */
#include "proof/lang/turkish_russian_grammar.h"

#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/lang/grammar_scan.h"

#include <algorithm>

namespace calvera::proof {

namespace {

using namespace detail;

constexpr std::string_view kTurkish = "tr";
constexpr std::string_view kRussian = "ru";

// Words that may stand twice in a row without a report, as in "yavaş yavaş".
constexpr std::string_view kTurkishReduplications[] = {
    "yavaş", "hızlı",  "koşa",   "güle",   "adım",  "kara",   "tıkır",  "şakır",   "akın",    "ağır",  "açık",
    "ayrı",  "bire",   "bir",    "boş",    "bölük", "buram",  "cana",   "can",     "cılk",    "çifter", "çit",
    "dalga", "damla",  "deste",  "didik",  "dizi",  "dolu",   "deste",  "döne",    "eğri",    "enine", "epey",
    "fıkır", "fırıl",  "gece",   "gıcır",  "gide",  "günü",   "güzel",  "halk",    "harıl",   "hık",   "hım",
    "horul", "ılık",   "ışıl",   "için",   "içten", "iğne",   "iri",    "iyiden",  "iyi",     "kaba",  "kaç",
    "kat",   "kaynar", "kelli",  "kese",   "kıtır", "kıvrım", "koca",   "kol",     "kucak",   "kütür", "mırıl",
    "öbek",  "parça",  "patır",  "pıtır",  "sabah", "salına", "salkım", "sap",     "sara",    "sarı",  "serin",
    "sıra",  "sırım",  "sıkı",   "sırılsıklam", "tane", "teker", "tek", "tıpış",  "top",     "tutam", "uzun",
    "üçer",  "üst",    "yalan",  "yana",   "yan",   "yarım",  "yer",    "yudum",   "yığın",   "yürekten", "yüz",
    "zaman", "zor"};

// After one of these words a stop mark does not make the next word a sentence start.
constexpr std::string_view kTurkishAbbreviations[] = {
    "vb",  "vs",  "vd",  "bkz", "bknz", "ör",  "örnek", "mad", "md",  "s",   "sf",   "sn",  "dk",
    "sa",  "yy",  "m",   "km",  "cm",   "mm",  "gr",    "kg",  "mg",  "dr",  "prof", "doç", "yrd",
    "av",  "ist", "ank", "izm", "cad",  "sok", "mah",   "apt", "no",  "tel", "faks", "tl",  "kr",
    "krş", "a.ş", "ltd", "şti", "t.c",  "tbmm", "meb",  "möt", "mö",  "ms"};

constexpr std::string_view kTurkishBeforeComma[] = {"ve", "de", "da", "veya", "yahut", "velev", "veyahut"};
// Paired conjunctions such as "ne", "ya" and "hem" are in this list but not in the one above: a
// comma may come before the second of the pair, but not after either.
constexpr std::string_view kTurkishAfterComma[]
    = { "ve", "ne", "ya", "de", "da", "hem", "veya", "yahut", "gerek", "ister", "veyahut" };

constexpr std::string_view kRussianRepeatable[] = {
    "да",    "нет",   "так",   "ну",    "ха",     "хи",    "хе",     "ой",  "ай",    "эй",    "ах",  "ох",
    "эх",    "ага",   "угу",   "тук",   "кап",    "бах",   "бум",    "тик", "так",   "ля",    "очень", "много",
    "давно", "далеко", "долго", "еле",  "чуть",   "тихо",  "быстро", "скорей", "скорее", "иди", "давай", "пока",
    "ладно", "вот",   "ещё",   "еще",   "всё",    "все",   "кто",    "что", "то"};

// Looked up for a full stop alone: after "!" or "?" an abbreviation can still end a sentence.
constexpr std::string_view kRussianAbbreviations[] = {
    "т",    "е",     "д",    "п",     "др",   "пр",    "см",   "ср",    "напр", "т.е",  "т.д",  "т.п",  "т.к",
    "т.н",  "т.о",   "г",    "гг",    "в",    "вв",    "н.э",  "до н.э", "руб", "коп",  "тыс",  "млн",  "млрд",
    "трлн", "ул",    "пр-т", "пер",   "наб",  "пл",    "ш",    "д",     "кв",   "корп", "стр",  "оф",   "эт",
    "под",  "обл",   "р-н",  "пос",   "дер",  "им",    "св",   "проф",  "доц",  "акад", "канд", "наук", "зав",
    "зам",  "ред",   "изд",  "сост",  "пер",  "рис",   "табл", "гл",    "разд", "ст",   "ч",    "п",    "пп",
    "абз",  "прим",  "прил", "илл",   "с",    "сс",    "т",    "тт",    "вып",  "кн",   "экз",  "шт",   "кг",
    "мин",  "сек",   "час",  "мес",   "нед",  "янв",   "фев",  "февр",  "мар",  "апр",  "авг",  "сент", "окт",
    "нояб", "дек",   "пн",   "вт",    "чт",   "пт",    "сб",   "вс",    "англ", "нем",  "фр",   "франц", "лат",
    "рус",  "греч",  "итал", "исп",   "букв", "перен", "разг", "устар", "ок",   "ок",   "прибл", "мл",  "ст",
    "тел",  "моб",   "факс", "эл",    "почт", "вкл",   "искл", "мм",    "см",   "дм",   "км",   "м",    "л",
    "мл",   "т",     "ц",    "млн",   "долл", "евро",  "др",   "проч",  "etc",  "vs"};

// When one of these comes directly before a word of kRussianCommaBefore, no comma is suggested
// between the two. "потому" and "оттого" have to be here so that "потому что" is not split before
// "что".
constexpr std::string_view kRussianNoCommaAfter[] = {
    "и",      "а",      "но",     "да",      "или",    "либо",    "ни",      "не",       "же",     "ли",
    "бы",     "б",      "то",     "только",  "лишь",   "именно",  "даже",    "особенно", "потому", "оттого",
    "поэтому", "так",   "затем",  "тем",     "того",   "ввиду",   "вследствие", "несмотря", "благодаря", "прежде",
    "раньше", "мере",   "пор",    "чем",     "будто",  "словно",  "точно",   "как",      "если",   "хотя",
    "хоть",   "чтобы",  "что",    "кто",     "где",    "когда",   "почему",  "зачем",    "куда",   "откуда",
    "сколько", "разве", "неужели", "вот",    "вон",    "ну",      "уже",     "это",      "просто", "чуть",
    "мол",    "ведь",   "вроде",  "тоже",    "также",  "ещё",     "еще",     "всё",      "все",    "почти",
    "вовсе",  "ой",     "ах",     "эх",      "ох",     "ага",     "нет",     "конечно",  "наверное", "может",
    "пусть",  "лучше",  "условии", "случае", "того",   "ради",    "раз",     "покуда",   "пока",   "после",
    "перед",  "лишь",   "едва",   "чуть",    "дабы",   "кабы",    "коли",    "ежели",    "абы",    "вдруг",
    "иначе",  "причём", "причем", "притом",  "зато",   "однако",  "тогда",   "сейчас",   "теперь", "сначала",
    "сперва", "иногда", "часто",  "всегда",  "никогда", "т",      "др"};

// In "дом, в котором" the comma belongs before the preposition, so none is suggested between a
// preposition and the word after it.
constexpr std::string_view kRussianPrepositions[] = {
    "в",      "во",     "на",      "с",       "со",     "к",        "ко",       "о",       "об",     "обо",
    "от",     "ото",    "до",      "из",      "изо",    "за",       "по",       "под",     "подо",   "над",
    "надо",   "при",    "про",     "без",     "безо",   "для",      "у",        "через",   "чрез",   "между",
    "меж",    "среди",  "из-за",   "из-под",  "около",  "возле",    "вокруг",   "мимо",    "против", "вместо",
    "кроме",  "сквозь", "вдоль",   "внутри",  "вне",    "после",    "перед",    "пред",    "ради",   "благодаря",
    "согласно", "вопреки", "навстречу", "насчёт", "насчет", "ввиду", "вследствие", "посредством", "путём", "путем",
    "относительно", "касательно", "вслед", "ко", "подле", "близ",  "внутрь",   "поверх"};

// Words that usually open a subordinate clause and so need a comma before them. "потому" and
// "оттого" count only when "что" follows.
constexpr std::string_view kRussianCommaBefore[] = {
    "что",     "если",    "хотя",    "чтобы",   "потому",  "оттого",   "поскольку", "который", "которая",
    "которое", "которые", "которой", "которым", "котором", "которую",  "которых",   "которого", "которому",
    "которыми"};

// Closing marks may stand on either side of the stop mark, opening ones only after the space that
// follows it. Straight quotes are in both sets because they look the same at either end.
constexpr std::u32string_view kRussianClosing = U"\"\u00BB\u201D\u2019')]";
constexpr std::u32string_view kRussianOpening = U"\"'([\u201A\u201C\u201E\u00AB";

// A sentence start upper-cased the Turkish way (i becomes İ, ı becomes I), keeping one letter
// where the upper case is several: the suggestion replaces one letter with one.
std::string sentence_start_capitalized(std::string_view word)
{
    if (word.empty())
        return {};
    const auto d = base::utf8::decode(word, 0);
    std::string first;
    // This test has to come before the ASCII range below, which would turn i into a plain I.
    // "izmir" gives "İzmir" and "ılık" gives "Ilık".
    if (d.scalar == 'i')
        first = "\u0130";
    else if (d.scalar == 0x0131)
        first = "I";
    else if (d.scalar >= 'a' && d.scalar <= 'z')
        first = std::string(1, static_cast<char>(d.scalar - 'a' + 'A'));
    else if (d.scalar > 0xB4) {
        // The first character of the mapping only: a mapping to several characters keeps one.
        const std::string upper = upper_char(d.scalar);
        // The first character is cut at its UTF-8 boundary, as it may take several bytes. With no
        // mapping the letter stays as typed.
        first = upper.empty() ? std::string(word.substr(0, d.length))
                              : std::string(upper.substr(0, base::utf8::next_boundary(upper, 0)));
    } else
        first = std::string(word.substr(0, d.length));
    // The decoded length is in bytes, so a two-byte first letter such as ı is dropped whole.
    return first + std::string(word.substr(d.length));
}

}

std::vector<GrammarFinding> check_turkish_grammar(std::string_view text)
{
    std::vector<GrammarFinding> out;
    const std::vector<WordSpan> words = split_words(text);
    auto word_at = [&](std::size_t i) { return text.substr(words[i].start, words[i].end - words[i].start); };
    // Needs i + 1 < words.size(), since it reads the start of the next word.
    auto gap_at = [&](std::size_t i) { return text.substr(words[i].end, words[i + 1].start - words[i].end); };

    // Written as i + 1 < size because size - 1 would wrap round when there are no words.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string_view gap = gap_at(i);
        // Punctuation or a line break between the two words means they are not a repetition.
        if (!std::all_of(gap.begin(), gap.end(), [](char c) { return c == ' ' || c == '\t'; }))
            continue;
        const std::string lower = lowered(word_at(i));
        // Only the second word is marked, and no replacement is offered. Three equal words in a
        // row give two findings, on the second and the third.
        if (lower == lowered(word_at(i + 1)) && !in_list(lower, kTurkishReduplications))
            out.push_back(make_finding("Yinelenen sözcük", words[i + 1].start, words[i + 1].end, {}, kTurkish));
    }

    // Going byte by byte is fine here: the characters compared are ASCII, and no byte of a longer
    // UTF-8 sequence equals one of them.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // In "bekle ." the range 5 to 7 covers the space and the full stop and is replaced by ".".
        // A full stop followed by another is let through, so a spaced "..." is not reported.
        if (i > 0 && text[i - 1] == ' ' && std::string_view("!,.:;?").contains(c) &&
            !(c == '.' && i + 1 < text.size() && text[i + 1] == '.'))
            out.push_back(make_finding(
                "Noktalama işaretinden önce boşluk bırakılmaz", i - 1, i + 1, { std::string(1, c) }, kTurkish));
        // The test on the previous character makes a run count once, at its first space: "a   b"
        // gives one finding from 1 to 4, and the later spaces of the run fail the test.
        if (c == ' ' && i + 1 < text.size() && text[i + 1] == ' ' && (i == 0 || text[i - 1] != ' ')) {
            std::size_t end = i;
            while (end < text.size() && text[end] == ' ')
                ++end;
            out.push_back(make_finding("Fazladan boşluk", i, end, {" "}, kTurkish));
        }
    }

    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string lower = lowered(word_at(i));
        if (i > 0 && in_list(lower, kTurkishBeforeComma)) {
            // The position found is relative to the gap, so the end of the previous word is added
            // back. In "geldi, ve" that gives 5 to 6, the comma alone, and the space stays.
            const std::size_t comma = text.substr(words[i - 1].end, words[i].start - words[i - 1].end).find(',');
            if (comma != std::string_view::npos)
                out.push_back(make_finding("'" + lower + "' bağlacından önce virgül konulmaz", words[i - 1].end + comma,
                                           words[i - 1].end + comma + 1, {""}, kTurkish));
        }
        // A word in both lists, such as "ve", can give two findings, one for the comma on each
        // side.
        if (i + 1 < words.size() && in_list(lower, kTurkishAfterComma)) {
            const std::size_t comma = gap_at(i).find(',');
            if (comma != std::string_view::npos)
                out.push_back(make_finding("'" + lower + "' bağlacından sonra virgül konulmaz", words[i].end + comma,
                                           words[i].end + comma + 1, {""}, kTurkish));
        }
    }

    for (std::size_t i = 0; i < words.size(); ++i) {
        bool starts = i == 0;
        if (i > 0) {
            const std::string_view gap = base::trim_whitespace(gap_at(i - 1));
            // The mark has to be the last thing before the word apart from whitespace, so a quote
            // or bracket after it prevents a match. Three dots anywhere in the gap do too, as the
            // sentence may go on after them.
            starts = !gap.empty() && (gap.ends_with('.') || gap.ends_with('!') || gap.ends_with('?')) &&
                     !gap.contains("...") && !in_list(lowered(word_at(i - 1)), kTurkishAbbreviations);
        }
        const std::string_view word = word_at(i);
        if (starts && is_lower_letter(base::utf8::decode(word, 0).scalar))
            out.push_back(make_finding("Cümle büyük harfle başlar", words[i].start, words[i].end,
                                       {sentence_start_capitalized(word)}, kTurkish));
    }

    sort_findings(out);
    return out;
}

namespace {

// Whether the word after the gap starts a sentence. The whole gap has to match in order: closing
// marks, stop marks, closing marks, a space, then further spaces or opening marks. After "дом",
// the gap "». «" matches, while ". — " fails at the dash.
bool russian_sentence_after(std::string_view previous, std::u32string_view gap)
{
    std::size_t i = 0;
    while (i < gap.size() && kRussianClosing.contains(gap[i]))
        ++i;
    if (i >= gap.size() || !std::u32string_view(U".!?").contains(gap[i]))
        return false;
    if (gap[i] == '.') {
        // Two or more dots may be a pause inside the sentence, so they do not count as its end.
        if (i + 1 < gap.size() && gap[i + 1] == '.')
            return false;
        // A full stop after an initial, a number, a Roman numeral or an abbreviation often does
        // not end the sentence. Characters are counted, not bytes, because one Cyrillic letter
        // takes two bytes.
        if (base::utf8::scalar_count(previous) < 2 ||
            std::any_of(previous.begin(), previous.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            roman_numeral(previous) || in_list(lowered(previous), kRussianAbbreviations))
            return false;
    }
    // Takes the rest of a group such as "?!" or "!!!".
    while (i < gap.size() && std::u32string_view(U".!?").contains(gap[i]))
        ++i;
    while (i < gap.size() && kRussianClosing.contains(gap[i]))
        ++i;
    // Without a space after the marks, the stop is taken as part of a longer token.
    if (i >= gap.size() || !is_space_char(gap[i]))
        return false;
    while (i < gap.size() && (is_space_char(gap[i]) || kRussianOpening.contains(gap[i])))
        ++i;
    return i == gap.size();
}

}

std::vector<GrammarFinding> check_russian_grammar(std::string_view text)
{
    std::vector<GrammarFinding> out;
    if (text.empty())
        return out;
    const std::vector<WordSpan> words = split_words(text);
    auto word_at = [&](std::size_t i) { return text.substr(words[i].start, words[i].end - words[i].start); };
    auto gap_at = [&](std::size_t i) { return text.substr(words[i].end, words[i + 1].start - words[i].end); };

    repeated_words(text, words, kRussianRepeatable, "Повтор слова: ", "\u00AB", "\u00BB", kRussian, out);
    space_before_punctuation(text, U"\u00BB", "Лишний пробел перед знаком препинания", kRussian, out);
    double_spaces(text, "Двойной пробел", kRussian, out);

    for (std::size_t i = 0; i < words.size(); ++i) {
        bool starts = false;
        if (i == 0) {
            const std::string_view trimmed = base::trim_whitespace(text);
            // A text that ends in a comma or semicolon is taken for a list item or fragment, whose
            // first word may be in lower case.
            starts = !trimmed.ends_with(',') && !trimmed.ends_with(';');
            // Anything but spaces and opening marks before the first word, such as a list dash,
            // also rules out a sentence start.
            for (char32_t c : chars32(text.substr(0, words[0].start)))
                starts = starts && (is_space_char(c) || kRussianOpening.contains(c));
        } else {
            starts = russian_sentence_after(word_at(i - 1), chars32(gap_at(i - 1)));
        }
        const std::string_view word = word_at(i);
        if (starts && is_lower_letter(base::utf8::decode(word, 0).scalar) && letters_only(word))
            out.push_back(make_finding("Предложение начинается со строчной буквы", words[i].start, words[i].end,
                                       {capitalize_first_letter(word)}, kRussian));
    }

    for (std::size_t i = 1; i < words.size(); ++i) {
        // Decoded to whole characters so that the no-break space, two bytes in UTF-8, can be
        // compared as one value.
        const std::u32string gap = chars32(gap_at(i - 1));
        const std::string_view previous = word_at(i - 1);
        // The empty gap is tested separately because all_of is true for an empty range. Any
        // punctuation in the gap ends the check, as the words are already separated.
        if (gap.empty() || !std::all_of(gap.begin(), gap.end(), [](char32_t c) { return c == ' ' || c == 0xA0; }) ||
            !letters_only(previous))
            continue;
        const std::string_view word = word_at(i);
        const std::string lower = lowered(word);
        if (!in_list(lower, kRussianCommaBefore))
            continue;
        const std::string next = i + 1 < words.size() ? lowered(word_at(i + 1)) : std::string();
        // "хотя бы" is a particle meaning "at least" and takes no comma.
        if (lower == "хотя" && next == "бы")
            continue;
        if (lower == "потому" || lower == "оттого") {
            // gap_at(i) reads the next word, so the last word gets an empty gap and is then
            // skipped.
            const std::string_view between = i + 1 < words.size() ? gap_at(i) : std::string_view();
            if (next != "что" || between.empty()
                || !std::all_of(between.begin(), between.end(), [](char c) { return c == ' '; }))
                continue;
        }
        const std::string before = lowered(previous);
        if (in_list(before, kRussianNoCommaAfter) || in_list(before, kRussianPrepositions))
            continue;
        // The range starts at the end of the previous word, so the old space is replaced too. In
        // "знаю что" bytes 8 to 15 become ", что", which gives "знаю, что". The word keeps the
        // case it was typed in.
        out.push_back(make_finding("Возможно, пропущена запятая перед \u00AB" + std::string(word) + "\u00BB",
                                   words[i - 1].end, words[i].end, {", " + std::string(word)}, kRussian));
    }

    // The loop header does not advance i: each path through the body has to move it on.
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c != ',' && c != '.' && c != ';') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] == c)
            ++end;
        const std::size_t run = end - i;
        // Two dots may be a slip for one or for an ellipsis, so both are offered. Three or more
        // are left alone.
        if (c == '.' && run == 2) {
            out.push_back(make_finding("Повтор знака препинания", i, end, {".", "\u2026"}, kRussian));
        } else if (c == ';' && run >= 2) {
            out.push_back(make_finding("Повтор знака препинания", i, end, {";"}, kRussian));
        } else if (c == ',' && run >= 2) {
            // Two commas are sometimes typed for a low opening quote. After a space or at the
            // start of the text, and directly before a letter, ",,привет" is offered «, while
            // "он,, она" is offered a single comma.
            const bool after_space =
                i == 0 || is_space_char(base::utf8::decode(text, base::utf8::prev_boundary(text, i)).scalar);
            const bool before_letter = end < text.size() && is_letter(base::utf8::decode(text, end).scalar);
            out.push_back(make_finding(
                "Повтор знака препинания", i, end, { after_space && before_letter ? "\u00AB" : "," }, kRussian));
        }
        // Jumps past the whole run, so that it is judged once and its tail is not seen as a
        // shorter run.
        i = end;
    }

    // Until this call the findings are grouped by pass, not by their place in the text.
    sort_findings(out);
    return out;
}

}
