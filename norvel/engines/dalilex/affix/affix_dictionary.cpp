/*
 * Loads an affix file and a stem list into one in-memory dictionary, then answers whether a word
 * is a stem or a stem with affixes. Loading turns flag characters into bits, merges equal stems
 * into one sorted text, and builds a hash index over stems and a map over suffix texts. Lookups
 * work backwards: they take an affix off, put the stripped letters back, test the condition and
 * check the flags of the stem they reach. Word-list walks rely on the sorted stems, and form
 * expansion applies the same rules forwards. Lookups only read the dictionary, and their pointers
 * and views refer to its storage, so it must outlive them.
 */
#include "engines/dalilex/affix/affix_dictionary.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <map>
#include <optional>
#include <set>

namespace calvera::dalilex::affix {

namespace {

using text::append_char;
using text::from_chars;
using text::to_chars;

// This is the Unicode White_Space set. It includes the carriage return, so files with CRLF line
// ends split like those with LF.
bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Runs of white space, also at the ends, give no empty pieces, so a blank line returns an empty
// list.
std::vector<std::string> pieces_of(std::string_view line)
{
    std::vector<std::string> out;
    std::string current;
    for (char32_t c : to_chars(line)) {
        if (is_white_space(c)) {
            if (!current.empty())
                out.push_back(std::move(current));
            current.clear();
        } else {
            append_char(current, c);
        }
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

// The returned views point into the given text. Blank lines are kept, because the loader derives
// its line numbers from the positions in this list. A text ending in a newline gives one more,
// empty, line.
std::vector<std::string_view> lines_of(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Accepts an optional plus sign and ASCII digits whose value fits in 64 bits; a longer number
// overflows and counts as no number.
bool is_number(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::uint64_t value = 0;
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

tl::expected<std::vector<ConditionItem>, std::string> parse_affix_condition(std::string_view written)
{
    std::vector<ConditionItem> items;
    // A lone dot becomes an empty list, which matches any stem, even an empty one. Two dots become
    // two items and so ask for at least two characters.
    if (written == ".")
        return items;
    const auto chars = to_chars(written);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U'.') {
            items.push_back({});
        } else if (c == U'[') {
            ConditionItem item;
            item.kind = 2;
            std::size_t j = i + 1;
            // The caret negates only directly after the bracket; further on it is an ordinary
            // member.
            if (j < chars.size() && chars[j] == U'^') {
                item.negated = true;
                ++j;
            }
            while (j < chars.size() && chars[j] != U']')
                item.members.push_back(chars[j++]);
            if (j >= chars.size())
                return tl::unexpected("unclosed `[` in condition `" + std::string(written) + "`");
            items.push_back(std::move(item));
            // Leaves i on the closing bracket, which the loop increment then steps over.
            i = j;
        } else if (c == U']') {
            return tl::unexpected("stray `]` in condition `" + std::string(written) + "`");
        } else {
            ConditionItem item;
            item.kind = 1;
            item.ch = c;
            items.push_back(std::move(item));
        }
    }
    return items;
}

// A class with no members matches nothing, and a negated one with no members matches everything.
bool condition_item_matches(const ConditionItem& item, char32_t c)
{
    if (item.kind == 0)
        return true;
    if (item.kind == 1)
        return item.ch == c;
    const bool member = std::find(item.members.begin(), item.members.end(), c) != item.members.end();
    return item.negated ? !member : member;
}

// Compares one item with one character, aligned at the end of the stem. With [^aeiou]y and "try"
// the offset is 3 - 2 = 1: r is no vowel and y matches, so the rule applies. "day" fails on its a.
bool condition_matches_end(const std::vector<ConditionItem>& condition, std::u32string_view stem)
{
    if (stem.size() < condition.size())
        return false;
    const std::size_t offset = stem.size() - condition.size();
    for (std::size_t i = 0; i < condition.size(); ++i)
        if (!condition_item_matches(condition[i], stem[offset + i]))
            return false;
    return true;
}

// The counterpart for prefixes, aligned at the first character. A stem shorter than the condition
// fails.
bool condition_matches_start(const std::vector<ConditionItem>& condition, std::u32string_view stem)
{
    if (stem.size() < condition.size())
        return false;
    for (std::size_t i = 0; i < condition.size(); ++i)
        if (!condition_item_matches(condition[i], stem[i]))
            return false;
    return true;
}

// Holds a rule with its flags still as characters, because bits can be given out only after both
// files have been read.
struct RawRule {
    bool suffix = false;
    std::string strip;
    std::string affix;
    std::u32string continuation;
    std::string condition;
    char32_t flag = 0;
    bool cross_product = false;
};

std::string line_message(std::size_t line, const std::string& message)
{
    return "line " + std::to_string(line) + ": " + message;
}

// Calls `visit(candidate stem, group)` for every suffix position of the word, shortest suffix first,
// until it returns true.
template <typename Visit>
bool for_each_suffix_split(const AffixDictionary& d, std::u32string_view word, Visit&& visit)
{
    std::string candidate;
    // n counts the characters taken as the suffix. It starts at 0 for rules that add nothing, and
    // stays below the word length so that at least one character remains in front.
    for (std::size_t n = 0; n <= d.max_suffix_chars && n < word.size(); ++n) {
        const auto it = d.suffix_index.find(from_chars(word.substr(word.size() - n)));
        if (it == d.suffix_index.end())
            continue;
        const std::string front = from_chars(word.substr(0, word.size() - n));
        // Rules in a group share their strip text, so the candidate is built once for them all.
        // For "tries" and a rule that turns y into ies, n is 3, the front is "tr" and the
        // candidate is "try".
        for (const auto& group : it->second) {
            candidate.assign(front);
            candidate += group.strip;
            if (visit(candidate, group))
                return true;
        }
    }
    return false;
}

// Tells whether the word may carry an outer affix with the given flags. Either the word is a stem
// with such a flag, or it is a stem plus an inner suffix whose continuation flags allow the outer
// one. The caller tests the outer rule's own condition.
bool match_twofold_suffix(const AffixDictionary& d, std::string_view word, const FlagSet& outer, const FlagSet& exclude)
{
    if (const FlagSet* own = word_flags(d, word, exclude); own && own->meets(outer))
        return true;
    return for_each_suffix_split(d, to_chars(word), [&](const std::string& candidate, const SuffixGroup& group) {
        const auto chars = to_chars(candidate);
        // The loader stores only numbers below the suffix count, so this test matters just for a
        // dictionary filled in some other way.
        for (auto number : group.rules) {
            if (number >= d.suffixes.size())
                continue;
            const AffixRule& rule = d.suffixes[number];
            if (!rule.continuation.meets(outer) || !condition_matches_end(rule.condition, chars))
                continue;
            // The inner suffix must in turn be allowed by the stem's own flags.
            if (const FlagSet* flags = word_flags(d, candidate, exclude); flags && rule.flag.subset_of(*flags))
                return true;
        }
        return false;
    });
}

// The required flags are empty for a plain suffixed word, or hold the flag of a prefix that the
// caller has already removed. In the second case the stem must carry both flags and the suffix
// rule must permit cross products.
bool match_suffixed(const AffixDictionary& d, std::string_view word, const FlagSet& required, const FlagSet& exclude)
{
    return for_each_suffix_split(d, to_chars(word), [&](const std::string& candidate, const SuffixGroup& group) {
        const auto chars = to_chars(candidate);
        if (const FlagSet* flags = word_flags(d, candidate, exclude); flags && required.subset_of(*flags)) {
            for (auto number : group.rules) {
                if (number >= d.suffixes.size())
                    continue;
                const AffixRule& rule = d.suffixes[number];
                if (rule.flag.subset_of(*flags) && (rule.cross_product || required.empty()) &&
                    condition_matches_end(rule.condition, chars))
                    return true;
            }
        }
        // Two stacked suffixes are tried only when no prefix was removed. The rule found here is
        // the outer one, and its flag is what the inner suffix must allow.
        if (required.empty()) {
            for (auto number : group.rules) {
                if (number >= d.suffixes.size())
                    continue;
                const AffixRule& rule = d.suffixes[number];
                if (condition_matches_end(rule.condition, chars) && match_twofold_suffix(d, candidate, rule.flag, exclude))
                    return true;
            }
        }
        return false;
    });
}

std::string icu_to_utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string lower_case(std::string_view word)
{
    auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<std::int32_t>(word.size())));
    return icu_to_utf8(text.toLower(icu::Locale::getRoot()));
}

}

// The loader and word_flags must use the same hash, or stored stems are not found. Full groups of
// eight bytes take one round and each byte left over takes its own, so 11 bytes take 1 + 3 = 4
// rounds. An empty text hashes to 0.
std::uint64_t stem_hash(std::string_view bytes)
{
    constexpr std::uint64_t kMultiplier = 0x517cc1b727220a95ULL;
    std::uint64_t hash = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        // Assembling the word by shifts puts the first byte lowest on any machine, whatever its
        // byte order.
        std::uint64_t word = 0;
        for (std::size_t b = 0; b < 8; ++b)
            word |= std::uint64_t{static_cast<unsigned char>(bytes[i + b])} << (8 * b);
        hash = (std::rotl(hash, 5) ^ word) * kMultiplier;
    }
    for (; i < bytes.size(); ++i)
        hash = (std::rotl(hash, 5) ^ std::uint64_t{static_cast<unsigned char>(bytes[i])}) * kMultiplier;
    return hash;
}

// The order of the stages matters: rules and stems are read as characters, the flag characters are
// then numbered, and only after that can flag sets, rules and indexes be built. An error returns
// the message and drops what was read so far.
tl::expected<AffixDictionary, std::string> load_affix_dictionary(std::string_view aff_text, std::string_view dic_text,
                                                                std::vector<std::string> labels)
{
    AffixDictionary d;
    std::vector<RawRule> rules;
    // Keyed by direction and flag, so a prefix class and a suffix class may use the same character
    // with different cross-product settings.
    std::map<std::pair<bool, char32_t>, bool> headers;
    std::optional<char32_t> forbidden;
    std::optional<char32_t> nosuggest;
    bool map_count_read = false;
    bool rep_count_read = false;

    // Directives that make the load fail. Other unknown ones match no branch below and are
    // skipped.
    static const std::set<std::string, std::less<>> kUnsupported{
        "AF", "AM", "CHECKSHARPS", "CIRCUMFIX", "COMPLEXPREFIXES", "COMPOUNDBEGIN", "COMPOUNDEND", "COMPOUNDFLAG",
        "COMPOUNDMIDDLE", "COMPOUNDMIN", "COMPOUNDPERMITFLAG", "COMPOUNDRULE", "FULLSTRIP", "ICONV", "IGNORE",
        "KEEPCASE", "LEMMA_PRESENT", "NEEDAFFIX", "OCONV", "ONLYINCOMPOUND", "PSEUDOROOT", "SUBSTANDARD"};

    const auto aff_lines = lines_of(aff_text);
    for (std::size_t n = 0; n < aff_lines.size(); ++n) {
        const std::size_t line = n + 1;
        const auto p = pieces_of(aff_lines[n]);
        if (p.empty() || p[0].starts_with('#'))
            continue;
        const std::string& directive = p[0];
        if (directive == "PFX" || directive == "SFX") {
            const bool suffix = directive == "SFX";
            const std::string flag_piece = p.size() > 1 ? p[1] : std::string();
            const auto flag = to_chars(flag_piece);
            // The length is counted in decoded characters, so one non-ASCII letter is a valid
            // flag.
            if (flag.size() != 1)
                return tl::unexpected(line_message(line, "flag `" + flag_piece + "` is not one character"));
            if (p.size() < 4)
                return tl::unexpected(line_message(line, "short affix rule"));
            const auto key = std::make_pair(suffix, flag[0]);
            // The first such line for a class is its header, as in "SFX A Y 1". A later line of
            // the same shape is read as a rule. The count is not compared with the number of rules
            // that follow.
            if ((p[2] == "Y" || p[2] == "N") && is_number(p[3]) && !headers.contains(key)) {
                headers[key] = p[2] == "Y";
                continue;
            }
            RawRule rule;
            rule.suffix = suffix;
            rule.flag = flag[0];
            // A written 0 stands for empty text, here and in the affix.
            rule.strip = p[2] == "0" ? std::string() : p[2];
            // The slash divides the affix from its continuation flags: "ness/S" gives the affix
            // "ness" and the flag S. The split comes before the test for 0, so "0/S" becomes an
            // empty affix with a continuation.
            const auto slash = p[3].find('/');
            rule.affix = p[3].substr(0, slash);
            if (rule.affix == "0")
                rule.affix.clear();
            if (slash != std::string::npos)
                rule.continuation = to_chars(std::string_view(p[3]).substr(slash + 1));
            rule.condition = p.size() > 4 ? p[4] : ".";
            // Parsed here only so that an error can name its line. The text is parsed again when
            // the final rules are built, where it can no longer fail.
            if (auto parsed = parse_affix_condition(rule.condition); !parsed)
                return tl::unexpected(line_message(line, parsed.error()));
            const auto header = headers.find(key);
            // A rule with no header above it gets no cross product.
            rule.cross_product = header != headers.end() && header->second;
            rules.push_back(std::move(rule));
        } else if (directive == "FLAG") {
            // Two-character and numeric flag schemes are refused, because every flag field is
            // split into single characters.
            if (p.size() > 1 && p[1] != "UTF-8" && p[1] != "utf-8" && p[1] != "UTF8" && p[1] != "DEFAULT" && p[1] != "default")
                return tl::unexpected(line_message(line, "FLAG " + p[1] + " is not supported (one-character flags only)"));
        } else if (directive == "FORBIDDENWORD" || directive == "NOSUGGEST") {
            const auto chars = p.size() > 1 ? to_chars(p[1]) : std::u32string();
            if (chars.size() != 1)
                return tl::unexpected(line_message(line, directive + " needs one flag character"));
            (directive == "FORBIDDENWORD" ? forbidden : nosuggest) = chars[0];
        } else if (directive == "TRY" || directive == "KEY") {
            (directive == "TRY" ? d.try_text : d.key_text) = p.size() > 1 ? p[1] : std::string();
        } else if (directive == "MAP") {
            // The first numeric argument is taken as the number of groups; later ones are groups
            // themselves. Groups with parentheses, which hold multi-character members, are left
            // out.
            if (!map_count_read && p.size() > 1 && is_number(p[1])) {
                map_count_read = true;
            } else {
                const std::string argument = p.size() > 1 ? p[1] : std::string();
                if (argument.find('(') == std::string::npos)
                    d.map_groups.push_back(to_chars(argument));
            }
        } else if (directive == "REP") {
            if (p.size() == 2) {
                if (!rep_count_read && is_number(p[1]))
                    rep_count_read = true;
            } else if (p.size() >= 3) {
                std::string from = p[1];
                std::string to = p[2];
                // Pieces are split at white space, so the file writes a space as an underscore:
                // "REP alot a_lot" yields the replacement "a lot".
                std::replace(from.begin(), from.end(), '_', ' ');
                std::replace(to.begin(), to.end(), '_', ' ');
                d.replacements.emplace_back(std::move(from), std::move(to));
            }
        } else if (kUnsupported.contains(directive)) {
            return tl::unexpected(line_message(line, directive + " is not supported"));
        }
    }

    struct Entry {
        std::string stem;
        std::u32string flags;
    };
    std::vector<Entry> entries;
    const auto dic_lines = lines_of(dic_text);
    for (std::size_t n = 0; n < dic_lines.size(); ++n) {
        const auto chars = to_chars(dic_lines[n]);
        std::size_t i = 0;
        while (i < chars.size() && is_white_space(chars[i]))
            ++i;
        std::size_t end = i;
        // Only the first field of the line is read; anything after white space is ignored.
        while (end < chars.size() && !is_white_space(chars[end]))
            ++end;
        if (end == i)
            continue;
        const std::u32string_view piece = std::u32string_view(chars).substr(i, end - i);
        // Only the very first line may be a stem count. A bare number further down is a stem.
        if (n == 0 && is_number(from_chars(piece)))
            continue;
        Entry entry;
        std::size_t k = 0;
        bool flags = false;
        for (; k < piece.size(); ++k) {
            // An escaped slash belongs to the stem and does not start the flags. "km\/h/S" is thus
            // split into the stem "km/h" and the flag S.
            if (piece[k] == U'\\' && k + 1 < piece.size() && piece[k + 1] == U'/') {
                append_char(entry.stem, U'/');
                ++k;
            } else if (piece[k] == U'/') {
                flags = true;
                ++k;
                break;
            } else {
                append_char(entry.stem, piece[k]);
            }
        }
        if (flags)
            entry.flags = std::u32string(piece.substr(k));
        // The limit is in bytes and equals the one in word_known. Stems that contain a slash after
        // unescaping are dropped here.
        if (entry.stem.empty() || entry.stem.size() > 120 || entry.stem.find('/') != std::string::npos)
            continue;
        entries.push_back(std::move(entry));
    }

    // Collects the flags of rules and stems, but not continuation flags. One that appears in
    // continuations alone gets no bit and drops out in set_of.
    std::set<char32_t> flag_chars;
    for (bool suffix : {false, true})
        for (const auto& rule : rules)
            if (rule.suffix == suffix)
                flag_chars.insert(rule.flag);
    for (const auto& entry : entries)
        flag_chars.insert(entry.flags.begin(), entry.flags.end());
    // A FlagSet has two 64-bit words, so there is no bit for a 129th flag.
    if (flag_chars.size() > 128)
        return tl::unexpected(std::to_string(flag_chars.size()) + " distinct flags; at most 128 are supported");
    d.flag_chars.assign(flag_chars.begin(), flag_chars.end());
    // A flag's bit is its place in the sorted list, so with the flags A, B and S the last one has
    // bit 2. The binary search depends on the ascending order that std::set delivers.
    const auto bit_of = [&](char32_t c) -> std::optional<std::size_t> {
        const auto it = std::lower_bound(d.flag_chars.begin(), d.flag_chars.end(), c);
        if (it == d.flag_chars.end() || *it != c)
            return std::nullopt;
        return static_cast<std::size_t>(it - d.flag_chars.begin());
    };
    const auto set_of = [&](std::u32string_view chars) {
        FlagSet set;
        for (char32_t c : chars)
            if (auto bit = bit_of(c))
                set.set(*bit);
        return set;
    };
    // If no rule or stem uses this flag, the mask stays empty and excludes nothing.
    if (forbidden)
        d.forbidden_flags = set_of(std::u32string(1, *forbidden));
    if (nosuggest)
        d.nosuggest_flags = set_of(std::u32string(1, *nosuggest));

    // Sorting by bytes brings equal stems together for the merge below and gives
    // word_list_lower_bound the order it searches in.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.stem < b.stem; });
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint16_t> set_numbers;
    for (std::size_t i = 0; i < entries.size();) {
        FlagSet set;
        std::size_t j = i;
        // Entries with the same stem become one with the flags of all: "run/A" and "run/B" give
        // "run" with A and B. A forbidden flag on one of them therefore applies to the merged
        // stem.
        for (; j < entries.size() && entries[j].stem == entries[i].stem; ++j) {
            const FlagSet more = set_of(entries[j].flags);
            set.low |= more.low;
            set.high |= more.high;
        }
        const auto key = std::make_pair(set.low, set.high);
        auto found = set_numbers.find(key);
        if (found == set_numbers.end()) {
            // Set numbers are stored in 16 bits, so the largest usable number is 65535.
            if (d.flag_sets.size() >= 65536)
                return tl::unexpected(std::string("too many distinct flag sets"));
            found = set_numbers.emplace(key, static_cast<std::uint16_t>(d.flag_sets.size())).first;
            d.flag_sets.push_back(set);
        }
        // Stem ends are 32-bit offsets into the joined text. The list already starts with a 0, so
        // stem i lies between entries i and i + 1.
        if (d.stem_text.size() + entries[i].stem.size() >= (std::uint64_t{1} << 32))
            return tl::unexpected(std::string("stems too large"));
        d.stem_text += entries[i].stem;
        d.stem_ends.push_back(static_cast<std::uint32_t>(d.stem_text.size()));
        d.stem_flag_set.push_back(found->second);
        i = j;
    }

    for (const auto& raw : rules) {
        AffixRule rule;
        rule.strip = raw.strip;
        rule.affix = raw.affix;
        rule.condition = *parse_affix_condition(raw.condition);
        rule.condition_text = raw.condition;
        rule.flag = set_of(std::u32string(1, raw.flag));
        rule.continuation = set_of(raw.continuation);
        rule.flag_char = raw.flag;
        rule.cross_product = raw.cross_product;
        (raw.suffix ? d.suffixes : d.prefixes).push_back(std::move(rule));
    }
    // Groups the suffix rules by affix text and then by strip text, the shape
    // for_each_suffix_split walks. The maximum is counted in characters, like the split length
    // there.
    for (std::uint32_t i = 0; i < d.suffixes.size(); ++i) {
        const AffixRule& rule = d.suffixes[i];
        auto& groups = d.suffix_index[rule.affix];
        auto group = std::find_if(groups.begin(), groups.end(), [&](const SuffixGroup& g) { return g.strip == rule.strip; });
        if (group == groups.end())
            groups.push_back({{i}, rule.strip});
        else
            group->rules.push_back(i);
        d.max_suffix_chars = std::max(d.max_suffix_chars, to_chars(rule.affix).size());
    }

    // The table has at least twice as many slots as stems, so a search for an absent stem reaches
    // an empty slot. Five stems need 10 or more, which doubling from 2 makes 16.
    std::size_t slots = 2;
    while (slots < 2 * d.stem_count())
        slots *= 2;
    d.stem_index.assign(slots, kEmptySlot);
    for (std::uint32_t i = 0; i < d.stem_count(); ++i) {
        std::size_t slot = stem_hash(d.stem(i)) % slots;
        // On a collision the next slot is taken, wrapping at the end. word_flags must probe in the
        // same order.
        while (d.stem_index[slot] != kEmptySlot)
            slot = (slot + 1) % slots;
        d.stem_index[slot] = i;
    }
    d.labels = std::move(labels);
    return d;
}

// Returns null both for an absent stem and for one that meets the exclusion. A known stem without
// flags gives a pointer to an empty set, so test the pointer and not the set. The pointer refers
// to the dictionary's own storage.
const FlagSet* word_flags(const AffixDictionary& d, std::string_view stem, const FlagSet& exclude)
{
    if (d.stem_index.empty())
        return nullptr;
    const std::size_t size = d.stem_index.size();
    std::size_t slot = stem_hash(stem) % size;
    for (std::size_t probe = 0; probe < size; ++probe, slot = (slot + 1) % size) {
        const std::uint32_t number = d.stem_index[slot];
        // Insertion would have used this empty slot, so the stem cannot lie further on.
        if (number == kEmptySlot)
            return nullptr;
        if (d.stem(number) != stem)
            continue;
        const FlagSet& set = d.flag_sets[d.stem_flag_set[number]];
        // Stems are unique after the merge, so the first match settles the answer.
        return set.meets(exclude) ? nullptr : &set;
    }
    return nullptr;
}

// Tries the word as a stem, then with suffixes, then with each prefix removed. Case is compared
// exactly. Empty words and words over 120 bytes are unknown.
bool word_known(const AffixDictionary& d, std::string_view word, const FlagSet& exclude)
{
    if (word.empty() || word.size() > 120)
        return false;
    if (word_flags(d, word, exclude))
        return true;
    if (match_suffixed(d, word, {}, exclude))
        return true;
    for (const auto& rule : d.prefixes) {
        if (!word.starts_with(rule.affix) || word.size() <= rule.affix.size())
            continue;
        // Undoes the prefix rule: its affix comes off and its strip text goes back on. The
        // condition is tested on this candidate, not on the written word.
        const std::string candidate = rule.strip + std::string(word.substr(rule.affix.size()));
        if (!condition_matches_start(rule.condition, to_chars(candidate)))
            continue;
        // Covers a stem that carries the prefix flag and a suffixed form whose continuation allows
        // it.
        if (match_twofold_suffix(d, candidate, rule.flag, exclude))
            return true;
        // Covers a stem that carries both flags. For "unlocked" the prefix "un" leaves "locked",
        // and "lock" must have the flags of the prefix and of the suffix "ed", both with cross
        // products.
        if (rule.cross_product && match_suffixed(d, candidate, rule.flag, exclude))
            return true;
    }
    return false;
}

// Characters without case count neither as capital nor as lower, so an Arabic word has no capital.
// A single capital "A" is Initial, not AllCapitals, and "eBook" is Mixed.
CaseShape case_shape(std::string_view word)
{
    std::size_t capitals = 0;
    bool lower = false;
    bool first_capital = false;
    bool first = true;
    for (char32_t c : to_chars(word)) {
        const bool upper = u_isUUppercase(static_cast<UChar32>(c));
        if (upper) {
            ++capitals;
            if (first)
                first_capital = true;
        }
        if (u_isULowercase(static_cast<UChar32>(c)))
            lower = true;
        first = false;
    }
    if (capitals == 0)
        return CaseShape::NoCapital;
    if (capitals == 1 && first_capital)
        return CaseShape::Initial;
    return lower ? CaseShape::Mixed : CaseShape::AllCapitals;
}

std::string capitalize_first_letter(std::string_view word)
{
    const auto chars = to_chars(word);
    if (chars.empty())
        return {};
    // Upper-casing may lengthen the text: ß becomes SS. The remaining characters are kept as they
    // are.
    icu::UnicodeString head(static_cast<UChar32>(chars[0]));
    return icu_to_utf8(head.toUpper(icu::Locale::getRoot())) + from_chars(std::u32string_view(chars).substr(1));
}

// The spelling as written comes first. After that a capital may be lowered, but a lower-case word
// is not raised, so "paris" stays unknown if only "Paris" is a stem.
bool word_known_any_case(const AffixDictionary& d, std::string_view word, const FlagSet& exclude)
{
    if (word_known(d, word, exclude))
        return true;
    switch (case_shape(word)) {
    case CaseShape::Initial:
        return word_known(d, lower_case(word), exclude);
    // "PARIS" is tried as "Paris" and then as "paris", so both names and common words may be
    // written in capitals.
    case CaseShape::AllCapitals: {
        const std::string lowered = lower_case(word);
        return word_known(d, capitalize_first_letter(lowered), exclude) || word_known(d, lowered, exclude);
    }
    default:
        return false;
    }
}

// Finds the first stem not less than the prefix by halving the range over the byte order. An empty
// prefix starts at the first stem. The cursor keeps a pointer to the dictionary, which must stay
// in place while it is used.
WordListCursor word_list_lower_bound(const AffixDictionary& d, std::string_view prefix)
{
    std::size_t low = 0;
    std::size_t high = d.stem_count();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (d.stem(middle) < prefix)
            low = middle + 1;
        else
            high = middle;
    }
    return {std::string(prefix), &d, low, d.stem_count()};
}

bool WordListCursor::step(std::string_view& stem)
{
    // Stems with a common prefix are neighbours in the sorted list, so the first one without it
    // ends the walk. The position does not move on failure, and further calls also return false.
    if (!dictionary || next >= count || !dictionary->stem(next).starts_with(prefix))
        return false;
    stem = dictionary->stem(next++);
    return true;
}

// Returns the stem followed by its forms, or nothing if the stem is absent or forbidden. Equal
// forms from different rules are not merged.
std::vector<std::string> expand_word_forms(const AffixDictionary& d, std::string_view stem)
{
    const FlagSet* flags = word_flags(d, stem, d.forbidden_flags);
    if (!flags)
        return {};
    const FlagSet f = *flags;
    const auto chars = to_chars(stem);
    std::vector<std::string> forms{std::string(stem)};
    std::vector<std::string> cross;
    std::vector<std::pair<std::string, FlagSet>> second;
    for (const auto& rule : d.suffixes) {
        // The strip text is checked as well as the condition, because the condition need not
        // contain it. "try" with strip "y" and affix "ies" keeps "tr" and gives "tries".
        if (!rule.flag.subset_of(f) || !condition_matches_end(rule.condition, chars) || !stem.ends_with(rule.strip))
            continue;
        std::string form = std::string(stem.substr(0, stem.size() - rule.strip.size())) + rule.affix;
        if (rule.cross_product)
            cross.push_back(form);
        if (!rule.continuation.empty())
            second.emplace_back(form, rule.continuation);
        forms.push_back(std::move(form));
    }
    // Adds a second suffix, with condition and strip tested on the first form and not on the stem.
    // These longer forms do not enter the cross products with prefixes.
    for (const auto& [form, continuation] : second) {
        const auto form_chars = to_chars(form);
        for (const auto& rule : d.suffixes) {
            if (!rule.flag.subset_of(continuation) || !condition_matches_end(rule.condition, form_chars) ||
                !form.ends_with(rule.strip))
                continue;
            forms.push_back(form.substr(0, form.size() - rule.strip.size()) + rule.affix);
        }
    }
    for (const auto& rule : d.prefixes) {
        if (!rule.flag.subset_of(f) || !condition_matches_start(rule.condition, chars) || !stem.starts_with(rule.strip))
            continue;
        forms.push_back(rule.affix + std::string(stem.substr(rule.strip.size())));
        if (!rule.cross_product)
            continue;
        // A prefix joins a suffixed form only if both rules permit cross products. Its condition
        // was tested on the stem, so here just the strip text is checked again.
        for (const auto& form : cross)
            if (form.starts_with(rule.strip))
                forms.push_back(rule.affix + form.substr(rule.strip.size()));
    }
    return forms;
}

}
