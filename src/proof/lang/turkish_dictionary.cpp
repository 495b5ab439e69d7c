/*
 * Checks Turkish spelling and offers corrections, using a Hunspell dictionary pair read into a
 * table of stems with flags and an index of suffix rules keyed by the text they add. A word is
 * known when it is a stem, or when undoing one suffix rule gives a stem that carries the rule's
 * flag; the checks on case, apostrophes and hyphens and the suggestions are built on that lookup.
 * The system dictionary sits in one shared slot, tied to the dictionary folder it was loaded for.
 * Callers either load it in place or ask for it without waiting, which starts a background load.
 * An empty dictionary means none is usable, and every word is then accepted.
 */
#include "proof/lang/turkish_dictionary.h"

#include "base/case_map.h"
#include "base/log.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/hunspell/dictionary_loading.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/personal_dictionary.h"
#include "proof/proofing_generation.h"
#include "proof/proofing_services.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <unordered_set>

namespace calvera::proof {

namespace {

namespace utf8 = base::utf8;

constexpr std::string_view kLogTarget = "calvera_proof::tr";

// The lines are views into `text`, which must outlive them. Blank lines are kept, but a final
// newline adds none: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Splits at runs of Unicode whitespace, decoding whole characters so that a cut cannot fall inside
// one. The fields are views into `line`.
std::vector<std::string_view> split_fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    std::size_t start = std::string_view::npos;
    while (i < line.size()) {
        const auto d = utf8::decode(line, i);
        const bool space = base::is_unicode_whitespace(d.scalar);
        if (space && start != std::string_view::npos) {
            fields.push_back(line.substr(start, i - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = i;
        }
        i += d.length;
    }
    if (start != std::string_view::npos)
        fields.push_back(line.substr(start));
    return fields;
}

// Accepts decimal digits with an optional leading plus; anything else, or a value above `max`,
// gives none. `max` must be at least 9, or the subtraction below would wrap.
std::optional<std::uint64_t> parse_number(std::string_view text, std::uint64_t max)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value cannot overflow. With max 65535 and value 6553, a
        // digit 5 passes because (65535 - 5) / 10 is 6553, while a digit 6 gives 6552 and is
        // refused.
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}



struct Correction {
    std::string_view wrong;
    std::string_view right;
};

// Compared with the lower-cased word as a whole, so the left column must stay in lower case.
constexpr std::array<Correction, 26> kCommonMisspellings = {{
    {"yalnış", "yanlış"},           {"yanlız", "yalnız"},       {"herşey", "her şey"},       {"herkez", "herkes"},
    {"bir kaç", "birkaç"},          {"birşey", "bir şey"},      {"tabiki", "tabii ki"},      {"orjinal", "orijinal"},
    {"kiprik", "kirpik"},           {"şöför", "şoför"},         {"sarmısak", "sarımsak"},    {"makina", "makine"},
    {"ünvan", "unvan"},             {"labaratuvar", "laboratuvar"}, {"laboratuar", "laboratuvar"},
    {"gardolap", "gardırop"},       {"egzozt", "egzoz"},        {"egsoz", "egzoz"},          {"gelcen", "geleceksin"},
    {"gelecen", "geleceksin"},      {"gitcen", "gideceksin"},   {"gidecen", "gideceksin"},   {"yapcan", "yapacaksın"},
    {"yapacan", "yapacaksın"},      {"edecen", "edeceksin"},    {"deyil", "değil"},
}};

constexpr std::array<std::pair<char32_t, char32_t>, 6> kLetterPairs = {{
    {U'c', U'ç'}, {U'g', U'ğ'}, {U'i', U'ı'}, {U'o', U'ö'}, {U's', U'ş'}, {U'u', U'ü'},
}};

constexpr std::array<std::string_view, 8> kClitics = {"de", "da", "te", "ta", "mi", "mı", "mu", "mü"};

// The 29 letters tried in replacements and insertions; q, w and x are not Turkish letters and are
// therefore not proposed.
constexpr std::u32string_view kAlphabet = U"abcçdefgğhıijklmnoöprsştuüvyz";
// Room for ten letters with two readings each, since 2 to the power 10 is 1024.
constexpr std::size_t kMaxVariants = 1024;

// Works in both directions, so a mark typed by mistake is undone just as a missing one is added.
std::optional<char32_t> counterpart(char32_t c)
{
    for (const auto& [plain, turkish] : kLetterPairs) {
        if (c == plain)
            return turkish;
        if (c == turkish)
            return plain;
    }
    return std::nullopt;
}

// `lock` guards both other fields. `cached` counts only while `loaded_for` equals the current
// dictionary folder, so a change of folder leads to a new load.
struct TurkishSlot {
    std::shared_mutex lock;
    std::shared_ptr<const TurkishDictionary> cached;
    std::optional<std::string> loaded_for;
};

TurkishSlot& slot()
{
    static TurkishSlot s;
    return s;
}

// Every failure gives an empty dictionary, not a null pointer. The caller can then store that
// result too and does not search the disk again for each word.
std::shared_ptr<const TurkishDictionary> load_system_dictionary()
{
    const std::vector<std::string> locales = {"tr_TR", "tr-TR", "tr"};
    const auto files = hunspell::find_hunspell_dictionary(locales);
    if (!files) {
        base::log::info(kLogTarget, "Turkish spelling: no Hunspell tr_TR dictionary installed");
        return std::make_shared<const TurkishDictionary>();
    }
    // Turkish pairs are UTF-8; a file that is not is no dictionary here.
    auto aff = hunspell::read_hunspell_file(files->aff_path);
    // When the first read fails, its empty result is copied, and the second file is not opened.
    auto dic = aff ? hunspell::read_hunspell_file(files->dic_path) : aff;
    if (!aff || !dic || !utf8::is_valid(*aff) || !utf8::is_valid(*dic))
        return std::make_shared<const TurkishDictionary>();
    return std::make_shared<const TurkishDictionary>(load_turkish_dictionary(*aff, *dic));
}

}

// Reads only the SFX lines of the affix text, and only those with a numeric flag from 0 to 65535.
// Stems and rules are copied into the dictionary, so both texts may be released afterwards.
TurkishDictionary load_turkish_dictionary(std::string_view aff_text, std::string_view dic_text)
{
    TurkishDictionary dict;
    for (const auto line : split_lines(aff_text)) {
        const auto fields = split_fields(line);
        if (fields.size() < 4 || fields[0] != "SFX")
            continue;
        const auto flag = parse_number(fields[1], 65535);
        if (!flag)
            continue;
        // A group header such as "SFX 12 Y 3" has four fields like a short rule; it is recognised
        // by the Y or N followed by a count.
        if (fields.size() == 4 && (fields[2] == "Y" || fields[2] == "N")
            && parse_number(fields[3], std::numeric_limits<std::uint64_t>::max()))
            continue;
        TurkishSuffixRule rule;
        // In this format "0" stands for no text, both for what is stripped and for what is added.
        rule.strip = fields[2] == "0" ? std::string() : std::string(fields[2]);
        rule.add = fields[3] == "0" ? std::string() : std::string(fields[3]);
        // The longest added text, in characters, limits how far turkish_word_known searches back
        // from the end of a word.
        dict.max_add_chars = std::max(dict.max_add_chars, utf8::scalar_count(rule.add));
        dict.rules[static_cast<std::uint16_t>(*flag)].push_back(std::move(rule));
    }
    // The index stores positions within each flag's rule list, so those lists must not be
    // reordered or shortened afterwards. Positions are 16 bits wide, hence the limit of 65536
    // indexed rules per flag.
    for (const auto& [flag, rules] : dict.rules) {
        const auto indexed = std::min<std::size_t>(rules.size(), 65536);
        for (std::size_t i = 0; i < indexed; ++i)
            dict.suffix_index[rules[i].add].emplace_back(flag, static_cast<std::uint16_t>(i));
    }

    const auto lines = split_lines(dic_text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const auto line = base::trim_whitespace(lines[n]);
        // A number on the first line is the entry count, not a word; on a later line it would be
        // kept as a stem.
        if (n == 0 && parse_number(line, std::numeric_limits<std::uint64_t>::max()))
            continue;
        if (line.empty())
            continue;
        const auto slash = line.find('/');
        std::vector<std::uint16_t> flags;
        if (slash != std::string_view::npos) {
            auto rest = line.substr(slash + 1);
            // Flags are numbers parted by commas, as in "12,7". Reading stops at the first piece
            // that is not a number, and the flags before it are kept.
            while (true) {
                const auto comma = rest.find(',');
                const auto flag = parse_number(rest.substr(0, comma), 65535);
                if (!flag)
                    break;
                flags.push_back(static_cast<std::uint16_t>(*flag));
                if (comma == std::string_view::npos)
                    break;
                rest = rest.substr(comma + 1);
            }
        }
        // When a stem is listed twice, the flags of the later line replace the earlier ones.
        dict.stems.insert_or_assign(std::string(line.substr(0, slash)), std::move(flags));
    }
    return dict;
}

// Case-sensitive lookup. It takes ever longer tails of the word, finds the rules that add such a
// tail, and restores what the rule stripped. With a rule that strips "p" and adds "bı", "kitabı"
// splits into "kita" and "bı" and becomes "kitap"; it is known if that stem carries the rule's
// flag.
bool turkish_word_known(const TurkishDictionary& dict, std::string_view word)
{
    if (word.empty() || dict.stems.empty())
        return false;
    if (dict.stems.contains(word))
        return true;
    std::string candidate;
    std::size_t cut = word.size();
    const auto chars = utf8::scalar_count(word);
    // Capped at the word's own length so that `cut` does not move before its start.
    const auto most = std::min(chars, dict.max_add_chars);
    // Starts at zero because a rule may add nothing, and such rules are indexed under the empty
    // text.
    for (std::size_t k = 0; k <= most; ++k) {
        if (k > 0)
            cut = utf8::prev_boundary(word, cut);
        const auto found = dict.suffix_index.find(word.substr(cut));
        if (found == dict.suffix_index.end())
            continue;
        for (const auto& [flag, position] : found->second) {
            const auto rules = dict.rules.find(flag);
            if (rules == dict.rules.end() || position >= rules->second.size())
                continue;
            candidate.assign(word.substr(0, cut));
            candidate += rules->second[position].strip;
            const auto stem = dict.stems.find(candidate);
            if (stem != dict.stems.end() && std::find(stem->second.begin(), stem->second.end(), flag) != stem->second.end())
                return true;
        }
    }
    return false;
}

namespace {

// Tries the word as typed, then in lower case, and last, if it has no lower-case letter, with only
// its first letter capital. With "Ankara" as a stem, "ANKARA" passes by the third step, while
// "ankara" is refused.
bool turkish_known_in_some_case(const TurkishDictionary& dict, std::string_view word)
{
    if (turkish_word_known(dict, word))
        return true;
    const std::string lower = turkish_lowercase(word);
    if (turkish_word_known(dict, lower))
        return true;
    // A name written in capitals ("İSTANBUL") is the name; a name in lower case stays wrong.
    for (std::size_t i = 0; i < word.size();) {
        const auto d = utf8::decode(word, i);
        if (is_lower_letter(d.scalar))
            return false;
        i += d.length;
    }
    return turkish_word_known(dict, turkish_capitalize_first(lower));
}

bool is_apostrophe_scalar(char32_t c) { return c == '\'' || c == 0x2019; }

}

// Accepts whatever it cannot judge: words under two characters, with a digit or without a letter.
// The personal dictionary comes next, then the dictionary itself, and after that the parts at an
// apostrophe or hyphen.
bool turkish_word_ok(const TurkishDictionary& dict, std::string_view word)
{
    if (dict.stems.empty())
        return true;
    word = trim_word_edges(word);
    // Apostrophes at the edges are quotes around the word. They must go before the search for an
    // inner apostrophe, which would otherwise find an empty head.
    while (!word.empty() && is_apostrophe_scalar(utf8::decode(word, 0).scalar))
        word.remove_prefix(utf8::decode(word, 0).length);
    while (!word.empty()) {
        const std::size_t last = utf8::prev_boundary(word, word.size());
        if (!is_apostrophe_scalar(utf8::decode(word, last).scalar))
            break;
        word = word.substr(0, last);
    }
    if (utf8::scalar_count(word) < 2)
        return true;
    bool letter = false;
    for (std::size_t i = 0; i < word.size();) {
        const auto d = utf8::decode(word, i);
        if (d.scalar >= '0' && d.scalar <= '9')
            return true;
        letter = letter || is_letter(d.scalar);
        i += d.length;
    }
    if (!letter)
        return true;
    // The two lower-case forms differ for I: "ISPARTA" becomes "ısparta" by the Turkish rule and
    // "isparta" by the general one. Either may be the stored spelling.
    if (user_dictionary_contains(turkish_lowercase(word)) || user_dictionary_contains(base::unicode_lower(word)))
        return true;
    if (turkish_known_in_some_case(dict, word))
        return true;
    const auto plain = word.find('\'');
    const auto curly = word.find("\u2019");
    // Turkish sets case endings off from a name with an apostrophe, so in "Ankara'da" only
    // "Ankara" is looked up. A missing mark gives npos, the largest value, so the minimum is the
    // first apostrophe of either kind.
    if (const auto apostrophe = std::min(plain, curly); apostrophe != std::string_view::npos) {
        if (turkish_known_in_some_case(dict, word.substr(0, apostrophe)))
            return true;
    }
    if (word.find('-') != std::string_view::npos) {
        // Each piece goes through the whole check again, including the exemptions for short pieces
        // and digits. Pieces hold no hyphen, so the recursion goes one level deep, and empty
        // pieces from a doubled hyphen are skipped.
        for (std::size_t start = 0; start <= word.size();) {
            const std::size_t end = std::min(word.find('-', start), word.size());
            const std::string_view piece = word.substr(start, end - start);
            if (!piece.empty() && !turkish_word_ok(dict, piece))
                return false;
            start = end + 1;
        }
        return true;
    }
    return false;
}

std::string turkish_lowercase(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        const auto piece = text.substr(i, d.length);
        i += d.length;
        if (d.scalar == U'I')
            utf8::append(out, U'ı');
        else if (d.scalar == U'İ')
            out += 'i';
        else if (d.scalar >= 'A' && d.scalar <= 'Z')
            out += static_cast<char>(d.scalar - 'A' + 'a');
        else if (d.scalar >= 0xC0)
            out += base::unicode_lower(piece);
        else
            out += piece;
    }
    return out;
}

// The reverse pairing for the first letter: "izmir" gives "İzmir" and "ısparta" gives "Isparta".
// The rest of the text is copied unchanged.
std::string turkish_capitalize_first(std::string_view text)
{
    if (text.empty())
        return {};
    const auto first = utf8::decode(text, 0);
    std::string out;
    if (first.scalar == U'i')
        utf8::append(out, U'İ');
    else if (first.scalar == U'ı')
        out += 'I';
    else
        out += upper_char(first.scalar);
    out += text.substr(first.length);
    return out;
}

std::string match_turkish_case(std::string_view typed, std::string_view candidate)
{
    bool all_upper = !typed.empty();
    for (const auto c : base::utf8::to_u32(typed))
        all_upper = all_upper && is_upper_letter(c);
    if (all_upper)
        return unicode_upper(candidate);
    if (!typed.empty() && is_upper_letter(utf8::decode(typed, 0).scalar))
        return turkish_capitalize_first(candidate);
    return std::string(candidate);
}

// Collects up to `max` suggestions, the most likely kinds first: listed misspellings, Turkish
// letters typed without or with a wrong mark, a particle written together with its word,
// single-letter edits, and a capital at the start. The search ends as soon as the list is full, so
// the order of the steps decides what is shown.
std::vector<std::string> turkish_suggestions(const TurkishDictionary& dict, std::string_view word, std::size_t max)
{
    std::vector<std::string> out;
    if (word.empty() || max == 0)
        return out;
    std::unordered_set<std::string> seen;
    // True once the list is full.
    auto offer = [&](const std::string& candidate, std::string shown) {
        // Repeats are recognised by the candidate before its case is adapted, so two steps that
        // reach the same word add it once.
        if (seen.insert(candidate).second)
            out.push_back(std::move(shown));
        return out.size() >= max;
    };
    const auto lower = turkish_lowercase(word);
    const bool has_words = !dict.stems.empty();

    // This step needs no dictionary, so it also works when none is installed.
    for (const auto& row : kCommonMisspellings)
        if (row.wrong == lower && offer(std::string(row.right), std::string(row.right)))
            return out;

    if (has_words) {
        // Builds every mix of the paired letters, character by character. "cicek" has three such
        // letters, c, i and c, which gives 8 variants, "çiçek" among them. Once another doubling
        // would pass kMaxVariants, the remaining letters stay as typed.
        std::vector<std::u32string> variants{U""};
        for (const auto c : base::utf8::to_u32(lower)) {
            const auto other = counterpart(c);
            if (other && variants.size() * 2 <= kMaxVariants) {
                std::vector<std::u32string> doubled;
                doubled.reserve(variants.size() * 2);
                for (const auto& v : variants) {
                    doubled.push_back(v + c);
                    doubled.push_back(v + *other);
                }
                variants = std::move(doubled);
            } else {
                for (auto& v : variants)
                    v += c;
            }
        }
        for (const auto& v : variants) {
            const auto text = base::utf8::from_u32(v);
            if (text != lower && turkish_word_known(dict, text) && offer(text, match_turkish_case(word, text)))
                return out;
        }
    }

    for (const auto clitic : kClitics) {
        // Sizes are in bytes; at least two must remain in front of the particle, so "evde" may
        // become "ev de" but a single ASCII letter is not split off.
        if (!lower.ends_with(clitic) || lower.size() <= clitic.size() + 1)
            continue;
        const auto stem = lower.substr(0, lower.size() - clitic.size());
        // With a dictionary the part before the particle must be a known word; without one the
        // split is offered unchecked.
        if (has_words && !turkish_word_known(dict, stem))
            continue;
        const auto candidate = stem + " " + std::string(clitic);
        if (offer(candidate, match_turkish_case(word, candidate)))
            return out;
    }

    if (has_words) {
        const auto c = base::utf8::to_u32(lower);
        const std::u32string_view view(c);
        // True only when the edit is a known word and also fills the list, so the loops below go
        // on after an ordinary hit.
        auto try_edit = [&](const std::u32string& edited) {
            const auto text = base::utf8::from_u32(edited);
            return turkish_word_known(dict, text) && offer(text, match_turkish_case(word, text));
        };
        // Swaps and deletions come first because they are few. For eight different letters of the
        // alphabet there are 7 swaps and 8 deletions, but 8 * 28 = 224 replacements and 9 * 29 =
        // 261 insertions, each with its own lookup.
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            // Swapping two equal letters would give the typed word again.
            if (c[i] == c[i + 1])
                continue;
            auto swapped = c;
            std::swap(swapped[i], swapped[i + 1]);
            if (try_edit(swapped))
                return out;
        }
        for (std::size_t i = 0; i < c.size(); ++i)
            if (try_edit(std::u32string(view.substr(0, i)) + std::u32string(view.substr(i + 1))))
                return out;
        for (std::size_t i = 0; i < c.size(); ++i) {
            for (const auto letter : kAlphabet) {
                if (letter == c[i])
                    continue;
                auto replaced = c;
                replaced[i] = letter;
                if (try_edit(replaced))
                    return out;
            }
        }
        // Runs to c.size() inclusive so that a letter can also be added after the last one.
        for (std::size_t i = 0; i <= c.size(); ++i)
            for (const auto letter : kAlphabet)
                if (try_edit(std::u32string(view.substr(0, i)) + letter + std::u32string(view.substr(i))))
                    return out;
    }

    // Covers names typed in lower case: "ankara" gives "Ankara". Nothing is offered when the word
    // is already written that way.
    const auto cap = turkish_capitalize_first(lower);
    if (cap != word && (!has_words || turkish_word_known(dict, cap)))
        (void)offer(cap, cap);
    return out;
}

// Returns the dictionary for the current folder, loading it in the calling thread if needed. The
// shared pointer keeps a dictionary alive for its holder even after the slot has been reset or
// refilled.
std::shared_ptr<const TurkishDictionary> turkish_dictionary()
{
    auto& s = slot();
    const auto folder = hunspell::hunspell_dictionary_folder();
    {
        std::shared_lock read(s.lock);
        if (s.cached && s.loaded_for == folder)
            return s.cached;
    }
    // The files are read without the lock, so a slow load does not hold up readers. Two threads
    // may therefore both load; the test is repeated under the write lock, and the later copy for
    // the same folder is dropped.
    auto fresh = load_system_dictionary();
    std::unique_lock write(s.lock);
    if (!s.cached || s.loaded_for != folder) {
        s.cached = std::move(fresh);
        s.loaded_for = folder;
    }
    return s.cached;
}

// Clearing the pointer is enough to force a new load, because both readers test it before they
// compare the folder.
void reset_turkish_dictionary()
{
    auto& s = slot();
    std::unique_lock write(s.lock);
    s.cached.reset();
}

// Does not wait for a load: it returns the dictionary if it is ready, and otherwise null after
// making sure that a background load is running or has been attempted. The rise of the proofing
// generation tells callers when to ask again.
std::shared_ptr<const TurkishDictionary> loaded_turkish_dictionary()
{
    // Calling slot() here also creates its static object before `loads` below. Statics are
    // destroyed in reverse order, so the threads are joined while the slot still exists.
    auto& s = slot();
    const auto folder = hunspell::hunspell_dictionary_folder();
    {
        std::shared_lock read(s.lock);
        if (s.cached && s.loaded_for == folder)
            return s.cached;
    }
    // Destroyed before what the load reads, so that exit waits for a load still running.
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
    static std::atomic<bool> loading{false};
    // The exchange lets only the caller that changes false to true start a thread, so calls made
    // meanwhile do not start a second one.
    if (!loading.exchange(true)) {
        auto thread = base::start_thread("proof-dictionary", [] {
            (void)turkish_dictionary();
            // Cleared before the generation rises, so that a caller woken by it can start another
            // load if the folder has changed in the meantime.
            loading = false;
            bump_proofing_generation();
        });
        if (thread) {
            std::lock_guard lock(loads.mutex);
            // Kept until exit because destroying a std::thread that is still joinable ends the
            // program.
            loads.threads.push_back(std::move(*thread));
        } else {
            // No thread was started, so the flag is released and a later call can try again.
            loading = false;
        }
    }
    return nullptr;
}

}
