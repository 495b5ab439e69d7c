/*
 * Respells single DOCX names, attributes and small property elements for a Word 2003 file. Element
 * names go through a lookup table, and attribute names with the "w" prefix go through the same
 * table after a filter by prefix. The remaining functions build one small element or format one
 * number. Nothing is kept between calls, so order does not matter, and input without a match gets
 * a fallback instead of an error.
 */
#include "docx/package/word2003_names.h"

#include "base/utf8.h"
#include "doc/props/wordml_names.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace calvera::docx {

namespace {

// The local names whose w:val is an on/off value; matched exactly, case included.
constexpr std::array<std::string_view, 45> kToggleProperties = {
    "b",           "i",           "cs",          "bCs",          "iCs",          "rtl",
    "caps",        "bidi",        "isLgl",       "strike",       "shadow",       "emboss",
    "vanish",      "noWrap",      "hidden",      "locked",       "dstrike",      "outline",
    "imprint",     "noProof",     "qFormat",     "kinsoku",      "titlePg",      "keepNext",
    "wordWrap",    "smallCaps",   "webHidden",   "keepLines",    "tblHeader",    "cantSplit",
    "tcFitText",   "snapToGrid",  "specVanish",  "semiHidden",   "autoSpaceDE",  "autoSpaceDN",
    "widowControl", "topLinePunct", "mirrorIndents", "overflowPunct", "adjustRightInd", "pageBreakBefore",
    "contextualSpacing", "suppressLineNumbers", "suppressAutoHyphens",
};

// Looked up by the whole local name, case included, for elements and attributes alike. The reader
// undoes these spellings in mapped_name, so a pair that camel-casing at the hyphens cannot restore
// needs its own case there.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kRespelled = {{
    {"bCs", "b-cs"},
    {"iCs", "i-cs"},
    {"szCs", "sz-cs"},
    {"hAnsi", "h-ansi"},
    {"hRule", "h-rule"},
    {"vMerge", "vmerge"},
    {"hMerge", "hmerge"},
    {"eastAsia", "fareast"},
    {"lineRule", "line-rule"},
    {"firstLine", "first-line"},
    {"linePitch", "line-pitch"},
    {"leftChars", "left-chars"},
    {"rightChars", "right-chars"},
    {"hangingChars", "hanging-chars"},
    {"firstLineChars", "first-line-chars"},
}};

// The codes are text because they go straight into an attribute. "decimal" has no row, since
// wordml_number_format starts from "0". The reader's number_format holds the reverse table, so the
// two must change together.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kNumberFormats = {{
    {"upperRoman", "1"},
    {"lowerRoman", "2"},
    {"upperLetter", "3"},
    {"lowerLetter", "4"},
    {"ordinal", "5"},
    {"cardinalText", "6"},
    {"ordinalText", "7"},
    {"chicago", "9"},
    {"decimalFullWidth", "14"},
    {"decimalHalfWidth", "15"},
    {"decimalEnclosedCircle", "18"},
    {"decimalZero", "22"},
    {"bullet", "23"},
    {"ganada", "24"},
    {"chosung", "25"},
    {"decimalEnclosedFullstop", "26"},
    {"decimalEnclosedParen", "27"},
    {"none", "255"},
}};

// Decides whether attributes without a prefix, and those prefixed v, o or w10, survive in
// wordml_attributes.
bool is_vml_type(std::string_view name)
{
    return name.starts_with("v:") || name.starts_with("o:") || name.starts_with("w10:");
}

// Values outside the six known spellings come back unchanged, so an unexpected value is carried
// over and not forced to "off".
std::string on_off(std::string_view value)
{
    if (value == "1" || value == "on" || value == "true")
        return "on";
    if (value == "0" || value == "off" || value == "false")
        return "off";
    return std::string(value);
}

}

std::string wordml_element_name(std::string_view name)
{
    if (name.size() < 2 || !name.starts_with(w::kPrefix))
        return std::string(name);
    const std::string_view local = name.substr(2);
    for (const auto& [docx, word2003] : kRespelled)
        if (local == docx)
            return w::kPrefix + std::string(word2003);
    return std::string(name);
}

std::vector<XmlAttr> wordml_attributes(const XmlNode& element)
{
    const bool vml = is_vml_type(element.name);
    const bool toggle = element.name.starts_with(w::kPrefix) &&
                        std::find(kToggleProperties.begin(), kToggleProperties.end(), element.name.substr(2)) !=
                            kToggleProperties.end();
    std::vector<XmlAttr> out;
    out.reserve(element.attrs.size());
    for (const auto& [key, value] : element.attrs) {
        // The prefix decides what happens to an attribute; one without a colon is kept only on VML
        // elements, where names such as "style" or "src" are normally unprefixed.
        const auto colon = key.find(':');
        std::string converted;
        if (colon == std::string::npos) {
            if (!vml)
                continue;
            converted = key;
        } else {
            const std::string_view prefix = std::string_view(key).substr(0, colon);
            // Lower case serves only the two tests below, so "w:asciiTheme" and "w:themeColor" are
            // both caught; the name written out keeps its own case.
            const std::string lower = base::to_ascii_lower(std::string_view(key).substr(colon + 1));
            if (prefix == "w") {
                // Revision ids and theme references have no Word 2003 form.
                if (lower.starts_with("rsid") || lower.find("theme") != std::string::npos)
                    continue;
                converted = wordml_element_name(key);
            } else if (prefix == "v" || prefix == "o" || prefix == "w10") {
                if (!vml)
                    continue;
                converted = key;
            } else if (prefix == "xml") {
                if (key != "xml:space")
                    continue;
                converted = key;
            } else {
                continue;
            }
        }
        // Has to be worked out before converted is moved from. A w:val becomes "on" or "off" only
        // on the listed toggles, so a w:val of "1" on w:ilvl stays "1".
        const bool normalise = (converted == w::kVal && toggle) ||
                               ((converted == w::kCustomStyle || converted == w::kDefault) && element.name == w::kStyle);
        out.emplace_back(std::move(converted), normalise ? on_off(value) : value);
    }
    return out;
}

// Level comes before list whatever the input order. The list number itself is unchanged: a w:numId
// of 3 becomes a w:ilfo of 3. Without either value the result is an empty w:listPr.
XmlNode wordml_list_reference(std::span<const XmlChild> num_pr_children)
{
    XmlNode list_pr{.name = w::kListPr};
    // Takes the first element of that name that has a w:val, passing over ones without it.
    const auto first_val = [&](std::string_view name) -> std::optional<std::string_view> {
        for (const auto& child : num_pr_children)
            if (const XmlNode* e = child.element(); e && e->name == name)
                if (const auto val = e->attr(w::kVal))
                    return val;
        return std::nullopt;
    };
    if (const auto ilvl = first_val(w::kIlvl))
        list_pr.children.emplace_back(XmlNode{.name = w::kIlvl, .attrs = {{w::kVal, std::string(*ilvl)}}});
    if (const auto num_id = first_val(w::kNumId))
        list_pr.children.emplace_back(XmlNode{.name = w::kIlfo, .attrs = {{w::kVal, std::string(*num_id)}}});
    return list_pr;
}

// A missing or unknown format gives "0", the same code as plain decimal; "lowerRoman" gives "2".
XmlNode wordml_number_format(const XmlNode& num_fmt)
{
    std::string code = "0";
    if (const auto val = num_fmt.attr(w::kVal))
        for (const auto& [name, number] : kNumberFormats)
            if (*val == name)
                code = std::string(number);
    return XmlNode{.name = w::kNfc, .attrs = {{w::kVal, std::move(code)}}};
}

XmlNode wordml_table_look(std::string_view value)
{
    return XmlNode{.name = w::kTblLook, .attrs = {{w::kVal, std::string(value)}}};
}

std::string format_points_trimmed(double value)
{
    // The largest double has 309 digits before the point, so with a sign, the point and two
    // decimals it needs 313 characters and fits.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text(buffer, written.ec == std::errc() ? written.ptr : buffer);
    // Two decimals are always written for a finite value, so this loop stops at the point and
    // cannot eat integer digits: 100 goes from "100.00" to "100." and then "100".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    // A small negative value such as -0.001 is written "-0.00" and trimmed to "-0", which is
    // turned into "0" here.
    if (text == "-0" || text.empty())
        text = "0";
    return text;
}

}
