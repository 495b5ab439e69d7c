/*
 * Keeps one in-memory Hunspell dictionary per language and decides whether single words are
 * spelled right. A dictionary is fetched in two ways: dictionary_of loads it in the calling
 * thread, while loaded_or_start answers null and loads it on a thread of its own, which ends by
 * bumping the proofing generation. Both work on the same LanguageDictionary, so a load by either
 * serves the other. The word checks trim the word, let through what is not worth checking, and
 * look up the rest whole or in parts, first in the Hunspell dictionary and then in the personal
 * one.
 */
#include "proof/lang/affix_languages.h"

#include "base/case_map.h"
#include "base/log.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/hunspell/dictionary_loading.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/personal_dictionary.h"
#include "proof/proofing_generation.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace calvera::proof {

namespace utf8 = base::utf8;

namespace {

// The state of one language. The first four fields are set once and read without the lock; lock
// guards cached and loaded_for, which are written together when a load is stored.
struct LanguageDictionary {
    std::string_view log_target;
    std::string_view name;     // "Italian", in the log lines
    std::string_view locale;   // the locale the log line says is missing
    std::vector<std::string> locales;
    std::shared_mutex lock;
    // Null means not loaded yet, or reset. A search that found nothing is stored as an empty
    // dictionary instead, so the folders are not searched again for each word.
    SharedAffixDictionary cached;
    std::optional<std::string> loaded_for;  // the dictionaries folder option when it was loaded
};

// Initialised once, on the first call, even when threads race for it, and alive until exit, so a
// loading thread may keep the reference. The initialisers go by position and must follow the field
// order; the three empty ones are lock, cached and loaded_for.
LanguageDictionary& italian()
{
    static LanguageDictionary dictionary{"calvera_proof::it", "Italian", "it_IT", {"it_IT", "it_CH", "it-IT", "it"}, {}, {}, {}};
    return dictionary;
}

LanguageDictionary& portuguese()
{
    static LanguageDictionary dictionary{"calvera_proof::pt", "Portuguese", "pt_BR", {"pt_BR", "pt-BR", "pt"}, {}, {}, {}};
    return dictionary;
}

LanguageDictionary& polish()
{
    static LanguageDictionary dictionary{"calvera_proof::pl", "Polish", "pl_PL", {"pl_PL", "pl-PL", "pl"}, {}, {}, {}};
    return dictionary;
}

LanguageDictionary& czech()
{
    static LanguageDictionary dictionary{"calvera_proof::cs", "Czech", "cs_CZ", {"cs_CZ", "cs-CZ", "cs"}, {}, {}, {}};
    return dictionary;
}

LanguageDictionary& russian()
{
    static LanguageDictionary dictionary{"calvera_proof::ru", "Russian", "ru_RU", {"ru_RU", "ru-RU", "ru"}, {}, {}, {}};
    return dictionary;
}

LanguageDictionary& croatian()
{
    static LanguageDictionary dictionary{"calvera_proof::hr", "Croatian", "hr_HR", {"hr_HR", "hr-HR", "hr"}, {}, {}, {}};
    return dictionary;
}

// Turns each failure into an empty dictionary, so that callers can dereference the result without
// a null check. It takes no lock and changes nothing in language, so several threads may run it at
// the same time.
SharedAffixDictionary load(const LanguageDictionary& language)
{
    const auto files = hunspell::find_hunspell_dictionary(language.locales);
    if (!files) {
        base::log::info(language.log_target, std::string(language.name) + " spelling: no Hunspell "
                                                 + std::string(language.locale) + " dictionary installed.");
        return std::make_shared<const hunspell::AffixDictionary>();
    }
    auto loaded = hunspell::load_hunspell_dictionary(*files);
    if (!loaded) {
        base::log::warn(language.log_target, std::string(language.name) + " spelling: " + loaded.error());
        return std::make_shared<const hunspell::AffixDictionary>();
    }
    return std::make_shared<const hunspell::AffixDictionary>(std::move(*loaded));
}

// A change of the dictionaries folder option drops the dictionary, so that the next use searches
// the new folder first.
SharedAffixDictionary dictionary_of(LanguageDictionary& language)
{
    // Read before the load: if the option changes while the files are being read, the result is
    // stored under the old folder, and the next call sees the mismatch and loads again.
    const auto folder = hunspell::hunspell_dictionary_folder();
    {
        // The usual path: a shared lock lets many readers copy the handle at the same time.
        std::shared_lock read(language.lock);
        if (language.cached && language.loaded_for == folder)
            return language.cached;
    }
    auto fresh = load(language);
    std::unique_lock write(language.lock);
    // Asked again, because another thread may have stored its copy during this load. That copy
    // then stays and fresh is dropped, so that callers share one dictionary in memory.
    if (!language.cached || language.loaded_for != folder) {
        language.cached = std::move(fresh);
        language.loaded_for = folder;
    }
    return language.cached;
}

// Gives up only the handle held here. loaded_for may keep its old value, since a null cached is
// enough to make the next use load again.
void reset(LanguageDictionary& language)
{
    std::unique_lock write(language.lock);
    language.cached.reset();
}

}

SharedAffixDictionary italian_dictionary() { return dictionary_of(italian()); }
SharedAffixDictionary portuguese_dictionary() { return dictionary_of(portuguese()); }
SharedAffixDictionary czech_dictionary() { return dictionary_of(czech()); }
void reset_czech_dictionary() { reset(czech()); }
SharedAffixDictionary polish_dictionary() { return dictionary_of(polish()); }
void reset_polish_dictionary() { reset(polish()); }
SharedAffixDictionary russian_dictionary() { return dictionary_of(russian()); }
SharedAffixDictionary croatian_dictionary() { return dictionary_of(croatian()); }
void reset_italian_dictionary() { reset(italian()); }
void reset_portuguese_dictionary() { reset(portuguese()); }
void reset_russian_dictionary() { reset(russian()); }
void reset_croatian_dictionary() { reset(croatian()); }

// Makes no exception for an empty dictionary: a caller that wants every word accepted in that case
// has to test stem_count() first, as affix_language_word_correct does.
bool affix_word_accepted(const hunspell::AffixDictionary& dict, std::string_view word)
{
    if (hunspell::word_known_any_case(dict, word, dict.forbidden_flags))
        return true;
    return user_dictionary_contains(base::unicode_lower(word));
}

// Tries the word whole first, so a hyphenated entry of the dictionary counts before its parts are
// looked at. Nothing is trimmed, and one-letter parts are looked up too, unlike in czech_word_ok.
bool affix_language_word_correct(const hunspell::AffixDictionary& dict, std::string_view word)
{
    if (dict.stem_count() == 0 || affix_word_accepted(dict, word))
        return true;
    if (word.find('-') == std::string_view::npos)
        return false;
    std::size_t start = 0;
    // For "a-b" the parts start at 0 and 2; then start becomes 4, past the size of 3, and the loop
    // ends. Empty parts, as in "a--b" or after a final hyphen, are skipped.
    while (start <= word.size()) {
        const auto end = std::min(word.find('-', start), word.size());
        const auto part = word.substr(start, end - start);
        if (!part.empty() && !affix_word_accepted(dict, part))
            return false;
        start = end + 1;
    }
    return true;
}

// May load the dictionary in the calling thread on first use. The temporary handle lives to the
// end of the statement, so a reset in another thread cannot free the dictionary during the check.
bool portuguese_word_correct(std::string_view word)
{
    return affix_language_word_correct(*portuguese_dictionary(), word);
}

bool italian_word_correct(std::string_view word)
{
    return affix_language_word_correct(*italian_dictionary(), word);
}

namespace {

// Answers the cached handle, or null after trying to start a load. Null also comes back after the
// folder option has changed, since the dictionary of the old folder no longer counts.
SharedAffixDictionary loaded_or_start(LanguageDictionary& language, std::atomic<bool>& loading)
{
    const auto folder = hunspell::hunspell_dictionary_folder();
    {
        std::shared_lock read(language.lock);
        if (language.cached && language.loaded_for == folder)
            return language.cached;
    }
    // Declared after everything the load uses was first touched, so that at exit it is destroyed
    // first: a load still running is waited for while what it reads is still there.
    struct Loads {
        std::mutex mutex;
        std::vector<std::thread> threads;
        ~Loads()
        {
            for (auto& thread : threads)
                if (thread.joinable())
                    thread.join();
        }
    };
    static Loads loads;
    // exchange returns the old value, so of several callers at once just the one that turns false
    // into true starts a thread. A caller that saw an empty cache right before a load finished may
    // start one more; dictionary_of then finds the dictionary cached and returns at once.
    if (!loading.exchange(true)) {
        auto thread = base::start_thread("proof-dictionary", [&language, &loading] {
            (void)dictionary_of(language);
            // Cleared after dictionary_of has stored its result, so that a later reset or folder
            // change can start a new load.
            loading = false;
            bump_proofing_generation();
        });
        if (thread) {
            // The languages share one list, so it needs a mutex of its own. Threads stay in it
            // after they finish and are joined at exit; destroying a std::thread that is still
            // joinable would end the program.
            std::lock_guard lock(loads.mutex);
            loads.threads.push_back(std::move(*thread));
        } else {
            loading = false;  // a later call tries again
        }
    }
    return nullptr;
}

// Letters, digits, U+0027 and U+2019 make up a word; anything else at its edges is punctuation.
bool is_word_edge_char(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\'';
    return c == 0x2019 || is_letter(c) || is_number_char(c);
}

bool is_apostrophe(char32_t c) { return c == '\'' || c == 0x2019; }

// Cuts characters from both ends until keep accepts one, and leaves the middle alone. It steps by
// whole UTF-8 characters and returns a view into word; when nothing is kept, the first loop runs
// to the end and the view is empty.
std::string_view trim_chars(std::string_view word, bool (*keep)(char32_t))
{
    std::size_t start = 0;
    while (start < word.size()) {
        const auto d = utf8::decode(word, start);
        if (keep(d.scalar))
            break;
        start += d.length;
    }
    std::size_t end = word.size();
    while (end > start) {
        const auto at = utf8::prev_boundary(word, end);
        if (keep(utf8::decode(word, at).scalar))
            break;
        end = at;
    }
    return word.substr(start, end - start);
}

bool is_latin_letter(char32_t c)
{
    // The ranges reach up to the end of Latin Extended-B and take in Latin Extended Additional;
    // Cyrillic and Greek letters fall outside.
    return is_letter(c) && (c < 0x250 || (c >= 0x1E00 && c <= 0x1EFF));
}

// The first steps Italian and Polish share: what is left to look up, or nothing when the word is
// accepted without a lookup.
std::optional<std::string_view> word_to_check(const hunspell::AffixDictionary& dict, std::string_view word)
{
    if (dict.stem_count() == 0)
        return std::nullopt;
    // Two passes, because the first one stops at an apostrophe: "('casa')" becomes "'casa'" and
    // then "casa". Apostrophes inside the word stay.
    word = trim_chars(word, is_word_edge_char);
    word = trim_chars(word, [](char32_t c) { return !is_apostrophe(c); });
    std::size_t chars = 0;
    bool digit = false, letter = false, lower = false, latin = false;
    for (std::size_t i = 0; i < word.size();) {
        const auto d = utf8::decode(word, i);
        ++chars;
        digit = digit || (d.scalar >= '0' && d.scalar <= '9');
        letter = letter || is_letter(d.scalar);
        lower = lower || is_lower_letter(d.scalar);
        latin = latin || is_latin_letter(d.scalar);
        i += d.length;
    }
    // Without a lower-case letter, six characters or fewer pass as an abbreviation: "ITALIA" is
    // let through, "MILANESE" is looked up. The count takes in hyphens and apostrophes. One Latin
    // letter is enough for a mixed word to be checked.
    if (chars < 2 || digit || !letter || (!lower && chars < 7) || !latin)
        return std::nullopt;
    return word;
}

bool dictionary_test(const hunspell::AffixDictionary& dict, std::string_view text)
{
    return hunspell::word_known_any_case(dict, text, dict.forbidden_flags)
           || user_dictionary_contains(base::unicode_lower(text));
}

// Returns at least one piece and keeps empty ones: "a--b" gives "a", "" and "b". The pieces are
// views into text, which must outlive them.
std::vector<std::string_view> split_at(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

// The first apostrophe of either kind: its offset and byte length.
std::optional<std::pair<std::size_t, std::size_t>> first_apostrophe(std::string_view word)
{
    const auto plain = word.find('\'');
    const auto curly = word.find("\u2019");
    if (plain == std::string_view::npos && curly == std::string_view::npos)
        return std::nullopt;
    if (curly == std::string_view::npos || (plain != std::string_view::npos && plain < curly))
        return std::pair{plain, std::size_t{1}};
    // U+2019 takes three bytes in UTF-8: "dell’albero" gives {4, 3}, so the caller finds "albero"
    // at byte 7.
    return std::pair{curly, std::size_t{3}};
}

// Compared with the lower-cased text before the apostrophe, so entries are written in lower case
// and without the apostrophe.
constexpr std::array<std::string_view, 45> kItalianElided = {
    "l",    "un",   "una",  "uno",   "all",   "dall",  "dell",   "nell",    "sull",    "coll",   "pell",    "c",
    "m",    "t",    "s",    "v",     "d",     "j",     "n",      "ch",      "gl",      "quest",  "quell",   "bell",
    "buon", "sant", "grand", "poc",  "nessun", "ciascun", "qualcun", "alcun", "dov",   "cos",    "com",     "quand",
    "anch", "senz", "tutt", "nient", "mezz",  "sott",  "tant",   "quant",   "dev",
};

// The array size must equal the number of entries: a larger one would fill up with empty views,
// and an empty ending as in "Kennedy'" would then match.
constexpr std::array<std::string_view, 17> kPolishEndings = {
    "a", "e", "i", "m", "u", "y", "em", "om", "ą", "ę", "ach", "ami", "ego", "emu", "owi", "ów", "owie",
};

// Knows the straight apostrophe alone, so polish_word_ok converts the curly one first. For
// "Kennedy'ego" the stem "Kennedy" is not looked up: a capital first letter, at least two
// characters and the listed ending "ego" are enough. "kennedy'ego" fails on the capital.
bool polish_word_test(const hunspell::AffixDictionary& dict, std::string_view word)
{
    if (dictionary_test(dict, word))
        return true;
    const auto apostrophe = word.find('\'');
    if (apostrophe == std::string_view::npos)
        return false;
    const auto stem = word.substr(0, apostrophe);
    const auto ending = word.substr(apostrophe + 1);
    if (stem.empty() || utf8::scalar_count(stem) < 2 || !is_upper_letter(utf8::decode(word, 0).scalar))
        return false;
    return std::find(kPolishEndings.begin(), kPolishEndings.end(), ending) != kPolishEndings.end();
}

// One flag per language, true while a background load is running. They live at namespace scope
// because the loading thread holds a reference to its flag.
std::atomic<bool> g_italian_loading{false};
std::atomic<bool> g_polish_loading{false};
std::atomic<bool> g_portuguese_loading{false};
std::atomic<bool> g_russian_loading{false};
std::atomic<bool> g_croatian_loading{false};
std::atomic<bool> g_czech_loading{false};

}

// Each language must be paired with its own flag: with a shared one, a load of one language would
// keep the other from starting.
SharedAffixDictionary loaded_italian_dictionary() { return loaded_or_start(italian(), g_italian_loading); }
SharedAffixDictionary loaded_polish_dictionary() { return loaded_or_start(polish(), g_polish_loading); }
SharedAffixDictionary loaded_portuguese_dictionary() { return loaded_or_start(portuguese(), g_portuguese_loading); }
SharedAffixDictionary loaded_russian_dictionary() { return loaded_or_start(russian(), g_russian_loading); }
SharedAffixDictionary loaded_croatian_dictionary() { return loaded_or_start(croatian(), g_croatian_loading); }
SharedAffixDictionary loaded_czech_dictionary() { return loaded_or_start(czech(), g_czech_loading); }

// The order of the steps matters: the fixed exceptions come first, then hyphenated words, then
// elision, and only a word that none of them settles is looked up whole.
bool italian_word_ok(const hunspell::AffixDictionary& dict, std::string_view word)
{
    const auto checked = word_to_check(dict, word);
    if (!checked)
        return true;
    word = *checked;
    const auto lower = base::unicode_lower(word);
    // "po'", "mo'" and "be'" arrive without their final apostrophe, which word_to_check has
    // trimmed, so they are recognised here by the bare letters.
    if (lower == "po" || lower == "mo" || lower == "be" || lower == "pò")
        return true;
    // Lets "qual'è" and "qual'era" through with either apostrophe. "qual" is not among the elided
    // heads, so otherwise the whole text would be looked up.
    if (lower.starts_with("qual")) {
        const std::string_view rest = std::string_view(lower).substr(4);
        for (const std::string_view apostrophe : {"'", "\u2019"})
            if (rest.starts_with(apostrophe)) {
                const auto tail = rest.substr(apostrophe.size());
                if (tail == "è" || tail == "era")
                    return true;
            }
    }
    if (word.find('-') != std::string_view::npos) {
        // Pieces of one character are passed over: "e-mail" is judged by "mail" alone.
        for (const auto piece : split_at(word, '-'))
            if (utf8::scalar_count(piece) >= 2 && !dictionary_test(dict, piece))
                return false;
        return true;
    }
    // "L'albero" has the head "l", which is listed, so "albero" decides. With an unlisted head the
    // whole word is looked up, apostrophe included. The offsets belong to word and not to lower,
    // because lower-casing can change the byte length.
    if (const auto apostrophe = first_apostrophe(word)) {
        const auto head = base::unicode_lower(word.substr(0, apostrophe->first));
        if (std::find(kItalianElided.begin(), kItalianElided.end(), head) != kItalianElided.end())
            return dictionary_test(dict, word.substr(apostrophe->first + apostrophe->second));
    }
    return dictionary_test(dict, word);
}

// Depends on nothing but the dictionary passed in, which is why croatian_word_ok can forward to
// it.
bool czech_word_ok(const hunspell::AffixDictionary& dict, std::string_view word)
{
    const auto checked = word_to_check(dict, word);
    if (!checked)
        return true;
    if (checked->find('-') == std::string_view::npos)
        return dictionary_test(dict, *checked);
    // A one-letter part ("a-b") never decides: the compound is judged on its longer parts.
    for (const auto piece : split_at(*checked, '-'))
        if (utf8::scalar_count(piece) >= 2 && !dictionary_test(dict, piece))
            return false;
    return true;
}

bool croatian_word_ok(const hunspell::AffixDictionary& dict, std::string_view word) { return czech_word_ok(dict, word); }

bool polish_word_ok(const hunspell::AffixDictionary& dict, std::string_view word)
{
    const auto checked = word_to_check(dict, word);
    if (!checked)
        return true;
    // A copy, because the curly apostrophes are replaced in it. The pieces taken below are views
    // into this string, so it must not change after that point.
    std::string normalised(*checked);
    for (auto at = normalised.find("\u2019"); at != std::string::npos; at = normalised.find("\u2019", at + 1))
        normalised.replace(at, 3, "'");
    // Each part goes through the full Polish test, so a foreign name with an ending after an
    // apostrophe is also accepted inside a hyphenated word.
    if (normalised.find('-') != std::string::npos) {
        for (const auto piece : split_at(normalised, '-'))
            if (utf8::scalar_count(piece) >= 2 && !polish_word_test(dict, piece))
                return false;
        return true;
    }
    return polish_word_test(dict, normalised);
}

}
