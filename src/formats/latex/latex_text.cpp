/*
 * Turns plain text into LaTeX source and small pieces of LaTeX source back into plain values. On
 * the way out, text passes through the escaping functions one decoded character at a time, and
 * column widths are cut to cell widths, formatted as decimal numbers and wrapped into column
 * specs. On the way in, ligatures are folded into Unicode characters and lengths are converted to
 * points. The functions share no state, so they can be called in any order.
 */
#include "formats/latex/latex_text.h"

#include "base/number_text.h"
#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace calvera::formats::latex {

namespace {

// Tab and the line breaks fall in this range too, so escape_latex_text has to handle them in its
// switch before the default branch drops them.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}

// `from` must not be empty: the scan moves on by its length, so an empty one would match at the
// same place without end.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t found = text.find(from, start);
        if (found == std::string_view::npos)
            break;
        out.append(text, start, found - start);
        out += to;
        start = found + from.size();
    }
    out.append(text, start, std::string_view::npos);
    return out;
}

std::string escape_latex_text(std::string_view text, LineBreakForm breaks)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // Decides how a line break and a `[` are written, both of which LaTeX treats differently at
    // the start of a line.
    bool line_has_content = false;
    char32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const char32_t c = d.scalar;
        bool keep_flag = false;
        switch (c) {
        case '\t':
            out += "\\quad{}";
            keep_flag = true;
            break;
        case '\n':
        case '\v':
            // LaTeX reports an error when a line with nothing on it is ended, so an empty box
            // gives it content: a lone "\n" becomes `\mbox{}\\`.
            if (!line_has_content)
                out += "\\mbox{}";
            out += breaks == LineBreakForm::Newline ? "\\newline\n" : "\\\\\n";
            line_has_content = false;
            keep_flag = true;
            break;
        case '\f':
        case '\r':
            // Nothing is written, so "\r\n" gives one line break, not two.
            keep_flag = true;
            break;
        case '#':
        case '$':
        case '%':
        case '&':
        case '_':
            out += '\\';
            out += static_cast<char>(c);
            break;
        case '-':
            // An empty group parts the hyphens, which would otherwise join into a dash: "---"
            // comes out as `-{}-{}-`.
            if (previous == '-')
                out += "{}";
            out += '-';
            break;
        case '\'':
            if (previous == '\'')
                out += "{}";
            out += '\'';
            break;
        case '<':
            out += "\\textless{}";
            break;
        case '>':
            out += "\\textgreater{}";
            break;
        case '\\':
            out += "\\textbackslash{}";
            break;
        case '^':
            out += "\\textasciicircum{}";
            break;
        case '`':
            out += "\\textasciigrave{}";
            break;
        case '|':
            out += "\\textbar{}";
            break;
        case '~':
            out += "\\textasciitilde{}";
            break;
        case '{':
            out += "\\{";
            break;
        case '}':
            out += "\\}";
            break;
        case '[':
            // After `\\` LaTeX looks for an optional argument in brackets, so a `[` that comes
            // first on its line is hidden in a group.
            out += line_has_content ? "[" : "{[}";
            break;
        case 0xA0:
            out += '~';
            break;
        default:
            if (!is_control(c))
                base::utf8::append(out, c);
            break;
        }
        // Blanks leave the flag as it was, because LaTeX skips them in its search for a bracket:
        // in "\n  [" the bracket is still grouped.
        if (!keep_flag && !base::is_unicode_whitespace(c))
            line_has_content = true;
        previous = c;
        i += d.length;
    }
    return out;
}

std::string escape_latex_link(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const char32_t c = d.scalar;
        i += d.length;
        if (is_control(c))
            continue;
        if (c == '#' || c == '%' || c == '\\' || c == '{' || c == '}')
            out += '\\';
        // TeX reads `^^` as the start of a character code, so a run of carets shrinks to one.
        // Testing the output, not the input, also catches two carets that meet because a control
        // character between them was dropped.
        if (c == '^' && out.ends_with('^'))
            continue;
        base::utf8::append(out, c);
    }
    return out;
}

std::string apply_text_ligatures(std::string_view text)
{
    std::string out(text);
    if (out.find_first_of("-`'<>") == std::string::npos)
        return out;
    // Longer patterns go first, or their parts would be taken by the shorter ones: "-----" becomes
    // an em dash and an en dash. A single `'` stays as it is.
    out = replace_all(out, "---", "\u2014");
    out = replace_all(out, "--", "\u2013");
    out = replace_all(out, "``", "\u201C");
    out = replace_all(out, "''", "\u201D");
    out = replace_all(out, "`", "\u2018");
    out = replace_all(out, "<<", "\u00AB");
    out = replace_all(out, ">>", "\u00BB");
    return out;
}

std::optional<float> parse_tex_length(std::string_view text)
{
    const std::string_view trimmed = base::trim_whitespace(text);
    std::size_t prefix = 0;
    while (prefix < trimmed.size()
           && (trimmed[prefix] == '-' || trimmed[prefix] == '.' || (trimmed[prefix] >= '0' && trimmed[prefix] <= '9')))
        ++prefix;
    // A unit without a number counts once, so `\linewidth` alone is 345 points.
    double number = 1;
    if (prefix > 0) {
        const auto read = base::parse_finite_number(trimmed.substr(0, prefix));
        if (!read)
            return std::nullopt;
        number = *read;
    }
    const std::string_view unit = base::trim_whitespace(trimmed.substr(prefix));
    struct Unit {
        std::string_view name;
        double points;
    };
    // Font and page units have fixed values here, whatever the document sets: `0.5\linewidth` is
    // 0.5 * 345 = 172.5 points.
    static constexpr std::array<Unit, 12> kUnits{{
        {"pt", 1},
        {"bp", 1.00375},
        {"in", 72.27},
        {"cm", 28.45},
        {"mm", 2.845},
        {"em", 10},
        {"ex", 4.3},
        {"pc", 12},
        {"\\hsize", 345},
        {"\\linewidth", 345},
        {"\\textwidth", 345},
        {"\\columnwidth", 345},
    }};
    for (const auto& entry : kUnits) {
        if (entry.name != unit)
            continue;
        const double value = number * entry.points;
        // The range is checked in double precision, before the value is narrowed to float.
        if (value > 0 && std::isfinite(value) && value < 10000)
            return static_cast<float>(value);
        return std::nullopt;
    }
    return std::nullopt;
}

// An empty result tells the tokenizer that a symbol, not a word, follows the backslash. The view
// points into `source`, which has to outlive it.
std::string_view latex_command_name(std::string_view source, std::size_t position)
{
    if (position >= source.size())
        return {};
    std::size_t end = position;
    while (end < source.size()
           && ((source[end] >= 'a' && source[end] <= 'z') || (source[end] >= 'A' && source[end] <= 'Z')))
        ++end;
    return source.substr(position, end - position);
}

std::vector<std::string> latex_texttt_texts(std::span<const std::string> texts, LineBreakForm breaks)
{
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const auto& text : texts) {
        std::string spaced;
        // Going byte by byte cannot split a character, since no multi-byte UTF-8 sequence contains
        // 0x20. The escaping then writes each no-break space as `~`.
        for (const char c : text) {
            if (c == ' ')
                spaced += "\u00A0";
            else
                spaced += c;
        }
        out.push_back("\\texttt{" + escape_latex_text(spaced, breaks) + "}");
    }
    return out;
}

// For a cell that spans columns the writer passes the summed width, so the padding is taken off
// once. A seventh of 345 is 49.2857, which gives 37.29.
float latex_cell_width(float width)
{
    const float padded = std::max(width - 12.0f, 12.0f);
    return std::round(padded * 100.0f) / 100.0f;
}

std::string format_latex_number(float value)
{
    if (!std::isfinite(value))
        return "0";
    // The bound keeps the cast in range, and going through an integer turns negative zero into
    // "0".
    if (value == std::trunc(value) && std::fabs(value) < 1e9f) {
        std::array<char, 32> buffer{};
        const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                                static_cast<long long>(value));
        return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
    }
    std::array<char, 64> buffer{};
    // Fixed notation is needed because TeX cannot read an exponent in a length.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

// Each spec brings only its right-hand rule; the writer puts the first `|` in front. Three columns
// of 115 points give `p{103pt}|` three times.
std::vector<std::string> latex_column_specs(std::span<const float> widths)
{
    std::vector<std::string> out;
    out.reserve(widths.size());
    for (const float width : widths)
        out.push_back("p{" + format_latex_number(latex_cell_width(width)) + "pt}|");
    return out;
}

}
