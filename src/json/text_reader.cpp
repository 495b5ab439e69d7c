/*
 * Pulls typed values out of a JSON text held in memory, with one index as the reading position. A
 * caller asks for a scalar directly, or opens a container, steps through it with next_element() or
 * next_key(), reads the values and closes it; skip_value(), capture() and parse_any() take a whole
 * value of whatever shape. Open containers draw on a shared nesting budget, and the depth derived
 * from it picks the flag that tells whether a comma is due. Errors get their position from the
 * index, so where a method leaves the index before failing matters.
 */
#include "json/text_reader.h"

#include "base/try.h"
#include "base/utf8.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace calvera::json {

namespace {

// Multiplying kOnes by a byte copies it into all eight places: kOnes * '"' is 0x2222222222222222.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
// The top bit of each byte; a word that shares no bit with it is eight ASCII bytes.
constexpr std::uint64_t kHigh = 0x8080808080808080ull;

// Needs eight readable bytes at p, which callers check first. The text's first byte must land in
// the lowest byte of the word, as on a little-endian machine, because parse_str() and next_key()
// turn the lowest set flag into a byte offset.
inline std::uint64_t load8(const char* p)
{
    std::uint64_t w;
    // A copy rather than a cast, since p can have any alignment.
    std::memcpy(&w, p, 8);
    return w;
}

// Sets the top bit of each zero byte. The lowest flag is exact, but a borrow can flag a 0x01
// standing just above a zero byte: 0x0100 minus 0x0101 borrows through both bytes, and both get a
// flag. Use the result as a yes or no, or take its lowest flag.
inline std::uint64_t has_zero_byte(std::uint64_t v) { return (v - kOnes) & ~v & kHigh; }

// Bytes that end a plain run of a string: the quote, the backslash and control characters.
inline std::uint64_t string_stops(std::uint64_t w)
{
    // XOR turns the sought character into a zero byte. The last term flags bytes below 0x20: 0x0A
    // - 0x20 gives 0xEA with the top bit set, 0x41 gives 0x21 without it, and 0xC3 gives 0xA3,
    // whose flag ~w removes because the byte was high already.
    return has_zero_byte(w ^ (kOnes * '"')) | has_zero_byte(w ^ (kOnes * '\\')) | ((w - kOnes * 0x20) & ~w & kHigh);
}

// UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool valid_utf8(const unsigned char* s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        // Passes over eight ASCII bytes in one step. i stands at the start of a character here, so
        // the jump cannot land inside a sequence.
        if (i + 8 <= n && (load8(reinterpret_cast<const char*>(s + i)) & kHigh) == 0) {
            i += 8;
            continue;
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        // The range allowed for the second byte; some first bytes narrow it below.
        unsigned char lo = 0x80, hi = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only encode values under 0x80, which are
        // overlong.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            // After E0 a second byte under A0 would be an overlong form of a value below U+0800.
            // After ED one above 9F would be a surrogate: ED A0 80 stands for U+D800.
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            // After F0 a second byte under 90 would encode a value below U+10000, and after F4 one
            // above 8F would pass U+10FFFF.
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        // Must come before s[i + 1] is read; len is at least 2, so it covers that byte too.
        if (n - i < len)
            return false;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return false;
        // Starts at the third byte, since the second was held to the narrower range above.
        for (std::size_t k = 2; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += len;
    }
    return true;
}

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

}

// Counts from the start of the text, so it costs time in proportion to the index and belongs on
// error paths. The column is the number of bytes, not characters, between the last newline and the
// index: in "ab\ncd" index 4 gives column 1. An index past the end counts as the end.
Position position_of(std::string_view text, std::size_t index)
{
    Position p;
    const std::size_t end = index < text.size() ? index : text.size();
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            line_start = i + 1;
        }
    }
    p.column = static_cast<std::uint32_t>(end - line_start);
    return p;
}

// For a fault in a byte already consumed. With m_index one past that byte, the column comes out
// counted from 1: after consuming the first byte of a line it is 1.
Error TextReader::err(std::string_view text) const
{
    return Error(std::string(text), position_of(std::string_view(m_data, m_size), m_index));
}

// For a fault in a byte looked at but not consumed. Adding 1 gives the same column that err()
// would give after consuming it; at the end of the input there is no such byte, so the end itself
// is used.
Error TextReader::peek_err(std::string_view text) const
{
    return Error(std::string(text),
                 position_of(std::string_view(m_data, m_size), m_index < m_size ? m_index + 1 : m_size));
}

Error TextReader::error(std::string text) { return err(text); }

Error TextReader::error_in(Container open, std::string text)
{
    // Where a close would have been looked for: white space, then the closing bracket.
    const int c = skip_ws();
    // A bracket of the other kind is left alone, and the position then stays after the white
    // space.
    if ((open == Container::Object && c == '}') || (open == Container::Array && c == ']'))
        ++m_index;
    return err(text);
}

// Returns the next byte without consuming it, or -1 at the end. The cast to unsigned char keeps a
// byte such as 0xFF from turning into -1 and passing for the end of the input.
int TextReader::skip_ws()
{
    while (m_index < m_size) {
        const char c = m_data[m_index];
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
            ++m_index;
        else
            return static_cast<unsigned char>(c);
    }
    return -1;
}

// Takes the rest of a literal whose first letter the caller has consumed. The mismatching byte is
// consumed before the error, as err() expects. What follows the word is not looked at: in "nullx"
// the x is left for the next read to reject.
Result<void> TextReader::parse_ident(std::string_view rest)
{
    for (char expected : rest) {
        if (m_index >= m_size)
            return tl::make_unexpected(err(msg::kEofValue));
        if (m_data[m_index++] != expected)
            return tl::make_unexpected(err(msg::kExpectedIdent));
    }
    return {};
}

// Takes one unit of the budget and then the opening bracket, which the caller has seen but not
// consumed. Starting from 4 units, three containers can be open at once and a fourth brings the
// count to 0 and fails, with the index still on its bracket.
Result<void> TextReader::enter()
{
    if (--m_remaining == 0)
        return tl::make_unexpected(peek_err(msg::kRecursionLimit));
    ++m_index;
    // Depth is the part of the budget in use. The flag is set again on each opening, since an
    // earlier container at the same depth has cleared it.
    m_first[static_cast<std::size_t>(kNestingBudget - m_remaining)] = true;
    return {};
}

// For use after the outermost value: white space may follow it, nothing else.
Result<void> TextReader::finish()
{
    if (skip_ws() >= 0)
        return tl::make_unexpected(peek_err(msg::kTrailingCharacters));
    return {};
}

// Numbers.

namespace {

// The "invalid value" text of an integer literal outside a whole-number kind's range, which names
// the literal as written, whatever its size.
std::string integer_out_of_range(std::string_view literal, const Expected& expected)
{
    return "invalid value: integer `" + std::string(literal) + "`, expected " + expected.str();
}

}

// Checks the grammar and finds the extent of a literal; m_index is past the minus sign, if there
// was one. It works out a value just for the integer digits. For a fraction or an exponent the
// callers convert the text from n.start to m_index, so they must do that before the index moves
// on.
Result<TextReader::NumberText> TextReader::scan_number(bool negative)
{
    NumberText n;
    n.negative = negative;
    // Steps back over the minus, so that the text handed to the conversion and to messages
    // includes the sign.
    n.start = negative ? m_index - 1 : m_index;
    if (m_index >= m_size)
        return tl::make_unexpected(err(msg::kEofValue));
    const int first = static_cast<unsigned char>(m_data[m_index++]);
    // A leading zero must stand alone: "0" and "0.5" pass, "01" fails on the 1.
    if (first == '0') {
        if (is_digit(peek()))
            return tl::make_unexpected(peek_err(msg::kInvalidNumber));
    } else if (first >= '1' && first <= '9') {
        std::uint64_t sig = static_cast<std::uint64_t>(first - '0');
        while (m_index < m_size && is_digit(m_data[m_index])) {
            const auto digit = static_cast<std::uint64_t>(m_data[m_index] - '0');
            if (!n.overflowed) {
                // Tests before multiplying, so sig cannot wrap. With 1844674407370955161 read so
                // far, a digit 5 gives the largest 64-bit value and passes, while a 6 sets the
                // flag. The remaining digits are still consumed to find the end of the literal.
                if (sig > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                    n.overflowed = true;
                else
                    sig = sig * 10 + digit;
            }
            ++m_index;
        }
        n.significand = sig;
    } else {
        return tl::make_unexpected(err(msg::kInvalidNumber));
    }
    if (peek() == '.') {
        ++m_index;
        // "1." at the end of the input is reported as cut off, "1.x" as a bad number.
        if (!is_digit(peek()))
            return tl::make_unexpected(peek_err(m_index >= m_size ? msg::kEofValue : msg::kInvalidNumber));
        while (is_digit(peek()))
            ++m_index;
        n.is_float = true;
    }
    if (peek() == 'e' || peek() == 'E') {
        // Remembers where the digits before the exponent end, for the zero test below.
        const std::size_t e_at = m_index++;
        bool negative_exponent = false;
        if (peek() == '+' || peek() == '-')
            negative_exponent = m_data[m_index++] == '-';
        if (m_index >= m_size)
            return tl::make_unexpected(err(msg::kEofValue));
        const char first_digit = m_data[m_index++];
        if (!is_digit(first_digit))
            return tl::make_unexpected(err(msg::kInvalidNumber));
        // An exponent beyond 32 bits is out of range at once unless the value is a zero.
        std::int64_t exponent = first_digit - '0';
        // A zero stays zero under any exponent, so "0e99999999999" is accepted where
        // "1e99999999999" is out of range.
        bool zero = true;
        for (std::size_t k = n.start; k < e_at; ++k) {
            if (m_data[k] >= '1' && m_data[k] <= '9')
                zero = false;
        }
        while (is_digit(peek())) {
            exponent = exponent * 10 + (m_data[m_index++] - '0');
            if (exponent > std::numeric_limits<std::int32_t>::max()) {
                if (!zero && !negative_exponent)
                    return tl::make_unexpected(err(msg::kNumberOutOfRange));
                // Holding the value at the 32-bit maximum keeps the next multiplication by 10
                // inside 64 bits, however many digits follow. The number itself is later converted
                // from the text, not from this variable.
                exponent = std::numeric_limits<std::int32_t>::max();
            }
        }
        // An exponent makes a float even of a whole value: "1e2" is not an integer to the callers.
        n.is_float = true;
    }
    return n;
}

namespace {

// from_chars reports a result out of range without a value (libstdc++ 12 does so for underflow
// below the smallest subnormal too); the literal's decimal magnitude tells the two apart, and an
// underflow is a zero of the literal's sign.
bool literal_overflows(std::string_view lit)
{
    // Expects a literal that scan_number() accepted, so a digit follows the sign and the exponent
    // has digits.
    std::size_t i = lit[0] == '-' ? 1 : 0;
    long long int_digits = 0;
    long long leading_frac_zeros = 0;
    bool seen_nonzero = false;
    for (; i < lit.size() && is_digit(lit[i]); ++i) {
        if (lit[i] != '0')
            seen_nonzero = true;
        // Counts from the first digit that is not zero, so the 0 of "0.5" adds nothing.
        if (seen_nonzero)
            ++int_digits;
    }
    if (i < lit.size() && lit[i] == '.') {
        for (++i; i < lit.size() && is_digit(lit[i]); ++i) {
            if (!seen_nonzero) {
                if (lit[i] == '0')
                    ++leading_frac_zeros;
                else
                    seen_nonzero = true;
            }
        }
    }
    long long exp = 0;
    if (i < lit.size() && (lit[i] == 'e' || lit[i] == 'E')) {
        ++i;
        bool neg = false;
        if (lit[i] == '+' || lit[i] == '-')
            neg = lit[i++] == '-';
        for (; i < lit.size(); ++i) {
            // Stops growing once it reaches a thousand million, which keeps long exponents from
            // overflowing; the sign of the result is what counts.
            if (exp < 1'000'000'000)
                exp = exp * 10 + (lit[i] - '0');
        }
        if (neg)
            exp = -exp;
    }
    // The power of ten of the first nonzero digit. "12e400" gives 2 - 1 + 400 = 401, an overflow;
    // "0.001e-400" has two leading zeros and gives -3 - 400 = -403, an underflow. Literals near 1
    // do not get here, as from_chars converts them.
    const long long magnitude = int_digits > 0 ? int_digits - 1 + exp : -(leading_frac_zeros + 1) + exp;
    return magnitude >= 0;
}

// Gives false when the value is too large for F, and true with a zero when it is too small. For
// float, "1e39" fails and "-1e-60" becomes -0.0.
template <typename F>
bool convert_literal(std::string_view lit, F& out)
{
    auto res = std::from_chars(lit.data(), lit.data() + lit.size(), out, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        if (literal_overflows(lit))
            return false;
        out = lit[0] == '-' ? -F(0) : F(0);
        return true;
    }
    return std::isfinite(out);
}

}

// Picks the narrowest fitting kind: plain integers become U64, negative ones I64, and whatever is
// left goes through the text as F64. Integers too long for 64 bits also end up as F64 here, so a
// caller that wants to refuse them must test n.overflowed first.
Result<Number> TextReader::to_number(const NumberText& n)
{
    Number out;
    if (!n.is_float && !n.overflowed) {
        if (!n.negative) {
            out.kind = Number::Kind::U64;
            out.u = n.significand;
            return out;
        }
        // An integer has no negative zero, so "-0" is kept as a float to preserve its sign.
        if (n.significand == 0) {
            out.kind = Number::Kind::F64;
            out.f = -0.0;
            return out;
        }
        // The + 1 admits 9223372036854775808, the size of the smallest signed value. Subtracting
        // in unsigned arithmetic avoids negating a number that has no positive signed counterpart.
        // Larger negative integers fall through to F64.
        if (n.significand <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
            out.kind = Number::Kind::I64;
            out.i = static_cast<std::int64_t>(0 - n.significand);
            return out;
        }
    }
    out.kind = Number::Kind::F64;
    if (!convert_literal(std::string_view(m_data + n.start, m_index - n.start), out.f))
        return tl::make_unexpected(err(msg::kNumberOutOfRange));
    return out;
}

// Converts the text straight to float, so the value is rounded once; going through double would
// round twice and could give a neighbouring float.
Result<float> TextReader::f32_from(const NumberText& n)
{
    float out = 0;
    if (!convert_literal(std::string_view(m_data + n.start, m_index - n.start), out))
        return tl::make_unexpected(err(msg::kNumberOutOfRange));
    return out;
}

// The number rules shared by free values, captured content and type errors; "-0" stays a float and
// overlong integers become F64. read_number() departs from them when content rules are off.
Result<Number> TextReader::parse_number_here()
{
    const bool negative = peek() == '-';
    if (negative)
        ++m_index;
    auto n = TRY(scan_number(negative));
    return to_number(n);
}

// Strings.

Result<std::uint16_t> TextReader::decode_hex_escape()
{
    // With fewer than four bytes left the index goes to the end, so the error points at the end of
    // the input rather than at the escape.
    if (m_size - m_index < 4) {
        m_index = m_size;
        return tl::make_unexpected(err(msg::kEofString));
    }
    std::uint16_t n = 0;
    for (int k = 0; k < 4; ++k) {
        const int v = base::ascii_hex_value(m_data[m_index++]);
        if (v < 0)
            return tl::make_unexpected(err(msg::kInvalidEscape));
        n = static_cast<std::uint16_t>((n << 4) | v);
    }
    return n;
}

// Called with the backslash consumed. Appends the decoded character to out as UTF-8 and leaves the
// index after the escape, including both halves of a surrogate pair.
Result<void> TextReader::parse_escape(std::string& out)
{
    if (m_index >= m_size)
        return tl::make_unexpected(err(msg::kEofString));
    const char c = m_data[m_index++];
    switch (c) {
    case '"': out.push_back('"'); return {};
    case '\\': out.push_back('\\'); return {};
    case '/': out.push_back('/'); return {};
    case 'b': out.push_back('\b'); return {};
    case 'f': out.push_back('\f'); return {};
    case 'n': out.push_back('\n'); return {};
    case 'r': out.push_back('\r'); return {};
    case 't': out.push_back('\t'); return {};
    case 'u': break;
    default: return tl::make_unexpected(err(msg::kInvalidEscape));
    }
    const std::uint16_t n1 = TRY(decode_hex_escape());
    // A trailing half with no leading half before it is refused, as it encodes no character.
    if (n1 >= 0xDC00 && n1 <= 0xDFFF)
        return tl::make_unexpected(err(msg::kLoneLeadingSurrogate));
    // Outside the surrogate range the four digits are the code point itself.
    if (n1 < 0xD800 || n1 > 0xDBFF) {
        base::utf8::append(out, n1);
        return {};
    }
    // A leading surrogate: its trailing half must follow as a second \u escape.
    for (char expected : {'\\', 'u'}) {
        if (m_index >= m_size)
            return tl::make_unexpected(err(msg::kEofString));
        if (m_data[m_index++] != expected)
            return tl::make_unexpected(err(msg::kUnexpectedEndOfHexEscape));
    }
    const std::uint16_t n2 = TRY(decode_hex_escape());
    // The second escape was well formed but is no trailing half, so the pair cannot be joined.
    if (n2 < 0xDC00 || n2 > 0xDFFF)
        return tl::make_unexpected(err(msg::kLoneLeadingSurrogate));
    // Each half carries ten bits. For D83D and DE00 that is 0x3D << 10 = 0xF400, joined with 0x200
    // to 0xF600, plus 0x10000: U+1F600.
    const char32_t c32 = ((static_cast<char32_t>(n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000;
    base::utf8::append(out, c32);
    return {};
}

// After the opening quote. The text points into the input when it holds no escape.
Result<std::string_view> TextReader::parse_str()
{
    // Start of the plain run not yet copied to m_scratch; it moves past each escape.
    std::size_t start = m_index;
    bool escaped = false;
    // Records whether a byte above 0x7F was seen, so that pure ASCII strings skip the UTF-8 check.
    bool high = false;
    // Ends the life of an earlier result that pointed into m_scratch. A caller that needs such a
    // text beyond the next parse_str() must copy it.
    m_scratch.clear();
    for (;;) {
        bool stopped = false;
        // Runs word by word up to the first stop; m_index never passes m_size, so the subtraction
        // cannot wrap.
        while (m_size - m_index >= 8) {
            const std::uint64_t w = load8(m_data + m_index);
            if (const std::uint64_t stops = string_stops(w)) {
                // The lowest flag is exact (a false one only stands above a true one), so the
                // stop is found without looking at the bytes before it one by one.
                const unsigned before = static_cast<unsigned>(std::countr_zero(stops)) / 8;
                // The mask keeps just the bytes before the stop. For ab followed by a quote,
                // before is 2 and the mask 0xFFFF, so a non-ASCII byte after the closing quote
                // does not count. before is at most 7, which keeps the shift below 64.
                high |= (w & kHigh & ((std::uint64_t{1} << (before * 8)) - 1)) != 0;
                m_index += before;
                stopped = true;
                break;
            }
            high |= (w & kHigh) != 0;
            m_index += 8;
        }
        // Handles the last bytes, fewer than eight, one at a time. When a word already showed the
        // stop, the index stands on it and the loop is passed by.
        while (!stopped && m_index < m_size) {
            const auto c = static_cast<unsigned char>(m_data[m_index]);
            if (c == '"' || c == '\\' || c < 0x20)
                break;
            high |= c >= 0x80;
            ++m_index;
        }
        if (m_index >= m_size)
            return tl::make_unexpected(err(msg::kEofString));
        const char c = m_data[m_index];
        if (c == '"') {
            std::string_view text;
            if (!escaped) {
                text = std::string_view(m_data + start, m_index - start);
            } else {
                // Adds the run after the last escape; m_scratch holds everything before it.
                m_scratch.append(m_data + start, m_index - start);
                text = m_scratch;
            }
            ++m_index;
            // Checks the finished text, with runs and decoded escapes joined. parse_escape()
            // refuses unpaired surrogates, so a string whose only non-ASCII characters came from
            // escapes needs no check.
            if (high && !valid_utf8(reinterpret_cast<const unsigned char*>(text.data()), text.size()))
                return tl::make_unexpected(err(msg::kInvalidCodePoint));
            return text;
        }
        if (c == '\\') {
            // Copies the run before the backslash first, so that the decoded character lands after
            // it.
            m_scratch.append(m_data + start, m_index - start);
            ++m_index;
            escaped = true;
            TRY(parse_escape(m_scratch));
            start = m_index;
            continue;
        }
        ++m_index;
        return tl::make_unexpected(err(msg::kControlCharacter));
    }
}

// A skipped string is checked for its escapes and control characters only.
Result<void> TextReader::ignore_str()
{
    for (;;) {
        // Moves by whole words as long as they hold no stop; the loop below then finds the stop
        // within the next word.
        while (m_size - m_index >= 8 && !string_stops(load8(m_data + m_index)))
            m_index += 8;
        while (m_index < m_size) {
            const auto c = static_cast<unsigned char>(m_data[m_index]);
            if (c == '"' || c == '\\' || c < 0x20)
                break;
            ++m_index;
        }
        if (m_index >= m_size)
            return tl::make_unexpected(err(msg::kEofString));
        const char c = m_data[m_index];
        if (c == '"') {
            ++m_index;
            return {};
        }
        if (c != '\\')
            return tl::make_unexpected(err(msg::kControlCharacter));
        ++m_index;
        if (m_index >= m_size)
            return tl::make_unexpected(err(msg::kEofString));
        switch (m_data[m_index++]) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
        case 'u': TRY(decode_hex_escape()); break;
        default: return tl::make_unexpected(err(msg::kInvalidEscape));
        }
    }
}

// Follows the grammar of scan_number() without building a value, so no range applies: a skipped
// "1e999" is accepted. The index is on the first digit, after the minus if there is one.
Result<void> TextReader::ignore_number()
{
    // At the end of the input 0 stands in for the digit, which is not the character '0' and so
    // falls to the error branch.
    const int first = m_index < m_size ? static_cast<unsigned char>(m_data[m_index]) : 0;
    if (m_index < m_size)
        ++m_index;
    if (first == '0') {
        if (is_digit(peek()))
            return tl::make_unexpected(peek_err(msg::kInvalidNumber));
    } else if (first >= '1' && first <= '9') {
        while (is_digit(peek()))
            ++m_index;
    } else {
        return tl::make_unexpected(err(msg::kInvalidNumber));
    }
    if (peek() == '.') {
        ++m_index;
        if (!is_digit(peek()))
            return tl::make_unexpected(peek_err(msg::kInvalidNumber));
        while (is_digit(peek()))
            ++m_index;
    }
    if (peek() == 'e' || peek() == 'E') {
        ++m_index;
        if (peek() == '+' || peek() == '-')
            ++m_index;
        const int d = m_index < m_size ? static_cast<unsigned char>(m_data[m_index]) : 0;
        if (m_index < m_size)
            ++m_index;
        if (!is_digit(d))
            return tl::make_unexpected(err(msg::kInvalidNumber));
        while (is_digit(peek()))
            ++m_index;
    }
    return {};
}

// What stands where a value of another kind was expected; scalars are read so that the message
// can name them.
Error TextReader::peek_invalid_type(const Expected& expected)
{
    // White space must have been skipped already. A scalar is consumed, so the error is placed
    // after it, while a bracket stays unread. A malformed scalar returns its own syntax error
    // instead of the type error: "nul" in place of a number is reported as a broken literal.
    const int c = peek();
    Unexpected found;
    switch (c) {
    case 'n':
        ++m_index;
        if (auto r = parse_ident("ull"); !r)
            return r.error();
        found = Unexpected::null();
        break;
    case 't':
        ++m_index;
        if (auto r = parse_ident("rue"); !r)
            return r.error();
        found = Unexpected::of_bool(true);
        break;
    case 'f':
        ++m_index;
        if (auto r = parse_ident("alse"); !r)
            return r.error();
        found = Unexpected::of_bool(false);
        break;
    case '-':
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
        auto n = parse_number_here();
        if (!n)
            return n.error();
        found = n->unexpected();
        break;
    }
    case '"': {
        ++m_index;
        auto s = parse_str();
        if (!s)
            return s.error();
        found = Unexpected::of_string(*s);
        break;
    }
    case '[': found = Unexpected::sequence(); break;
    case '{': found = Unexpected::map(); break;
    default: return peek_err(msg::kExpectedValue);
    }
    return err(invalid_type(found, expected));
}

// Scalars.

Result<bool> TextReader::read_null()
{
    // False means that another value stands here, and just white space was consumed, so the caller
    // can go on to read it. A word that starts with n but is not null is an error rather than
    // false.
    if (skip_ws() != 'n')
        return false;
    ++m_index;
    TRY(parse_ident("ull"));
    return true;
}

Result<bool> TextReader::read_bool(const Expected& expected)
{
    switch (skip_ws()) {
    case -1: return tl::make_unexpected(peek_err(msg::kEofValue));
    case 't':
        ++m_index;
        TRY(parse_ident("rue"));
        return true;
    case 'f':
        ++m_index;
        TRY(parse_ident("alse"));
        return false;
    default: return tl::make_unexpected(peek_invalid_type(expected));
    }
}

Result<Number> TextReader::read_number(const Expected& expected)
{
    const int c = skip_ws();
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofValue));
    if (c == '-' || is_digit(c)) {
        // Under content rules the number is classed as capture() would class it, with no special
        // case for "-0" or overlong integers.
        if (m_content_rules)
            return parse_number_here();
        const bool negative = c == '-';
        if (negative)
            ++m_index;
        const auto n = TRY(scan_number(negative));
        // A whole-number field takes any integer literal in its range: -0 is the integer 0, and
        // digits beyond 64 bits are an integer out of range, not a float.
        if (!n.is_float && n.overflowed)
            return tl::make_unexpected(
                err(integer_out_of_range(std::string_view(m_data + n.start, m_index - n.start), expected)));
        // The default Number is returned because to_number() would make "-0" a float.
        if (!n.is_float && n.negative && n.significand == 0)
            return Number{};
        return to_number(n);
    }
    return tl::make_unexpected(peek_invalid_type(expected));
}

Result<float> TextReader::read_f32(const Expected& expected)
{
    const int c = skip_ws();
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofValue));
    if (c == '-' || is_digit(c)) {
        // Goes through the same Number as captured content and narrows it afterwards, so that a
        // value read directly and one read from a tape agree.
        if (m_content_rules) {
            const Number n = TRY(parse_number_here());
            const double d = n.kind == Number::Kind::U64   ? static_cast<double>(n.u)
                             : n.kind == Number::Kind::I64 ? static_cast<double>(n.i)
                                                           : n.f;
            const float f = static_cast<float>(d);
            // Finite as a double but too large for a float: 1e39 passes the first conversion and
            // becomes infinity in the second.
            if (std::isinf(f) && std::isfinite(d))
                return tl::make_unexpected(err(msg::kNumberOutOfRange));
            return f;
        }
        const bool negative = c == '-';
        if (negative)
            ++m_index;
        auto n = TRY(scan_number(negative));
        return f32_from(n);
    }
    return tl::make_unexpected(peek_invalid_type(expected));
}

Result<double> TextReader::read_f64(const Expected& expected)
{
    const int c = skip_ws();
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofValue));
    if (c == '-' || is_digit(c)) {
        auto n = TRY(parse_number_here());
        switch (n.kind) {
        // Integers above 2^53 can lose low digits here: 9007199254740993 becomes 9007199254740992.
        case Number::Kind::U64: return static_cast<double>(n.u);
        case Number::Kind::I64: return static_cast<double>(n.i);
        case Number::Kind::F64: return n.f;
        }
    }
    return tl::make_unexpected(peek_invalid_type(expected));
}

// The view points into the input, or into m_scratch when the string had escapes, and in that case
// lasts until the next string is parsed.
Result<std::string_view> TextReader::read_string(const Expected& expected)
{
    const int c = skip_ws();
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofValue));
    if (c == '"') {
        ++m_index;
        return parse_str();
    }
    return tl::make_unexpected(peek_invalid_type(expected));
}

// Containers.

Result<Container> TextReader::begin_record(const Expected& expected)
{
    // open_tagged_in_place() has entered the object and read its first member. The flag is used up
    // here, so that the next record opens its own bracket.
    if (m_resume) {
        m_resume = false;
        return Container::Object;
    }
    const int c = skip_ws();
    if (c == '{') {
        TRY(enter());
        return Container::Object;
    }
    if (c == '[') {
        TRY(enter());
        return Container::Array;
    }
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofValue));
    return tl::make_unexpected(peek_invalid_type(expected));
}

Result<void> TextReader::begin_array(const Expected& expected)
{
    const int c = skip_ws();
    if (c == '[')
        return enter();
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofValue));
    return tl::make_unexpected(peek_invalid_type(expected));
}

Result<void> TextReader::begin_object(const Expected& expected)
{
    // As in begin_record(): the object is already open, and entering it again would take a second
    // unit of the budget.
    if (m_resume) {
        m_resume = false;
        return {};
    }
    const int c = skip_ws();
    if (c == '{')
        return enter();
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofValue));
    return tl::make_unexpected(peek_invalid_type(expected));
}

// True leaves the index on the next element, with the comma consumed; false leaves the closing
// bracket for end_array(). Each true must be followed by reading or skipping one element, because
// the next call expects a comma or the bracket.
Result<bool> TextReader::next_element()
{
    const auto level = static_cast<std::size_t>(kNestingBudget - m_remaining);
    int c = skip_ws();
    if (c == ']')
        return false;
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofList));
    // A comma right after the opening bracket is not accepted here. For "[,1]" the call returns
    // true with the index on the comma, and reading the element then fails.
    if (c == ',' && !m_first[level]) {
        ++m_index;
        c = skip_ws();
        if (c == ']')
            return tl::make_unexpected(peek_err(msg::kTrailingComma));
        if (c < 0)
            return tl::make_unexpected(peek_err(msg::kEofValue));
        return true;
    }
    if (!m_first[level])
        return tl::make_unexpected(peek_err(msg::kExpectedListCommaOrEnd));
    m_first[level] = false;
    return true;
}

// Also serves callers that stop before next_element() has returned false, as a reader of a fixed
// number of elements would, so surplus elements must be told apart from a stray comma here.
Result<void> TextReader::end_array(std::size_t)
{
    const int c = skip_ws();
    if (c == ']') {
        ++m_index;
        leave();
        return {};
    }
    // "[1,2,]" after two elements is a trailing comma; "[1,2,3]" after two elements has trailing
    // characters.
    if (c == ',') {
        ++m_index;
        if (skip_ws() == ']')
            return tl::make_unexpected(peek_err(msg::kTrailingComma));
        return tl::make_unexpected(peek_err(msg::kTrailingCharacters));
    }
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofList));
    return tl::make_unexpected(peek_err(msg::kTrailingCharacters));
}

// The colon is not consumed: begin_value() or parse_colon() must follow before the value is read.
// An empty optional means that the closing brace is next, left for end_object(). The key may lie
// in m_scratch, so a caller that parses another string first has to copy it.
Result<std::optional<std::string_view>> TextReader::next_key()
{
    const auto level = static_cast<std::size_t>(kNestingBudget - m_remaining);
    int c = skip_ws();
    if (c == '}')
        return std::nullopt;
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofObject));
    if (c == ',' && !m_first[level]) {
        ++m_index;
        c = skip_ws();
    } else if (m_first[level]) {
        m_first[level] = false;
    } else {
        return tl::make_unexpected(peek_err(msg::kExpectedObjectCommaOrEnd));
    }
    if (c == '"') {
        ++m_index;
        std::string_view key;
        // A key shorter than eight bytes of plain ASCII (most of them) ends within one word.
        if (m_size - m_index >= 8) {
            const std::uint64_t w = load8(m_data + m_index);
            const std::uint64_t stops = string_stops(w);
            const unsigned before = static_cast<unsigned>(std::countr_zero(stops)) / 8;
            // stops is tested first: without a stop, countr_zero gives 64 and before would be 8,
            // past the loaded word. A backslash, a control character or a non-ASCII byte before
            // the quote sends the key to parse_str(), which starts again from the same index.
            if (stops && m_data[m_index + before] == '"' &&
                (w & kHigh & ((std::uint64_t{1} << (before * 8)) - 1)) == 0) {
                key = std::string_view(m_data + m_index, before);
                m_index += before + 1;
            } else {
                key = TRY(parse_str());
            }
        } else {
            key = TRY(parse_str());
        }
        // The tag of an object opened in place was consumed before the first call here, so a
        // second one is caught by comparing names at that object's depth.
        if (!m_in_place.empty() && m_in_place.back().level == level && key == m_in_place.back().tag)
            return tl::make_unexpected(err(duplicate_field(key)));
        return key;
    }
    if (c == '}')
        return tl::make_unexpected(peek_err(msg::kTrailingComma));
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofValue));
    return tl::make_unexpected(peek_err(msg::kKeyMustBeString));
}

Result<std::optional<std::uint64_t>> TextReader::next_numeric_key(std::string_view word, std::uint64_t max)
{
    // Under content rules the key is parsed as a whole string first and converted afterwards, so a
    // key spelled with escapes is decoded before its digits are read.
    if (m_content_rules) {
        const auto key = TRY(next_key());
        if (!key)
            return std::nullopt;
        auto n = parse_numeric_key(*key, word, max);
        if (!n)
            return tl::make_unexpected(err(n.error().text()));
        return *n;
    }
    const auto level = static_cast<std::size_t>(kNestingBudget - m_remaining);
    int c = skip_ws();
    if (c == '}')
        return std::nullopt;
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofObject));
    if (c == ',' && !m_first[level]) {
        ++m_index;
        c = skip_ws();
    } else if (m_first[level]) {
        m_first[level] = false;
    } else {
        return tl::make_unexpected(peek_err(msg::kExpectedObjectCommaOrEnd));
    }
    if (c == '}')
        return tl::make_unexpected(peek_err(msg::kTrailingComma));
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofValue));
    if (c != '"')
        return tl::make_unexpected(peek_err(msg::kKeyMustBeString));
    ++m_index;
    const int d = peek();
    // Nothing but a minus or a digit may follow the quote, so an empty key fails here too.
    if (d != '-' && !is_digit(d))
        return tl::make_unexpected(err(msg::kExpectedNumericKey));
    // The key is an integer literal and nothing more: a fraction or an exponent is text after the
    // digits, so only the digits are read here.
    const std::size_t start = m_index;
    const bool negative = d == '-';
    if (negative)
        ++m_index;
    if (m_index >= m_size)
        return tl::make_unexpected(err(msg::kEofValue));
    if (!is_digit(peek())) {
        ++m_index;
        return tl::make_unexpected(err(msg::kInvalidNumber));
    }
    std::uint64_t value = 0;
    bool overflowed = false;
    // "0" is a key and "01" is not, as with number literals.
    if (m_data[m_index] == '0') {
        ++m_index;
        if (is_digit(peek()))
            return tl::make_unexpected(peek_err(msg::kInvalidNumber));
    } else {
        while (is_digit(peek())) {
            const auto digit = static_cast<std::uint64_t>(m_data[m_index++] - '0');
            // Once set, the flag stays set and value stops growing, but the digits are consumed to
            // the end, so that the message can quote the whole literal.
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                overflowed = true;
            else if (!overflowed)
                value = value * 10 + digit;
        }
    }
    // "-0" counts as 0 and passes; another negative key is out of range. With max 255, "256" and
    // "-1" both fail.
    if (overflowed || value > max || (negative && value != 0))
        return tl::make_unexpected(
            err(integer_out_of_range(std::string_view(m_data + start, m_index - start), Expected{word})));
    // Catches what follows the digits: "1.5" stops at the point.
    if (peek() != '"')
        return tl::make_unexpected(peek_err(msg::kExpectedDoubleQuote));
    ++m_index;
    return value;
}

Result<void> TextReader::parse_colon()
{
    const int c = skip_ws();
    if (c == ':') {
        ++m_index;
        return {};
    }
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofObject));
    return tl::make_unexpected(peek_err(msg::kExpectedColon));
}

Result<void> TextReader::begin_value() { return parse_colon(); }

// Expects the members to be used up, as when next_key() has returned empty. A comma still standing
// here is reported as a trailing one.
Result<void> TextReader::end_object()
{
    const int c = skip_ws();
    if (c == '}') {
        ++m_index;
        leave();
        return {};
    }
    if (c == ',')
        return tl::make_unexpected(peek_err(msg::kTrailingComma));
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofObject));
    return tl::make_unexpected(peek_err(msg::kTrailingCharacters));
}

// Skipping keeps its own stack of open brackets in a string, so depth costs a byte, not a frame of
// recursion, and the nesting budget is left alone.
Result<void> TextReader::skip_value()
{
    // A member rather than a local string, so the space it has grown to is there for later calls.
    std::string& frames = m_skip_frames;
    frames.clear();
    for (;;) {
        int c = skip_ws();
        bool opened = false;
        switch (c) {
        case -1: return tl::make_unexpected(peek_err(msg::kEofValue));
        case 'n': ++m_index; TRY(parse_ident("ull")); break;
        case 't': ++m_index; TRY(parse_ident("rue")); break;
        case 'f': ++m_index; TRY(parse_ident("alse")); break;
        // The minus is consumed here, because ignore_number() starts at the first digit.
        case '-': ++m_index; TRY(ignore_number()); break;
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
            TRY(ignore_number());
            break;
        case '"': ++m_index; TRY(ignore_str()); break;
        case '[':
        case '{':
            frames.push_back(static_cast<char>(c));
            ++m_index;
            opened = true;
            break;
        default: return tl::make_unexpected(peek_err(msg::kExpectedValue));
        }
        // A scalar at the top level is the whole value.
        if (frames.empty())
            return {};
        // Right after an opening bracket no comma may come, but the closing bracket or a first
        // value may.
        bool accept_comma = !opened;
        // Close what ends here, then stand before the next element or member.
        for (;;) {
            const char frame = frames.back();
            c = skip_ws();
            if (c == ',' && accept_comma) {
                ++m_index;
                break;
            }
            if ((c == ']' && frame == '[') || (c == '}' && frame == '{')) {
                ++m_index;
                frames.pop_back();
                if (frames.empty())
                    return {};
                // The container just closed was itself an element or member value of the one
                // around it, so a comma may follow.
                accept_comma = true;
                continue;
            }
            if (c < 0)
                return tl::make_unexpected(peek_err(frame == '[' ? msg::kEofList : msg::kEofObject));
            // After a complete value just a comma or the matching bracket will do. Without this
            // flag the loop falls through to the first value of a container that was just opened.
            if (accept_comma)
                return tl::make_unexpected(
                    peek_err(frame == '[' ? msg::kExpectedListCommaOrEnd : msg::kExpectedObjectCommaOrEnd));
            break;
        }
        // In an object a key and a colon come before the next value; in an array the outer loop
        // goes straight on. In "[1,]" it then meets the bracket and reports an expected value.
        if (frames.back() == '{') {
            c = skip_ws();
            if (c == '"') {
                ++m_index;
            } else if (c < 0) {
                return tl::make_unexpected(peek_err(msg::kEofObject));
            } else {
                return tl::make_unexpected(peek_err(msg::kKeyMustBeString));
            }
            TRY(ignore_str());
            TRY(parse_colon());
        }
    }
}

// Names.

Result<EnumHead> TextReader::begin_enum()
{
    // A bare string names a variant without payload. The object form returns true with the object
    // still open and the index after the name, so the colon, the payload and end_enum() must
    // follow.
    const int c = skip_ws();
    if (c == '"') {
        ++m_index;
        return EnumHead{TRY(parse_str()), false};
    }
    if (c == '{') {
        TRY(enter());
        const int k = skip_ws();
        if (k < 0)
            return tl::make_unexpected(peek_err(msg::kEofValue));
        if (k != '"')
            return tl::make_unexpected(peek_invalid_type(Expected{"variant identifier"}));
        ++m_index;
        return EnumHead{TRY(parse_str()), true};
    }
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofValue));
    return tl::make_unexpected(peek_err(msg::kExpectedValue));
}

// Accepts null and nothing else as the payload of a variant that carries no data.
Result<void> TextReader::unit_payload()
{
    const int c = skip_ws();
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofValue));
    if (c == 'n') {
        ++m_index;
        return parse_ident("ull");
    }
    return tl::make_unexpected(peek_invalid_type(Expected{"unit"}));
}

// Closes the object that begin_enum() opened and gives its budget back. Since the form has a
// single member, a comma is refused here like other text.
Result<void> TextReader::end_enum()
{
    const int c = skip_ws();
    if (c == '}') {
        ++m_index;
        leave();
        return {};
    }
    if (c < 0)
        return tl::make_unexpected(err(msg::kEofObject));
    return tl::make_unexpected(err(msg::kExpectedValue));
}

// Tagged values and free values.

Result<std::size_t> TextReader::read_tag(std::span<const std::string_view> names)
{
    const int c = skip_ws();
    if (c < 0)
        return tl::make_unexpected(peek_err(msg::kEofValue));
    if (c != '"')
        return tl::make_unexpected(peek_invalid_type(Expected{"variant identifier"}));
    ++m_index;
    const std::string_view name = TRY(parse_str());
    if (auto index = find_name(names, name))
        return *index;
    // The name has been consumed, so the error is placed after its closing quote.
    return tl::make_unexpected(err(unknown_variant(name, names)));
}

namespace {

// Adds a string token, for values and object keys alike. Text lying inside the input is referred
// to where it is, so the input must outlive the tape; text with decoded escapes lies in m_scratch,
// which the next parse_str() overwrites, and is copied to the arena.
void push_string(Tape& tape, std::string_view s, const char* input, std::size_t input_size)
{
    Token t;
    t.type = Value::Type::String;
    t.length = static_cast<std::uint32_t>(s.size());
    if (s.data() >= input && s.data() + s.size() <= input + input_size) {
        t.ptr = s.data();
    } else {
        t.in_arena = true;
        // An offset, not a pointer, because later appends may move the arena's storage.
        t.offset = tape.arena.size();
        tape.arena.append(s);
    }
    tape.tokens.push_back(t);
}

}

// The syntax is checked as the reading of a record checks it, with the same messages. The open
// containers are kept on a stack of our own rather than in frames of recursion, and none of them
// draws on the nesting budget: the content reader counts the containers that a record opens, so a
// member that the record does not know is passed over whatever its depth.
Result<void> TextReader::capture(Tape& tape)
{
    // Flat layout: a container token comes first, followed by its contents in order, with each
    // member as a key token and then its value. [1,[2]] becomes four tokens: array, 1, array, 2.
    // The outer head gets count 2 and span 3, the inner one count 1 and span 1.
    std::vector<CaptureFrame>& open = m_capture_frames;
    open.clear();
    for (;;) {
        const int c = skip_ws();
        Token t;
        bool opened = false;
        switch (c) {
        case -1: return tl::make_unexpected(peek_err(msg::kEofValue));
        case 'n':
            ++m_index;
            TRY(parse_ident("ull"));
            // The token is pushed as constructed; its default type serves for null.
            tape.tokens.push_back(t);
            break;
        case 't':
        case 'f':
            ++m_index;
            TRY(parse_ident(c == 't' ? "rue" : "alse"));
            t.type = Value::Type::Bool;
            t.boolean = c == 't';
            tape.tokens.push_back(t);
            break;
        case '"': {
            ++m_index;
            const std::string_view text = TRY(parse_str());
            push_string(tape, text, m_data, m_size);
            break;
        }
        case '[':
        case '{':
            ++m_index;
            t.type = c == '[' ? Value::Type::Array : Value::Type::Object;
            // Keeps the head's position in the tape rather than a reference, since pushing more
            // tokens can move them. Count and span are filled in when the container closes.
            open.push_back(CaptureFrame{tape.tokens.size(), 0, c == '{'});
            tape.tokens.push_back(t);
            opened = true;
            break;
        default: {
            if (c != '-' && !is_digit(c))
                return tl::make_unexpected(peek_err(msg::kExpectedValue));
            const Number n = TRY(parse_number_here());
            switch (n.kind) {
            case Number::Kind::U64: t.type = Value::Type::U64; t.u = n.u; break;
            case Number::Kind::I64: t.type = Value::Type::I64; t.i = n.i; break;
            case Number::Kind::F64: t.type = Value::Type::F64; t.f = n.f; break;
            }
            tape.tokens.push_back(t);
            break;
        }
        }
        // Close what ends here, then stand before the next element, or after the next member's
        // colon. `opened`: the innermost container has no element or member yet.
        for (;;) {
            if (open.empty())
                return {};
            CaptureFrame& top = open.back();
            int d = skip_ws();
            if (d == (top.object ? '}' : ']')) {
                ++m_index;
                Token& head = tape.tokens[top.at];
                head.count = top.count;
                // The number of tokens between the head and the end of the container, nested ones
                // included, so a reader can step over the whole container at once.
                head.span = static_cast<std::uint32_t>(tape.tokens.size() - top.at - 1);
                open.pop_back();
                // The closed container was a value of the one around it, which therefore has
                // content and needs a comma or its own bracket next.
                opened = false;
                continue;
            }
            if (d < 0)
                return tl::make_unexpected(peek_err(top.object ? msg::kEofObject : msg::kEofList));
            if (!top.object) {
                if (!opened) {
                    if (d != ',')
                        return tl::make_unexpected(peek_err(msg::kExpectedListCommaOrEnd));
                    ++m_index;
                    d = skip_ws();
                    if (d == ']')
                        return tl::make_unexpected(peek_err(msg::kTrailingComma));
                    if (d < 0)
                        return tl::make_unexpected(peek_err(msg::kEofValue));
                }
                // Counted before the element is read; if that read fails, the whole capture fails
                // and the count is never used.
                ++top.count;
                break;
            }
            if (!opened) {
                if (d != ',')
                    return tl::make_unexpected(peek_err(msg::kExpectedObjectCommaOrEnd));
                ++m_index;
                d = skip_ws();
            }
            // Reached just after a comma, since an empty object was closed above.
            if (d == '}')
                return tl::make_unexpected(peek_err(msg::kTrailingComma));
            if (d < 0)
                return tl::make_unexpected(peek_err(msg::kEofValue));
            if (d != '"')
                return tl::make_unexpected(peek_err(msg::kKeyMustBeString));
            ++m_index;
            const std::string_view key = TRY(parse_str());
            // Pushed at once, before the value is read, as the key may lie in m_scratch.
            push_string(tape, key, m_data, m_size);
            TRY(parse_colon());
            ++top.count;
            break;
        }
    }
}

// Finds the tag wherever it stands in an object, capturing the other members on m_tape, so that
// the record's fields can be read once its variant is known. In an array the tag has to be the
// first element. The tag itself is left out of the tape and its count. Each call clears m_tape,
// which wipes what an earlier call captured.
Result<TaggedHead> TextReader::begin_tagged(std::string_view tag, const Expected& expected,
                                            std::span<const std::string_view> names)
{
    m_tape.clear();
    m_content_frames.clear();
    const int c = skip_ws();
    std::optional<std::size_t> index;
    if (c == '{') {
        TRY(enter());
        Token root;
        root.type = Value::Type::Object;
        m_tape.tokens.push_back(root);
        std::uint32_t count = 0;
        while (auto key = TRY(next_key())) {
            if (*key == tag) {
                // Found on the second key, before its value is looked at.
                if (index)
                    return tl::make_unexpected(error_in(Container::Object, duplicate_field(tag)));
                TRY(parse_colon());
                index = TRY(read_tag(names));
                continue;
            }
            // The same order as in capture(): the key token goes in before its value's tokens.
            push_string(m_tape, *key, m_data, m_size);
            TRY(parse_colon());
            TRY(capture(m_tape));
            ++count;
        }
        TRY(end_object());
        // Tested after the closing brace, because the tag may be the last member.
        if (!index)
            return tl::make_unexpected(err(missing_field(tag)));
        // Set at the end, once the members are counted; token 0 is the root pushed above.
        m_tape.tokens[0].count = count;
    } else if (c == '[') {
        TRY(enter());
        Token root;
        root.type = Value::Type::Array;
        m_tape.tokens.push_back(root);
        if (!TRY(next_element()))
            return tl::make_unexpected(error_in(Container::Array, missing_field(tag)));
        // The tag is read before the loop, so just the elements after it reach the tape.
        index = TRY(read_tag(names));
        std::uint32_t count = 0;
        while (TRY(next_element())) {
            TRY(capture(m_tape));
            ++count;
        }
        TRY(end_array(count));
        m_tape.tokens[0].count = count;
    } else if (c < 0) {
        return tl::make_unexpected(peek_err(msg::kEofValue));
    } else {
        return tl::make_unexpected(peek_invalid_type(expected));
    }
    // Everything but the root itself belongs to the root.
    m_tape.tokens[0].span = static_cast<std::uint32_t>(m_tape.tokens.size() - 1);
    // The object is closed again, so the budget stands where it stood before the object opened.
    return TaggedHead{*index, ContentReader(m_tape, 0, m_content_frames, std::string_view(m_data, m_size), m_index,
                                            true, static_cast<std::size_t>(m_remaining))};
}

// Builds the value by recursion. enter() bounds the depth, so deep input fails with the recursion
// limit message instead of exhausting the stack.
Result<Value> TextReader::parse_any()
{
    const int c = skip_ws();
    switch (c) {
    case -1: return tl::make_unexpected(peek_err(msg::kEofValue));
    case 'n': ++m_index; TRY(parse_ident("ull")); return Value();
    case 't': ++m_index; TRY(parse_ident("rue")); return Value(true);
    case 'f': ++m_index; TRY(parse_ident("alse")); return Value(false);
    case '"': {
        ++m_index;
        return Value(TRY(parse_str()));
    }
    case '[': {
        TRY(enter());
        const auto level = static_cast<std::size_t>(kNestingBudget - m_remaining);
        // One scratch list per depth, kept between containers so that its storage is used again.
        // An array being filled is not touched by arrays inside it, which use the next level.
        if (m_items.size() <= level)
            m_items.resize(level + 1);
        m_items[level].clear();
        while (TRY(next_element())) {
            // Held in a local first: the recursive call may resize m_items, so the list is looked
            // up afresh after it.
            Value item = TRY(parse_any());
            m_items[level].push_back(std::move(item));
        }
        TRY(end_array(m_items[level].size()));
        // No reference is taken until the loop is done, for the same reason. The items are then
        // moved into an Array of exactly their number.
        auto& scratch = m_items[level];
        return Value(Array(std::make_move_iterator(scratch.begin()), std::make_move_iterator(scratch.end())));
    }
    case '{': {
        TRY(enter());
        const auto level = static_cast<std::size_t>(kNestingBudget - m_remaining);
        if (m_members.size() <= level)
            m_members.resize(level + 1);
        m_members[level].clear();
        while (auto key = TRY(next_key())) {
            // Copied before the value is parsed, as strings in the value may overwrite m_scratch,
            // where the key can lie.
            std::string k(*key);
            TRY(parse_colon());
            Value item = TRY(parse_any());
            m_members[level].push_back(Member{std::move(k), std::move(item)});
        }
        TRY(end_object());
        auto& scratch = m_members[level];
        return Value(Object::from_unsorted(
            std::vector<Member>(std::make_move_iterator(scratch.begin()), std::make_move_iterator(scratch.end()))));
    }
    default:
        if (c == '-' || is_digit(c)) {
            const Number n = TRY(parse_number_here());
            switch (n.kind) {
            case Number::Kind::U64: return Value(n.u);
            case Number::Kind::I64: return Value(n.i);
            case Number::Kind::F64: return Value(n.f);
            }
        }
        return tl::make_unexpected(peek_err(msg::kExpectedValue));
    }
}

// Both ways consume one whole value; they differ in the rules applied to it, for instance that
// captured containers do not draw on this reader's budget while they are scanned.
Result<Value> TextReader::read_value()
{
    if (m_content_rules) {
        // The value as captured content would give it.
        Tape tape;
        TRY(capture(tape));
        std::vector<ContentFrame> frames;
        ContentReader content(tape, 0, frames, std::string_view(m_data, m_size), m_index, true,
                              static_cast<std::size_t>(m_remaining));
        return content.read_value();
    }
    return parse_any();
}

base::OptStr TextReader::shared_text(std::string_view text)
{
    // Longer texts are rarely repeated, and comparing them would cost what it saves.
    constexpr std::size_t kLongest = 48;
    if (text.size() > kLongest)
        return base::OptStr(text);
    // Looks through a small ring of recent texts and hands back the held one when the content is
    // equal, so that repeated short strings can share it.
    for (const base::OptStr& held : m_texts) {
        if (held.has_value() && held.view() == text)
            return held;
    }
    base::OptStr made(text);
    m_texts[m_next_text] = made;
    // Goes round the ring, so the text put in first is the one replaced.
    m_next_text = (m_next_text + 1) % m_texts.size();
    return made;
}

// Looks for a value already read whose bytes stand here again, and if it finds one, steps over
// them and returns the held record. kind keeps records of different types apart. On a miss just
// white space has been consumed, and the caller reads the value in the usual way, with
// value_start() before it and remember() after it.
std::shared_ptr<void> TextReader::repeated(const void* kind)
{
    // A record opened by open_tagged_in_place() has already begun; it is never a repeat.
    if (m_resume)
        return nullptr;
    skip_ws();
    const std::size_t left = m_size - m_index;
    for (std::size_t k = 0; k < m_repeats.size(); ++k) {
        // The latest first: neighbouring runs repeat each other most.
        const Repeat& r = m_repeats[(m_next_repeat + m_repeats.size() - 1 - k) % m_repeats.size()];
        // The same rules, and no less of the nesting budget than the first read had: those bytes
        // then read to the same record without fail. A JSON value ends itself, so bytes equal to
        // a whole value already read are that value.
        if (r.kind != kind || r.content_rules != m_content_rules || r.remaining > m_remaining || r.size > left ||
            std::memcmp(m_data + m_index, r.text, r.size) != 0)
            continue;
        // Puts the index where a full read would have left it; the budget needs no change, as a
        // complete value gives back what it takes.
        m_index += r.size;
        return r.record;
    }
    return nullptr;
}

// The mark for remember(), taken after the white space: repeated() compares from the first byte of
// a value, so leading blanks would spoil the match. Empty when the record is already open, since
// its start lies behind the index.
std::optional<TextReader::Mark> TextReader::value_start()
{
    if (m_resume)
        return std::nullopt;
    skip_ws();
    return mark();
}

// Call it right after the value has been read in full: the bytes from start to the current index
// become the text to match. They are not copied, so the entry depends on the input staying in
// place. The oldest entry is replaced.
void TextReader::remember(const void* kind, const Mark& start, std::shared_ptr<void> record)
{
    Repeat& r = m_repeats[m_next_repeat];
    r = Repeat{kind, m_data + start.index, m_index - start.index, start.remaining, m_content_rules, std::move(record)};
    m_next_repeat = (m_next_repeat + 1) % m_repeats.size();
}

void TextReader::rewind(const Mark& mark)
{
    m_index = mark.index;
    m_remaining = mark.remaining;
    m_resume = false;
}

// A way round the capture for the common layout in which the tag is the first member and its name
// is plain ASCII. Whatever does not fit rewinds and returns empty without an error, so that the
// caller can read the object again by the general path, which also words the messages.
std::optional<std::size_t> TextReader::open_tagged_in_place(std::string_view tag,
                                                            std::span<const std::string_view> names)
{
    const Mark start = mark();
    auto give_up = [&]() -> std::optional<std::size_t> {
        rewind(start);
        return std::nullopt;
    };
    // Only where opening the object cannot fail; the nesting budget's message comes from the
    // capture.
    if (skip_ws() != '{' || m_remaining <= 1)
        return give_up();
    ++m_index;
    // What enter() does, minus the failure: the test above leaves at least one unit.
    --m_remaining;
    const auto level = static_cast<std::size_t>(kNestingBudget - m_remaining);
    if (skip_ws() != '"')
        return give_up();
    ++m_index;
    // Asks for one byte more than the tag, for the closing quote: the tag "kind" needs five bytes
    // left. A key spelled with escapes does not match and goes the general way.
    if (m_size - m_index <= tag.size() || std::memcmp(m_data + m_index, tag.data(), tag.size()) != 0 ||
        m_data[m_index + tag.size()] != '"')
        return give_up();
    m_index += tag.size() + 1;
    if (skip_ws() != ':')
        return give_up();
    ++m_index;
    if (skip_ws() != '"')
        return give_up();
    ++m_index;
    const std::size_t name_start = m_index;
    while (m_index < m_size) {
        const auto c = static_cast<unsigned char>(m_data[m_index]);
        // Stops at whatever parse_str() would have to decode or check, so the name can be compared
        // as it stands in the input.
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
            break;
        ++m_index;
    }
    if (m_index >= m_size || m_data[m_index] != '"')
        return give_up();
    const auto index = find_name(names, std::string_view(m_data + name_start, m_index - name_start));
    if (!index)
        return give_up();
    ++m_index;
    // The tag was the first member, so next_key() has to see a comma or the closing brace now.
    m_first[level] = false;
    // Tells the next begin_record() or begin_object() that the bracket and the budget are dealt
    // with.
    m_resume = true;
    // Lets next_key() recognise a second tag at this depth.
    m_in_place.push_back(InPlace{level, tag});
    return index;
}

// Takes the run of plain byte values at the current place in an open array. Ending early is no
// error: the caller goes on with next_element(), which finds the closing bracket or the element
// that was not taken.
Result<void> TextReader::read_plain_bytes(std::vector<std::uint8_t>& out)
{
    plain_bytes([&](std::uint8_t byte) {
        out.push_back(byte);
        return true;
    });
    return {};
}

// Needs room for at least one byte, as the count is compared with the size after each store.
// Returns how many bytes were written; stopping when out is full leaves later elements unread.
std::size_t TextReader::read_plain_bytes(std::span<std::uint8_t> out)
{
    std::size_t n = 0;
    plain_bytes([&](std::uint8_t byte) {
        out[n++] = byte;
        return n < out.size();
    });
    return n;
}

// Passes each small whole number to take until take returns false or something else comes up. In
// [0,17,300] it takes 0 and 17, then goes back to before the second comma, so that next_element()
// meets that comma as if nothing had been tried.
template <typename Take>
void TextReader::plain_bytes(Take take)
{
    const auto level = static_cast<std::size_t>(kNestingBudget - m_remaining);
    for (;;) {
        // Marks the place before the comma, not after it. Going back to a point after it would
        // make next_element() miss the comma it requires.
        const std::size_t start = m_index;
        int c = skip_ws();
        if (!m_first[level]) {
            if (c != ',') {
                m_index = start;
                return;
            }
            ++m_index;
            c = skip_ws();
        }
        // At most three digits, no leading zero, and nothing after them that would make the
        // literal longer (a digit, a fraction or an exponent); anything else is left to the
        // generic reader, which reports it.
        unsigned value = 0;
        std::size_t i = m_index;
        if (c == '0') {
            ++i;
        } else {
            while (i < m_size && i - m_index < 3 && is_digit(m_data[i]))
                value = value * 10 + static_cast<unsigned>(m_data[i++] - '0');
        }
        const int after = i < m_size ? static_cast<unsigned char>(m_data[i]) : -1;
        // i == m_index means that no digit was found, as with a minus, a quote or the closing
        // bracket. "256" fails on the value; "1234" yields 123 with a digit after it and fails on
        // that.
        if (i == m_index || value > 255 || is_digit(after) || after == '.' || after == 'e' || after == 'E') {
            m_index = start;
            return;
        }
        m_index = i;
        // Cleared once an element is really taken, so that an array whose first element is refused
        // still counts as having none.
        m_first[level] = false;
        if (!take(static_cast<std::uint8_t>(value)))
            return;
    }
}

}
