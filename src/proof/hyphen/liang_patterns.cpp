/*
 * Turns hyphenation patterns into lookup tables and reads a word's possible breaks from them.
 * Letters get small codes, runs of codes are packed into 128-bit keys, and a hash table leads from
 * a key to its digits in one shared byte vector. The TeX reader and the dictionary reader both
 * store patterns through add_liang_pattern. For a word, liang_gap_values collects the largest
 * digit per gap and hyphen_dic_breaks turns odd ones into positions, with a second level for the
 * parts of compounds. Codes are handed out as patterns arrive, so a set has to be filled before
 * words are looked up in it.
 */
#include "proof/hyphen/liang_patterns.h"

#include "base/utf8.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>

namespace calvera::proof::hyphen {

namespace {

namespace utf8 = base::utf8;

// Twenty 6-bit codes and the 8-bit letter count fill this type exactly; __extension__ keeps
// pedantic builds from warning about a non-standard integer.
__extension__ typedef unsigned __int128 Key128;

// Mixes both halves and shifts high bits downwards, because the table index is taken from the low
// bits alone.
std::size_t hash_key(PatternKey key)
{
    std::uint64_t h = key.lo * 0x9E37'79B9'7F4A'7C15ULL ^ (key.hi + 0x632B'E59B'D9B4'E019ULL);
    h ^= h >> 29;
    h *= 0xBF58'476D'1CE4'E5B9ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

// Reserves one entry per byte, which is enough when each character takes at least one. The loop
// advances by the decoded length, so it relies on that length being at least 1 even for malformed
// bytes.
std::vector<char32_t> decode_all(std::string_view text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        out.push_back(d.scalar);
        i += d.length;
    }
    return out;
}

bool is_space(char32_t c) { return base::is_unicode_whitespace(c); }

// A-Z by the ASCII rule, from U+00C0 up by the Unicode lower-case mapping, the rest unchanged.
void append_lowered(std::string& out, char32_t c)
{
    if (c >= 'A' && c <= 'Z') {
        out.push_back(static_cast<char>(c - 'A' + 'a'));
        return;
    }
    if (c >= 0xC0)
        c = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    utf8::append(out, c);
}

}

// The first code ends up in the highest position, and the count goes above the 120 code bits.
// Codes {2, 3} give 2 * 64 + 3 = 131 in lo and 2 << 56 in hi. Codes must be below 64, or they
// would spill into their neighbour.
PatternKey pattern_key(std::span<const std::uint8_t> codes)
{
    Key128 k = 0;
    for (std::uint8_t c : codes)
        k = (k << 6) | c;
    k |= static_cast<Key128>(codes.size()) << 120;
    return PatternKey{static_cast<std::uint64_t>(k >> 64), static_cast<std::uint64_t>(k)};
}

// ASCII is read straight from an array, other characters by binary search. Zero can mean "unknown"
// because real codes start at 1.
std::uint8_t LiangPatternSet::code_of(char32_t c) const
{
    if (c < 128)
        return m_ascii[c];
    auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), c,
                               [](const std::pair<char32_t, std::uint8_t>& e, char32_t v) { return e.first < v; });
    return it != m_sorted.end() && it->first == c ? it->second : 0;
}

// A '.' already has the boundary code from make_ascii, so a dot in a pattern matches the frame
// that liang_gap_values puts around a word and uses up no letter code.
std::optional<std::uint8_t> LiangPatternSet::ensure_code(char32_t c)
{
    if (const std::uint8_t code = code_of(c))
        return code;
    // Once code 62 is given out the counter stands at 63 and new letters are refused, while
    // letters that already have a code still succeed above.
    if (m_next_code > kLastLetterCode)
        return std::nullopt;
    const std::uint8_t code = m_next_code++;
    if (c < 128) {
        m_ascii[c] = code;
    } else {
        m_others.emplace_back(c, code);
        // The insertion point keeps m_sorted ordered by code point, which the binary search in
        // code_of depends on.
        auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), c,
                                   [](const std::pair<char32_t, std::uint8_t>& e, char32_t v) { return e.first < v; });
        m_sorted.insert(it, {c, code});
    }
    return code;
}

// Linear probing: the walk starts at the hashed slot and wraps round. Slots are never freed, so
// reaching an unused one proves the key absent, and the load limit in insert_slot guarantees that
// an unused one exists.
const LiangPatternSet::Slot* LiangPatternSet::slot(PatternKey key) const
{
    if (m_slots.empty())
        return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash_key(key) & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (!s.used)
            return nullptr;
        if (s.key == key)
            return &s;
    }
}

// Doubles the table from a first size of 64, so the size stays a power of two and size - 1 works
// as a mask. Entries must be placed afresh because the mask changes; their keys are distinct, so
// no comparison is needed. References to slots do not survive this call.
void LiangPatternSet::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
        if (!s.used)
            continue;
        std::size_t i = hash_key(s.key) & mask;
        while (m_slots[i].used)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

// Finds the key's slot or claims a new one marked as a mere prefix. An existing slot comes back
// untouched, so a pattern that is also the prefix of a longer one keeps its digits. The reference
// holds until the next insertion, which may grow the table: with 64 slots, the 33rd key does.
LiangPatternSet::Slot& LiangPatternSet::insert_slot(PatternKey key)
{
    // Kept at most half full, so a probe for a missing key ends soon.
    if (2 * (m_used + 1) > m_slots.size())
        grow();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash_key(key) & mask;; i = (i + 1) & mask) {
        Slot& s = m_slots[i];
        if (!s.used) {
            s.used = true;
            s.key = key;
            s.digits = kPrefixOnly;
            ++m_used;
            return s;
        }
        if (s.key == key)
            return s;
    }
}

void LiangPatternSet::store(std::span<const std::uint8_t> codes, std::span<const std::uint8_t> digits)
{
    // Every prefix is entered too: matching stops extending a substring as soon as no pattern
    // starts with it, which keeps a word's probes to a few per start instead of twenty.
    for (std::size_t len = 1; len < codes.size(); ++len)
        (void)insert_slot(pattern_key(codes.first(len)));
    // Taken after the prefixes are in, since inserting them could move the slots and leave this
    // reference dangling.
    Slot& s = insert_slot(pattern_key(codes));
    if (s.digits == kPrefixOnly) {
        s.digits = static_cast<std::uint32_t>(m_digits.size());
        m_digits.insert(m_digits.end(), digits.begin(), digits.end());
        ++m_pattern_count;
    } else {
        // Equal keys mean equal letter counts, so the new digits fit exactly over the old ones and
        // the offset stays valid.
        std::copy(digits.begin(), digits.end(), m_digits.begin() + s.digits);
    }
    m_longest = std::max(m_longest, codes.size());
}

// Gives an empty span both for an absent key and for a key that is only a prefix. The span points
// into m_digits, so a later store may invalidate it.
std::span<const std::uint8_t> LiangPatternSet::find(PatternKey key) const
{
    const Slot* s = slot(key);
    if (!s || s->digits == kPrefixOnly)
        return {};
    // The number of digits is not stored; it follows from the letter count in the key's top byte,
    // plus one.
    const std::size_t letters = static_cast<std::size_t>(key.hi >> 56);
    return std::span<const std::uint8_t>(m_digits).subspan(s->digits, letters + 1);
}

bool LiangPatternSet::has_prefix(PatternKey key) const { return slot(key) != nullptr; }

void LiangPatternSet::store_exception(std::string word, std::vector<std::uint32_t> positions)
{
    m_exceptions[std::move(word)] = std::move(positions);
}

// A null result means the word has no exception, while an empty list means it is listed with no
// break at all. Keys are lower-cased when stored, so the word must come in lower case.
const std::vector<std::uint32_t>* LiangPatternSet::exception(std::string_view word) const
{
    if (m_exceptions.empty())
        return nullptr;
    auto it = m_exceptions.find(std::string(word));
    return it == m_exceptions.end() ? nullptr : &it->second;
}

// Keeps one digit more than letters: the entry at i is the digit before letter i, and the last one
// follows the final letter. "hy3ph" gives the letters h, y, p, h and the digits 0, 0, 3, 0, 0;
// ".ach4" gives the boundary, a, c, h and 0, 0, 0, 0, 4.
void add_liang_pattern(LiangPatternSet& set, std::string_view token)
{
    std::vector<std::uint8_t> letters;
    std::vector<std::uint8_t> digits{0};
    for (std::size_t i = 0; i < token.size();) {
        const auto d = utf8::decode(token, i);
        i += d.length;
        if (d.scalar >= '0' && d.scalar <= '9') {
            // Overwrites the gap after the latest letter, so of several digits in a row the last
            // one counts.
            digits.back() = static_cast<std::uint8_t>(d.scalar - '0');
            continue;
        }
        const auto code = set.ensure_code(d.scalar);
        if (!code)
            return;  // the alphabet is full; codes given to earlier letters stay given
        letters.push_back(*code);
        digits.push_back(0);
    }
    if (letters.empty() || letters.size() > kMaxPatternLetters)
        return;
    set.store(letters, digits);
}

// "ta-ble" is stored as "table" with position 2. A token without hyphens is stored too, with no
// positions, which records that the word has no breaks.
void add_hyphenation_exception(LiangPatternSet& set, std::string_view token)
{
    std::string word;
    std::vector<std::uint32_t> positions;
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < token.size();) {
        const auto d = utf8::decode(token, i);
        i += d.length;
        if (d.scalar == '-') {
            // Skips a leading hyphen and folds repeated ones into a single position.
            if (count > 0 && (positions.empty() || positions.back() != count))
                positions.push_back(count);
            continue;
        }
        append_lowered(word, d.scalar);
        ++count;
    }
    // A hyphen at the end of the token would stand after the last letter, where no break is
    // possible.
    std::erase_if(positions, [&](std::uint32_t p) { return p >= count; });
    if (count == 0)
        return;
    set.store_exception(std::move(word), std::move(positions));
}

// Reads line by line but carries the block state across lines, because a \hyphenation block
// usually spans several. Tokens are split at Unicode white space after '#' lines and '%' remarks
// have been dropped.
LiangPatternSet parse_liang_patterns(std::string_view text)
{
    LiangPatternSet set;
    bool exceptions = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos)
            nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = base::trim_whitespace(line);
        if (line.starts_with('#'))
            continue;
        if (auto cut = line.find('%'); cut != std::string_view::npos)
            line = line.substr(0, cut);

        const std::vector<char32_t> chars = decode_all(line);
        std::size_t i = 0;
        while (i < chars.size()) {
            while (i < chars.size() && is_space(chars[i]))
                ++i;
            if (i >= chars.size())
                break;
            std::string token;
            while (i < chars.size() && !is_space(chars[i]))
                utf8::append(token, chars[i++]);

            std::string_view payload = token;
            // Copied before the state changes below, so the token that closes a \hyphenation
            // block, such as "ta-ble}", still counts as an exception.
            bool as_exception = exceptions;
            if (token.starts_with('\\')) {
                const std::size_t brace = token.find('{');
                const std::string_view name = std::string_view(token).substr(1, brace == std::string::npos
                                                                                       ? std::string::npos
                                                                                       : brace - 1);
                payload = brace == std::string::npos ? std::string_view() : std::string_view(token).substr(brace + 1);
                as_exception = name == "hyphenation";
                // "\hyphenation{ta-ble}" opens and closes within one token and leaves the state
                // off; "\hyphenation{" alone turns it on for the tokens that follow. Any other
                // command turns it off.
                exceptions = as_exception && !payload.ends_with('}');
            } else if (token.ends_with('}')) {
                exceptions = false;
            }
            while (payload.ends_with('}'))
                payload.remove_suffix(1);
            if (payload.empty())
                continue;
            // A hyphen marks an exception even outside a \hyphenation block, so patterns in this
            // format cannot contain one.
            if (as_exception || payload.find('-') != std::string_view::npos)
                add_hyphenation_exception(set, payload);
            else
                add_liang_pattern(set, payload);
        }
        if (nl == text.size())
            break;
    }
    return set;
}

// Entry k of the result belongs to the gap before letter k. With only "hy3ph" stored and all
// letters known, "hyphen" gets 3 at entry 2 and 0 elsewhere, hence hy-phen. The word must be in
// the case the patterns use, and the set's exceptions are not consulted here.
std::optional<std::vector<std::uint8_t>> liang_gap_values(const LiangPatternSet& set, std::span<const char32_t> word)
{
    const std::size_t n = word.size();
    std::vector<std::uint8_t> encoded;
    encoded.reserve(n + 2);
    encoded.push_back(kBoundaryCode);
    for (char32_t c : word) {
        const std::uint8_t code = set.code_of(c);
        if (code == 0)
            return std::nullopt;
        encoded.push_back(code);
    }
    encoded.push_back(kBoundaryCode);

    // The framed word has n + 2 codes and so n + 3 gaps, counting those outside both boundary
    // markers.
    std::vector<std::uint8_t> gaps(n + 3, 0);
    const std::size_t longest = std::min(set.longest(), kMaxPatternLetters);
    if (longest > 0 && set.pattern_count() > 0) {
        for (std::size_t s = 0; s < encoded.size(); ++s) {
            Key128 k = 0;
            for (std::size_t len = 1; len <= longest && s + len <= encoded.size(); ++len) {
                // Extends the key by one code instead of packing the substring again. The layout
                // must match pattern_key bit for bit, or nothing would be found.
                k = (k << 6) | encoded[s + len - 1];
                const Key128 full = k | static_cast<Key128>(len) << 120;
                const PatternKey key{static_cast<std::uint64_t>(full >> 64), static_cast<std::uint64_t>(full)};
                if (!set.has_prefix(key))
                    break;
                const auto digits = set.find(key);
                // Digit j of a pattern starting at s falls on gap s + j. Taking the maximum lets a
                // higher even digit veto a lower odd one, whatever the order of the matches.
                for (std::size_t j = 0; j < digits.size() && s + j < gaps.size(); ++j)
                    gaps[s + j] = std::max(gaps[s + j], digits[j]);
            }
        }
    }
    // Drops the gaps outside the two boundary markers, which leaves n + 1 entries that start at
    // the gap before the first letter.
    return std::vector<std::uint8_t>(gaps.begin() + 1, gaps.begin() + static_cast<std::ptrdiff_t>(n) + 2);
}

namespace {

struct ConverterClose {
    void operator()(UConverter* c) const noexcept { ucnv_close(c); }
};

// The files name their character set on the first line; the names are those of the hyphen
// library (ISO8859-1, ISO8859-2, KOI8-R, UTF-8, ...), which ICU knows under the same aliases.
std::optional<std::string> to_utf8(std::string_view charset, std::string_view bytes)
{
    std::string name(charset);
    if (name == "UTF-8" || name == "utf-8")
        return std::string(bytes);
    // "ISO8859-2" becomes "ISO-8859-2".
    if (name.starts_with("ISO8859-"))
        name.insert(3, "-");
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> conv(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !conv)
        return std::nullopt;
    std::string out;
    out.reserve(bytes.size() * 2);
    const char* src = bytes.data();
    const char* end = bytes.data() + bytes.size();
    while (src < end) {
        // Moves src past the character it read; an error gives up the whole text rather than
        // keeping a part of it.
        const UChar32 c = ucnv_getNextUChar(conv.get(), &src, end, &status);
        if (U_FAILURE(status))
            return std::nullopt;
        utf8::append(out, static_cast<char32_t>(c));
    }
    return out;
}

// The keyword must be followed by a blank or the end of the line, so a longer word that merely
// starts with it does not match.
bool is_keyword(std::string_view line, std::string_view word)
{
    return line.starts_with(word) && (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
}

// Returns 0 when no digit follows the separator, the same value as for a missing keyword.
std::uint32_t keyword_value(std::string_view line)
{
    const std::size_t space = line.find_first_of(" \t");
    std::uint32_t v = 0;
    for (char c : line.substr(space == std::string_view::npos ? line.size() : space + 1)) {
        if (c < '0' || c > '9')
            break;
        // Capping at every step keeps the product small, so a long run of digits cannot overflow.
        v = std::min<std::uint32_t>(v * 10 + static_cast<std::uint32_t>(c - '0'), 1000);
    }
    return v;
}

inline constexpr std::size_t kCompoundMin = 2;

// Gaps 0 and n are left out because they lie at the ends of the word.
void odd_breaks(const std::vector<std::uint8_t>& gaps, std::size_t offset, std::size_t n, std::vector<std::uint32_t>& out)
{
    for (std::size_t k = 1; k < n; ++k) {
        if (gaps[k] % 2 == 1)
            out.push_back(static_cast<std::uint32_t>(offset + k));
    }
}

}

// The first line is read as raw bytes, since it decides how the rest is decoded. When decoding
// fails, the result has no levels at all, which hyphen_dic_breaks reports as none.
HyphenDic read_hyphen_dic(std::string_view bytes)
{
    HyphenDic dic;
    const std::size_t first_nl = bytes.find('\n');
    std::string_view charset = bytes.substr(0, first_nl);
    if (charset.ends_with('\r'))
        charset.remove_suffix(1);
    charset = base::trim_whitespace(charset);
    const auto text = to_utf8(charset, first_nl == std::string_view::npos ? std::string_view() : bytes.substr(first_nl + 1));
    if (!text)
        return dic;
    dic.levels.emplace_back();
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (auto cut = line.find('%'); cut != std::string_view::npos)
            line = line.substr(0, cut);
        line = base::trim_whitespace(line);
        if (line.empty() || line.starts_with('#'))
            continue;
        if (line == "NEXTLEVEL") {
            dic.levels.emplace_back();
            continue;
        }
        if (is_keyword(line, "LEFTHYPHENMIN")) {
            dic.left_min = keyword_value(line);
            continue;
        }
        if (is_keyword(line, "RIGHTHYPHENMIN")) {
            dic.right_min = keyword_value(line);
            continue;
        }
        // The compound minimums, and the characters next to which the hyphen library suppresses its
        // own breaks, are the hyphen library's way of applying options our caller gives.
        if (is_keyword(line, "COMPOUNDLEFTHYPHENMIN") || is_keyword(line, "COMPOUNDRIGHTHYPHENMIN") ||
            is_keyword(line, "NOHYPHEN"))
            continue;
        // Non-standard breaks ("ssz/sz=sz,1,3", changing letters at the break) cannot be shown by
        // a position alone: such patterns are left out.
        if (line.find('/') != std::string_view::npos)
            continue;
        if (const std::size_t space = line.find_first_of(" \t"); space != std::string_view::npos)
            line = line.substr(0, space);
        // Goes to the level opened last. Unlike in TeX text, a '-' here is an ordinary character
        // with a code of its own, so patterns can match hyphens inside a word.
        add_liang_pattern(dic.levels.back(), line);
    }
    return dic;
}

// None and an empty list differ: none says that the patterns could not judge the word, an empty
// list that they found no break.
std::optional<std::vector<std::uint32_t>> hyphen_dic_breaks(const HyphenDic& dic, std::span<const char32_t> word)
{
    std::vector<std::uint32_t> out;
    if (dic.levels.empty())
        return std::nullopt;
    const std::size_t n = word.size();
    if (dic.levels.size() == 1) {
        const auto gaps = liang_gap_values(dic.levels[0], word);
        if (!gaps)
            return std::nullopt;
        odd_breaks(*gaps, 0, n, out);
        return out;
    }

    // Two levels: the first finds the joints of a compound (and the breaks at hyphens and
    // apostrophes), the second hyphenates each part between them as a word of its own.
    std::vector<std::uint32_t> joints;
    // A character unknown to the first level only means no joints; the whole word then goes to the
    // second level as one part.
    if (const auto gaps = liang_gap_values(dic.levels[0], word))
        odd_breaks(*gaps, 0, n, joints);
    std::size_t start = 0;
    bool known = false;
    for (std::size_t j = 0; j <= joints.size(); ++j) {
        const std::size_t end = j < joints.size() ? joints[j] : n;
        const auto part = word.subspan(start, end - start);
        if (const auto gaps = liang_gap_values(dic.levels[1], part)) {
            known = true;
            // Next to a joint a part keeps two letters, as at the ends of a word.
            const std::size_t from = start > 0 ? kCompoundMin : 1;
            // For a part of 5 letters between two joints, k runs from 2 to 3, which leaves two
            // letters on either side. A part of two letters or fewer gives 0 here and is not
            // broken.
            const std::size_t to = end < n ? part.size() - std::min(part.size(), kCompoundMin) : part.size() - 1;
            // The second condition matters for an empty word, where part.size() - 1 wraps round to
            // a huge value.
            for (std::size_t k = from; k <= to && k < part.size(); ++k) {
                if ((*gaps)[k] % 2 == 1)
                    out.push_back(static_cast<std::uint32_t>(start + k));
            }
        }
        // Added after the breaks of the part before it, which keeps the result ascending.
        if (j < joints.size())
            out.push_back(joints[j]);
        start = end;
    }
    if (!known && joints.empty())
        return std::nullopt;
    return out;
}

}
