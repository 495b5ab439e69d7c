/*
 * Checks the string helpers that the LaTeX code relies on: escaping of text and links, ligatures,
 * lengths, command names and number formatting. Most of the tests are tables of input and expected
 * output, and a failing row prints its input. The helpers take plain values and return plain
 * values, so the rows do not depend on each other.
 */
#include "formats/latex/latex_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::latex {
namespace {

struct Case {
    std::string_view input;
    std::string_view expected;
};

TEST(latex_text, escaping)
{
    const Case cases[] = {
        {"a--b", "a-{}-b"},
        {"it''s", "it'{}'s"},
        {"[x] and [y]", "{[}x] and [y]"},
        {"a\n[b", "a\\\\\n{[}b"},
        {"a\n\nb", "a\\\\\n\\mbox{}\\\\\nb"},
        {"\tx", "\\quad{}x"},
        {"#$%&_", "\\#\\$\\%\\&\\_"},
        {"<>\\^`|~", "\\textless{}\\textgreater{}\\textbackslash{}\\textasciicircum{}\\textasciigrave{}\\textbar{}"
                     "\\textasciitilde{}"},
        {"{}", "\\{\\}"},
        {"a\u00A0b", "a~b"},
        {"a\rb\u0001c\u0085", "abc"},
        {"\u0645\u0631\u062D\u0628\u0627", "\u0645\u0631\u062D\u0628\u0627"},
        // A tab does not give the line content, so a bracket after it still opens the line.
        {"\t[", "\\quad{}{[}"},
        {" [", " {[}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escape_latex_text(c.input), c.expected) << c.input;
    EXPECT_EQ(escape_latex_text("a\n\nb", LineBreakForm::Newline), "a\\newline\n\\mbox{}\\newline\nb");
}

TEST(latex_text, link_escaping)
{
    // TeX reads a doubled caret as the start of a character code, so the pair shrinks to one. Line
    // breaks and the delete character are dropped.
    const Case cases[] = {
        {"http://x.org/a#b", "http://x.org/a\\#b"},
        {"50%{}\\", "50\\%\\{\\}\\\\"},
        {"a^^b", "a^b"},
        {"a\nb\u007F", "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escape_latex_link(c.input), c.expected) << c.input;
}

TEST(latex_text, ligatures)
{
    // The longest match wins from the left: four hyphens give an em dash and one spare hyphen. A
    // single apostrophe stays as it is.
    const Case cases[] = {
        {"a---b--c", "a\u2014b\u2013c"},
        {"``x''", "\u201Cx\u201D"},
        {"`x'", "\u2018x'"},
        {"<<x>>", "\u00ABx\u00BB"},
        {"----", "\u2014-"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply_text_ligatures(c.input), c.expected) << c.input;
}

TEST(latex_text, lengths)
{
    struct Length {
        std::string_view text;
        std::optional<float> points;
    };
    // Relative widths are taken from a text width of 345 points, so half of it is 172.5, and an em
    // counts as 10 points. Zero, negative and very large lengths give no value, as do a missing or
    // upper-case unit and a malformed number.
    const Length cases[] = {
        {"0.5\\linewidth", 172.5f},
        {"\\textwidth", 345.0f},
        {"3 cm", 85.35f},
        {"1in", 72.27f},
        {"12pt", 12.0f},
        {" 2 em ", 20.0f},
        {"-2pt", std::nullopt},
        {"0pt", std::nullopt},
        {"200in", std::nullopt},
        {"12PT", std::nullopt},
        {"12", std::nullopt},
        {"1.2.3pt", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto value = parse_tex_length(c.text);
        // This must stop the test on a mismatch, because c.points is dereferenced below whenever a
        // value was parsed.
        ASSERT_EQ(value.has_value(), c.points.has_value()) << c.text;
        if (value) {
            EXPECT_NEAR(*value, *c.points, 0.001) << c.text;
        }
    }
}

TEST(latex_text, command_names)
{
    // The index points just past the backslash. A name is a run of ASCII letters, so a star, a
    // digit or an accented letter ends it, and the end of the input gives an empty name.
    EXPECT_EQ(latex_command_name("\\section*{A}", 1), "section");
    EXPECT_EQ(latex_command_name("\\\\", 1), "");
    EXPECT_EQ(latex_command_name("\\a1", 1), "a");
    EXPECT_EQ(latex_command_name("\\", 1), "");
    EXPECT_EQ(latex_command_name("\\\u00E9t\u00E9", 1), "");
}

TEST(latex_text, typewriter_texts_and_column_specs)
{
    const std::vector<std::string> texts{"a b", "x_y", ""};
    EXPECT_EQ(latex_texttt_texts(texts),
              (std::vector<std::string>{"\\texttt{a~b}", "\\texttt{x\\_y}", "\\texttt{}"}));
    // Each column gives up 12 points for the padding at its two sides, so 100 becomes 88. The
    // result does not fall below 12, which is why 20 gives 12 and not 8.
    const std::vector<float> widths{100, 20, 60.004f, 25.25f};
    EXPECT_EQ(latex_column_specs(widths),
              (std::vector<std::string>{"p{88pt}|", "p{12pt}|", "p{48pt}|", "p{13.25pt}|"}));
    EXPECT_EQ(format_latex_number(103.0f), "103");
    EXPECT_EQ(format_latex_number(45.5f), "45.5");
    EXPECT_EQ(format_latex_number(13.2f), "13.2");
}

}
}
