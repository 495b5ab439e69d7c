/*
 * Decides where Arabic words lie, which of them vowel-mark features must leave alone, and how
 * words are compared and re-marked. The text functions walk decoded characters with their byte
 * positions, so results can be cut from the original bytes. letter_skeleton folds spellings for
 * matching, and tashkeel_word_spans uses it to find protected words and phrases; mark removal and
 * apply_form_marks both consult those spans. The stricter compare_letter_skeletons ignores vowel
 * marks only and folds nothing. The last two functions read and write the option string.
 */
#include "proof/arabic/tashkeel_text.h"

#include "base/utf8.h"

#include <unicode/uchar.h>

#include <array>

namespace calvera::proof {

namespace {

namespace utf8 = base::utf8;

constexpr char32_t kTatweel = 0x0640;
constexpr char32_t kShadda = 0x0651;
constexpr char32_t kSuperscriptAlef = 0x0670;
// A single code point for a whole word. letter_skeleton spells it out, so a word written with it
// still equals kDivineName.
constexpr char32_t kDivineNameLigature = 0xFDF2;
constexpr char32_t kSallaLigature = 0xFDFA;

struct Char {
    char32_t scalar;
    std::size_t start;
    std::size_t end;
};

// The characters of the text with their byte ranges; an invalid sequence reads as U+FFFD, which
// no rule here treats as part of a word.
std::vector<Char> chars_of(std::string_view text)
{
    std::vector<Char> out;
    out.reserve(text.size() / 2 + 1);
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = utf8::decode(text, at);
        out.push_back({decoded.valid ? decoded.scalar : utf8::kReplacement, at, at + decoded.length});
        at += decoded.length;
    }
    return out;
}

bool in_arabic_block(char32_t c)
{
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0; }

bool is_extended_mark(char32_t c) { return c >= 0x0653 && c <= 0x065F; }
bool is_quranic_mark(char32_t c) { return c >= 0x06D6 && c <= 0x06ED; }

// Marks and the two joiners keep a word open, so U+200C does not split it, while the direction
// marks U+200E and U+200F end it. Arabic digits are not alphabetic and end it as well.
bool is_word_char(char32_t c)
{
    return (is_alphabetic(c) && in_arabic_block(c)) || c == kTatweel || (c >= 0x064B && c <= 0x065F) ||
           c == kSuperscriptAlef || is_quranic_mark(c) || c == 0x200C || c == 0x200D;
}

// The basic alphabet and alef wasla only. A word with an added letter such as peh (U+067E) fails
// passes_form_characters, so compare_letter_skeletons and apply_form_marks both turn it down.
bool is_form_letter(char32_t c) { return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) || c == 0x0671; }

// Ignorable means allowed, not skipped: compare_letter_skeletons still requires a tatweel in the
// word to be in the proposal.
bool is_form_ignorable(char32_t c)
{
    return c == kTatweel || (c >= 0x064B && c <= 0x065F) || c == kSuperscriptAlef || (c >= 0x200C && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Only letters of the comparison set and characters it ignores, with at least one letter.
bool passes_form_characters(std::string_view text)
{
    bool letter = false;
    for (const Char& c : chars_of(text)) {
        if (is_form_letter(c.scalar))
            letter = true;
        else if (!is_form_ignorable(c.scalar))
            return false;
    }
    return letter;
}

bool is_alef_family(char32_t c) { return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627 || c == 0x0671; }

bool whitespace_only(const std::vector<Char>& chars, std::size_t from_byte, std::size_t to_byte)
{
    for (const Char& c : chars) {
        if (c.start >= to_byte)
            break;
        if (c.start >= from_byte && !base::is_unicode_whitespace(c.scalar))
            return false;
    }
    return true;
}

// The phrases never vocalised, word by word in skeleton form, so that the hamza and alef maqsura
// spellings of the document meet them.
constexpr std::array<std::string_view, 4> kBasmala = {"بسم", "الله", "الرحمن", "الرحيم"};
constexpr std::array<std::string_view, 4> kTahlil = {"لا", "اله", "الا", "الله"};
constexpr std::array<std::string_view, 6> kShahada = {"اشهد", "ان", "لا", "اله", "الا", "الله"};
constexpr std::array<std::string_view, 4> kSalla = {"صلي", "الله", "عليه", "وسلم"};
constexpr std::array<std::string_view, 5> kSallaNamed = {"محمد", "صلي", "الله", "عليه", "وسلم"};
constexpr std::array<std::string_view, 3> kRasul = {"محمد", "رسول", "الله"};
// The accusative ends in an extra alef, a letter the skeleton keeps, so it needs its own entry.
constexpr std::array<std::string_view, 3> kRasulAccusative = {"محمدا", "رسول", "الله"};
// Entries are compared with skeletons directly, so a spelling with hamza such as "أكبر" would
// never match here.
constexpr std::array<std::string_view, 2> kTakbir = {"الله", "اكبر"};

struct Phrase {
    const std::string_view* words;
    std::size_t size;
};

template <std::size_t N>
constexpr Phrase phrase(const std::array<std::string_view, N>& words)
{
    return {words.data(), N};
}

// The order is free: a match only sets flags, so overlapping phrases add up.
const std::array<Phrase, 8> kProtectedPhrases = {phrase(kBasmala),   phrase(kTahlil), phrase(kShahada),
                                                 phrase(kSalla),     phrase(kSallaNamed), phrase(kRasul),
                                                 phrase(kRasulAccusative), phrase(kTakbir)};

constexpr std::string_view kDivineName = "الله";
constexpr std::string_view kMuhammad = "محمد";

bool overlaps(const TextRange& a, const TextRange& b) { return a.start < b.end && b.start < a.end; }

bool overlaps_any(const TextRange& range, const std::vector<TextRange>& spans)
{
    for (const TextRange& span : spans) {
        if (overlaps(range, span))
            return true;
    }
    return false;
}

}

// Stops at sukun (U+0652). The combining maddah and hamzas from U+0653 on belong to the spelling,
// so without_vowel_marks keeps them.
bool is_vowel_mark(char32_t c) { return (c >= 0x064B && c <= 0x0652) || c == kSuperscriptAlef; }

std::string without_vowel_marks(std::string_view text)
{
    std::string out;
    for (const Char& c : chars_of(text)) {
        if (!is_vowel_mark(c.scalar))
            out.append(text.substr(c.start, c.end - c.start));
    }
    return out;
}

// Example: "إِلَى" loses its two marks, its alef with hamza becomes bare alef and its alef maqsura
// becomes yeh, giving "الي". Hamza on waw or yeh, teh marbuta and Quranic marks stay as they are.
std::string letter_skeleton(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = utf8::decode(text, at);
        const char32_t c = decoded.scalar;
        const std::string_view bytes = text.substr(at, decoded.length);
        at += decoded.length;
        if (!decoded.valid) {
            out.append(bytes);
            continue;
        }
        if ((c >= 0x064B && c <= 0x065F) || c == kTatweel || c == kSuperscriptAlef || (c >= 0x200C && c <= 0x200F) ||
            (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
            continue;
        // Both digit ranges fold to the same ASCII digit by their offset: U+0663 - U+0660 and
        // U+06F3 - U+06F0 are both 3, written as '3'.
        if (c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0671)
            utf8::append(out, 0x0627);
        else if (c == 0x0649)
            utf8::append(out, 0x064A);
        else if (c == kDivineNameLigature)
            out += kDivineName;
        else if (c >= 0x0660 && c <= 0x0669)
            out += static_cast<char>('0' + (c - 0x0660));
        else if (c >= 0x06F0 && c <= 0x06F9)
            out += static_cast<char>('0' + (c - 0x06F0));
        else
            out.append(bytes);
    }
    return out;
}

std::vector<TextRange> split_tashkeel_words(std::string_view text)
{
    std::vector<TextRange> words;
    std::optional<std::size_t> open;
    for (const Char& c : chars_of(text)) {
        if (is_word_char(c.scalar)) {
            if (!open)
                open = c.start;
        } else if (open) {
            words.push_back({*open, c.start});
            open.reset();
        }
    }
    // A word that runs to the end of the text has no following character to close it.
    if (open)
        words.push_back({*open, text.size()});
    return words;
}

std::vector<TextRange> tashkeel_word_spans(std::string_view text)
{
    const std::vector<TextRange> words = split_tashkeel_words(text);
    if (words.empty())
        return {};
    const std::vector<Char> chars = chars_of(text);
    std::vector<std::string> skeletons;
    skeletons.reserve(words.size());
    // Flags are gathered first and ranges built last, because a phrase can protect a word that the
    // test on single words left out.
    std::vector<bool> protected_word(words.size(), false);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = text.substr(words[i].start, words[i].end - words[i].start);
        skeletons.push_back(letter_skeleton(word));
        bool quranic = false;
        for (const Char& c : chars_of(word))
            quranic = quranic || is_quranic_mark(c.scalar);
        // One Quranic mark protects the whole word. The divine name must be the entire skeleton,
        // so a prefixed "والله" is not caught by this test.
        if (quranic || skeletons[i] == kDivineName) {
            protected_word[i] = true;
        } else if (skeletons[i] == kMuhammad) {
            // "محمد ﷺ": the name before the blessing is kept with it.
            for (const Char& c : chars) {
                // The first character after the name that is not white space decides: "محمد ﷺ" is
                // kept, while in "محمد، ﷺ" the comma comes first and this rule does not apply.
                if (c.start < words[i].end || base::is_unicode_whitespace(c.scalar))
                    continue;
                protected_word[i] = c.scalar == kSallaLigature;
                break;
            }
        }
    }
    for (const Phrase& phrase : kProtectedPhrases) {
        if (phrase.size > words.size())
            continue;
        for (std::size_t start = 0; start + phrase.size <= words.size(); ++start) {
            bool match = true;
            for (std::size_t k = 0; k < phrase.size && match; ++k) {
                // The k == 0 test comes first so that no word before the phrase is consulted,
                // which at start 0 would index out of range. Punctuation between two words breaks
                // the phrase.
                match = skeletons[start + k] == phrase.words[k] &&
                        (k == 0 || whitespace_only(chars, words[start + k - 1].end, words[start + k].start));
            }
            if (match) {
                for (std::size_t k = 0; k < phrase.size; ++k)
                    protected_word[start + k] = true;
            }
        }
    }
    std::vector<TextRange> spans;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!protected_word[i])
            continue;
        // When the previous word is protected, spans.back() ends with it, so this word can be
        // joined on: the four words of the basmala give one range.
        if (i > 0 && protected_word[i - 1] && !spans.empty() &&
            whitespace_only(chars, spans.back().end, words[i].start)) {
            spans.back().end = words[i].end;
        } else {
            spans.push_back(words[i]);
        }
    }
    return spans;
}

std::vector<TextRange> tashkeel_mark_removal_ranges(std::string_view text, bool keep_shadda)
{
    const std::vector<TextRange> kept = tashkeel_word_spans(text);
    std::vector<TextRange> ranges;
    // Set by the last character that is not a mark, so stacked marks all see the same letter. A
    // mark at the start of the text or after a Latin letter is left in place.
    bool after_letter = false;
    for (const Char& c : chars_of(text)) {
        if (is_vowel_mark(c.scalar)) {
            if ((keep_shadda && c.scalar == kShadda) || !after_letter)
                continue;
            const TextRange mark{c.start, c.end};
            if (overlaps_any(mark, kept))
                continue;
            // With two-byte characters, beh, shadda, fatha from byte 0 gives [2, 6); when the
            // shadda is kept, only [4, 6).
            if (!ranges.empty() && ranges.back().end == mark.start)
                ranges.back().end = mark.end;
            else
                ranges.push_back(mark);
        } else if (is_quranic_mark(c.scalar) || is_extended_mark(c.scalar)) {
            continue;
        } else {
            after_letter = is_alphabetic(c.scalar) && in_arabic_block(c.scalar);
        }
    }
    return ranges;
}

bool compare_letter_skeletons(std::string_view word, std::string_view proposed)
{
    if (word == proposed)
        return false;
    const std::size_t word_chars = utf8::scalar_count(word);
    const std::size_t proposed_chars = utf8::scalar_count(proposed);
    if (word_chars == 0 || proposed_chars == 0 || word_chars > 40 || proposed_chars > 48)
        return false;
    if (!passes_form_characters(word) || !passes_form_characters(proposed))
        return false;
    // Alef forms are not folded here, unlike in letter_skeleton: "ان" and "أَن" share a skeleton
    // but fail, since the letter itself would change.
    return without_vowel_marks(word) == without_vowel_marks(proposed);
}

std::optional<std::string> apply_form_marks(std::string_view word, std::string_view proposed)
{
    const std::size_t word_chars = utf8::scalar_count(word);
    if (word_chars == 0 || word_chars > 40 || utf8::scalar_count(proposed) > 56)
        return std::nullopt;
    // The word is seen without its neighbours, so one protected only as part of a phrase, such as
    // "رسول", passes this test.
    if (!passes_form_characters(word) || !tashkeel_word_spans(word).empty())
        return std::nullopt;
    std::vector<std::string_view> pieces;
    std::optional<std::size_t> open;
    for (const Char& c : chars_of(proposed)) {
        if (base::is_unicode_whitespace(c.scalar)) {
            if (open)
                pieces.push_back(proposed.substr(*open, c.start - *open));
            open.reset();
        } else if (!open) {
            open = c.start;
        }
    }
    if (open)
        pieces.push_back(proposed.substr(*open));
    std::string candidate;
    if (pieces.size() == 1) {
        candidate = pieces[0];
    } else if (pieces.size() == 2) {
        static constexpr std::array<std::string_view, 5> kProclitics = {"و", "ف", "ب", "ك", "ل"};
        // The skeleton drops the marks, so "وَ" is recognised as "و".
        const std::string first = letter_skeleton(pieces[0]);
        bool proclitic = false;
        for (std::string_view letter : kProclitics)
            proclitic = proclitic || first == letter;
        if (!proclitic)
            return std::nullopt;
        candidate = std::string(pieces[0]) + std::string(pieces[1]);
    } else {
        return std::nullopt;
    }
    if (!passes_form_characters(candidate))
        return std::nullopt;
    // The word's own vowel marks are left out, because the proposal's marks replace them. Tatweel
    // and joiners stay and must be matched like letters.
    std::vector<Char> word_bases;
    for (const Char& c : chars_of(word)) {
        if (!is_vowel_mark(c.scalar))
            word_bases.push_back(c);
    }
    const std::vector<Char> candidate_chars = chars_of(candidate);
    std::size_t base = 0;
    for (const Char& c : candidate_chars) {
        if (is_vowel_mark(c.scalar))
            continue;
        if (base >= word_bases.size())
            return std::nullopt;
        const char32_t own = word_bases[base++].scalar;
        // Any alef form may stand for another, since the output takes the document's letter
        // anyway. Other characters must be equal.
        if (own != c.scalar && !(is_alef_family(own) && is_alef_family(c.scalar)))
            return std::nullopt;
    }
    if (base != word_bases.size())
        return std::nullopt;
    std::string out;
    // The first pass matched the letters one to one, so base stays in range here. Word "أن" with
    // proposal "اَنّ" gives "أَنّ": the hamza from the word, fatha and shadda from the proposal.
    base = 0;
    for (const Char& c : candidate_chars) {
        if (is_vowel_mark(c.scalar)) {
            out.append(candidate, c.start, c.end - c.start);
        } else {
            const Char& own = word_bases[base++];
            out.append(word.substr(own.start, own.end - own.start));
        }
    }
    return out;
}

bool is_learnable_form(std::string_view text) { return passes_form_characters(text); }

TashkeelOptions parse_tashkeel_options(std::string_view value)
{
    TashkeelOptions options;
    std::size_t from = 0;
    while (true) {
        const std::size_t cut = value.find(';', from);
        const std::string_view piece =
            base::trim_whitespace(value.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from));
        if (const std::size_t equals = piece.find('='); equals != std::string_view::npos) {
            const std::string_view key = piece.substr(0, equals);
            // White space is trimmed after the '=' but not before it: "keepShadda= 1" turns the
            // flag on, while "keepShadda =1" matches no key. A value such as "true" or "01" turns
            // it off.
            const bool on = base::trim_whitespace(piece.substr(equals + 1)) == "1";
            if (key == "keepShadda")
                options.keep_shadda = on;
            else if (key == "caseEndings")
                options.case_endings = on;
        }
        if (cut == std::string_view::npos)
            break;
        from = cut + 1;
    }
    return options;
}

// Writes both flags each time under the key names parse_tashkeel_options looks for, so parsing the
// result gives the same options back.
std::string tashkeel_options_value(const TashkeelOptions& options)
{
    std::string out = "keepShadda=";
    out += options.keep_shadda ? '1' : '0';
    out += ";caseEndings=";
    out += options.case_endings ? '1' : '0';
    return out;
}

}
