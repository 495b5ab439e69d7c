#include "formats/html/html_css.h"

#include "base/number_text.h"
#include "base/utf8.h"

#include <cmath>
#include <limits>

namespace calvera::formats::html {

namespace {

struct Unit {
    std::string_view ending;
    double points;
};

// "rem" before "em", so that the longer ending wins.
constexpr Unit kUnits[] = {
    {"pt", 1.0}, {"px", 0.75}, {"rem", 12.0}, {"em", 12.0}, {"in", 72.0}, {"cm", 72.0 / 2.54}, {"mm", 72.0 / 25.4}, {"%", 0.12},
};

struct SizeKeyword {
    std::string_view name;
    float points;
};

constexpr SizeKeyword kSizeKeywords[] = {
    {"xx-small", 7}, {"x-small", 7.5f}, {"small", 10}, {"medium", 12}, {"large", 13.5f}, {"x-large", 18}, {"xx-large", 24},
};

std::optional<float> to_float_points(double points)
{
    if (!std::isfinite(points) || std::fabs(points) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(points);
}

std::vector<std::string_view> split_spaces(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_html_space(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_html_space(text[i]))
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

bool is_border_property(std::string_view property)
{
    return property == "border" || property == "border-top" || property == "border-left" ||
           property == "border-right" || property == "border-bottom";
}

}

bool is_html_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string_view trim_html_space(std::string_view text)
{
    while (!text.empty() && is_html_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_html_space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<CssDeclaration> parse_css_declarations(std::string_view style)
{
    std::vector<CssDeclaration> declarations;
    std::size_t start = 0;
    for (std::size_t count = 0; count < kMaxCssDeclarations && start <= style.size(); ++count) {
        std::size_t end = style.find(';', start);
        if (end == std::string_view::npos)
            end = style.size();
        const std::string_view item = style.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view value = trim_html_space(item.substr(colon + 1));
        while (value.size() >= 10 && base::equals_ignore_ascii_case(value.substr(value.size() - 10), "!important"))
            value = trim_html_space(value.substr(0, value.size() - 10));
        declarations.push_back({base::to_ascii_lower(trim_html_space(item.substr(0, colon))), std::string(value)});
    }
    return declarations;
}

std::optional<double> parse_decimal(std::string_view text)
{
    return base::parse_finite_number(text, base::PlusSign::Allowed);
}

std::optional<float> parse_css_length_pt(std::string_view value)
{
    const std::string lower = base::to_ascii_lower(trim_html_space(value));
    const std::string_view text = lower;
    for (const Unit& unit : kUnits) {
        if (!text.ends_with(unit.ending))
            continue;
        const auto number = parse_decimal(trim_html_space(text.substr(0, text.size() - unit.ending.size())));
        if (!number)
            return std::nullopt;
        return to_float_points(*number * unit.points);
    }
    for (const SizeKeyword& keyword : kSizeKeywords) {
        if (text == keyword.name)
            return keyword.points;
    }
    const auto number = parse_decimal(text);
    if (!number)
        return std::nullopt;
    return to_float_points(*number * 0.75);
}

bool declares_border(const std::vector<HtmlAttr>& attrs, bool count_border_attribute)
{
    if (count_border_attribute) {
        if (const auto border = attr_value(attrs, "border")) {
            const std::string_view trimmed = trim_html_space(*border);
            if (trimmed.empty())
                return true;
            if (const auto width = parse_unsigned_trimmed(trimmed); width && *width > 0 && !trimmed.starts_with('+'))
                return true;
        }
    }
    const auto style = attr_value(attrs, "style");
    if (!style)
        return false;
    for (const CssDeclaration& declaration : parse_css_declarations(*style)) {
        if (!is_border_property(declaration.property))
            continue;
        bool hidden = false;
        const std::string lower = base::to_ascii_lower(declaration.value);
        for (const std::string_view token : split_spaces(lower)) {
            if (token == "0" || token == "0px" || token == "0pt" || token == "none" || token == "hidden")
                hidden = true;
        }
        if (!hidden)
            return true;
    }
    return false;
}

std::optional<std::int32_t> parse_int_trimmed(std::string_view text)
{
    const auto value = base::parse_signed_number(trim_html_space(text), std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max(), base::PlusSign::Allowed);
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<std::uint64_t> parse_unsigned_trimmed(std::string_view text)
{
    return base::parse_unsigned_number(trim_html_space(text), std::numeric_limits<std::uint32_t>::max(),
                                       base::PlusSign::Allowed, base::PastMax::Clamped);
}

}
