// The HTML reader's references, tokens, CSS values and decoding of bytes: tables of small inputs
// with what each must give.

#include "formats/html/html_css.h"

#include "html_reader_fixtures.h"
#include "base/base64.h"
#include "formats/html/html_entities.h"
#include "formats/html/html_reader.h"
#include "formats/html/html_tokenizer.h"
#include "formats/html/html_writer.h"
#include "formats/mathml/mathml_reader.h"
#include "formats/mathml/mathml_writer.h"

#include "base/utf8.h"
#include "doc/story.h"
#include "formats/flow/flatten.h"
#include "formats/flow/flow_dump.h"
#include "formats/flow/limits.h"
#include "formats/flow/pictures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace calvera::formats::html {
namespace {

using mathml::equation_to_mathml;
using mathml::kLinearMathEncoding;

using namespace html_reader_fixtures;

// References are decoded in running text. A name counts only with its semicolon and in its exact
// case, and whatever cannot be decoded stays as it was written.
TEST(html_char_refs, decode_table)
{
    // One name at the length limit and one a byte past it.
    const std::string long_name(32, 'a');
    const std::string too_long(33, 'a');
    // Numbers 128 to 159 go through the windows-1252 table where it has a character: 150 gives
    // U+2013, while 129 has none and stays U+0081. Zero, surrogates and values above 10FFFF give
    // U+FFFD. 4294967295 still fits 32 bits and is replaced, but 4294967296 overflows and is left
    // as text. Decoding is a single pass, so "&amp;lt;" gives "&lt;" and not "<".
    const Case cases[] = {
        {"a &amp; b", "a & b"},
        {"&AMP;", "&"},
        {"&Amp;", "&Amp;"},
        {"&#65;&#x41;&#X41;", "AAA"},
        {"&#+65; &#-65; &#; &#x;", "&#+65; &#-65; &#; &#x;"},
        {"&#0;", "\uFFFD"},
        {"&#150;", "\u2013"},
        {"&#129;", "\u0081"},
        {"&#xD800;&#x110000;", "\uFFFD\uFFFD"},
        {"&#4294967295;", "\uFFFD"},
        {"&#4294967296;", "&#4294967296;"},
        {"&nbsp;&check;&zwnj;&thinsp;&harr;&apos;", "\u00A0\u2713\u200C\u2009\u2194'"},
        {"&NBSP;", "&NBSP;"},
        {"S&atilde;o", "S\u00E3o"},
        {"&CounterClockwiseContourIntegral;", "\u2233"},
        // The table's first and last names, names just outside it, a name that begins another one,
        // and texts of two code points or of ASCII letters.
        {"&AElig;&A;&zwnj;&zz;", "\u00C6&A;\u200C&zz;"},
        {"&not;&notin;&noti;", "\u00AC\u2209&noti;"},
        {"&NotEqualTilde;&bne;&nvlt;&ThickSpace;&fjlig;", "\u2242\u0338=\u20E5<\u20D2\u205F\u200Afj"},
        {"Tom & Jerry", "Tom & Jerry"},
        {"&&amp;", "&&"},
        {"&amp;lt;", "&lt;"},
        {"&a&amp;", "&a&"},
        {"&", "&"},
        {"&amp", "&amp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_char_refs(c.input), c.expected) << c.input;
    // A 32-byte name is looked up (and unknown); a 33-byte one is not even tried.
    EXPECT_EQ(decode_char_refs("&" + long_name + ";"), "&" + long_name + ";");
    EXPECT_EQ(decode_char_refs("&" + too_long + ";"), "&" + too_long + ";");
    // The window never splits a character: the semicolon after it is out of reach.
    const std::string split = "&" + std::string(31, 'a') + "\u00E9;";
    EXPECT_EQ(decode_char_refs(split), split);
}

// Checks the whole name table against the one in Python's standard library, and skips where Python
// cannot be run.
TEST(html_char_refs, table_matches_python_html5)
{
    // Prints a line for each name that ends in a semicolon, such as "amp; 26", with the code
    // points in hexadecimal. The line breaks are real ones inside the shell's quotes, and the
    // single space before print is Python's indentation, so it has to stay.
    FILE* pipe = popen("python3 -c \"import html.entities as e\nfor k,v in sorted(e.html5.items()):\n"
                       " print(k + ' ' + ' '.join('%X' % ord(c) for c in v)) if k.endswith(';') else None\" "
                       "2>/dev/null",
                       "r");
    if (!pipe)
        GTEST_SKIP() << "python3 is not available";
    std::string output;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // popen succeeds as long as a shell starts, so a missing python3 shows only here, as a
    // non-zero exit status. pclose stands first in the condition so that the pipe is closed in
    // either case.
    if (pclose(pipe) != 0 || output.empty())
        GTEST_SKIP() << "python3 gave no reference table";
    std::size_t names = 0;
    std::size_t start = 0;
    while (start < output.size()) {
        // A last line without a line break gives npos; substr cuts the huge length down to the
        // rest, and the start then moves to the end, which stops the loop.
        const std::size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end - start);
        start = end == std::string::npos ? output.size() : end + 1;
        const std::size_t space = line.find(' ');
        // For "amp; 26" the space is at 4, so the name is the first three characters, "amp", and
        // the code points start at 5.
        const std::string name = line.substr(0, space - 1);  // without the ";"
        std::string expected;
        std::size_t at = space + 1;
        while (at < line.size()) {
            const std::size_t next = line.find(' ', at);
            const std::string hex = line.substr(at, next - at);
            at = next == std::string::npos ? line.size() : next + 1;
            // Appended, not assigned, because some names stand for two code points.
            expected += base::utf8::encode(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
        }
        EXPECT_EQ(decode_char_ref(name), expected) << name;
        ++names;
    }
    // The loop finds names that are absent or wrong in our table; comparing the counts also finds
    // names that Python does not have.
    EXPECT_EQ(names, detail::kNamedReferenceCount);
}

// Tokens are written as T(text), S(start tag with attributes) and E(end tag), one after another.
TEST(html_tokenizer, token_table)
{
    // Tag and attribute names are lowercased and values are not. An attribute without a value gets
    // an empty one, and a repeated attribute is kept twice. A comment or declaration gives an
    // empty text token. The dashes of "<!--" cannot also close the comment, so "<!-->text" runs to
    // the end and loses its text. An unquoted value takes the slash with it: src is "a.png/",
    // while "<br/>" is self-closing.
    const Case cases[] = {
        {"a &lt; b", "T(a < b)"},
        {"a < b", "T(a )T(<)T( b)"},
        {"<P CLASS=Big>", "S(p class=Big)"},
        {"<td a = 'x y' nowrap>", "S(td a=x y nowrap=)"},
        {"<br/><br />", "S(br /)S(br /)"},
        {"<img src=a.png/>", "S(img src=a.png/)"},
        {"<a href=\"unclosed", "S(a href=unclosed)"},
        {"x<b", "T(x)S(b)"},
        {"<!-- c -->text", "T()T(text)"},
        {"<!---->text", "T()T(text)"},
        {"<!-->text", "T()"},
        {"<!--->text", "T()"},
        {"<!DOCTYPE html><?xml version=\"1.0\"?>", "T()T()"},
        {"</ p>", "T(</)T( p>)"},
        {"</p junk>x", "E(p)T(x)"},
        {"<3", "T(<)T(3)"},
        {"<", "T(<)"},
        {"<m:math>", "S(m:math)"},
        {"<p =x a=&amp;>", "S(p x= a=&)"},
        {"<p a=>", "S(p a=)"},
        {"<p a=", "S(p a=)"},
        {"<p a / b>", "S(p a= b=)"},
        {"<p a=1 A=2>", "S(p a=1 a=2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokens_of(c.input), c.expected) << c.input;
}

TEST(html_tokenizer, keeps_sixty_four_attributes)
{
    // Six attributes more than the limit of 64.
    std::string html = "<p";
    for (int i = 0; i < 70; ++i)
        html += fmt::format(" a{}=v", i);
    html += ">after";
    HtmlLexer lexer{html};
    const auto token = next_html_token(lexer);
    ASSERT_TRUE(token);
    const auto& tag = std::get<StartTag>(*token);
    ASSERT_EQ(tag.attrs.size(), kMaxHtmlAttributes);
    // The first ones are kept, a0 to a63. The text token that follows shows that the surplus is
    // still read past and does not spill into the text.
    EXPECT_EQ(tag.attrs.back().name, "a63");
    EXPECT_EQ(token_text(*next_html_token(lexer)), "T(after)");
}

TEST(html_tokenizer, skip_past_ignores_case)
{
    HtmlLexer lexer{"if (a<b) x='</p>'; </SCRIPT >rest"};
    skip_past_ci(lexer, "</script");
    // The position ends right behind the needle and not behind the tag, so the rest of the end tag
    // is still to be read. The '</p>' in the script does not stop the search.
    EXPECT_EQ(lexer.text.substr(lexer.position), " >rest");
    skip_past_ci(lexer, "</none");
    // A needle that never comes moves the lexer to the end of the text.
    EXPECT_EQ(lexer.position, lexer.text.size());
}

TEST(html_decode, byte_table)
{
    // A byte order mark is removed, and bytes that are valid UTF-8 need no declaration. A declared
    // charset is matched in any case: as windows-1252 the bytes 93 and 94 become curly quotes.
    const Case cases[] = {
        {"\xEF\xBB\xBF<p>caf\xC3\xA9</p>", "<p>caf\u00E9</p>"},
        {"<p>caf\xC3\xA9 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85</p>", "<p>caf\u00E9 \u0633\u0644\u0627\u0645</p>"},
        {"<meta charset=WINDOWS-1252><p>\x93q\x94", "<meta charset=WINDOWS-1252><p>\u201Cq\u201D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_html_bytes(bytes_of(c.input)), c.expected) << c.input;

    // A declaration past the sniffed prefix has no effect; the text is still valid UTF-8.
    const std::string late = std::string(kCharsetSniffBytes, ' ') + "<meta charset=windows-1252>\xC3\xA9";
    // Had the late declaration counted, the bytes C3 A9 would have come out as two characters.
    EXPECT_EQ(decode_html_bytes(bytes_of(late)), late);
    // The length is given because the text contains zero bytes, at the first of which a plain
    // string constructor would stop: two bytes of mark and three characters of two bytes each.
    const std::string utf16("\xFF\xFE<\0p\0>\0", 8);
    EXPECT_EQ(decode_html_bytes(bytes_of(utf16)), "<p>");
    EXPECT_EQ(decode_html_bytes(bytes_of("<p>\xE9t\xE9</p>")), "<p>\u00E9t\u00E9</p>");
}

TEST(html_css, lengths_and_integers)
{
    // Pixels count 96 to the inch, so 16px is 12 points, and a bare number is taken as pixels: 20
    // gives 15. Relative units start from 12 points, which makes 1.5em 18 and 100% 12. A unit
    // without digits, or "inf" as the number, gives nothing.
    const std::pair<std::string_view, std::optional<float>> lengths[] = {
        {"12pt", 12.0f}, {" 16PX ", 12.0f}, {"1.5em", 18.0f}, {"2rem", 24.0f}, {"1in", 72.0f},
        {"2.54cm", 72.0f}, {"25.4mm", 72.0f}, {"100%", 12.0f}, {"small", 10.0f}, {"20", 15.0f},
        {"abc", std::nullopt}, {"pt", std::nullopt}, {"infpt", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, points] : lengths) {
        const auto got = parse_css_length_pt(text);
        // Stops the test on a mismatch, so that the value is not read below when there is none.
        ASSERT_EQ(got.has_value(), points.has_value()) << text;
        if (points) {
            EXPECT_NEAR(*got, *points, 1e-4) << text;
        }
    }
    EXPECT_EQ(parse_int_trimmed(" -12 "), -12);
    EXPECT_EQ(parse_int_trimmed("+7"), 7);
    EXPECT_EQ(parse_int_trimmed("2147483647"), 2147483647);
    // Both ends of the 32-bit range are accepted; one above the upper end gives no value instead
    // of wrapping round.
    EXPECT_EQ(parse_int_trimmed("-2147483648"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(parse_int_trimmed("2147483648"), std::nullopt);
    EXPECT_EQ(parse_int_trimmed("+"), std::nullopt);
    EXPECT_EQ(parse_int_trimmed("1a"), std::nullopt);
}

}
}
