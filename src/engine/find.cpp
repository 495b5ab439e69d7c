/*
 * Turns the find text and its options into a PCRE2 pattern, runs it over a story's paragraphs and
 * maps the hits back to document positions. collect_matches drives this: it builds and compiles
 * the pattern, then for one group of paragraphs after another fills a SearchText, matches on its
 * buffer and converts byte offsets with search_offset_to_pos. Both sides agree that in the buffer
 * \r is a paragraph mark and 0x1D a section mark. For replacements the template is parsed once and
 * expanded per match, before the next match overwrites the shared match data. find_highlights
 * keeps the ranges in the session until its revision changes.
 */
#include "engine/find.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/session.h"

// Has to come before pcre2.h: it selects the 8-bit functions, so patterns, subjects and offsets
// are all counted in bytes of UTF-8.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <span>

namespace calvera::engine {

namespace utf8 = base::utf8;

namespace {

// The regular-expression engine's budgets: a pattern the user writes in regex mode may backtrack
// without end, and the search must answer instead.
constexpr std::uint32_t kMatchLimit = 10'000'000;
// Bounds nested backtracking in the interpreter. JIT-compiled matching ignores this limit, so
// kMatchLimit is the one that holds either way.
constexpr std::uint32_t kDepthLimit = 100'000;

// Takes the low four bits first and inserts each digit at the front, so 0x2014 comes out as
// \x{2014}. The do-while still gives one digit for zero: \x{0}.
std::string hex_escape(char32_t c)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[c & 0xF]);
        c >>= 4;
    } while (c);
    return "\\x{" + digits + "}";
}

// Returns pattern text that matches exactly this character, outside and inside a bracket class.
// wildcard_pattern relies on the second when it copies set members.
std::string escape_pattern_char(char32_t c)
{
    if (c == 0x0D)
        return "\\r";
    if (c < 0x20 || c == 0x7F)
        return hex_escape(c);
    if (c < 0x80) {
        const char ch = static_cast<char>(c);
        const bool alnum = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        // Every other printable ASCII character is safe behind a backslash in PCRE2, inside and
        // outside classes.
        return alnum || ch == ' ' ? std::string(1, ch) : std::string{'\\', ch};
    }
    // Above ASCII nothing is a metacharacter, and the pattern is compiled with PCRE2_UTF, so the
    // plain UTF-8 bytes can go in.
    return utf8::encode(c);
}

// Lets the parsers index by character instead of by byte. The byte count reserved is an upper
// bound on the number of characters.
std::vector<char32_t> scalars_of(std::string_view text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = utf8::decode(text, i);
        out.push_back(decoded.scalar);
        i += decoded.length;
    }
    return out;
}

// Keeps ? and ^? from taking the \r or 0x1D that add_paragraph puts between paragraphs.
constexpr std::string_view kNoMarkChar = "[^\\r\\x{1D}]";

// The result is pasted into the pattern unescaped, so an entry here must already be valid pattern
// text. The views point at string literals and therefore stay valid.
std::optional<std::string_view> special_code_piece(char32_t letter)
{
    switch (letter) {
    case '#': return "[0-9]";
    case '$': return "\\p{L}";
    case '%': return "\xC2\xA7";
    case '+': return "\\x{2014}";
    case '=': return "\\x{2013}";
    case '-': return "\\x{AD}";
    case '~': return "\\x{2011}";
    case '?': return kNoMarkChar;
    case '^': return "\\^";
    case 'b': return "\\x{1D}";
    case 'p': return "\\r";
    case 'g': return "\\x{FFFC}";
    case 'l': return "\\n";
    case 'm': return "\\x{0C}";
    case 'n': return "\\x{0E}";
    case 's': return "\\x{A0}";
    case 't': return "\\t";
    case 'v': return "\xC2\xB6";
    // Already carries its own +, and leaves out \r, so a run of white space stops at the paragraph
    // mark.
    case 'w': return "[ \\t\\x{A0}]+";
    default: return std::nullopt;
    }
}

struct CharCode {
    char32_t scalar = 0;
    std::size_t used = 0;  // characters after the caret
};

// ^nnnn (up to four digits) or ^unnnnn (up to five): a code point, with the word-processor codes
// for the breaks and hyphens below 32.
std::optional<CharCode> parse_char_code(const std::vector<char32_t>& chars, std::size_t at)
{
    // The digits are decimal even after u: ^u8212 is 8212, which is 0x2014, the em dash. A fifth
    // digit without u is left as text, so ^00651 reads 65 and then a literal 1. With at most five
    // digits the value cannot overflow.
    std::size_t i = at;
    std::size_t max_digits = 4;
    if (i < chars.size() && chars[i] == 'u') {
        ++i;
        max_digits = 5;
    }
    std::uint32_t value = 0;
    std::size_t digits = 0;
    while (i < chars.size() && digits < max_digits && chars[i] >= '0' && chars[i] <= '9') {
        value = value * 10 + static_cast<std::uint32_t>(chars[i] - '0');
        ++digits;
        ++i;
    }
    // With no digit this is no code, and the callers go on to treat the caret as an ordinary
    // character.
    if (digits == 0)
        return std::nullopt;
    char32_t scalar = value;
    switch (value) {
    case 11: scalar = 0x0A; break;
    case 12: scalar = 0x0C; break;
    case 13: scalar = 0x0D; break;
    case 14: scalar = 0x0E; break;
    case 30: scalar = 0x2011; break;
    case 31: scalar = 0xAD; break;
    default:
        // Tab is the one control that passes under its own number. The other unmapped controls,
        // 127 to 159 and the surrogates are refused, which again leaves the caret literal.
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) || (value < 32 && value != 9) ||
            (value >= 127 && value <= 159))
            return std::nullopt;
    }
    // The count includes the u but not the caret, so callers add one: ^u8212 uses 5 here and 6 in
    // all.
    return CharCode{scalar, i - at};
}

// Tests characters of the typed text, which plain_pattern then drops. The ASCII ranges take in
// symbols such as + and $ as well.
bool is_ignorable_punct(char32_t c)
{
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E) || (c >= 0x2010 && c <= 0x2027) || c == 0xA1 || c == 0xAB || c == 0xBB ||
           c == 0xBF;
}

// Both ends are inclusive; a single character has first equal to last.
struct CodeRange {
    char32_t first;
    char32_t last;
};

// Arabic marks, tatweel and the direction controls, which loose matching skips in the document.
constexpr std::array<CodeRange, 8> kMarkRanges = {{{0x0610, 0x061A},
                                                   {0x0640, 0x0640},
                                                   {0x064B, 0x065F},
                                                   {0x0670, 0x0670},
                                                   {0x06D6, 0x06ED},
                                                   {0x200C, 0x200F},
                                                   {0x202A, 0x202E},
                                                   {0x2066, 0x2069}}};
// The presentation forms of the marks, dropped from the Find-what text only.
constexpr std::array<CodeRange, 5> kPresentationMarkRanges = {
    {{0xFC5E, 0xFC63}, {0xFCF2, 0xFCF4}, {0xFE70, 0xFE72}, {0xFE74, 0xFE74}, {0xFE76, 0xFE7F}}};

bool in_ranges(char32_t c, std::span<const CodeRange> ranges)
{
    return std::any_of(ranges.begin(), ranges.end(), [c](const CodeRange& r) { return c >= r.first && c <= r.last; });
}

// What loose matching needs from the tables: for a typed letter or digit, the class of document
// characters it accepts, and one class of marks to skip.
struct LooseArabicTables {
    std::vector<std::pair<char32_t, std::string>> classes;  // sorted by key
    std::string marks;
};

// Takes its argument by value because it sorts it. Writing members as hex escapes means none can
// act as class syntax.
std::string class_of(std::vector<char32_t> members)
{
    std::sort(members.begin(), members.end());
    std::string out = "[";
    for (char32_t m : members)
        out += hex_escape(m);
    return out + "]";
}

// Built on the first call and kept for the rest of the program, so the views that
// loose_letter_class hands out stay valid.
const LooseArabicTables& loose_arabic_tables()
{
    static const LooseArabicTables tables = [] {
        LooseArabicTables t;
        const auto add = [&t](std::initializer_list<char32_t> keys, std::vector<char32_t> members) {
            const std::string cls = class_of(members);
            for (char32_t key : keys)
                t.classes.emplace_back(key, cls);
        };
        // Ties the three digit forms together: for d = 3 the keys 3, 0x0663 and 0x06F3 share the
        // class [\x{33}\x{663}\x{6F3}].
        for (char32_t d = 0; d < 10; ++d)
            add({U'0' + d, 0x0660 + d, 0x06F0 + d}, {U'0' + d, 0x0660 + d, 0x06F0 + d});
        add({0x0621, 0x0622, 0x0623, 0x0625, 0x0627, 0x0671}, {0x0621, 0x0622, 0x0623, 0x0625, 0x0626, 0x0627, 0x0671});
        // 0x0626 belongs to both the alef and the yeh classes, so as a typed letter it gets the
        // union of the two. A key may be added once only, since the lookup returns a single entry.
        add({0x0626}, {0x0621, 0x0622, 0x0623, 0x0625, 0x0626, 0x0627, 0x0649, 0x064A, 0x0671, 0x06CC});
        add({0x0624, 0x0648}, {0x0624, 0x0648});
        add({0x0629, 0x0647}, {0x0629, 0x0647});
        add({0x0643, 0x06A9}, {0x0643, 0x06A9});
        add({0x0649, 0x064A, 0x06CC}, {0x0626, 0x0649, 0x064A, 0x06CC});
        // loose_letter_class does a binary search, which needs the keys in order.
        std::sort(t.classes.begin(), t.classes.end());
        t.marks = "[";
        for (const auto& range : kMarkRanges) {
            t.marks += hex_escape(range.first);
            if (range.last != range.first)
                t.marks += "-" + hex_escape(range.last);
        }
        t.marks += "]";
        return t;
    }();
    return tables;
}

// None means the character has no loose equivalents; plain_pattern then escapes it and matches it
// as itself.
std::optional<std::string_view> loose_letter_class(char32_t c)
{
    const auto& classes = loose_arabic_tables().classes;
    const auto found = std::lower_bound(classes.begin(), classes.end(), c,
                                        [](const auto& entry, char32_t key) { return entry.first < key; });
    if (found == classes.end() || found->first != c)
        return std::nullopt;
    return std::string_view(found->second);
}

// The gaps leave out tatweel (0x0640) and the marks, so those do not count towards the length of a
// word.
bool is_arabic_letter(char32_t c)
{
    return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) || c == 0x0671 || c == 0x06A9 || c == 0x06CC;
}

struct ArabicLetterStats {
    bool conjunction = false;  // begins with waw or fa ahead of a word of more than three letters
    // Leaves out the leading waw or fa when conjunction is set.
    std::size_t count = 0;
};

// Counts letters over the whole find text, not just its first word. The test for more than three
// includes the leading letter: waw and three more letters give {true, 3}, waw and two more give
// {false, 3}. Text that does not begin with an Arabic letter gives zero.
ArabicLetterStats arabic_letter_stats(const std::vector<char32_t>& chars)
{
    if (chars.empty() || !is_arabic_letter(chars.front()))
        return {};
    const auto count = static_cast<std::size_t>(std::count_if(chars.begin(), chars.end(), is_arabic_letter));
    if ((chars.front() == 0x0641 || chars.front() == 0x0648) && count > 3)
        return {true, count - 1};
    return {false, count};
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i)
            out += separator;
        out += pieces[i];
    }
    return out;
}

using PatternResult = tl::expected<SearchPattern, std::string>;

tl::unexpected<std::string> pattern_error(std::string text) { return tl::make_unexpected(std::move(text)); }

// Encodes the half-open range [from, to) back to UTF-8.
std::string text_of(const std::vector<char32_t>& chars, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        out += utf8::encode(chars[i]);
    return out;
}

// Accepts digits with outer white space and one leading plus, so " +3 " is 3. The plus is removed
// by hand because from_chars does not take it, and a number too large for 32 bits comes back as
// none.
std::optional<std::uint32_t> parse_wildcard_count(std::string_view text)
{
    text = base::trim_whitespace(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Takes the text between the braces and returns a PCRE2 quantifier with its braces. Either
// separator works and an empty side is open: 2;5 gives {2,5}, ,4 gives {0,4} and 3, gives {3,}. A
// second separator lands in the right part and fails the digit check.
[[nodiscard]] tl::expected<std::string, std::string> wildcard_count(std::string_view inner)
{
    const std::string refused = "{" + std::string(inner) + "} is not a valid count";
    const auto too_big = [] { return "counts go up to " + std::to_string(kMaxWildcardCount); };
    const auto separator = inner.find_first_of(",;");
    if (separator == std::string_view::npos) {
        const auto n = parse_wildcard_count(inner);
        if (!n)
            return tl::make_unexpected(refused);
        if (*n > kMaxWildcardCount)
            return tl::make_unexpected(too_big());
        return "{" + std::to_string(*n) + "}";
    }
    const std::string_view left = inner.substr(0, separator);
    const std::string_view right = inner.substr(separator + 1);
    std::uint32_t n = 0;
    if (!base::trim_whitespace(left).empty()) {
        const auto parsed = parse_wildcard_count(left);
        if (!parsed)
            return tl::make_unexpected(refused);
        n = *parsed;
    }
    if (n > kMaxWildcardCount)
        return tl::make_unexpected(too_big());
    if (base::trim_whitespace(right).empty())
        return "{" + std::to_string(n) + ",}";
    const auto m = parse_wildcard_count(right);
    // A reversed range such as 5,2 is refused before the size of the upper count is looked at.
    if (!m || *m < n)
        return tl::make_unexpected(refused);
    if (*m > kMaxWildcardCount)
        return tl::make_unexpected(too_big());
    return "{" + std::to_string(n) + "," + std::to_string(*m) + "}";
}

// A caret code at chars[i] == '^' with a character after it: the piece and the characters used,
// or none when the caret is no code.
std::optional<std::pair<std::string, std::size_t>> caret_piece(const std::vector<char32_t>& chars, std::size_t i,
                                                               bool& spans)
{
    // Letter codes are tried before numbers.
    if (auto piece = special_code_piece(chars[i + 1])) {
        // These two match the marks between paragraphs, so collect_matches has to join
        // neighbouring paragraphs into one buffer. The flag is set here and not cleared.
        if (chars[i + 1] == 'b' || chars[i + 1] == 'p')
            spans = true;
        return std::pair{std::string(*piece), std::size_t{2}};
    }
    if (auto code = parse_char_code(chars, i + 1)) {
        // ^13 is the same paragraph mark as ^p and needs the same joined search.
        if (code->scalar == 0x0D)
            spans = true;
        return std::pair{escape_pattern_char(code->scalar), 1 + code->used};
    }
    return std::nullopt;
}

// Translates in one pass from left to right, so a quantifier applies to whatever was written just
// before it. For example <a*z> becomes \b(?=\w)a[^\r\x{1D}]*?z\b(?<=\w).
PatternResult wildcard_pattern(const std::vector<char32_t>& chars)
{
    SearchPattern result;
    std::string& out = result.pattern;
    for (std::size_t i = 0; i < chars.size();) {
        const char32_t c = chars[i];
        switch (c) {
        case '?': out += kNoMarkChar; ++i; continue;
        // Lazy, so a*b stops at the nearest b: in axbxb it takes axb. It does not cross a
        // paragraph or section mark.
        case '*': out += "[^\\r\\x{1D}]*?"; ++i; continue;
        // One or more of the piece before it: lo@t becomes lo+t. With nothing before it, compiling
        // the pattern fails and that error reaches the caller.
        case '@': out += "+"; ++i; continue;
        // PCRE2 has no \b{start} and \b{end}: a boundary with a word character after it, or before.
        case '<': out += "\\b(?=\\w)"; ++i; continue;
        case '>': out += "\\b(?<=\\w)"; ++i; continue;
        // Passed through as capturing groups, which \1 to \9 in the replacement refer to.
        // Unbalanced ones are reported when the pattern is compiled.
        case '(':
        case ')': out += static_cast<char>(c); ++i; continue;
        default: break;
        }
        // A backslash makes the next character literal, so \* looks for an asterisk; at the end of
        // the text it stands for itself.
        if (c == '\\') {
            if (i + 1 >= chars.size()) {
                out += "\\\\";
                ++i;
            } else if (chars[i + 1] >= '0' && chars[i + 1] <= '9') {
                return pattern_error("back-references (\\1) work in Replace with, not in Find what");
            } else {
                out += escape_pattern_char(chars[i + 1]);
                i += 2;
            }
            continue;
        }
        if (c == '^') {
            if (i + 1 < chars.size()) {
                if (auto piece = caret_piece(chars, i, result.spans_paragraphs)) {
                    out += piece->first;
                    i += piece->second;
                    continue;
                }
            }
            // The caret is no code here, so it is literal and the character after it is handled in
            // the next round.
            out += "\\^";
            ++i;
            continue;
        }
        if (c == '[') {
            std::size_t close = i + 1;
            // The first ] ends the set, so [] and [!] are empty and are refused below.
            while (close < chars.size() && chars[close] != ']')
                ++close;
            if (close >= chars.size())
                return pattern_error("a [ needs a closing ]");
            std::size_t j = i + 1;
            const bool negated = j < close && chars[j] == '!';
            if (negated)
                ++j;
            if (j >= close)
                return pattern_error("[ ] needs at least one character");
            // A negated set would otherwise match the marks too: [!a] becomes [^\r\x{1D}a], which
            // stays inside the paragraph.
            out += negated ? "[^\\r\\x{1D}" : "[";
            while (j < close) {
                char32_t first = chars[j];
                // Steps onto the escaped character itself, so the range test below looks at what
                // follows it.
                if (first == '\\' && j + 1 < close) {
                    first = chars[j + 1];
                    ++j;
                }
                // A dash makes a range only with a character after it inside the set; in [a-] both
                // the a and the dash are literal.
                if (j + 2 < close && chars[j + 1] == '-') {
                    const char32_t last = chars[j + 2];
                    if (last < first)
                        return pattern_error("[" + utf8::encode(first) + "-" + utf8::encode(last) +
                                             "] is not in ascending order");
                    out += escape_pattern_char(first) + "-" + escape_pattern_char(last);
                    j += 3;
                } else {
                    out += escape_pattern_char(first);
                    ++j;
                }
            }
            out += "]";
            i = close + 1;
            continue;
        }
        if (c == '{') {
            std::size_t close = i + 1;
            while (close < chars.size() && chars[close] != '}')
                ++close;
            if (close >= chars.size())
                return pattern_error("a { needs a closing }");
            auto count = wildcard_count(text_of(chars, i + 1, close));
            if (!count)
                return pattern_error(std::move(count.error()));
            out += *count;
            i = close + 1;
            continue;
        }
        out += escape_pattern_char(c);
        ++i;
    }
    // Wildcard searches respect case whatever matchCase says; build_search_pattern does the same
    // for wildcards with special codes off.
    result.case_insensitive = false;
    return result;
}

// Makes one piece per required character and joins them with a separator for what the document may
// hold in between. With ignoreSpace, "a b" gives the pieces a and b and the pattern a[
// \t\x{A0}]*b, which finds both "ab" and "a  b".
std::string plain_pattern(const std::vector<char32_t>& chars, const FindOptions& options, bool& spans)
{
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < chars.size();) {
        const char32_t c = chars[i];
        if (c == '^' && i + 1 < chars.size()) {
            // Caret codes bypass the filters below, so ^s still demands its no-break space under
            // ignoreSpace.
            if (auto piece = caret_piece(chars, i, spans)) {
                pieces.push_back(std::move(piece->first));
                i += piece->second;
                continue;
            }
        }
        // Advances before the filters, because they leave the round early.
        ++i;
        if (options.ignorePunct && is_ignorable_punct(c))
            continue;
        if (options.ignoreSpace && (c == 0x09 || c == 0x20 || c == 0xA0))
            continue;
        if (options.looseArabic) {
            // Marks typed in the find text are dropped; marks in the document are skipped by the
            // separator.
            if (in_ranges(c, kMarkRanges) || in_ranges(c, kPresentationMarkRanges))
                continue;
            if (auto cls = loose_letter_class(c)) {
                pieces.emplace_back(*cls);
                continue;
            }
        }
        pieces.push_back(escape_pattern_char(c));
    }

    const std::string& marks = loose_arabic_tables().marks;
    // Holds at most two entries, since punctuation and space share one; the separator code below
    // counts on that.
    std::vector<std::string> skipped;
    if (options.ignorePunct)
        skipped.emplace_back(options.ignoreSpace ? "[\\p{P} \\t\\x{A0}]" : "\\p{P}");
    else if (options.ignoreSpace)
        skipped.emplace_back("[ \\t\\x{A0}]");
    if (options.looseArabic)
        skipped.push_back(marks);
    std::string separator;
    if (skipped.size() == 1)
        separator = skipped[0] + "*";
    else if (skipped.size() == 2)
        separator = "(?:" + skipped[0] + "|" + skipped[1] + ")*";

    // Both cases need the text to start with an Arabic letter. The filters above keep such a
    // letter, so pieces[0] is its piece.
    if (options.looseArabic && !pieces.empty()) {
        const auto stats = arabic_letter_stats(chars);
        // A typed leading waw or fa becomes optional, so the word is also found without it.
        if (stats.conjunction)
            pieces[0] = "(?:" + pieces[0] + ")?";
        else if (stats.count > 2 && (options.wholeWord || options.matchPrefix))
            pieces[0] = "(?:[\xD9\x88\xD9\x81]" + marks + "*)?" + pieces[0];
    }
    std::string pattern = join(pieces, separator);
    // The separator stands between pieces only, so marks after the last letter need their own run
    // to be part of the match and be replaced with it.
    if (options.looseArabic)
        pattern += marks + "*";
    return pattern;
}

// The group keeps \b applied to the whole pattern: a|b becomes \b(?:a|b)\b, not \ba|b\b. It does
// not capture, so the numbers of the user's own groups stay the same.
std::string with_word_wrappers(std::string pattern, const FindOptions& options)
{
    const bool prefix = options.wholeWord || options.matchPrefix;
    const bool suffix = options.wholeWord || options.matchSuffix;
    if (!prefix && !suffix)
        return pattern;
    pattern = "(?:" + pattern + ")";
    if (prefix)
        pattern = "\\b" + pattern;
    if (suffix)
        pattern += "\\b";
    return pattern;
}

}

// The modes are tested in order of precedence: regex first, then literal text when special is off,
// then wildcards, then plain text with codes. The length limit counts characters, not bytes, and
// applies to all modes.
PatternResult build_search_pattern(std::string_view text, const FindOptions& options)
{
    const auto chars = scalars_of(text);
    if (chars.size() > kMaxFindChars)
        return pattern_error("the Find what text is longer than " + std::to_string(kMaxFindChars) + " characters");
    SearchPattern result;
    result.case_insensitive = !options.matchCase;
    // The text goes in as typed and wins over special and wildcards; mistakes in it show up when
    // the pattern is compiled.
    if (options.regex) {
        result.pattern = with_word_wrappers(std::string(text), options);
        return result;
    }
    // With special off the text is purely literal, so the ignore and loose Arabic options have no
    // effect.
    if (!options.special) {
        std::string literal;
        for (char32_t c : chars)
            literal += escape_pattern_char(c);
        // Wildcard mode gets no word wrappers, here or in wildcard_pattern.
        if (options.wildcards) {
            result.pattern = std::move(literal);
            result.case_insensitive = false;
            return result;
        }
        result.pattern = with_word_wrappers(std::move(literal), options);
        return result;
    }
    if (options.wildcards)
        return wildcard_pattern(chars);
    result.pattern = with_word_wrappers(plain_pattern(chars, options, result.spans_paragraphs), options);
    return result;
}

// Splits the template so that it is parsed once and expanded for many matches: a^&b becomes
// literal a, the whole match, literal b. In regex mode or with special off the template is one
// literal, with \1 and ^p taken as typed.
std::vector<ReplacePiece> parse_replace_template(std::string_view with, const FindOptions& options)
{
    std::vector<ReplacePiece> pieces;
    if (!options.special || options.regex) {
        pieces.push_back({ReplacePiece::Kind::Literal, std::string(with), 0});
        return pieces;
    }
    const auto chars = scalars_of(with);
    std::string literal;
    const auto flush = [&] {
        // Skips empty text, so two codes in a row leave no empty piece between them; the exchange
        // empties the buffer for the next stretch.
        if (!literal.empty())
            pieces.push_back({ReplacePiece::Kind::Literal, std::exchange(literal, {}), 0});
    };
    const auto special = [&](ReplacePiece::Kind kind, unsigned group = 0) {
        // The literal text gathered so far has to go in first to keep the template's order.
        flush();
        pieces.push_back({kind, {}, group});
    };
    for (std::size_t i = 0; i < chars.size();) {
        const char32_t c = chars[i];
        if (c == '\\' && options.wildcards && i + 1 < chars.size()) {
            const char32_t next = chars[i + 1];
            if (next >= '1' && next <= '9')
                special(ReplacePiece::Kind::Group, static_cast<unsigned>(next - '0'));
            else
                literal += utf8::encode(next);
            i += 2;
            continue;
        }
        if (c == '^' && i + 1 < chars.size()) {
            const char32_t next = chars[i + 1];
            // Stays empty for a letter without replacement text, such as the search-only ^#. That
            // falls through to the number codes and, failing those, to a literal caret.
            std::optional<std::string_view> text;
            switch (next) {
            case '&': special(ReplacePiece::Kind::WholeMatch); i += 2; continue;
            case 'c': special(ReplacePiece::Kind::ClipboardText); i += 2; continue;
            case 'p': text = "\r"; break;
            case 't': text = "\t"; break;
            case 'l': text = "\n"; break;
            case 'm': text = "\x0C"; break;
            case 'n': text = "\x0E"; break;
            case 's': text = "\xC2\xA0"; break;
            case '%': text = "\xC2\xA7"; break;
            case 'v': text = "\xC2\xB6"; break;
            case '+': text = "\xE2\x80\x94"; break;
            case '=': text = "\xE2\x80\x93"; break;
            case '-': text = "\xC2\xAD"; break;
            case '~': text = "\xE2\x80\x91"; break;
            case '^': text = "^"; break;
            default: break;
            }
            if (text) {
                literal += *text;
                i += 2;
                continue;
            }
            // Decimal here too: ^0233 is U+00E9, and the four digits plus the caret advance i by
            // 5.
            if (auto code = parse_char_code(chars, i + 1)) {
                literal += utf8::encode(code->scalar);
                i += 1 + code->used;
                continue;
            }
        }
        literal += utf8::encode(c);
        ++i;
    }
    flush();
    return pieces;
}

namespace {

// A section mark put back through ^& or a group becomes a paragraph mark. Going byte by byte works
// because 0x1D cannot occur inside a multi-byte UTF-8 sequence.
void append_marks_as_paragraphs(std::string& out, std::string_view text)
{
    for (char c : text)
        out += c == '\x1D' ? '\r' : c;
}

}

// Literal pieces are copied as they are, while matched text and groups have their marks converted.
// A group that took no part in the match, or a missing lookup, adds nothing.
std::string expand_replacement(const std::vector<ReplacePiece>& pieces, std::string_view matched,
                               const GroupLookup& group, std::string_view clipboard)
{
    std::string out;
    for (const auto& piece : pieces) {
        switch (piece.kind) {
        case ReplacePiece::Kind::Literal: out += piece.text; break;
        case ReplacePiece::Kind::WholeMatch: append_marks_as_paragraphs(out, matched); break;
        case ReplacePiece::Kind::Group:
            if (group) {
                if (auto text = group(piece.group))
                    append_marks_as_paragraphs(out, *text);
            }
            break;
        case ReplacePiece::Kind::ClipboardText:
            for (std::size_t i = 0; i < clipboard.size(); ++i) {
                // Line ends become paragraph marks, with CR LF counted once: a\r\nb\nc gives
                // a\rb\rc.
                if (clipboard[i] == '\r' && i + 1 < clipboard.size() && clipboard[i + 1] == '\n') {
                    out += '\r';
                    ++i;
                } else {
                    out += clipboard[i] == '\n' ? '\r' : clipboard[i];
                }
            }
            break;
        }
    }
    return out;
}

namespace {

// These deleters let unique_ptr own the PCRE2 handles, so CompiledPattern can be moved and needs
// no destructor of its own.
struct CodeFree {
    void operator()(pcre2_code* code) const noexcept { pcre2_code_free(code); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* data) const noexcept { pcre2_match_data_free(data); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* context) const noexcept { pcre2_match_context_free(context); }
};

std::string pcre2_message(int code)
{
    std::array<PCRE2_UCHAR, 256> buffer{};
    const int length = pcre2_get_error_message(code, buffer.data(), buffer.size());
    // Negative when PCRE2 does not know the code or the text does not fit the buffer; the bare
    // number is reported then.
    if (length < 0)
        return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(length));
}

// One compiled pattern with one block of match data that each call to match reuses. start, end and
// group describe the latest successful match, so read them before calling match again.
class CompiledPattern {
public:
    [[nodiscard]] static Result<CompiledPattern> compile(const SearchPattern& pattern)
    {
        // PCRE2_UCP makes \b and \w follow Unicode, without which word boundaries would not work
        // for Arabic. PCRE2_MATCH_INVALID_UTF lets a subject with broken UTF-8 be searched instead
        // of failing.
        std::uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
        if (pattern.case_insensitive)
            flags |= PCRE2_CASELESS;
        int error = 0;
        PCRE2_SIZE offset = 0;
        CompiledPattern out;
        out.m_code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.pattern.data()), pattern.pattern.size(),
                                       flags, &error, &offset, nullptr));
        if (!out.m_code)
            return tl::make_unexpected(CommandError::bad_params("bad pattern: " + pcre2_message(error)));
        // Without JIT support the interpreter runs the same pattern, only slower.
        (void)pcre2_jit_compile(out.m_code.get(), PCRE2_JIT_COMPLETE);
        // Sized from the pattern, so there is room for all its groups and a successful match does
        // not return 0 for lack of space.
        out.m_data.reset(pcre2_match_data_create_from_pattern(out.m_code.get(), nullptr));
        out.m_context.reset(pcre2_match_context_create(nullptr));
        pcre2_set_match_limit(out.m_context.get(), kMatchLimit);
        pcre2_set_depth_limit(out.m_context.get(), kDepthLimit);
        return out;
    }

    // The next match in subject[from, limit) of the subject, or none; an engine failure (a budget
    // run out) is an error.
    [[nodiscard]] Result<bool> match(std::string_view subject, std::size_t from)
    {
        // Passes the whole subject with an offset rather than a substring, so that \b and
        // lookbehind at the restart point still see the text before it.
        const int rc = pcre2_match(m_code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from,
                                   0, m_data.get(), m_context.get());
        if (rc == PCRE2_ERROR_NOMATCH)
            return false;
        if (rc < 0)
            return tl::make_unexpected(CommandError::bad_params("bad pattern: " + pcre2_message(rc)));
        // PCRE2 returns the highest group that took part plus one, so unused groups at the end lie
        // beyond this count.
        m_groups = static_cast<std::size_t>(rc);
        return true;
    }

    std::size_t start() const { return pcre2_get_ovector_pointer(m_data.get())[0]; }
    std::size_t end() const { return pcre2_get_ovector_pointer(m_data.get())[1]; }
    // The subject must be the one given to the last match, since the stored offsets refer to it.
    // An unset group in the middle is marked PCRE2_UNSET, one at the end is caught by m_groups.
    std::optional<std::string_view> group(std::string_view subject, unsigned n) const
    {
        if (n >= m_groups)
            return std::nullopt;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m_data.get());
        if (ovector[2 * n] == PCRE2_UNSET)
            return std::nullopt;
        return subject.substr(ovector[2 * n], ovector[2 * n + 1] - ovector[2 * n]);
    }

private:
    std::unique_ptr<pcre2_code, CodeFree> m_code;
    std::unique_ptr<pcre2_match_data, MatchDataFree> m_data;
    std::unique_ptr<pcre2_match_context, MatchContextFree> m_context;
    std::size_t m_groups = 0;
};

// A stretch of the search text and where it lies in the document.
struct Segment {
    // Both offsets are in bytes, this one into SearchText::buffer and paragraph_off into the
    // paragraph's own text. Segments are appended in buffer order, which the binary search in
    // search_offset_to_pos needs.
    std::size_t buffer_off = 0;
    std::size_t paragraph = 0;  // index within the group
    std::size_t paragraph_off = 0;
    std::size_t length = 0;
    bool mark = false;  // the paragraph mark or section break after the paragraph's text
};

struct SearchText {
    std::string buffer;
    std::vector<Segment> segments;
    // Buffer offsets that no match may run across, in rising order. Repeats are harmless, as they
    // make an empty window.
    std::vector<std::size_t> breaks;

    void clear()
    {
        buffer.clear();
        segments.clear();
        breaks.clear();
    }
    void add_break() { breaks.push_back(buffer.size()); }
};

// Copies the runs not marked as deleted; w walks over all runs and e is the end of the last one
// copied. With runs ab, deleted x, cd the buffer gets abcd with a break at 2, so bc is not found
// as a match.
void add_paragraph(SearchText& text, const doc::Paragraph& paragraph, std::size_t index, bool last)
{
    const std::string_view content = paragraph.text();
    std::size_t w = 0;
    std::size_t e = 0;
    for (const auto& run : paragraph.runs()) {
        const std::size_t start = w;
        w += run.len;
        // Runs that reach past the text or cut a character in two are left out like deleted ones.
        // Testing start first keeps the subtraction from wrapping.
        if (run.len == 0 || start > content.size() || run.len > content.size() - start ||
            !utf8::is_char_boundary(content, start) || !utf8::is_char_boundary(content, start + run.len) ||
            run.props->del)
            continue;
        if (start != e)
            text.add_break();
        auto& segments = text.segments;
        // Extends the last segment when the run follows on in both the paragraph and the buffer,
        // so a change of formatting alone adds no segment.
        if (!segments.empty() && segments.back().paragraph == index && !segments.back().mark &&
            segments.back().paragraph_off + segments.back().length == start &&
            segments.back().buffer_off + segments.back().length == text.buffer.size()) {
            segments.back().length += run.len;
        } else {
            segments.push_back({text.buffer.size(), index, start, run.len, false});
        }
        text.buffer.append(content.substr(start, run.len));
        e = start + run.len;
    }
    // The last paragraph of a group gets no mark, so a mark in the buffer has a next paragraph
    // behind it.
    if (last)
        return;
    // Text left out at the end of the paragraph separates the copied text from the mark.
    if (e != content.size())
        text.add_break();
    text.segments.push_back({text.buffer.size(), index, content.size(), 1, true});
    text.buffer += paragraph.section() ? '\x1D' : '\r';
}

// Decides which segment owns an offset on the border of two: Start takes the one that begins
// there, End the one that stops there.
enum class PosRule { Start, End };

// With ab, a deleted x and cd, buffer offset 2 becomes paragraph offset 3 as a start and 2 as an
// end, so neither side of a match takes in the deleted x. An offset that lies in no segment gives
// none.
std::optional<doc::Pos> search_offset_to_pos(const std::vector<Segment>& segments,
                                             const std::vector<const doc::BlockPath*>& paths, doc::StoryRef story,
                                             std::size_t offset, PosRule rule)
{
    const auto found = std::partition_point(segments.begin(), segments.end(), [&](const Segment& s) {
        const std::size_t end = s.buffer_off + s.length;
        return rule == PosRule::Start ? end <= offset : end < offset;
    });
    if (found == segments.end())
        return std::nullopt;
    if (rule == PosRule::Start ? found->buffer_off > offset : found->buffer_off >= offset)
        return std::nullopt;
    const doc::BlockPath& path = *paths[found->paragraph];
    // A match that ends with a mark ends at the start of the next paragraph. The raised index
    // exists because marks are written only between neighbours that next_in_same_list accepted.
    if (found->mark && rule == PosRule::End) {
        doc::BlockPath next = path;
        next.back() += 1;
        return doc::Pos{story, std::move(next), 0};
    }
    return doc::Pos{story, path, found->paragraph_off + (offset - found->buffer_off)};
}

// True for direct siblings: {2,0,3} and {2,0,4} pass, {2,0,3} and {2,1,0} do not. The size test
// comes first so that std::equal stays within previous.
bool next_in_same_list(const doc::BlockPath& previous, const doc::BlockPath& path)
{
    return previous.size() == path.size() && !path.empty() &&
           std::equal(path.begin(), path.end() - 1, previous.begin()) && path.back() == previous.back() + 1;
}

}

// Returns matches in the order of the story's paragraph paths, at most kMaxFindMatches of them,
// and an empty list for empty find text. A bad pattern or an exhausted match budget fails the
// whole call, dropping what was found before.
Result<std::vector<FindMatch>> collect_matches(const Session& session, doc::StoryRef story, bool with_replacements)
{
    const FindState& state = session.find;
    std::vector<FindMatch> matches;
    if (state.text.empty())
        return matches;
    auto pattern = build_search_pattern(state.text, state.options);
    if (!pattern)
        return tl::make_unexpected(CommandError::bad_params(pattern.error()));
    auto compiled = TRY(CompiledPattern::compile(*pattern));
    std::vector<ReplacePiece> pieces;
    if (with_replacements)
        pieces = parse_replace_template(state.with, state.options);

    const doc::Document& document = session.document;
    // group_paths holds pointers into this vector, so it must not change during the loop.
    const auto paths = doc::story_paragraph_paths(document, story);
    SearchText text;
    std::vector<const doc::BlockPath*> group_paths;
    std::size_t first = 0;
    while (first < paths.size() && matches.size() < kMaxFindMatches) {
        std::size_t last = first + 1;
        // A pattern without paragraph marks is searched one paragraph at a time; otherwise
        // consecutive siblings share a buffer so that ^p can match between them.
        if (pattern->spans_paragraphs) {
            while (last < paths.size() && next_in_same_list(paths[last - 1], paths[last]))
                ++last;
        }
        text.clear();
        group_paths.clear();
        for (std::size_t i = first; i < last; ++i) {
            // Added even when the paragraph is not found, so that the index i - first stored in
            // the segments still fits this vector.
            group_paths.push_back(&paths[i]);
            const auto* paragraph = doc::paragraph_at(document, story, paths[i]);
            if (!paragraph) {
                text.add_break();
                continue;
            }
            add_paragraph(text, *paragraph, i - first, i + 1 == last);
        }
        // Closes the last window at the end of the buffer; without it the text after the last
        // break would not be searched.
        text.add_break();
        first = last;

        const std::string_view buffer = text.buffer;
        std::size_t window_start = 0;
        for (const std::size_t window_end : text.breaks) {
            std::size_t at = window_start;
            while (at < window_end && matches.size() < kMaxFindMatches) {
                // A match that starts at or after the window's end belongs to a later window,
                // which searches again from its own start.
                if (!TRY(compiled.match(buffer, at)) || compiled.start() >= window_end)
                    break;
                std::string_view subject = buffer;
                if (compiled.end() > window_end) {
                    // The match runs over text that is not searched (a deletion); look again
                    // inside the window alone.
                    subject = buffer.substr(0, window_end);
                    if (!TRY(compiled.match(subject, at)))
                        break;
                }
                const std::size_t s = compiled.start();
                const std::size_t t = compiled.end();
                // Empty matches are not reported. Stepping on by one character, or past the end of
                // the buffer, keeps a pattern such as x* from matching at the same place for ever.
                if (t == s) {
                    at = t < buffer.size() ? utf8::next_boundary(buffer, t) : t + 1;
                    continue;
                }
                // Moved on before the positions are checked, so a match that cannot be mapped is
                // skipped rather than found again.
                at = t;
                auto start_pos = search_offset_to_pos(text.segments, group_paths, story, s, PosRule::Start);
                auto end_pos = search_offset_to_pos(text.segments, group_paths, story, t, PosRule::End);
                if (!start_pos || !end_pos)
                    continue;
                FindMatch match{std::move(*start_pos), std::move(*end_pos), std::nullopt};
                if (with_replacements) {
                    // Reads the groups out of the current match data, so the replacement has to be
                    // expanded before the next call to match. It uses subject because the second
                    // attempt may have matched on the shortened text.
                    const GroupLookup lookup = [&](unsigned n) { return compiled.group(subject, n); };
                    match.replacement =
                        expand_replacement(pieces, subject.substr(s, t - s), lookup, session.clipboard.text);
                }
                matches.push_back(std::move(match));
            }
            window_start = window_end;
        }
    }
    return matches;
}

// Only the revision is compared, so new find text or options show here once the revision moves or
// the cache is reset. The returned reference points into that cache and is good until it is
// refilled.
const std::vector<FindRange>& find_highlights(Session& session)
{
    auto& cache = session.find.highlight_cache;
    if (!cache || cache->revision != session.revision) {
        cache.emplace();
        cache->revision = session.revision;
        if (session.find.highlight) {
            // A failed search, such as a half-typed regular expression, leaves the list empty, and
            // that result is cached for this revision too.
            if (auto found = collect_matches(session, doc::StoryRef{}, false)) {
                for (auto& match : *found)
                    cache->matches.push_back({std::move(match.start), std::move(match.end)});
            }
        }
    }
    return cache->matches;
}

}
