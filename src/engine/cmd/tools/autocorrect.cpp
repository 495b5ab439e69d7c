/*
 * Corrects the word just finished in front of the caret and manages the lists this works from. The
 * passes run in a fixed order on one word: letter case, replacement from the lists, and then an
 * ordinal, a link or a capital first letter, with the offsets and the session's caret adjusted
 * after each replacement. The options command edits the same preferences in the session. The
 * lookups combine them with the built-in tables on each call, so a change holds from the next
 * correction on.
 */
#include "engine/cmd/tools/autocorrect.h"

#include "base/debug_quoted.h"
#include "base/try.h"
#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/availability.h"
#include "engine/session.h"

#include <fmt/format.h>

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>

namespace calvera::engine {

namespace {

// Words and symbols share this table, and is_word tells them apart, because the words are left out
// for some languages. The keys are lower case, which lets autocorrect_lookup find them for a
// capitalized word too.
constexpr std::array<BuiltinCorrection, 41> kCorrections = {{
    {"teh", "the"},           {"adn", "and"},
    {"recieve", "receive"},   {"recieved", "received"},
    {"seperate", "separate"}, {"definately", "definitely"},
    {"occured", "occurred"},  {"untill", "until"},
    {"wich", "which"},        {"becuase", "because"},
    {"thier", "their"},       {"alot", "a lot"},
    {"accomodate", "accommodate"}, {"acheive", "achieve"},
    {"beleive", "believe"},   {"calender", "calendar"},
    {"goverment", "government"}, {"tommorow", "tomorrow"},
    {"wierd", "weird"},       {"i", "I"},
    {"dont", "don't"},        {"cant", "can't"},
    {"wont", "won't"},        {"didnt", "didn't"},
    {"doesnt", "doesn't"},    {"isnt", "isn't"},
    {"(c)", "\u00A9"},        {"(r)", "\u00AE"},
    {"(tm)", "\u2122"},       {"...", "\u2026"},
    {"->", "\u2192"},         {"<-", "\u2190"},
    {"=>", "\u21D2"},         {":)", "\u263A"},
    {":-)", "\u263A"},        {":(", "\u2639"},
    {":-(", "\u2639"},        {":|", "\U0001F610"},
    {"1/2", "\u00BD"},        {"1/4", "\u00BC"},
    {"3/4", "\u00BE"},
}};

// Lower case, because ends_sentence looks up a lower-cased token.
constexpr std::array<std::string_view, 24> kExceptions = {
    "e.g.", "i.e.", "etc.", "vs.", "cf.",  "mr.", "mrs.", "ms.", "dr.", "st.",  "no.",  "approx.",
    "fig.", "p.",   "pp.",  "jr.", "sr.",  "ca.", "inc.", "ltd.", "co.", "vol.", "a.m.", "p.m.",
};

// Words that correct_case would otherwise change, such as "CDs" to "Cds".
constexpr std::array<std::string_view, 10> kTwoCapitalWords = {"CDs", "IDs", "PCs", "TVs", "DJs",
                                                               "GBs", "KBs", "MBs", "TBs", "VMs"};
// The same for the caps lock pattern, which would turn "iSCSI" into "Iscsi".
constexpr std::array<std::string_view, 9> kCapsLockWords = {"eSATA", "iSCSI", "mRNA", "tRNA", "rRNA",
                                                            "cDNA",  "eSIM",  "vCPU", "iOS"};
// Each of these has its replacement in kCorrections. None is the ending of another, so the order
// of the search does not matter.
constexpr std::array<std::string_view, 5> kEmoticonEndings = {":-)", ":-(", ":)", ":(", ":|"};
constexpr std::array<std::string_view, 7> kDayNames = {"monday", "tuesday", "wednesday", "thursday",
                                                       "friday", "saturday", "sunday"};

// ASCII is settled by range. No character from U+0080 to U+00A9 is a letter, so ICU is asked only
// above that.
bool is_letter(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c > 0xA9 && u_isalpha(static_cast<UChar32>(c)));
}
bool is_upper(char32_t c) { return (c >= U'A' && c <= U'Z') || (c > 0xBF && u_isupper(static_cast<UChar32>(c))); }
bool is_lower(char32_t c) { return (c >= U'a' && c <= U'z') || (c > 0xA9 && u_islower(static_cast<UChar32>(c))); }

// A correction's `from` that is a word: a letter, and nothing but letters and apostrophes.
bool is_word(std::string_view text)
{
    // The flag keeps an empty text, or one of apostrophes alone, from passing as a word. "don't"
    // passes, while "(c)" fails at its first character.
    bool letter = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const char32_t c = d.scalar;
        const bool alpha = (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
                           (c >= 0xAA && u_isalpha(static_cast<UChar32>(c)));
        if (alpha)
            letter = true;
        else if (c != U'\'')
            return false;
        i += d.length;
    }
    return letter;
}

bool is_fraction(std::string_view from) { return from == "1/2" || from == "1/4" || from == "3/4"; }

// Each item is viewed as a string_view, so the same search serves the constant tables and the
// user's vectors of strings.
template <typename List>
bool contains(const List& list, std::string_view text)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& item) { return std::string_view(item) == text; });
}

using CaseMapFn = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// Tells the ASCII path of case_map which way to map, as the ICU function pointer serves only the
// other path.
enum class CaseTarget : std::uint8_t { Upper, Lower };

// Maps pure ASCII by itself and anything else through ICU. When ICU fails the text comes back
// unchanged, so callers have no error to handle.
std::string case_map(std::string_view text, CaseMapFn fn, CaseTarget target)
{
    if (text.empty())
        return {};
    // ASCII letters map alone in the root locale, and the case commands map text a character at a
    // time: most calls need no ICU at all.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(text);
        for (char& c : out)
            c = target == CaseTarget::Upper ? base::ascii_upper(c) : base::ascii_lower(c);
        return out;
    }
    // Opening a case map costs more than mapping a word with it, so each thread keeps one.
    thread_local std::unique_ptr<UCaseMap, void (*)(UCaseMap*)> map(nullptr, ucasemap_close);
    UErrorCode status = U_ZERO_ERROR;
    if (!map) {
        map.reset(ucasemap_open("", 0, &status));
        // After a failed open the pointer stays empty, and the next call on this thread tries
        // again.
        if (U_FAILURE(status)) {
            map.reset();
            return std::string(text);
        }
    }
    // Mapping can lengthen text, so the buffer has headroom: a 10-byte word gets 10 + 5 + 8 = 23
    // bytes. If that is too little, ICU reports the length it needs and the second call gets
    // exactly that.
    std::string out(text.size() + text.size() / 2 + 8, '\0');
    status = U_ZERO_ERROR;
    auto length = fn(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                     static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(length), '\0');
        status = U_ZERO_ERROR;
        length = fn(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                    static_cast<int32_t>(text.size()), &status);
    }
    if (U_FAILURE(status))
        return std::string(text);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// The text with its first character upper-cased, when that character is a lower-case letter.
std::string with_first_upper(std::string_view text)
{
    if (text.empty())
        return {};
    const auto first = base::utf8::decode(text, 0);
    if (!is_lower(first.scalar))
        return std::string(text);
    // The rest is copied as it is, so "a lot" becomes "A lot".
    return utf8_upper(text.substr(0, first.length)) + std::string(text.substr(first.length));
}

}

std::string utf8_upper(std::string_view text) { return case_map(text, ucasemap_utf8ToUpper, CaseTarget::Upper); }
std::string utf8_lower(std::string_view text) { return case_map(text, ucasemap_utf8ToLower, CaseTarget::Lower); }

// Searches the user's entries first and then the built-in ones. A user's entry must match in case
// and applies whatever the language; a built-in one is also found for a word that starts with a
// capital. Returns nothing when no entry applies.
std::optional<std::string> autocorrect_lookup(const AutoCorrectPrefs& prefs, std::string_view word,
                                              bool include_words)
{
    for (const auto& [from, to] : prefs.entries) {
        if (from == word)
            return to;
    }
    std::optional<std::string> lowered;
    for (const auto& correction : kCorrections) {
        // Only word entries depend on the language; symbols such as "->" are tried either way.
        if (!include_words && is_word(correction.from))
            continue;
        if (contains(prefs.removed, correction.from))
            continue;
        // A user's entry hides the built-in one with the same key altogether, for capitalized
        // forms too.
        if (std::any_of(prefs.entries.begin(), prefs.entries.end(),
                        [&](const AutoCorrectEntry& entry) { return entry.first == correction.from; }))
            continue;
        if (!prefs.fractions && is_fraction(correction.from))
            continue;
        if (word == correction.from)
            return std::string(correction.to);
        if (utf8_lower(correction.from) != correction.from || word.empty())
            continue;
        // Mapped on first need and kept for the entries still to be tried.
        if (!lowered)
            lowered = utf8_lower(word);
        // "Teh" lowers to "teh" and starts with a capital, so it gives "The". "TEH" gives "The" as
        // well, because only the first letter of the replacement is raised. "tEH" starts with a
        // small letter and does not match.
        if (*lowered == correction.from && is_upper(base::utf8::decode(word, 0).scalar))
            return with_first_upper(correction.to);
    }
    return std::nullopt;
}

// Joins the built-in abbreviations that were not removed with the user's own, all in lower case
// for ends_sentence. The set drops duplicates and leaves the result sorted.
std::vector<std::string> effective_autocorrect_exceptions(const AutoCorrectPrefs& prefs)
{
    std::set<std::string> out;
    for (auto exception : kExceptions) {
        const bool removed = std::any_of(prefs.exceptionsRemoved.begin(), prefs.exceptionsRemoved.end(),
                                         [&](const std::string& r) { return base::equals_ignore_ascii_case(r, exception); });
        if (!removed)
            out.insert(std::string(exception));
    }
    for (const auto& exception : prefs.exceptions)
        out.insert(utf8_lower(exception));
    return {out.begin(), out.end()};
}

// Merges the built-in entries still switched on with the user's, sorted by key without regard to
// case and then by the exact key. The sort is stable, so for a key in both lists the built-in
// entry comes first.
std::vector<std::pair<std::string, std::string>> effective_autocorrect_entries(const AutoCorrectPrefs& prefs)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& correction : kCorrections) {
        if (!contains(prefs.removed, correction.from))
            out.emplace_back(correction.from, correction.to);
    }
    out.insert(out.end(), prefs.entries.begin(), prefs.entries.end());
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const auto la = utf8_lower(a.first);
        const auto lb = utf8_lower(b.first);
        return la != lb ? la < lb : a.first < b.first;
    });
    return out;
}

namespace {

// Keeps the first of equal items and the order of the rest. The set stores a copy, which leaves
// the item itself free to be moved into the new list.
template <typename T>
void dedupe(std::vector<T>& list)
{
    std::set<T> seen;
    std::vector<T> kept;
    for (auto& item : list) {
        if (seen.insert(item).second)
            kept.push_back(std::move(item));
    }
    list = std::move(kept);
}

}

AutoCorrectPrefs sanitize_autocorrect_prefs(AutoCorrectPrefs prefs)
{
    // Two entries are duplicates only when key and replacement both agree. Of two with the same
    // key but different replacements both stay, and autocorrect_lookup uses the earlier.
    dedupe(prefs.entries);
    // Cut after the duplicates are gone, so that they take up no places; what is lost is the end
    // of the list.
    if (prefs.entries.size() > kMaxAutoCorrectEntries)
        prefs.entries.resize(kMaxAutoCorrectEntries);
    dedupe(prefs.removed);
    dedupe(prefs.exceptions);
    dedupe(prefs.exceptionsRemoved);
    dedupe(prefs.initialCapsExceptions);
    return prefs;
}

// Takes the last two bytes as the suffix and requires digits in front of it. The last digit
// chooses the suffix unless the tens digit is 1: "21st" and "112th" pass, "11st" and "21th" do
// not. The suffix must be in lower case.
bool is_english_ordinal(std::string_view text)
{
    // Leaves at least one digit in front of the suffix, which digits.back() below relies on.
    if (text.size() < 3)
        return false;
    const std::string_view digits = text.substr(0, text.size() - 2);
    const std::string_view suffix = text.substr(text.size() - 2);
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int last = digits.back() - '0';
    const int tens = digits.size() >= 2 ? digits[digits.size() - 2] - '0' : 0;
    std::string_view expected = "th";
    if (tens != 1) {
        if (last == 1)
            expected = "st";
        else if (last == 2)
            expected = "nd";
        else if (last == 3)
            expected = "rd";
    }
    return suffix == expected;
}

namespace {

bool is_white(char32_t c) { return base::is_unicode_whitespace(c); }

// Straight quotes count as opening and as closing signs, since the character alone does not tell
// which it is.
bool is_opening(char32_t c) { return c == U'"' || c == U'\'' || c == 0x201C || c == 0x2018 || c == U'(' || c == U'['; }
bool is_closing(char32_t c) { return c == U'"' || c == U'\'' || c == 0x201D || c == 0x2019 || c == U')' || c == U']'; }

// The text must not be empty; the callers test that first.
char32_t last_char(std::string_view text) { return base::utf8::decode(text, base::utf8::prev_boundary(text, text.size())).scalar; }

std::string_view trim_end_white(std::string_view text)
{
    while (!text.empty() && is_white(last_char(text)))
        text = text.substr(0, base::utf8::prev_boundary(text, text.size()));
    return text;
}

std::size_t char_count(std::string_view text) { return base::utf8::scalar_count(text); }

}

// Tells whether a word that follows `before` starts a sentence. Nothing but white space in front
// counts as a start. Otherwise there must be a full stop, exclamation or question mark, perhaps
// with closing signs after it, then white space, and the token with the mark must not be an
// exception: `He left." ` gives true, "see e.g. " gives false.
bool ends_sentence(std::string_view before, const std::vector<std::string>& exceptions)
{
    std::string_view text = trim_end_white(before);
    if (text.empty())
        return true;
    // Nothing was trimmed, so no white space separates the word from what precedes it.
    if (text.size() == before.size())
        return false;
    while (!text.empty() && is_closing(last_char(text)))
        text = text.substr(0, base::utf8::prev_boundary(text, text.size()));
    if (text.empty())
        return false;
    const char32_t end = last_char(text);
    if (end != U'.' && end != U'!' && end != U'?')
        return false;
    // Dots in a row are read as an ellipsis, after which a sentence may go on.
    if (text.ends_with(".."))
        return false;
    // Finds the last token, back to the white space before it, for the tests of initials and
    // abbreviations.
    std::size_t start = text.size();
    while (start > 0) {
        const auto back = base::utf8::prev_boundary(text, start);
        if (is_white(base::utf8::decode(text, back).scalar))
            break;
        start = back;
    }
    std::string_view token = text.substr(start);
    // Without its opening signs "(e.g." is found among the exceptions as "e.g.".
    while (!token.empty() && is_opening(base::utf8::decode(token, 0).scalar))
        token.remove_prefix(base::utf8::decode(token, 0).length);
    // A single capital with its mark, as in "J.", is taken for an initial.
    if (char_count(token) == 2 && is_upper(base::utf8::decode(token, 0).scalar))
        return false;
    const std::string lowered = utf8_lower(token);
    return std::none_of(exceptions.begin(), exceptions.end(), [&](const std::string& e) { return e == lowered; });
}

namespace {

bool is_trigger(char32_t c)
{
    return c == U' ' || c == U',' || c == U'.' || c == U';' || c == U':' || c == U'!' || c == U'?';
}

// Decides whether the built-in word entries suit the text at the offset. The language comes from
// the resolved formatting there, or else from the style sheet's default, and only its primary part
// counts: "fr-CA" and "fr_CA" both give "fr". Text with no language, or with one not listed, gets
// the word entries.
bool include_words_at(const Session& session, const doc::Paragraph& paragraph, std::uint64_t offset)
{
    const auto style = doc::paragraph_style_id(paragraph.props());
    const auto format = doc::resolve_char_style(*session.document.styles, style, nullptr,
                                                doc::char_props_at(paragraph, offset));
    std::string tag = format.lang ? std::string(*format.lang) : std::string();
    if (tag.empty() && session.document.styles->defaultChr.lang)
        tag = std::string(*session.document.styles->defaultChr.lang);
    const std::string primary = base::to_ascii_lower(std::string_view(tag).substr(0, tag.find_first_of("-_")));
    static constexpr std::array<std::string_view, 20> kOtherLanguages = {
        "ar", "fa", "he", "ur", "fr", "de", "es", "it", "pt", "nl", "ru", "tr", "pl", "sv", "da", "nb", "fi",
        "el", "cs", "hu"};
    return !contains(kOtherLanguages, primary);
}

bool may_capitalize(std::string_view piece)
{
    return !piece.empty() && is_lower(base::utf8::decode(piece, 0).scalar);
}

// The word being corrected: [start, end) of the paragraph text, the caret after the trigger.
struct WordEdit {
    Session& session;
    doc::StoryRef story;
    doc::BlockPath path;
    // Byte offsets into the paragraph text. `start` stays fixed, while replace shifts `end` and
    // `caret` by the change in length. That holds only for edits inside the word, which ends at or
    // before the caret.
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t caret = 0;

    [[nodiscard]] Result<doc::Paragraph*> paragraph() { return doc::paragraph_mut_at(session.document, story, path); }

    // Read from the document on each call, so it shows the word as the last edit left it. It is
    // empty when the paragraph cannot be found.
    [[nodiscard]] std::string text()
    {
        const auto* p = doc::paragraph_at(session.document, story, path);
        return p ? p->text().substr(start, end - start) : std::string();
    }

    // Replaces [a, b) (offsets into the paragraph) by the text, with the properties of what it replaces.
    [[nodiscard]] Result<void> replace(std::uint64_t a, std::uint64_t b, std::string_view with)
    {
        auto* target = TRY(paragraph());
        // The properties are read before the deletion, while the text they belong to is still
        // there.
        const doc::CharProps props = run_props_holding(*target, a);
        if (auto deleted = doc::delete_in_paragraph(*target, a, b); !deleted)
            return tl::make_unexpected(command_error_from_doc(deleted.error()));
        if (auto inserted = doc::insert_text_in_paragraph(*target, a, with, props); !inserted)
            return tl::make_unexpected(command_error_from_doc(inserted.error()));
        // Signed, because a replacement may be shorter. "(tm)" has 4 bytes and U+2122 has 3, so
        // the delta is -1, and an end of 10 with the caret at 11 become 9 and 10.
        const auto delta = static_cast<std::int64_t>(with.size()) - static_cast<std::int64_t>(b - a);
        end = static_cast<std::uint64_t>(static_cast<std::int64_t>(end) + delta);
        caret = static_cast<std::uint64_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(caret) + delta));
        // Set after each edit, so the selection matches the text even if a later pass fails.
        session.selection = selection_caret(doc::Pos{story, path, caret});
        return {};
    }
};

// TWo INitial CApitals and cAPS LOCK.
[[nodiscard]] Result<void> correct_case(WordEdit& word, const AutoCorrectPrefs& prefs)
{
    const std::string text = word.text();
    // Quotes and brackets around the word are set aside, so "(THe)" is judged as "THe". If what
    // remains holds anything but letters, or fewer than three of them, the word is left alone.
    std::size_t core_start = 0;
    while (core_start < text.size() && is_opening(base::utf8::decode(text, core_start).scalar))
        core_start += base::utf8::decode(text, core_start).length;
    std::size_t core_end = text.size();
    while (core_end > core_start && is_closing(last_char(std::string_view(text).substr(0, core_end))))
        core_end = base::utf8::prev_boundary(text, core_end);
    const std::string_view core = std::string_view(text).substr(core_start, core_end - core_start);
    std::vector<char32_t> chars;
    for (std::size_t i = 0; i < core.size();) {
        const auto d = base::utf8::decode(core, i);
        if (!is_letter(d.scalar))
            return {};
        chars.push_back(d.scalar);
        i += d.length;
    }
    if (chars.size() < 3)
        return {};
    // The first two letters and the rest decide the case: "THe" becomes "The" and "hELLO" becomes
    // "Hello", while "HELLO" fits neither pattern and stays.
    const bool rest_lower = std::all_of(chars.begin() + 2, chars.end(), is_lower);
    const bool rest_upper = std::all_of(chars.begin() + 2, chars.end(), is_upper);
    std::string fixed;
    if (prefs.twoInitialCaps && is_upper(chars[0]) && is_upper(chars[1]) && rest_lower) {
        // Compared without the signs around the word but with its case, so "(IDs)" is kept.
        if (contains(kTwoCapitalWords, core) || contains(prefs.initialCapsExceptions, core))
            return {};
        const std::size_t first = base::utf8::decode(core, 0).length;
        const std::size_t second = base::utf8::decode(core, first).length;
        fixed = std::string(core.substr(0, first)) + utf8_lower(core.substr(first, second)) +
                std::string(core.substr(first + second));
    } else if (prefs.capsLock && is_lower(chars[0]) && is_upper(chars[1]) && rest_upper) {
        if (contains(kCapsLockWords, core))
            return {};
        const std::size_t first = base::utf8::decode(core, 0).length;
        fixed = utf8_upper(core.substr(0, first)) + utf8_lower(core.substr(first));
    } else {
        return {};
    }
    if (fixed == core)
        return {};
    // Only the characters that differ are rewritten, so the others keep their runs.
    std::size_t common_front = 0;
    // For "THe" and "The" the common front is "T", and the remaining two bytes are replaced by
    // "he".
    while (common_front < fixed.size() && common_front < core.size() && fixed[common_front] == core[common_front])
        ++common_front;
    // Different characters can share their first byte in UTF-8, as É and é do. Moving back to a
    // boundary keeps the replacement from starting inside a character.
    while (common_front > 0 && !base::utf8::is_char_boundary(core, common_front))
        --common_front;
    // Turns offsets within the core into paragraph offsets, past the opening signs that were set
    // aside.
    const std::uint64_t base_offset = word.start + core_start;
    TRY(word.replace(base_offset + common_front, base_offset + core.size(), std::string_view(fixed).substr(common_front)));
    return {};
}

// Tries the whole word first, then three dots at its end, then an emoticon at its end, and stops
// at the first that fits. "wait..." is not in the lists as a whole, but its dots become an
// ellipsis.
[[nodiscard]] Result<void> replace_from_list(WordEdit& word, const AutoCorrectPrefs& prefs, bool include_words)
{
    const std::string text = word.text();
    if (auto replacement = autocorrect_lookup(prefs, text, include_words)) {
        TRY(word.replace(word.start, word.end, *replacement));
        return {};
    }
    // Needs a byte in front of the dots; "..." on its own is left to the lookup above.
    if (text.size() >= 4 && text.ends_with("...")) {
        TRY(word.replace(word.end - 3, word.end, "\u2026"));
        return {};
    }
    for (auto ending : kEmoticonEndings) {
        if (text.size() > ending.size() && text.ends_with(ending)) {
            for (const auto& correction : kCorrections) {
                if (correction.from == ending) {
                    TRY(word.replace(word.end - ending.size(), word.end, correction.to));
                    return {};
                }
            }
        }
    }
    return {};
}

constexpr std::array<std::string_view, 12> kLinkTail = {".", ",", ";", ":", "!", "?", ")", "]", "\"", "'",
                                                        "\u201D", "\u2019"};

}

// Corrects the word in front of the caret. In the Typed form the character before the caret must
// be a trigger and is not part of the word; otherwise the word reaches up to the caret. Having
// nothing to correct is no error. After the case and list passes comes at most one of the ordinal,
// link and capital steps, since the first two return when they apply.
Result<void> autocorrect_at_caret(Session& session, AutoCorrectForm form)
{
    const AutoCorrectPrefs prefs = session.options.autocorrect;
    if (!prefs.enabled)
        return {};
    const doc::Pos caret = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, caret.story, caret.path);
    // The text is decoded backwards from the caret, so there must be a character in front of it
    // and the caret must not stand inside one.
    if (!paragraph || caret.off == 0 || caret.off > paragraph->text().size() ||
        !base::utf8::is_char_boundary(paragraph->text(), caret.off))
        return {};
    const std::string_view text = paragraph->text();
    std::uint64_t word_end = caret.off;
    char32_t trigger = U'\n';
    if (form == AutoCorrectForm::Typed) {
        const auto back = base::utf8::prev_boundary(text, caret.off);
        trigger = base::utf8::decode(text, back).scalar;
        if (!is_trigger(trigger))
            return {};
        word_end = back;
    }
    // The word reaches back to white space, not just to the last letter, so "1/2" and "(c)" arrive
    // in one piece.
    std::uint64_t word_start = word_end;
    while (word_start > 0) {
        const auto back = base::utf8::prev_boundary(text, word_start);
        if (is_white(base::utf8::decode(text, back).scalar))
            break;
        word_start = back;
    }
    if (word_start == word_end)
        return {};
    // Everything needed from the paragraph is taken before the first edit, since `text` points
    // into the string the passes change. `before` is a copy for that reason, and it stays true
    // because the edits begin at the word's start or later.
    const bool include_words = include_words_at(session, *paragraph, word_start);
    const bool in_cell = doc::table_path_of(caret.path).has_value();
    const std::string before(text.substr(0, word_start));

    WordEdit word{session, caret.story, caret.path, word_start, word_end, caret.off};
    // Case goes first because the lookup depends on it: "tEH" matches no entry, but corrected to
    // "Teh" it is then replaced by "The".
    if (prefs.twoInitialCaps || prefs.capsLock)
        TRY(correct_case(word, prefs));
    if (prefs.replaceText)
        TRY(replace_from_list(word, prefs, include_words));

    // Read again, because either pass may have changed the word and its length.
    const std::string current = word.text();
    // Only the suffix is raised: for "21st" ending at offset 10 that is the range from 8 to 10. An
    // ordinal starts with a digit, so there is no letter left to capitalize.
    if (prefs.ordinals && is_english_ordinal(current)) {
        auto* target = TRY(word.paragraph());
        auto applied = doc::apply_char_props(*target, word.end - 2, word.end,
                                             [](doc::CharProps& props) { props.vertAlign = doc::VertAlign::Superscript; });
        if (!applied)
            return tl::make_unexpected(command_error_from_doc(applied.error()));
        return {};
    }
    if (prefs.links && current.size() > 8 &&
        (current.starts_with("http://") || current.starts_with("https://") || current.starts_with("www."))) {
        std::string_view address = current;
        bool trimmed = true;
        // Takes one sign off the end per round until a round finds none: an address ending in ")."
        // loses the dot and then the bracket. The signs stay in the text, outside the link.
        while (trimmed && !address.empty()) {
            trimmed = false;
            for (auto tail : kLinkTail) {
                if (address.ends_with(tail)) {
                    address.remove_suffix(tail.size());
                    trimmed = true;
                    break;
                }
            }
        }
        // Only the link's target gets the scheme; the text in the paragraph stays as it was typed.
        const std::string target_address = address.starts_with("www.") ? "http://" + std::string(address)
                                                                        : std::string(address);
        auto* target = TRY(word.paragraph());
        // Taken before the link is applied and stored without one as the typing properties, so
        // that typing goes on in the word's formatting but outside the link.
        doc::CharProps first_props = run_props_holding(*target, word.start);
        auto applied = doc::apply_char_props(*target, word.start, word.start + address.size(),
                                             [&](doc::CharProps& props) { props.link = base::OptStr(target_address); });
        if (!applied)
            return tl::make_unexpected(command_error_from_doc(applied.error()));
        first_props.link.reset();
        session.typing_props = std::move(first_props);
        return {};
    }

    const std::string_view trimmed_before = base::trim_whitespace(before);
    // The first word of a paragraph in a table cell follows capCells. Any other word, including
    // one that starts a later sentence in a cell, follows capSentences.
    const bool governing = trimmed_before.empty() && in_cell ? prefs.capCells : prefs.capSentences;
    // The list pass can bring a space into the word: "alot" has become "a lot" by now, and the
    // piece to judge is "a".
    const auto piece_end = std::find_if(current.begin(), current.end(), [](char c) { return c == ' ' || c == '\t'; });
    const std::string_view piece(current.data(), static_cast<std::size_t>(piece_end - current.begin()));
    bool capitalize = false;
    if (governing && ends_sentence(before, effective_autocorrect_exceptions(prefs)))
        capitalize = may_capitalize(piece);
    // The names run from 6 bytes ("monday") to 9 ("wednesday"), so other lengths skip the search.
    // A day gets its capital anywhere in a sentence, and only when it is written wholly in lower
    // case.
    if (prefs.capDays && piece.size() >= 6 && piece.size() <= 9 && contains(kDayNames, piece))
        capitalize = true;
    (void)trigger;
    if (capitalize && !current.empty()) {
        const auto first = base::utf8::decode(current, 0);
        if (is_lower(first.scalar)) {
            const std::string upper = utf8_upper(std::string_view(current).substr(0, first.length));
            // Replaces the first character alone, so the rest of the word keeps its formatting.
            TRY(word.replace(word.start, word.start + first.length, upper));
        }
    }
    return {};
}

namespace {

// These limits count characters, not bytes, so accented letters use up no more of them than plain
// ones.
constexpr std::size_t kMaxFromChars = 255;
constexpr std::size_t kMaxToChars = 2000;
constexpr std::size_t kMaxExceptionChars = 255;

// Ties a JSON key to the switch it stands for, so that reading the parameters and listing the
// state go through the same table.
struct OptionKey {
    std::string_view key;
    bool AutoCorrectPrefs::*member;
};

// In the order the result lists them.
constexpr std::array<OptionKey, 15> kOptionKeys = {{
    {"enabled", &AutoCorrectPrefs::enabled},
    {"replaceText", &AutoCorrectPrefs::replaceText},
    {"twoInitialCaps", &AutoCorrectPrefs::twoInitialCaps},
    {"capSentences", &AutoCorrectPrefs::capSentences},
    {"capCells", &AutoCorrectPrefs::capCells},
    {"capDays", &AutoCorrectPrefs::capDays},
    {"capsLock", &AutoCorrectPrefs::capsLock},
    {"smartQuotes", &AutoCorrectPrefs::smartQuotes},
    {"fractions", &AutoCorrectPrefs::fractions},
    {"ordinals", &AutoCorrectPrefs::ordinals},
    {"dashes", &AutoCorrectPrefs::dashes},
    {"links", &AutoCorrectPrefs::links},
    {"bullets", &AutoCorrectPrefs::bullets},
    {"numbering", &AutoCorrectPrefs::numbering},
    {"borderLines", &AutoCorrectPrefs::borderLines},
}};

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool has_white_space(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = base::utf8::decode(text, i);
        if (base::is_unicode_whitespace(decoded.scalar))
            return true;
        // A decoded length of 0 still moves on by a byte, so the loop cannot stand still.
        i += decoded.length == 0 ? 1 : decoded.length;
    }
    return false;
}

template <typename List>
void erase_text(List& list, std::string_view text)
{
    std::erase_if(list, [&](const auto& item) { return item == text; });
}

// Builds the command's answer. `entries` merges the built-in and the user's corrections in sorted
// order and marks where each comes from, while `user` holds the user's entries alone, as pairs in
// their stored order.
json::Value autocorrect_state(const AutoCorrectPrefs& prefs)
{
    json::Value result = json::Value::object();
    for (const OptionKey& option : kOptionKeys)
        result.set(std::string(option.key), json::Value(prefs.*option.member));

    // Built-in entries the user neither switched off nor replaced with an entry of their own.
    struct Shown {
        std::string from, to;
        bool built_in;
        // The lower-cased `from`, worked out once per entry so that the sort does not map it again
        // at each comparison.
        std::string key;
    };
    std::vector<Shown> shown;
    for (const BuiltinCorrection& correction : kCorrections) {
        const bool replaced = std::any_of(prefs.entries.begin(), prefs.entries.end(),
                                          [&](const AutoCorrectEntry& entry) { return entry.first == correction.from; });
        if (!replaced && !contains(prefs.removed, correction.from))
            shown.push_back({std::string(correction.from), std::string(correction.to), true, {}});
    }
    for (const AutoCorrectEntry& entry : prefs.entries)
        shown.push_back({entry.first, entry.second, false, {}});
    for (Shown& one : shown)
        one.key = utf8_lower(one.from);
    std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        return a.key != b.key ? a.key < b.key : a.from < b.from;
    });
    json::Value entries = json::Value::array();
    for (const Shown& one : shown)
        entries.push(json::Value::object({{"from", one.from}, {"to", one.to}, {"builtIn", one.built_in}}));
    result.set("entries", std::move(entries));

    json::Value user = json::Value::array();
    for (const AutoCorrectEntry& entry : prefs.entries)
        user.push(json::Value::array({json::Value(entry.first), json::Value(entry.second)}));
    result.set("user", std::move(user));

    json::Value exceptions = json::Value::array();
    for (const std::string& exception : effective_autocorrect_exceptions(prefs))
        exceptions.push(json::Value(exception));
    result.set("exceptions", std::move(exceptions));

    json::Value caps = json::Value::array();
    // The built-in words are listed whatever the preferences hold, followed by the user's own.
    for (std::string_view word : kTwoCapitalWords)
        caps.push(json::Value(std::string(word)));
    for (const std::string& word : prefs.initialCapsExceptions)
        caps.push(json::Value(word));
    result.set("initialCapsExceptions", std::move(caps));
    return result;
}

// Adds an entry or replaces the one with exactly the same key. The texts are checked before the
// lists are touched, so a malformed entry changes nothing.
[[nodiscard]] Result<void> add_entry(AutoCorrectPrefs& prefs, const json::Value& add)
{
    const json::Value* from = add.get("from");
    const json::Value* to = add.get("to");
    if (!from || !to || !from->is_string() || !to->is_string())
        return tl::make_unexpected(CommandError::bad_params(R"(`add` is {"from": string, "to": string})"));
    const std::string_view from_text = from->str();
    const std::string_view to_text = to->str();
    // `from` needs something besides white space, but an empty `to` passes. Neither may hold a
    // line break.
    if (base::trim_whitespace(from_text).empty() || base::utf8::scalar_count(from_text) > kMaxFromChars ||
        has_line_break(from_text) || base::utf8::scalar_count(to_text) > kMaxToChars || has_line_break(to_text))
        return tl::make_unexpected(CommandError::bad_params(fmt::format(
            "an entry replaces 1–{} characters (one line) with at most {}", kMaxFromChars, kMaxToChars)));
    // The old entry goes before the limit is tested, so an entry can still be replaced when the
    // list is exactly full: the erase frees the place the new one takes.
    std::erase_if(prefs.entries, [&](const AutoCorrectEntry& entry) { return entry.first == from_text; });
    if (prefs.entries.size() >= kMaxAutoCorrectEntries)
        return tl::make_unexpected(CommandError::bad_params("too many AutoCorrect entries"));
    prefs.entries.emplace_back(std::string(from_text), std::string(to_text));
    // The key is no longer marked as switched off, but the user's entry now hides the built-in
    // one.
    erase_text(prefs.removed, from_text);
    return {};
}

// Takes the key out of both lists in one call. The built-in table is constant, so an entry there
// is switched off by noting its key in `removed`. It fails when neither step changed anything, as
// with a second delete of "teh".
[[nodiscard]] Result<void> delete_entry(AutoCorrectPrefs& prefs, std::string_view from)
{
    const std::size_t before = prefs.entries.size();
    std::erase_if(prefs.entries, [&](const AutoCorrectEntry& entry) { return entry.first == from; });
    bool switched_off = false;
    const bool built_in = std::any_of(kCorrections.begin(), kCorrections.end(),
                                      [&](const BuiltinCorrection& correction) { return correction.from == from; });
    if (built_in && !contains(prefs.removed, from)) {
        prefs.removed.emplace_back(from);
        switched_off = true;
    }
    if (prefs.entries.size() == before && !switched_off)
        return tl::make_unexpected(CommandError::bad_params("no AutoCorrect entry " + base::debug_quoted(from)));
    return {};
}

// Trimmed; one item of an exception list, or none when it has white space inside or is too long.
std::optional<std::string> exception_word(std::string_view text, bool lower)
{
    const std::string_view trimmed = base::trim_whitespace(text);
    // Abbreviations are lowered to match how ends_sentence compares them, while words with initial
    // capitals keep their case, which is what the exception is about.
    std::string word = lower ? utf8_lower(trimmed) : std::string(trimmed);
    if (word.empty() || base::utf8::scalar_count(word) > kMaxExceptionChars || has_white_space(word))
        return std::nullopt;
    return word;
}

// Applies the switches first, then the additions and deletions in the order below, directly to the
// session's preferences, and returns the resulting state. Parameters that are not an object change
// nothing and just give the state.
[[nodiscard]] Result<json::Value> autocorrect_options(Session& session, const json::Value& params)
{
    AutoCorrectPrefs& prefs = session.options.autocorrect;
    if (!params.is_object())
        return autocorrect_state(prefs);
    for (const OptionKey& option : kOptionKeys) {
        // A value of another type is passed over like a missing one.
        if (const json::Value* value = params.get(option.key); value && value->is_bool())
            prefs.*option.member = value->boolean();
    }
    if (const json::Value* add = params.get("add"))
        TRY(add_entry(prefs, *add));
    if (const json::Value* from = params.get("delete"); from && from->is_string())
        TRY(delete_entry(prefs, from->str()));
    if (const json::Value* text = params.get("addException"); text && text->is_string()) {
        const auto word = exception_word(text->str(), true);
        if (!word)
            return tl::make_unexpected(CommandError::bad_params(R"(an exception is one abbreviation, like "approx.")"));
        // Adding a built-in abbreviation that had been removed only takes it off the removed list;
        // it is not stored again among the user's own. When that list is full, a new word is not
        // stored and the call still succeeds.
        erase_text(prefs.exceptionsRemoved, *word);
        const bool built_in = contains(kExceptions, *word);
        if (!built_in && !contains(prefs.exceptions, *word) && prefs.exceptions.size() < kMaxAutoCorrectEntries)
            prefs.exceptions.push_back(*word);
    }
    if (const json::Value* text = params.get("deleteException"); text && text->is_string()) {
        // An exception that is not in the lists is no error here, unlike an unknown entry in
        // delete_entry.
        const std::string word = utf8_lower(base::trim_whitespace(text->str()));
        erase_text(prefs.exceptions, word);
        // A built-in abbreviation cannot leave its constant table, so it is noted as removed,
        // once.
        if (contains(kExceptions, word) && !contains(prefs.exceptionsRemoved, word))
            prefs.exceptionsRemoved.push_back(word);
    }
    if (const json::Value* text = params.get("addInitialCapsException"); text && text->is_string()) {
        const auto word = exception_word(text->str(), false);
        if (!word)
            return tl::make_unexpected(
                CommandError::bad_params(R"(an INitial CAps exception is one word, like "IDs")"));
        if (!contains(kTwoCapitalWords, *word) && !contains(prefs.initialCapsExceptions, *word) &&
            prefs.initialCapsExceptions.size() < kMaxAutoCorrectEntries)
            prefs.initialCapsExceptions.push_back(*word);
    }
    // Searches only the user's words; the built-in ones stay in force.
    if (const json::Value* text = params.get("deleteInitialCapsException"); text && text->is_string())
        erase_text(prefs.initialCapsExceptions, base::trim_whitespace(text->str()));
    return autocorrect_state(prefs);
}

// Each switch left out keeps what it is. The switches come first, in the order of kOptionKeys.
constexpr ParamSpec kAutocorrectParams[] = {
    {.name = "enabled", .type = ParamType::Boolean, .description = "all of AutoCorrect"},
    {.name = "replaceText", .type = ParamType::Boolean, .description = "replace text as you type"},
    {.name = "twoInitialCaps", .type = ParamType::Boolean, .description = "correct TWo INitial CApitals"},
    {.name = "capSentences", .type = ParamType::Boolean, .description = "capitalize the first letter of sentences"},
    {.name = "capCells", .type = ParamType::Boolean, .description = "capitalize the first letter of table cells"},
    {.name = "capDays", .type = ParamType::Boolean, .description = "capitalize the names of days"},
    {.name = "capsLock", .type = ParamType::Boolean, .description = "correct an accidental use of the caps lock key"},
    {.name = "smartQuotes", .type = ParamType::Boolean},
    {.name = "fractions", .type = ParamType::Boolean},
    {.name = "ordinals", .type = ParamType::Boolean},
    {.name = "dashes", .type = ParamType::Boolean},
    {.name = "links", .type = ParamType::Boolean},
    {.name = "bullets", .type = ParamType::Boolean},
    {.name = "numbering", .type = ParamType::Boolean},
    {.name = "borderLines", .type = ParamType::Boolean},
    {.name = "add", .type = ParamType::Object, .description = "{from, to}: adds or replaces an entry"},
    {.name = "delete", .type = ParamType::String, .description = "an entry's from, built in or added"},
    {.name = "addException", .type = ParamType::String, .description = "one abbreviation, like \"approx.\""},
    {.name = "deleteException", .type = ParamType::String},
    {.name = "addInitialCapsException", .type = ParamType::String, .description = "one word kept as it is, like \"IDs\""},
    {.name = "deleteInitialCapsException", .type = ParamType::String},
};

// Compares the parameters with the option table position by position, so a switch added to
// kOptionKeys alone, or placed in a different order, stops the build.
consteval bool switches_declared_in_order()
{
    for (std::size_t i = 0; i < kOptionKeys.size(); ++i) {
        if (kAutocorrectParams[i].name != kOptionKeys[i].key)
            return false;
    }
    return true;
}
static_assert(switches_declared_in_order());

constexpr std::array kAutoCorrectCommands = {
    CommandSpec{"tools.autocorrect", "AutoCorrect Options", "File › Options › Proofing", "",
                R"({"enabled"?: bool (all of AutoCorrect), "replaceText"|"twoInitialCaps"|"capSentences"|"capCells"|"capDays"|"capsLock"|"smartQuotes"|"fractions"|"ordinals"|"dashes"|"links"|"bullets"|"numbering"|"borderLines"?: bool, "add"?: {"from": string, "to": string} (adds or replaces an entry), "delete"?: string (an entry's "from", built in or added), "addException"?: string, "deleteException"?: string, "addInitialCapsException"?: string (keeps TWo INitial CApitals, like "IDs"), "deleteInitialCapsException"?: string} → options, entries and exceptions)",
                always_available, autocorrect_options, false,
                CommandTraits{.repeatable = false, .protection = ProtectionClass::Exempt}, declare_params(kAutocorrectParams)},
};

}

std::span<const CommandSpec> autocorrect_commands() { return kAutoCorrectCommands; }

}
