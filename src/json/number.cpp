/*
 * Turns numbers into text, in a caller's buffer or, for messages, in a std::string. Floats mostly
 * share one path: std::to_chars picks the shortest round-trip digits, these are split into bare
 * digits and a decimal exponent, and the layout then chooses plain or exponent notation by a range
 * that differs per caller. Zero and non-finite values are handled before that path, which expects
 * a finite, nonzero number. The buffer functions write no terminating NUL, so the returned length
 * is what marks the end of the text.
 */
#include "json/number.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace calvera::json {

namespace {

struct Digits {
    char digits[32];
    int count = 0;
    int exponent = 0;  // decimal exponent of the first digit
    bool negative = false;
};

// to_chars in scientific form gives the shortest round-trip digits; the layout is ours.
template <typename F>
Digits shortest_digits(F value)
{
    // The value must be finite, because the parsing below counts on an 'e' followed by a sign. A
    // double needs at most 17 significant digits, which fits Digits.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    Digits d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.')
            d.digits[d.count++] = *p;
    }
    // *p == 'e'
    ++p;
    // Scientific form has a sign here even for positive exponents, so one character is stepped
    // over either way.
    bool neg_exp = *p == '-';
    ++p;
    int e = 0;
    for (; p < res.ptr; ++p)
        e = e * 10 + (*p - '0');
    d.exponent = neg_exp ? -e : e;
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    return d;
}

// Both bounds are inclusive. They also limit the length: with min_plain -5 the longest plain
// double is a sign, "0.", four zeros and 17 digits, 24 bytes in total.
std::size_t lay_out(const Digits& d, int min_plain, int max_plain, bool plus_exponent, char* out)
{
    char* o = out;
    if (d.negative)
        *o++ = '-';
    const int e = d.exponent;
    if (e >= min_plain && e <= max_plain) {
        if (e >= 0) {
            // Places beyond the stored digits become zeros: "12" with exponent 3 gives "1200", and
            // ".0" follows.
            for (int i = 0; i <= e; ++i)
                *o++ = i < d.count ? d.digits[i] : '0';
            *o++ = '.';
            if (d.count > e + 1) {
                for (int i = e + 1; i < d.count; ++i)
                    *o++ = d.digits[i];
            } else {
                *o++ = '0';
            }
        } else {
            *o++ = '0';
            *o++ = '.';
            // "15" with exponent -4 takes three zeros after the point, giving 0.00015.
            for (int i = 0; i < -e - 1; ++i)
                *o++ = '0';
            for (int i = 0; i < d.count; ++i)
                *o++ = d.digits[i];
        }
    } else {
        *o++ = d.digits[0];
        if (d.count > 1) {
            *o++ = '.';
            for (int i = 1; i < d.count; ++i)
                *o++ = d.digits[i];
        }
        *o++ = 'e';
        if (e < 0)
            *o++ = '-';
        else if (plus_exponent)
            *o++ = '+';
        // The sign is already written, so the magnitude goes here; a double's exponent has at most
        // three digits.
        auto r = std::to_chars(o, o + 8, e < 0 ? -e : e);
        o = r.ptr;
    }
    return static_cast<std::size_t>(o - out);
}

// Below this a float's quarters are exact and no shorter decimal reads back to it: its spacing
// there is at most 2^-8, well under the 0.05 that separates k.25 from k.2 or k.3.
constexpr float kExactQuarters = 65536.0f;

std::size_t write_null(char* out)
{
    std::memcpy(out, "null", 4);
    return 4;
}

}

std::size_t format_f32(float value, char* out)
{
    if (!std::isfinite(value))
        return write_null(out);
    // Zero leaves early because the integer arithmetic below would lose the sign of -0.0.
    if (value == 0) {
        const char* z = std::signbit(value) ? "-0.0" : "0.0";
        std::size_t n = std::strlen(z);
        std::memcpy(out, z, n);
        return n;
    }
    // Whole numbers and quarters (point sizes, spacing, indents in points) are nearly every float
    // of a document; their shortest digits are their exact ones, written without the search.
    const float quarters = value * 4;
    // Scaling by 4 is exact here, and the size test keeps the cast in range. For -2.75, q is -11:
    // 11 / 4 gives 2 and 11 % 4 gives 3, so the text is "-2.75".
    if (std::fabs(value) < kExactQuarters && quarters == std::trunc(quarters)) {
        const auto q = static_cast<long long>(quarters);
        const unsigned long long whole = static_cast<unsigned long long>(q < 0 ? -q : q) / 4;
        char* o = out;
        if (q < 0)
            *o++ = '-';
        o = std::to_chars(o, out + kNumberBufferSize, whole).ptr;
        static constexpr const char* kFraction[4] = {".0", ".25", ".5", ".75"};
        const char* fraction = kFraction[static_cast<unsigned long long>(q < 0 ? -q : q) % 4];
        const std::size_t n = std::strlen(fraction);
        std::memcpy(o, fraction, n);
        return static_cast<std::size_t>(o + n - out);
    }
    return lay_out(shortest_digits(value), -6, 12, true, out);
}

std::size_t format_f64(double value, char* out)
{
    if (!std::isfinite(value))
        return write_null(out);
    if (value == 0) {
        const char* z = std::signbit(value) ? "-0.0" : "0.0";
        std::size_t n = std::strlen(z);
        std::memcpy(out, z, n);
        return n;
    }
    return lay_out(shortest_digits(value), -5, 15, false, out);
}

// The longest value has 20 digits, so the conversion cannot run out of room.
std::size_t format_u64(unsigned long long value, char* out)
{
    return static_cast<std::size_t>(std::to_chars(out, out + kNumberBufferSize, value).ptr - out);
}

std::size_t format_i64(long long value, char* out)
{
    return static_cast<std::size_t>(std::to_chars(out, out + kNumberBufferSize, value).ptr - out);
}

std::string display_float(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";
    Digits d = shortest_digits(value);
    std::string out;
    if (d.negative)
        out.push_back('-');
    const int e = d.exponent;
    // The lower limit differs from format_f64: 0.000015 is plain there but "1.5e-5" here.
    if (e < -4 || e >= 16) {
        // Far from 1 the exponent form is the shorter one: "1e40", "1.5e-7".
        out.push_back(d.digits[0]);
        if (d.count > 1) {
            out.push_back('.');
            out.append(d.digits + 1, static_cast<std::size_t>(d.count - 1));
        }
        out.push_back('e');
        out.append(std::to_string(e));
        return out;
    }
    if (e >= 0) {
        for (int i = 0; i <= e; ++i)
            out.push_back(i < d.count ? d.digits[i] : '0');
        out.push_back('.');
        if (d.count > e + 1)
            out.append(d.digits + e + 1, static_cast<std::size_t>(d.count - e - 1));
        else
            out.push_back('0');
    } else {
        out.append("0.");
        out.append(static_cast<std::size_t>(-e - 1), '0');
        out.append(d.digits, static_cast<std::size_t>(d.count));
    }
    return out;
}

}
