/*
 * Builds the VML run of a text watermark and adjusts VML and relationship ids in markup that is
 * written back. The watermark path cleans text and font, derives a size from the area, then
 * appends the tags to one string. For kept markup, collect_rel_ids gathers the ids of a node tree
 * and remap_rel_ids puts new ones in their place, while remap_rel_id_text does the renaming on XML
 * held as text. rewrite_vml_style, set_extent_emu and set_attr change size, position, rotation and
 * single attributes, with vml_number as the number format of the style. The functions share no
 * state; results go into the string returned or the node passed in.
 */
#include "docx/drawing/write_vml.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "docx/collect.h"
#include "docx/drawing/read_vml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace calvera::docx {

namespace {

// The whole "r:" prefix counts, so r:id and r:embed both match. collect_rel_ids and remap_rel_ids
// share this test, which keeps the ids gathered and the ids renamed the same set.
bool is_rel_id_attr(std::string_view name) { return name.starts_with("r:") || name == "o:relid"; }

std::string one_decimal(float value)
{
    // The callers pass sizes already clamped to 2000 at most, far below what the buffer holds.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
    return buffer;
}

// Six digits without the "#", which the caller puts in front.
std::string hex_upper(doc::Rgb rgb)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", rgb.r, rgb.g, rgb.b);
    return buffer;
}

// A style without a position counts as not absolute.
bool is_absolute(std::string_view style)
{
    return base::equals_ignore_ascii_case(vml_style_value(style, "position").value_or(""), "absolute");
}

}  // namespace

// The width is half the area's width, or half its diagonal for a slanted mark, and the height
// follows from the number of characters. A diagonal "DRAFT" on 468 by 648 points has a diagonal of
// about 799, so a width of about 400 and a height of 400 / (5 * 0.55), about 145.
std::optional<std::string> write_text_watermark(const doc::Watermark& mark, std::uint32_t number, float area_width,
                                                float area_height)
{
    // The blank test looks at the cut text, so what follows the first 200 characters cannot rescue
    // a mark that starts with 200 spaces.
    const std::string_view text = base::utf8::take_chars(mark.text, 200);
    if (base::trim_whitespace(text).empty())
        return std::nullopt;
    float w = std::clamp(area_width, 72.0f, 4000.0f);
    if (mark.diagonal) {
        const float h = std::clamp(area_height, 72.0f, 4000.0f);
        w = std::sqrt(w * w + h * h);
    }
    const float width = std::clamp(w / 2, 36.0f, 2000.0f);
    // The text is not blank here, so the count is at least 1 and the division below has no zero
    // divisor.
    const std::size_t chars = std::min<std::size_t>(base::utf8::scalar_count(text), 200);
    const float height = std::clamp(width / (static_cast<float>(chars) * 0.55f), 12.0f, 400.0f);

    // The name ends up between quotes inside a style declaration, where a quote, colon or
    // semicolon would end it early, so these are dropped. Whole decoded characters are copied, and
    // dropped ones do not count towards the 100.
    std::string font;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < mark.font.size() && kept < 100;) {
        const auto decoded = base::utf8::decode(mark.font, at);
        const char c = mark.font[at];
        if (!(decoded.length == 1 && (c == '"' || c == '\'' || c == ':' || c == ';'))) {
            font.append(mark.font, at, decoded.length);
            ++kept;
        }
        at += decoded.length;
    }
    if (base::trim_whitespace(font).empty())
        font = "Aptos";

    std::string style = "position:absolute;margin-left:0;margin-top:0;width:" + one_decimal(width) +
                        "pt;height:" + one_decimal(height) + "pt;";
    if (mark.diagonal)
        style += "rotation:315;";
    // The negative z-index puts the shape behind the text.
    style += "z-index:-251654144;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
             "mso-position-vertical:center;mso-position-vertical-relative:margin";

    std::string out = "<w:r><w:rPr><w:noProof/></w:rPr><w:pict>";
    // The shape below refers to this type by its id, so both must carry the same "_x0000_t136".
    xml_start_tag(out, "v:shapetype",
                  {{"id", "_x0000_t136"},
                   {"coordsize", "21600,21600"},
                   {"o:spt", "136"},
                   {"path", "m0,0l21600,0m0,21600l21600,21600e"}});
    xml_empty_tag(out, "v:path", {{"textpathok", "t"}});
    xml_empty_tag(out, "v:textpath", {{"on", "t"}, {"fitshape", "t"}});
    out += "</v:shapetype>";
    xml_start_tag(out, "v:shape",
                  {{"id", "PowerPlusWaterMarkObject" + std::to_string(number)},
                   {"type", "#_x0000_t136"},
                   {"style", style},
                   {"o:allowincell", "f"},
                   {"fillcolor", "#" + hex_upper(mark.color)},
                   {"stroked", "f"}});
    if (mark.semitransparent)
        xml_empty_tag(out, "v:fill", {{"opacity", ".5"}});
    // With fitshape on, the text is stretched to the shape, so the 1pt font size does not decide
    // how large it appears.
    xml_empty_tag(out, "v:textpath", {{"style", "font-family:\"" + font + "\";font-size:1pt"}, {"string", text}});
    out += "</v:shape></w:pict></w:r>";
    return out;
}

// Ids already in the list when the call starts are not added again, and a node's own ids come
// before those of its children.
void collect_rel_ids(const XmlNode& node, std::vector<std::string>& out, std::size_t depth)
{
    if (depth > kMaxXmlWalkDepth)
        return;
    for (const auto& [name, value] : node.attrs)
        if (is_rel_id_attr(name) && std::find(out.begin(), out.end(), value) == out.end())
            out.push_back(value);
    for (const XmlChild& c : node.children)
        if (const XmlNode* child = c.element())
            collect_rel_ids(*child, out, depth + 1);
}

void remap_rel_ids(XmlNode& node, const RelIdMap& map, std::size_t depth)
{
    if (depth > kMaxXmlWalkDepth)
        return;
    // Each value is looked up once, so a map that swaps rId1 and rId2 works. Ids the map lacks
    // stay as they are.
    for (auto& [name, value] : node.attrs)
        if (is_rel_id_attr(name))
            if (auto it = map.find(value); it != map.end())
                value = it->second;
    for (XmlChild& c : node.children)
        if (XmlNode* child = c.element())
            remap_rel_ids(*child, map, depth + 1);
}

std::string remap_rel_id_text(std::string_view xml, const RelIdMap& map)
{
    constexpr std::string_view key = "relId=\"";
    if (xml.size() < key.size() || map.empty())
        return std::string(xml);
    std::string out;
    std::size_t at = 0;
    while (true) {
        const std::size_t found = xml.find(key, at);
        if (found == std::string_view::npos) {
            out.append(xml.substr(at));
            return out;
        }
        // The text up to and including the opening quote is copied unchanged. The closing quote is
        // left for the next round, which starts at value_end.
        const std::size_t value_start = found + key.size();
        out.append(xml.substr(at, value_start - at));
        // A value without a closing quote runs to the end of the text; the next round then finds
        // nothing and returns.
        std::size_t value_end = xml.find('"', value_start);
        if (value_end == std::string_view::npos)
            value_end = xml.size();
        const std::string_view value = xml.substr(value_start, value_end - value_start);
        auto it = base::utf8::is_valid(value) ? map.find(value) : map.end();
        out.append(it != map.end() ? std::string_view(it->second) : value);
        at = value_end;
    }
}

void set_extent_emu(XmlNode& node, float width, float height)
{
    const auto emu = [](float points) {
        // NaN becomes 0 here because clamp cannot bring it into range.
        const double v = std::isnan(points) ? 0.0 : std::clamp<double>(points, 0.0, 14400.0);
        return std::to_string(static_cast<std::int64_t>(std::round(v * doc::kEmuPerPointF64)));
    };
    for (auto& [name, value] : node.attrs) {
        if (name == "cx")
            value = emu(width);
        else if (name == "cy")
            value = emu(height);
    }
}

std::string vml_number(double value)
{
    if (!std::isfinite(value))
        value = 0;
    value = std::clamp(value, -14400.0, 14400.0);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    // "12.50" becomes "12.5" and "100.00" becomes "100": the zeros go first and the loop stops at
    // the point, so zeros before it survive. A value such as -0.001 prints as "-0.00" and shrinks
    // to "-0", which the last test turns into "0".
    std::string text = buffer;
    while (text.ends_with('0'))
        text.pop_back();
    if (text.ends_with('.'))
        text.pop_back();
    if (text == "-0")
        text = "0";
    return text;
}

std::string rewrite_vml_style(std::string_view style, const VmlPlacement& placement, float width, float height)
{
    const bool absolute = is_absolute(style);
    std::vector<std::string> pieces;
    StyleDeclarationCollector kept(style, absolute);
    while (auto piece = kept.next_kept_style_declaration())
        pieces.emplace_back(*piece);
    // Offsets are written for absolute shapes alone; otherwise placement.x and placement.y have no
    // effect.
    if (absolute) {
        pieces.push_back("margin-left:" + vml_number(placement.x) + "pt");
        pieces.push_back("margin-top:" + vml_number(placement.y) + "pt");
    }
    // NaN fails the comparison and is written as 0, like a negative size.
    const auto size = [](float v) { return v > 0 ? vml_number(v) : std::string("0"); };
    pieces.push_back("width:" + size(width) + "pt");
    pieces.push_back("height:" + size(height) + "pt");
    if (std::isfinite(placement.rot)) {
        // Turns are brought into 0 up to but not including 360: -45 becomes 315, and 720 becomes 0
        // and writes no rotation.
        double r = std::fmod(static_cast<double>(placement.rot), 360.0);
        if (r < 0)
            r += 360;
        // A tiny negative remainder plus 360 can round to exactly 360, which is no turn.
        if (!(r >= 0 && r < 360))
            r = 0;
        if (r != 0)
            pieces.push_back("rotation:" + vml_number(r));
    }
    if (placement.flipH || placement.flipV) {
        std::string flip = "flip:";
        if (placement.flipH)
            flip += "x";
        if (placement.flipH && placement.flipV)
            flip += " ";
        if (placement.flipV)
            flip += "y";
        pieces.push_back(std::move(flip));
    }
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i)
            out += ';';
        out += pieces[i];
    }
    return out;
}

void set_attr(XmlNode& node, std::string_view name, std::string_view value)
{
    for (auto& [key, current] : node.attrs)
        if (key == name) {
            // An empty value empties an attribute that exists; it does not remove it.
            current = std::string(value);
            return;
        }
    if (!value.empty())
        node.attrs.emplace_back(std::string(name), std::string(value));
}

}
