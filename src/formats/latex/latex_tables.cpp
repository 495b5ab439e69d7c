/*
 * Answers the LaTeX reader's lookups by name from constant tables of symbols, accents, skipped
 * commands, font sizes and colours. Each lookup is a linear scan for an exact, case-sensitive
 * name, and a miss gives nullopt or false, which differs from an entry that holds an empty text or
 * a size of 0. An accent takes two steps: accent_mark turns the command into a combining mark, and
 * compose_accent joins that mark to a letter through ICU. Nothing here keeps state between calls.
 */
#include "formats/latex/latex_tables.h"

#include "base/utf8.h"
#include "formats/latex/latex_inline_name.h"
#include "formats/latex/latex_reader.h"

#include <unicode/normalizer2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace calvera::formats::latex {

namespace {

// The sizes fit the longest entries: textperiodcentered has 18 characters, and the text of LaTeXe
// takes 8 bytes in UTF-8.
struct Entry {
    InlineName<18> name;
    InlineName<8> text;
};

// An empty text marks a command that is known but prints nothing, such as \relax; without its
// entry text_symbol would report it as unknown.
constexpr Entry kTextSymbols[] = {
    {" ", " "}, {",", " "}, {":", " "}, {";", " "}, {"!", ""}, {"-", ""}, {"/", ""}, {"@", ""},
    {"#", "#"}, {"$", "$"}, {"%", "%"}, {"&", "&"}, {"_", "_"}, {"{", "{"}, {"}", "}"},
    {"L", "\u0141"}, {"O", "\u00D8"}, {"P", "\u00B6"}, {"S", "\u00A7"}, {"i", "\u0131"}, {"j", "\u0237"},
    {"l", "\u0142"}, {"o", "\u00F8"},
    {"ss", "\u00DF"}, {"SS", "SS"}, {"ae", "\u00E6"}, {"AE", "\u00C6"}, {"oe", "\u0153"}, {"OE", "\u0152"},
    {"aa", "\u00E5"}, {"AA", "\u00C5"},
    {"quad", "\u2003"}, {"qquad", "\u2003\u2003"}, {"enspace", " "}, {"thinspace", " "},
    {"item", ""}, {"relax", ""}, {"fussy", ""}, {"indent", ""}, {"sloppy", ""}, {"protect", ""},
    {"nobreak", ""}, {"noindent", ""}, {"centering", ""}, {"selectfont", ""}, {"raggedleft", ""},
    {"normalfont", ""}, {"raggedright", ""},
    {"TeX", "TeX"}, {"LaTeX", "LaTeX"}, {"XeTeX", "XeTeX"}, {"LuaTeX", "LuaTeX"}, {"BibTeX", "BibTeX"},
    {"LaTeXe", "LaTeX2\u03B5"},
    {"dag", "\u2020"}, {"textdagger", "\u2020"}, {"ddag", "\u2021"}, {"textdaggerdbl", "\u2021"},
    {"dots", "\u2026"}, {"ldots", "\u2026"}, {"textellipsis", "\u2026"}, {"euro", "\u20AC"},
    {"texteuro", "\u20AC"}, {"pounds", "\u00A3"}, {"textsterling", "\u00A3"}, {"degree", "\u00B0"},
    {"textdegree", "\u00B0"}, {"textmu", "\u00B5"}, {"textpm", "\u00B1"}, {"textbar", "|"},
    {"textyen", "\u00A5"}, {"textdiv", "\u00F7"}, {"textless", "<"}, {"textgreater", ">"},
    {"textcent", "\u00A2"}, {"backslash", "\\"}, {"textbackslash", "\\"}, {"copyright", "\u00A9"},
    {"textcopyright", "\u00A9"}, {"texttimes", "\u00D7"}, {"textendash", "\u2013"}, {"textemdash", "\u2014"},
    {"textbullet", "\u2022"}, {"textsection", "\u00A7"}, {"textparagraph", "\u00B6"},
    {"textonehalf", "\u00BD"}, {"textonequarter", "\u00BC"}, {"textthreequarters", "\u00BE"},
    {"textquotedbl", "\""}, {"textbraceleft", "{"}, {"textbraceright", "}"}, {"textquoteleft", "\u2018"},
    {"textquoteright", "\u2019"}, {"textquotedblleft", "\u201C"}, {"textquotedblright", "\u201D"},
    {"textquotesingle", "'"}, {"guillemotleft", "\u00AB"}, {"guillemetleft", "\u00AB"},
    {"guillemotright", "\u00BB"}, {"guillemetright", "\u00BB"}, {"texttrademark", "\u2122"},
    {"textregistered", "\u00AE"}, {"textasciitilde", "~"}, {"textasciicircum", "^"}, {"textasciigrave", "`"},
    {"textunderscore", "_"}, {"textexclamdown", "\u00A1"}, {"textquestiondown", "\u00BF"},
    {"textperiodcentered", "\u00B7"},
};

struct Accent {
    InlineName<1> name;
    char32_t mark;
    // Letters outside this list keep the mark as a separate character, and an empty list, as for b
    // and d, means that no letter composes.
    InlineName<17, char32_t> bases;  // the letters that compose with the mark
};

// Each mark occurs in one row only, so compose_accent can find the row by the mark.
constexpr std::array<Accent, 15> kAccents{{
    {"\"", 0x0308, U"aeiıouyAEIOU"},
    {"'", 0x0301, U"aeiıouycnszAEIOUY"},
    {".", 0x0307, U"zZ"},
    {"=", 0x0304, U"aeiou"},
    {"H", 0x030B, U"ouOU"},
    {"^", 0x0302, U"aeiıouAEIOU"},
    {"`", 0x0300, U"aeiıouAEIOU"},
    {"b", 0x0331, U""},
    {"c", 0x0327, U"cCsS"},
    {"d", 0x0323, U""},
    {"k", 0x0328, U"aeAE"},
    {"r", 0x030A, U"aAu"},
    {"u", 0x0306, U"gG"},
    {"v", 0x030C, U"cdenrstzCDENRSTZ"},
    {"~", 0x0303, U"anoANO"},
}};

// A starred form needs an entry of its own because the whole name is compared. The array size is
// the number of names, so it must be raised along with each addition.
constexpr std::array<InlineName<20>, 92> kIgnorable{
    "documentclass", "usepackage", "RequirePackage", "newcommand", "renewcommand", "providecommand",
    "newcommand*", "renewcommand*", "providecommand*", "newenvironment", "renewenvironment",
    "DeclareMathOperator", "DeclareMathOperator*", "def", "let", "setlength", "addtolength", "setcounter",
    "addtocounter", "stepcounter", "refstepcounter", "vspace", "vspace*", "hspace", "hspace*", "vskip", "hskip",
    "pagestyle", "thispagestyle", "pagenumbering", "bibliographystyle", "bibliography", "addbibresource",
    "printbibliography", "input", "include", "includeonly", "graphicspath", "hypersetup", "definecolor",
    "geometry", "numberwithin", "newtheorem", "newtheorem*", "theoremstyle", "phantom", "hphantom", "vphantom",
    "index", "nocite", "addcontentsline", "markboth", "markright", "linespread", "setstretch", "fancyhf",
    "fancyhead", "fancyfoot", "lstset", "captionsetup", "setmainfont", "setsansfont", "setmonofont",
    "newfontfamily", "date", "thanks", "maketitle*", "tableofcontents", "listoffigures", "listoftables",
    "appendix", "frontmatter", "mainmatter", "backmatter", "cline", "hline", "toprule", "midrule", "bottomrule",
    "cmidrule", "addlinespace", "endhead", "endfirsthead", "endfoot", "endlastfoot", "rowcolor", "arraystretch",
    "smallskip", "medskip", "bigskip", "today", "and",
};

struct Size {
    InlineName<12> name;
    float points;
};

// Some names differ by case alone. A caller must test for the 0 of normalsize before using the
// result as points.
constexpr std::array<Size, 10> kSizes{{
    {"tiny", 5},
    {"scriptsize", 7},
    {"footnotesize", 8},
    {"small", 9},
    {"normalsize", 0},
    {"large", 12},
    {"Large", 14.4f},
    {"LARGE", 17.28f},
    {"huge", 20.74f},
    {"Huge", 24.88f},
}};

struct Colour {
    InlineName<9> name;
    doc::Rgb rgb;
};

constexpr std::array<Colour, 19> kColours{{
    {"black", {0, 0, 0}},        {"white", {255, 255, 255}},  {"red", {255, 0, 0}},       {"green", {0, 255, 0}},
    {"blue", {0, 0, 255}},       {"cyan", {0, 255, 255}},     {"magenta", {255, 0, 255}}, {"yellow", {255, 255, 0}},
    {"gray", {128, 128, 128}},   {"darkgray", {64, 64, 64}},  {"lightgray", {191, 191, 191}},
    {"brown", {191, 128, 64}},   {"lime", {191, 255, 0}},     {"olive", {128, 128, 0}},   {"orange", {255, 128, 0}},
    {"pink", {255, 191, 191}},   {"purple", {191, 0, 64}},    {"teal", {0, 128, 128}},    {"violet", {128, 0, 128}},
}};

}

std::optional<std::string_view> text_symbol(std::string_view name)
{
    // The entry is taken by reference because the returned view refers to text held in the table;
    // a view of a loop copy would dangle.
    for (const auto& entry : kTextSymbols)
        if (entry.name == name)
            return entry.text;
    return std::nullopt;
}

std::optional<char32_t> accent_mark(std::string_view name)
{
    for (const auto& accent : kAccents)
        if (accent.name == name)
            return accent.mark;
    return std::nullopt;
}

std::string compose_accent(char32_t base, char32_t mark)
{
    std::string out;
    // Only the row with this mark whose list holds the letter goes on to composition. For n and
    // U+0303 that is the last row, and the result is U+00F1; for x no row fits, and x is written
    // followed by the mark.
    for (const auto& accent : kAccents) {
        if (accent.mark != mark || accent.bases.view().find(base) == std::u32string_view::npos)
            continue;
        // Unicode composes accents with the plain i but not with U+0131, so without this swap
        // composePair would find nothing.
        if (base == U'ı') {
            // The dotless i takes the accent in place of its dot.
            base = 'i';
        }
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
        if (U_SUCCESS(status) && nfc) {
            // A negative result means that the pair has no single-character form; the letter and
            // the mark are then written one after the other.
            const UChar32 composed = nfc->composePair(static_cast<UChar32>(base), static_cast<UChar32>(mark));
            if (composed >= 0) {
                base::utf8::append(out, static_cast<char32_t>(composed));
                return out;
            }
        }
        break;
    }
    base::utf8::append(out, base);
    base::utf8::append(out, mark);
    return out;
}

bool is_ignorable_command(std::string_view name)
{
    for (const auto entry : kIgnorable)
        if (entry == name)
            return true;
    return false;
}

std::optional<float> font_size_for_name(std::string_view name)
{
    for (const auto& size : kSizes)
        if (size.name == name)
            return size.points;
    return std::nullopt;
}

// RGB and rgb differ by case alone: the first counts from 0 to 255, the second from 0 to 1. With
// no model, or one not handled here, the text is taken as a colour name.
std::optional<doc::Rgb> parse_latex_colour(std::optional<std::string_view> model_text, std::string_view colour_text)
{
    const std::string_view text = base::trim_whitespace(colour_text);
    const std::string_view model = model_text ? base::trim_whitespace(*model_text) : std::string_view();
    // Reads three comma-separated numbers, on the scale 0 to 1 when unit is set and 0 to 255
    // otherwise. With unit, 0.5 becomes 127.5 and rounds to 128; without it the fraction is cut
    // off, so 127.9 becomes 127.
    auto pieces = [&](bool unit) -> std::optional<doc::Rgb> {
        std::array<std::uint8_t, 3> values{};
        std::size_t count = 0;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t comma = text.find(',', start);
            if (comma == std::string_view::npos)
                comma = text.size();
            const std::string piece(base::trim_whitespace(text.substr(start, comma - start)));
            char* end = nullptr;
            const double v = piece.empty() ? 0 : std::strtod(piece.c_str(), &end);
            // NaN has to be stopped here because clamp lets it through and converting it to an
            // integer is undefined. The check on end refuses a piece such as 12x.
            if (piece.empty() || end != piece.c_str() + piece.size() || std::isnan(v))
                break;
            if (unit && !std::isfinite(v))
                break;
            // A fourth number refuses the colour and also keeps the write below inside the array.
            if (count == 3)
                return std::nullopt;
            values[count++] = unit ? static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255))
                                   : static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
            start = comma + 1;
        }
        if (count != 3)
            return std::nullopt;
        return doc::Rgb{values[0], values[1], values[2]};
    };
    if (model == "HTML")
        return flow::parse_css_color("#" + std::string(text));
    if (model == "gray") {
        const std::string piece(text);
        char* end = nullptr;
        const double v = piece.empty() ? NAN : std::strtod(piece.c_str(), &end);
        if (piece.empty() || end != piece.c_str() + piece.size() || !std::isfinite(v))
            return std::nullopt;
        const auto g = static_cast<std::uint8_t>(std::clamp<long>(std::lround(std::clamp(v, 0.0, 1.0) * 255), 0, 255));
        return doc::Rgb{g, g, g};
    }
    if (model == "RGB")
        return pieces(false);
    if (model == "rgb")
        return pieces(true);
    // A mix such as blue!20!white is reduced to the name before the first mark, here blue. Without
    // a mark find returns npos, and substr then takes the whole text.
    const std::string_view name = base::trim_whitespace(text.substr(0, text.find('!')));
    for (const auto& colour : kColours)
        if (colour.name == name)
            return colour.rgb;
    return std::nullopt;
}

}
