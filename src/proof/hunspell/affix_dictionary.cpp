/*
 * Parses an affix text and a word list into an AffixDictionary and answers from it whether a word
 * is known, by taking affixes off until a listed stem remains. Loading numbers the flags, sorts
 * and merges the stems, groups the suffix rules by what they add and strip, and ends with a hash
 * table over the stems. Lookups go from word_known_any_case through word_known and the suffix
 * matchers to word_flags, which reads that table. The word list cursor relies on the sorted stems
 * instead, and expand_word_forms runs the rules forwards. Lookups take the loaded dictionary as
 * const.
 */
#include "proof/hunspell/affix_dictionary.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/hunspell/dictionary_loading.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <set>

namespace calvera::proof::hunspell {

namespace utf8 = base::utf8;

namespace {

std::string_view skip_bom(std::string_view text)
{
    // Left in place, the mark would stick to the first word of the text, and a directive or entry
    // count there would go unrecognised.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text;
}

// Empty lines are kept, so that a line's index plus one is its number in error messages: "a", a
// blank line and "b" give three entries. A newline at the very end adds no further one. The views
// borrow from the text.
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            if (start < text.size())
                lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Pieces between runs of Unicode white space (a carriage return is white space too).
std::vector<std::string_view> split_pieces(std::string_view line)
{
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    std::size_t piece_start = std::string_view::npos;
    while (i < line.size()) {
        const auto d = utf8::decode(line, i);
        const bool space = d.valid && base::is_unicode_whitespace(d.scalar);
        if (space && piece_start != std::string_view::npos) {
            pieces.push_back(line.substr(piece_start, i - piece_start));
            piece_start = std::string_view::npos;
        } else if (!space && piece_start == std::string_view::npos) {
            piece_start = i;
        }
        i += d.length;
    }
    if (piece_start != std::string_view::npos)
        pieces.push_back(line.substr(piece_start));
    return pieces;
}

std::vector<char32_t> chars_of(std::string_view text)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        out.push_back(d.scalar);
        i += d.length;
    }
    return out;
}

// An optional "+" and decimal digits that fit in 64 bits.
bool is_number(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value cannot wrap. At 1844674407370955161 a next digit
        // of 5 gives exactly the 64-bit maximum and passes, while 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

std::string line_error(std::size_t line, std::string_view message)
{
    return "line " + std::to_string(line) + ": " + std::string(message);
}

constexpr std::array<std::string_view, 22> kUnsupported = {
    "AF",           "AM",           "CHECKSHARPS",   "CIRCUMFIX",          "COMPLEXPREFIXES", "COMPOUNDBEGIN",
    "COMPOUNDEND",  "COMPOUNDFLAG", "COMPOUNDMIDDLE", "COMPOUNDMIN",       "COMPOUNDPERMITFLAG", "COMPOUNDRULE",
    "FULLSTRIP",    "ICONV",        "IGNORE",        "KEEPCASE",           "LEMMA_PRESENT",   "NEEDAFFIX",
    "OCONV",        "ONLYINCOMPOUND", "PSEUDOROOT",  "SUBSTANDARD",
};

// An affix rule as the text gives it. Flags stay characters here because their bit numbers are
// known only after both texts have been read; load_affix_dictionary then turns each one into an
// AffixRule.
struct RawRule {
    bool prefix = false;
    char32_t flag = 0;
    std::string strip;
    std::string affix;
    std::string continuation;
    std::string condition_text;
    std::vector<ConditionItem> condition;
    bool cross_product = false;
};

struct RawEntry {
    std::string stem;
    std::vector<char32_t> flags;
};

// A ".dic" entry: the stem up to the first "/" that no backslash escapes, then flag characters.
std::optional<RawEntry> read_entry(std::string_view piece)
{
    RawEntry entry;
    std::size_t i = 0;
    bool in_flags = false;
    while (i < piece.size()) {
        if (!in_flags) {
            if (piece[i] == '\\' && i + 1 < piece.size() && piece[i + 1] == '/') {
                entry.stem.push_back('/');
                i += 2;
                continue;
            }
            if (piece[i] == '/') {
                in_flags = true;
                ++i;
                continue;
            }
            entry.stem.push_back(piece[i]);
            ++i;
            continue;
        }
        const auto d = utf8::decode(piece, i);
        entry.flags.push_back(d.scalar);
        i += d.length;
    }
    if (entry.stem.empty() || entry.stem.size() > kMaxStemBytes || entry.stem.find('/') != std::string::npos)
        return std::nullopt;
    return entry;
}

// Gives the bit number of a flag character, its place in the sorted list, or the size of the list
// when it is absent. With A, B and C, B is bit 1 and Z gives 3. The binary search needs the list
// sorted.
std::size_t flag_bit(const std::vector<char32_t>& flag_chars, char32_t c)
{
    const auto it = std::lower_bound(flag_chars.begin(), flag_chars.end(), c);
    if (it == flag_chars.end() || *it != c)
        return flag_chars.size();
    return static_cast<std::size_t>(it - flag_chars.begin());
}

FlagSet one_flag(const std::vector<char32_t>& flag_chars, char32_t c)
{
    FlagSet set;
    const auto bit = flag_bit(flag_chars, c);
    if (bit < flag_chars.size())
        set.set(bit);
    return set;
}

// Lays the condition against the end of the text, last item on last character, and walks back a
// character at a time. For "[^aeiou]y", "try" passes because y matches and r is no vowel, while
// "day" fails at the a. An empty condition passes for every text; one longer than the text fails.
bool matches_end(const std::vector<ConditionItem>& condition, std::string_view text)
{
    std::size_t pos = text.size();
    for (auto item = condition.rbegin(); item != condition.rend(); ++item) {
        if (pos == 0)
            return false;
        const auto start = utf8::prev_boundary(text, pos);
        if (!condition_item_matches(*item, utf8::decode(text, start).scalar))
            return false;
        pos = start;
    }
    return true;
}

bool matches_start(const std::vector<ConditionItem>& condition, std::string_view text)
{
    std::size_t pos = 0;
    for (const auto& item : condition) {
        if (pos >= text.size())
            return false;
        const auto d = utf8::decode(text, pos);
        if (!condition_item_matches(item, d.scalar))
            return false;
        pos += d.length;
    }
    return true;
}

bool has_flag(const FlagSet& set, const AffixRule& rule)
{
    return rule.flag.intersects(set);
}

// Calls `visit(front, groups)` for every way of cutting a suffix off the word, shortest suffix
// first and always leaving at least one character in front; stops when `visit` answers true.
template <typename Visit>
bool for_each_suffix_position(const AffixDictionary& dict, std::string_view word, Visit&& visit)
{
    // The first round cuts nothing and finds the rules that add no text. For "walked" with a
    // longest suffix of two characters the rounds look up "", "d" and "ed".
    std::size_t cut = word.size();
    for (std::size_t chars = 0; chars <= dict.max_suffix_chars; ++chars) {
        if (chars > 0) {
            cut = utf8::prev_boundary(word, cut);
            if (cut == 0)
                break;
        }
        const auto it = dict.suffix_index.find(word.substr(cut));
        if (it != dict.suffix_index.end() && visit(word.substr(0, cut), it->second))
            return true;
    }
    return false;
}

// Tells whether the word can carry an affix whose flag is in outer, the affix its caller has
// already taken off. It can if the word is a stem with such a flag, or if it splits into a stem
// and a suffix rule whose continuation holds one. It goes no deeper, which limits a word to two
// suffixes.
bool match_twofold_suffix(const AffixDictionary& dict, std::string_view word, const FlagSet& outer,
                          const FlagSet& exclude)
{
    if (const auto flags = word_flags(dict, word, exclude); flags && flags->intersects(outer))
        return true;
    std::string candidate;
    return for_each_suffix_position(dict, word, [&](std::string_view front, const std::vector<SuffixGroup>& groups) {
        for (const auto& group : groups) {
            candidate.assign(front);
            candidate += group.strip;
            // The outer optional says whether the stem was looked up yet, the inner one whether it
            // was found. The lookup waits until a rule has passed the cheaper tests and then
            // serves the whole group, whose rules share one candidate.
            std::optional<std::optional<FlagSet>> looked_up;
            for (const auto number : group.rules) {
                if (number >= dict.suffixes.size())
                    continue;
                const auto& rule = dict.suffixes[number];
                if (!rule.continuation.intersects(outer) || !matches_end(rule.condition, candidate))
                    continue;
                if (!looked_up)
                    looked_up = word_flags(dict, candidate, exclude);
                if (*looked_up && has_flag(**looked_up, rule))
                    return true;
            }
        }
        return false;
    });
}

// Looks for a stem plus a suffix. Here required is the flag of a prefix already taken off, or
// empty when there was none. With a prefix, the stem must carry that flag as well as the suffix
// rule's, the suffix rule must allow cross products, and no second suffix is tried.
bool match_suffixed(const AffixDictionary& dict, std::string_view word, const FlagSet& required,
                    const FlagSet& exclude)
{
    std::string candidate;
    return for_each_suffix_position(dict, word, [&](std::string_view front, const std::vector<SuffixGroup>& groups) {
        for (const auto& group : groups) {
            candidate.assign(front);
            candidate += group.strip;
            if (const auto flags = word_flags(dict, candidate, exclude); flags && required.subset_of(*flags)) {
                for (const auto number : group.rules) {
                    if (number >= dict.suffixes.size())
                        continue;
                    const auto& rule = dict.suffixes[number];
                    if (has_flag(*flags, rule) && (rule.cross_product || required.empty())
                        && matches_end(rule.condition, candidate))
                        return true;
                }
            }
            if (!required.empty())
                continue;
            // The candidate may itself be a suffixed form that takes any of these rules; asking once
            // with all their flags answers the same as asking rule by rule.
            FlagSet outer;
            for (const auto number : group.rules) {
                if (number >= dict.suffixes.size())
                    continue;
                const auto& rule = dict.suffixes[number];
                if (matches_end(rule.condition, candidate)) {
                    outer.low |= rule.flag.low;
                    outer.high |= rule.flag.high;
                }
            }
            if (!outer.empty() && match_twofold_suffix(dict, candidate, outer, exclude))
                return true;
        }
        return false;
    });
}

}

// Mixes the stem eight bytes at a time and the rest singly, so ten bytes take one wide round and
// two narrow ones. Building the words by shifts makes the value independent of the machine's byte
// order. The loader and word_flags must use the same function, or stems would be sought in the
// wrong slots.
std::uint64_t stem_hash(std::string_view bytes)
{
    constexpr std::uint64_t kMultiplier = 0x517cc1b727220a95ULL;
    std::uint64_t hash = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        for (std::size_t b = 0; b < 8; ++b)
            word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
        hash = (std::rotl(hash, 5) ^ word) * kMultiplier;
    }
    for (; i < bytes.size(); ++i)
        hash = (std::rotl(hash, 5) ^ static_cast<unsigned char>(bytes[i])) * kMultiplier;
    return hash;
}

std::size_t stem_slot(std::uint64_t hash, std::size_t slots)
{
    // The top bits: the hash ends in a multiplication, which leaves its low bits depending on
    // the low bits of the text alone, and taking those clustered the stems into long probe runs.
    const auto bits = static_cast<unsigned>(std::countr_zero(slots));
    // Slots must be a power of two: with 8 slots the shift is 61 and the result runs from 0 to 7.
    // One slot is handled apart because shifting 64 bits by 64 is undefined.
    return bits == 0 ? 0 : static_cast<std::size_t>(hash >> (64 - bits));
}

// Turns a condition into one item per character it has to match. "[^aeiou]y" gives a negated class
// of five members and then the single character y. A hyphen is an ordinary member, so "[a-z]"
// holds a, the hyphen and z.
tl::expected<std::vector<ConditionItem>, std::string> parse_affix_condition(std::string_view text)
{
    std::vector<ConditionItem> items;
    // A lone dot becomes the empty list, which fits any text.
    if (text == ".")
        return items;
    const auto chars = chars_of(text);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == '.') {
            items.push_back({});
        } else if (c == '[') {
            ConditionItem item;
            item.kind = ConditionItem::Class;
            std::size_t j = i + 1;
            if (j < chars.size() && chars[j] == '^') {
                item.negated = true;
                ++j;
            }
            while (j < chars.size() && chars[j] != ']')
                item.members.push_back(chars[j++]);
            if (j >= chars.size())
                return tl::make_unexpected("unclosed `[` in condition `" + std::string(text) + "`");
            items.push_back(std::move(item));
            // Leaves i on the closing bracket, which the loop's own increment then steps over.
            i = j;
        } else if (c == ']') {
            return tl::make_unexpected("stray `]` in condition `" + std::string(text) + "`");
        } else {
            ConditionItem item;
            item.kind = ConditionItem::Char;
            item.ch = c;
            items.push_back(std::move(item));
        }
    }
    return items;
}

// Builds the dictionary in a fixed order, because the later steps need the earlier ones: affix
// lines, entries, the flag list, the merged stems, the final rules, the suffix index and last the
// stem table. The first error ends the load with a message and no dictionary.
tl::expected<AffixDictionary, std::string> load_affix_dictionary(std::string_view aff_text, std::string_view dic_text,
                                                                 std::vector<std::string> labels)
{
    AffixDictionary dict;
    std::vector<RawRule> rules;
    // Headers read so far, by kind (0 prefix, 1 suffix) and flag, with their cross-product permission.
    std::map<std::pair<int, char32_t>, bool> headers;
    std::optional<char32_t> forbidden_char;
    std::optional<char32_t> nosuggest_char;
    bool map_count_read = false;
    bool rep_count_read = false;

    const auto aff_lines = split_lines(skip_bom(aff_text));
    for (std::size_t n = 0; n < aff_lines.size(); ++n) {
        const std::size_t line_no = n + 1;
        const auto pieces = split_pieces(aff_lines[n]);
        if (pieces.empty() || pieces[0].starts_with('#'))
            continue;
        const auto directive = pieces[0];
        const std::string_view argument = pieces.size() > 1 ? pieces[1] : std::string_view();
        if (directive == "PFX" || directive == "SFX") {
            const bool prefix = directive == "PFX";
            if (pieces.size() < 2 || utf8::scalar_count(pieces[1]) != 1)
                return tl::make_unexpected(line_error(line_no, "flag `" + std::string(argument) + "` is not one character"));
            if (pieces.size() < 4)
                return tl::make_unexpected(line_error(line_no, "short affix rule"));
            const char32_t flag = utf8::decode(pieces[1], 0).scalar;
            const auto key = std::pair{prefix ? 0 : 1, flag};
            // The first line of this shape for a flag is its header, as in "SFX S Y 2"; a later
            // one is read as a rule that strips "Y" or "N". The announced count is not compared
            // with the rules that follow.
            if ((pieces[2] == "Y" || pieces[2] == "N") && is_number(pieces[3]) && !headers.contains(key)) {
                headers[key] = pieces[2] == "Y";
                continue;
            }
            RawRule rule;
            rule.prefix = prefix;
            rule.flag = flag;
            // In "SFX D y ied/S [^aeiou]y" the rule strips y, adds ied and lets S follow, on stems
            // ending in a non-vowel and y; a "0" for either text means none.
            rule.strip = pieces[2] == "0" ? std::string() : std::string(pieces[2]);
            const auto slash = pieces[3].find('/');
            const auto affix = pieces[3].substr(0, slash);
            rule.affix = affix == "0" ? std::string() : std::string(affix);
            if (slash != std::string_view::npos)
                rule.continuation = std::string(pieces[3].substr(slash + 1));
            rule.condition_text = pieces.size() > 4 ? std::string(pieces[4]) : std::string(".");
            auto condition = parse_affix_condition(rule.condition_text);
            if (!condition)
                return tl::make_unexpected(line_error(line_no, condition.error()));
            rule.condition = std::move(*condition);
            const auto header = headers.find(key);
            // The permission is copied now, so a header has effect only on rules that come after
            // it.
            rule.cross_product = header != headers.end() && header->second;
            rules.push_back(std::move(rule));
        } else if (directive == "FLAG") {
            if (pieces.size() < 2)
                continue;
            // Flags are read one character at a time throughout, so a scheme with longer flags
            // would be split into wrong ones.
            if (argument != "UTF-8" && argument != "utf-8" && argument != "UTF8" && argument != "DEFAULT"
                && argument != "default")
                return tl::make_unexpected(line_error(
                    line_no, "FLAG " + std::string(argument) + " is not supported (one-character flags only)"));
        } else if (directive == "FORBIDDENWORD" || directive == "NOSUGGEST") {
            if (utf8::scalar_count(argument) != 1)
                return tl::make_unexpected(line_error(line_no, std::string(directive) + " needs one flag character"));
            (directive == "FORBIDDENWORD" ? forbidden_char : nosuggest_char) = utf8::decode(argument, 0).scalar;
        } else if (directive == "TRY") {
            dict.try_text = std::string(argument);
        } else if (directive == "KEY") {
            dict.key_text = std::string(argument);
        } else if (directive == "MAP") {
            if (!map_count_read && is_number(argument)) {
                // The first numeric argument is taken as the count of lines; once it is read, a
                // numeric argument is a group of characters like any other.
                map_count_read = true;
                continue;
            }
            // Parentheses hold strings of several characters, which chars_of would tear into
            // single ones.
            if (argument.find('(') != std::string_view::npos)
                continue;
            dict.map_groups.push_back(chars_of(argument));
        } else if (directive == "REP") {
            if (pieces.size() == 2) {
                if (!rep_count_read && is_number(argument))
                    rep_count_read = true;
                continue;
            }
            if (pieces.size() < 3)
                continue;
            auto from = std::string(pieces[1]);
            auto to = std::string(pieces[2]);
            // A space inside a pattern would have split the line, so an underscore stands for it.
            std::replace(from.begin(), from.end(), '_', ' ');
            std::replace(to.begin(), to.end(), '_', ' ');
            dict.replacements.emplace_back(std::move(from), std::move(to));
        } else if (std::find(kUnsupported.begin(), kUnsupported.end(), directive) != kUnsupported.end()) {
            return tl::make_unexpected(line_error(line_no, std::string(directive) + " is not supported"));
        }
        // Every other directive (LANG, SET, WORDCHARS and whatever a newer format adds) is harmless.
    }

    std::vector<RawEntry> entries;
    const auto dic_lines = split_lines(skip_bom(dic_text));
    for (std::size_t n = 0; n < dic_lines.size(); ++n) {
        const auto pieces = split_pieces(dic_lines[n]);
        if (pieces.empty())
            continue;
        // Only the first line can be the entry count; a number further down is a word.
        if (n == 0 && is_number(pieces[0]))
            continue;
        if (auto entry = read_entry(pieces[0]))
            entries.push_back(std::move(*entry));
    }

    // Flags that occur solely in a continuation are not gathered: with no rule or entry behind
    // them they could have no effect.
    std::vector<char32_t> flag_chars;
    for (const bool prefix : {true, false})
        for (const auto& rule : rules)
            if (rule.prefix == prefix)
                flag_chars.push_back(rule.flag);
    for (const auto& entry : entries)
        flag_chars.insert(flag_chars.end(), entry.flags.begin(), entry.flags.end());
    std::sort(flag_chars.begin(), flag_chars.end());
    flag_chars.erase(std::unique(flag_chars.begin(), flag_chars.end()), flag_chars.end());
    if (flag_chars.size() > 128)
        return tl::make_unexpected(std::to_string(flag_chars.size()) + " distinct flags; at most 128 are supported");
    if (forbidden_char)
        dict.forbidden_flags = one_flag(flag_chars, *forbidden_char);
    if (nosuggest_char)
        dict.nosuggest_flags = one_flag(flag_chars, *nosuggest_char);

    // Sorting by bytes puts equal stems side by side for the merge below and gives the order that
    // word_list_lower_bound searches.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RawEntry& a, const RawEntry& b) { return a.stem < b.stem; });
    std::map<FlagSet, std::uint16_t> set_numbers;
    for (std::size_t i = 0; i < entries.size();) {
        FlagSet flags;
        std::size_t j = i;
        // Repeated stems become one with the union of their flags: "run/A" and "run/B" give "run"
        // with A and B. A forbidden flag on one of them therefore holds for all.
        for (; j < entries.size() && entries[j].stem == entries[i].stem; ++j)
            for (const auto c : entries[j].flags)
                flags.set(flag_bit(flag_chars, c));
        auto found = set_numbers.find(flags);
        if (found == set_numbers.end()) {
            if (dict.flag_sets.size() >= 65536)
                return tl::make_unexpected(std::string("too many distinct flag sets"));
            found = set_numbers.emplace(flags, static_cast<std::uint16_t>(dict.flag_sets.size())).first;
            dict.flag_sets.push_back(flags);
        }
        if (dict.stem_text.size() + entries[i].stem.size() >= (std::uint64_t{1} << 32))
            return tl::make_unexpected(std::string("stems too large"));
        // The stems lie end to end and only their ends are kept, as 32-bit offsets: "cat" and
        // "dog" give "catdog" with ends 3 and 6. The flag-set numbers run in parallel, so all
        // three must grow together.
        dict.stem_text += entries[i].stem;
        dict.stem_ends.push_back(static_cast<std::uint32_t>(dict.stem_text.size()));
        dict.stem_flag_set.push_back(found->second);
        i = j;
    }

    for (auto& raw : rules) {
        AffixRule rule;
        rule.strip = std::move(raw.strip);
        rule.affix = std::move(raw.affix);
        rule.condition = std::move(raw.condition);
        rule.condition_text = std::move(raw.condition_text);
        rule.flag = one_flag(flag_chars, raw.flag);
        for (const auto c : chars_of(raw.continuation)) {
            const auto bit = flag_bit(flag_chars, c);
            if (bit < flag_chars.size())
                rule.continuation.set(bit);
        }
        rule.flag_char = raw.flag;
        rule.cross_product = raw.cross_product;
        (raw.prefix ? dict.prefixes : dict.suffixes).push_back(std::move(rule));
    }

    // Rules with the same affix and strip share a group, because they all restore the same
    // candidate, which is then looked up once. The groups hold positions in dict.suffixes, so that
    // list must not be reordered afterwards.
    for (std::size_t number = 0; number < dict.suffixes.size(); ++number) {
        const auto& rule = dict.suffixes[number];
        auto& groups = dict.suffix_index[rule.affix];
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const SuffixGroup& g) { return g.strip == rule.strip; });
        if (group == groups.end())
            groups.push_back({{static_cast<std::uint32_t>(number)}, rule.strip});
        else
            group->rules.push_back(static_cast<std::uint32_t>(number));
        dict.max_suffix_chars = std::max(dict.max_suffix_chars, utf8::scalar_count(rule.affix));
    }

    // At least half the slots stay empty, so a probe for an absent stem meets an empty one: 3
    // stems give 8 slots. Without stems the minimum of 2 still gives a table that can be searched.
    const std::size_t slots = std::max<std::size_t>(2, std::bit_ceil(2 * dict.stem_count()));
    dict.stem_index.assign(slots, kEmptyStemSlot);
    for (std::size_t i = 0; i < dict.stem_count(); ++i) {
        auto slot = stem_slot(stem_hash(dict.stem(i)), slots);
        // Linear probing, wrapping at the end; word_flags must step in the same way to find the
        // stem again.
        while (dict.stem_index[slot] != kEmptyStemSlot)
            slot = (slot + 1) % slots;
        dict.stem_index[slot] = static_cast<std::uint32_t>(i);
    }

    dict.flag_chars = std::move(flag_chars);
    dict.labels = std::move(labels);
    return dict;
}

tl::expected<AffixDictionary, std::string> load_hunspell_dictionary(const DictionaryFiles& files)
{
    auto texts = read_dictionary_texts(files);
    if (!texts)
        return tl::make_unexpected(std::move(texts.error()));
    return load_affix_dictionary(texts->aff, texts->dic, {"Hunspell dictionary " + files.dic_path});
}

bool condition_item_matches(const ConditionItem& item, char32_t c)
{
    switch (item.kind) {
    case ConditionItem::Any:
        return true;
    case ConditionItem::Char:
        return item.ch == c;
    case ConditionItem::Class: {
        const bool member = std::find(item.members.begin(), item.members.end(), c) != item.members.end();
        return member != item.negated;
    }
    }
    return false;
}

// Finds a stem's flags through the hash table. None means that the stem is absent or carries an
// excluded flag, so a forbidden stem cannot serve as the base of an affixed form either. A stem
// without flags gives an empty set, which is why callers test the optional and not the set.
std::optional<FlagSet> word_flags(const AffixDictionary& dict, std::string_view stem, const FlagSet& exclude)
{
    const auto size = dict.stem_index.size();
    if (size == 0)
        return std::nullopt;
    auto slot = stem_slot(stem_hash(stem), size);
    for (std::size_t probes = 0; probes < size; ++probes, slot = (slot + 1) % size) {
        const auto number = dict.stem_index[slot];
        if (number == kEmptyStemSlot)
            return std::nullopt;
        if (number >= dict.stem_count() || dict.stem(number) != stem)
            continue;
        const auto& flags = dict.flag_sets[dict.stem_flag_set[number]];
        if (flags.intersects(exclude))
            return std::nullopt;
        return flags;
    }
    return std::nullopt;
}

// Tries the word as a stem, then with suffixes, then with each prefix taken off. Case is taken as
// it stands; word_known_any_case handles the variants.
bool word_known(const AffixDictionary& dict, std::string_view word, const FlagSet& exclude)
{
    if (word.empty() || word.size() > kMaxStemBytes)
        return false;
    if (word_flags(dict, word, exclude))
        return true;
    if (match_suffixed(dict, word, {}, exclude))
        return true;
    std::string candidate;
    for (const auto& rule : dict.prefixes) {
        if (!word.starts_with(rule.affix) || word.size() <= rule.affix.size())
            continue;
        // The condition applies to the restored stem: with a rule that adds "un" and strips
        // nothing, "undone" is tested as "done".
        candidate = rule.strip;
        candidate += word.substr(rule.affix.size());
        if (!matches_start(rule.condition, candidate))
            continue;
        // Accepts a stem that has the prefix flag itself, or one whose suffix rule admits the
        // prefix through its continuation.
        if (match_twofold_suffix(dict, candidate, rule.flag, exclude))
            return true;
        // The other way to both affixes: the stem carries both flags and both rules allow cross
        // products.
        if (rule.cross_product && match_suffixed(dict, candidate, rule.flag, exclude))
            return true;
    }
    return false;
}

// Sorts a word by its capitals: "123" is Lower, "I" and "House" are Capitalized, "NATO" and "3D"
// are Upper and "eBook" is Mixed. Characters without case are not counted.
CaseShape case_shape(std::string_view word)
{
    std::size_t capitals = 0;
    std::size_t lowers = 0;
    bool first_capital = false;
    for (std::size_t i = 0; i < word.size();) {
        const auto d = utf8::decode(word, i);
        const auto c = static_cast<UChar32>(d.scalar);
        if (u_hasBinaryProperty(c, UCHAR_UPPERCASE)) {
            ++capitals;
            if (i == 0)
                first_capital = true;
        } else if (u_hasBinaryProperty(c, UCHAR_LOWERCASE)) {
            ++lowers;
        }
        i += d.length;
    }
    if (capitals == 0)
        return CaseShape::Lower;
    if (capitals == 1 && first_capital)
        return CaseShape::Capitalized;
    return lowers > 0 ? CaseShape::Mixed : CaseShape::Upper;
}

std::string capitalize_first_letter(std::string_view word)
{
    if (word.empty())
        return {};
    const auto first = utf8::decode(word, 0);
    return upper_char(first.scalar) + std::string(word.substr(first.length));
}

// Tries the word as written first, which is the one chance for Lower and Mixed words: "paris" is
// not accepted for a listed "Paris". A capitalised "House" falls back to "house"; "PARIS" is tried
// as "Paris" and then as "paris".
bool word_known_any_case(const AffixDictionary& dict, std::string_view word, const FlagSet& exclude)
{
    if (word_known(dict, word, exclude))
        return true;
    switch (case_shape(word)) {
    case CaseShape::Capitalized:
        return word_known(dict, base::unicode_lower(word), exclude);
    case CaseShape::Upper: {
        const auto lower = base::unicode_lower(word);
        return word_known(dict, capitalize_first_letter(lower), exclude) || word_known(dict, lower, exclude);
    }
    case CaseShape::Lower:
    case CaseShape::Mixed:
        break;
    }
    return false;
}

// Stems with a common prefix lie together, so the first one without it ends the walk. The position
// does not move then, and later calls give none again. The dictionary must outlive the cursor,
// which only points to it.
std::optional<std::string_view> WordListCursor::step()
{
    if (dictionary == nullptr || next >= count)
        return std::nullopt;
    const auto stem = dictionary->stem(next);
    if (!stem.starts_with(prefix))
        return std::nullopt;
    ++next;
    return stem;
}

// Finds the first stem not below the prefix. With "car", "cat" and "dog" and the prefix "ca", the
// search ends at 0 and the cursor yields "car" and "cat" before "dog" stops it.
WordListCursor word_list_lower_bound(const AffixDictionary& dict, std::string_view prefix)
{
    WordListCursor cursor;
    cursor.prefix = std::string(prefix);
    cursor.dictionary = &dict;
    cursor.count = dict.stem_count();
    std::size_t low = 0;
    std::size_t high = cursor.count;
    while (low < high) {
        const auto middle = low + (high - low) / 2;
        // Bytewise, so that "é" sorts by its UTF-8 bytes as the stems were sorted.
        if (dict.stem(middle) < prefix)
            low = middle + 1;
        else
            high = middle;
    }
    cursor.next = low;
    return cursor;
}

// Works forwards from a stem to its forms: the stem itself first, then one suffix, two suffixes,
// and prefixes with or without a suffix. An absent or forbidden stem gives an empty list. Equal
// forms reached by different rules are not merged.
std::vector<std::string> expand_word_forms(const AffixDictionary& dict, std::string_view stem)
{
    const auto flags = word_flags(dict, stem, dict.forbidden_flags);
    if (!flags)
        return {};
    std::vector<std::string> forms{std::string(stem)};
    std::vector<std::string> cross;
    std::vector<std::pair<std::string, FlagSet>> second_level;
    for (const auto& rule : dict.suffixes) {
        // The condition need not cover the stripped text, so the ending is checked too; without
        // that the length below could fall under zero and wrap.
        if (!has_flag(*flags, rule) || !matches_end(rule.condition, stem) || !stem.ends_with(rule.strip))
            continue;
        auto form = std::string(stem.substr(0, stem.size() - rule.strip.size())) + rule.affix;
        if (rule.cross_product)
            cross.push_back(form);
        if (!rule.continuation.empty())
            second_level.emplace_back(form, rule.continuation);
        forms.push_back(std::move(form));
    }
    for (const auto& [form, continuation] : second_level) {
        // The second suffix is judged against the form, not the stem, and by the continuation
        // flags. Its results are not combined with prefixes.
        for (const auto& rule : dict.suffixes) {
            if (!has_flag(continuation, rule) || !matches_end(rule.condition, form) || !form.ends_with(rule.strip))
                continue;
            forms.push_back(form.substr(0, form.size() - rule.strip.size()) + rule.affix);
        }
    }
    for (const auto& rule : dict.prefixes) {
        if (!has_flag(*flags, rule) || !matches_start(rule.condition, stem) || !stem.starts_with(rule.strip))
            continue;
        forms.push_back(rule.affix + std::string(stem.substr(rule.strip.size())));
        if (!rule.cross_product)
            continue;
        // Only forms with one suffix are here, and both rules allow the cross product: a rule
        // adding "un" turns "locked" into "unlocked".
        for (const auto& form : cross)
            if (std::string_view(form).starts_with(rule.strip))
                forms.push_back(rule.affix + form.substr(rule.strip.size()));
    }
    return forms;
}

}
