/*
 * Turns the VML markup of a picture container into one inline object, or into the document's
 * watermark when it stands in a header or footer. read_vml takes the first drawable child and
 * hands it to read_vml_element, which tries a group, an image, a text box, a custom path and a
 * preset shape in that order. Groups call back into the same reader for their members, carrying a
 * transform that flattens nested groups. Most geometry comes from the CSS-like "style" string,
 * searched again for each property. Two things are written outside the result: ctx.watermark, and
 * the body settings of a text box story in ctx.doc.parts.
 */
#include "docx/drawing/read_vml.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/prop_values.h"
#include "doc/props/wordml_names.h"
#include "docx/drawing/read_drawing.h"
#include "docx/drawing/read_drawing_props.h"
#include "docx/read/read_media.h"
#include "docx/read/read_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace calvera::docx {

namespace {

// The whole trimmed text has to be one finite number, so "12pt" and an empty string both give
// nothing. A leading plus is removed first because std::from_chars does not accept one.
std::optional<double> read_double(std::string_view text)
{
    text = base::trim_whitespace(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Reads decimal digits over the whole text. A minus sign, a fraction or a value that overflows 32
// bits gives nothing instead of a wrapped or shortened number.
std::optional<std::uint32_t> read_u32(std::string_view text)
{
    text = base::trim_whitespace(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Absent and unreadable lengths both become 0, which lets callers add and compare offsets without
// testing each one.
float length_or_zero(std::string_view style, std::string_view name)
{
    return vml_style_length(style, name).value_or(0);
}

// VML booleans: false for exactly "false", "f" and "0".
bool vml_flag(std::optional<std::string_view> value)
{
    // A missing attribute counts as true, so a shape that says nothing about "stroked" or "filled"
    // gets both.
    return !value || (*value != "false" && *value != "f" && *value != "0");
}

// The opposite default from vml_flag: the text has to say "true" or "t", in either case, and an
// empty value is false.
bool vml_true(std::string_view value)
{
    value = base::trim_whitespace(value);
    return base::equals_ignore_ascii_case(value, "true") || base::equals_ignore_ascii_case(value, "t");
}

bool is_vml_element(const XmlNode& el) { return el.name.size() > 2 && el.name.starts_with("v:"); }

const XmlNode* find_named(const XmlNode& node, std::string_view name) { return node.find(name); }

// The shape's own attribute wins as soon as it is present, even if its value later turns out to be
// unreadable; the type's value is used when the attribute is absent. `type` may be null.
std::optional<std::string_view> own_or_type(const XmlNode& el, const XmlNode* type, std::string_view name)
{
    if (auto v = el.attr(name))
        return v;
    return type ? type->attr(name) : std::nullopt;
}

// Reads "x,y" attributes. A missing attribute gives {0, 0}, and a single number such as "10" gives
// {10, 0}. Non-finite numbers become 0 and the rest are held to ±14400, so later arithmetic starts
// from bounded values.
std::array<float, 2> vml_point_pair(const XmlNode& el, std::string_view name)
{
    const std::string_view text = el.attr(name).value_or("0,0");
    const std::size_t comma = text.find(',');
    const std::string_view xs = text.substr(0, comma);
    const std::string_view ys = comma == std::string_view::npos ? std::string_view("0") : text.substr(comma + 1);
    const auto read = [](std::string_view t) {
        const float v = attr_f64(t, 1).value_or(0);
        return std::isfinite(v) ? std::clamp(v, -14400.0f, 14400.0f) : 0.0f;
    };
    return {read(xs), read(ys)};
}

// Full opacity is the answer when the stroke element, its attribute or a readable value is
// missing.
float vml_stroke_opacity(const XmlNode& el)
{
    if (const XmlNode* stroke = el.child("v:stroke"))
        if (auto op = stroke->attr("opacity"))
            if (auto v = vml_fraction(*op))
                return *v;
    return 1;
}

// The outlines with their points already scaled to the shape's size, plus the two switches by
// which a path can turn off fill or stroke for the whole shape.
struct VmlPath {
    std::vector<doc::FreePath> paths;
    bool noFill = false;
    bool noStroke = false;
};

// The commands of a VML path: moves, lines and curves (by their end points), close and end, in
// the coordinate space of "coordsize" from "coordorigin".
std::optional<VmlPath> read_vml_path(std::string_view path, std::array<float, 2> origin, std::array<float, 2> scale)
{
    VmlPath out;
    std::vector<double> numbers;
    std::string command;
    doc::FreePath current;
    std::array<double, 2> pen{0, 0};
    std::size_t points = 0;
    // Maps a path coordinate into the shape. With origin 0, width 108 and a coordinate width of
    // 21600 the scale is 0.005, so x = 10800 lands at 54. The pen stays in path coordinates,
    // because the relative commands add to it before scaling. The point limit is counted across
    // all subpaths together.
    const auto point = [&](double x, double y) {
        pen = {x, y};
        if (points >= kMaxFreeformPoints)
            return;
        ++points;
        current.pts.push_back({static_cast<float>((x - origin[0]) * scale[0]), static_cast<float>((y - origin[1]) * scale[1])});
    };
    // Ends the current subpath. Empty ones, and those beyond the path limit, are dropped. The
    // reset is needed after the move and also clears `closed`, which would otherwise carry over to
    // the next subpath.
    const auto flush_path = [&] {
        if (!current.pts.empty() && out.paths.size() < kMaxFreeformPaths)
            out.paths.push_back(std::move(current));
        current = {};
    };
    // Executes the command collected last, using the numbers gathered since. A command's numbers
    // follow its letters, so it can run only once the next command starts or the text ends.
    const auto run = [&] {
        if (command.empty())
            return;
        // Calls back once per complete set of numbers, so one command can carry several segments.
        // A leftover set that is too short is ignored: five numbers with a stride of 2 give two
        // points.
        const auto pairs = [&](std::size_t stride, auto&& each) {
            for (std::size_t i = 0; i + stride <= numbers.size(); i += stride)
                each(i);
        };
        if (command == "m") {
            flush_path();
            if (numbers.size() >= 2)
                point(numbers[0], numbers[1]);
        } else if (command == "t") {
            // The pen survives the flush, so a relative move starts from where the previous
            // subpath stopped. From (10, 10), "t5,0" opens a new subpath at (15, 10).
            flush_path();
            if (numbers.size() >= 2)
                point(pen[0] + numbers[0], pen[1] + numbers[1]);
        } else if (command == "l") {
            pairs(2, [&](std::size_t i) { point(numbers[i], numbers[i + 1]); });
        } else if (command == "r") {
            // Each pair is relative to the point before it, since point() advances the pen. From
            // (10, 10), "r5,0,0,5" gives (15, 10) and then (15, 15).
            pairs(2, [&](std::size_t i) { point(pen[0] + numbers[i], pen[1] + numbers[i + 1]); });
        } else if (command == "c") {
            // A curve has six numbers, and the first four, its control points, are skipped. It
            // therefore becomes a straight segment to its end point.
            pairs(6, [&](std::size_t i) { point(numbers[i + 4], numbers[i + 5]); });
        } else if (command == "v") {
            pairs(6, [&](std::size_t i) { point(pen[0] + numbers[i + 4], pen[1] + numbers[i + 5]); });
        } else if (command == "x") {
            current.closed = true;
        } else if (command == "e") {
            flush_path();
        } else if (command == "nf") {
            out.noFill = true;
        } else if (command == "ns") {
            out.noStroke = true;
        }
        numbers.clear();
    };
    std::size_t i = 0;
    while (i < path.size()) {
        const char c = path[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            run();
            command.clear();
            while (i < path.size() && ((path[i] >= 'a' && path[i] <= 'z') || (path[i] >= 'A' && path[i] <= 'Z')))
                command += base::ascii_lower(path[i++]);
            continue;
        }
        // A sign is accepted only as the first character, so it also separates numbers: "10-5"
        // reads as 10 and -5. A malformed number such as "1.2.3" rejects the whole path, because
        // the points after it could not be placed reliably.
        if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
            std::size_t j = i + 1;
            while (j < path.size() && (path[j] == '.' || (path[j] >= '0' && path[j] <= '9')))
                ++j;
            if (auto v = read_double(path.substr(i, j - i)))
                numbers.push_back(*v);
            else
                return std::nullopt;
            i = j;
            continue;
        }
        ++i;
    }
    // The last command has no successor to trigger it, so it is run here. The flush then keeps a
    // final subpath that no end command closed off.
    run();
    flush_path();
    if (out.paths.empty())
        return std::nullopt;
    return out;
}

// Looks at direct children only. Shape types are skipped because they define defaults for other
// shapes and are not drawn themselves.
const XmlNode* first_vml_element(const XmlNode& container)
{
    for (const XmlChild& c : container.children)
        if (const XmlNode* el = c.element(); el && is_vml_element(*el) && el->name != "v:shapetype")
            return el;
    return nullptr;
}

// Searches in document order and returns the first type with this id. `ref` must come without its
// leading '#'. The depth limit bounds the recursion on deeply nested groups.
const XmlNode* find_shape_type(const XmlNode& container, std::string_view ref, std::size_t depth = 0)
{
    if (ref.empty() || depth > kMaxXmlWalkDepth)
        return nullptr;
    for (const XmlChild& c : container.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        if (el->name == "v:shapetype" && el->attr("id") == ref)
            return el;
        // Group members may refer to the types their group defines.
        if (el->name == "v:group")
            if (const XmlNode* found = find_shape_type(*el, ref, depth + 1))
                return found;
    }
    return nullptr;
}

// Copies the text box settings onto the part that already holds its story, so it must run after
// read_text_box_story; an unknown story id is ignored. `textbox` supplies the insets and auto-fit,
// while `style` is that of the enclosing shape and supplies the vertical anchor.
void read_vml_text_body(ReaderContext& ctx, std::uint32_t story, const XmlNode& textbox, std::string_view style)
{
    if (!ctx.doc.parts->contains(story))
        return;
    doc::Part& part = *ctx.doc.parts.make_mut().get(story);
    static constexpr std::array<std::uint32_t, 4> defaults = {91440, 45720, 91440, 45720};
    if (!base::equals_ignore_ascii_case(base::trim_whitespace(textbox.attr("o:insetmode").value_or("")), "auto")) {
        if (auto inset = textbox.attr("inset")) {
            // Starts from the defaults so that a short list changes just its leading sides: two
            // items leave the last two at 91440 and 45720. An item that does not parse also keeps
            // its default. Negative values become 0, and large ones stop at kMaxLengthEmu before
            // the conversion to an unsigned integer.
            std::array<std::uint32_t, 4> values = defaults;
            std::string_view rest = *inset;
            for (std::size_t k = 0; k < 4 && !rest.empty(); ++k) {
                const std::size_t comma = rest.find(',');
                const std::string_view item = rest.substr(0, comma);
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
                if (auto v = attr_f64(item, doc::kEmuPerPoint))
                    values[k] = static_cast<std::uint32_t>(
                        std::min(double{doc::kMaxLengthEmu}, std::round(std::max(0.0f, *v) * doc::kEmuPerPointF64)));
            }
            // Insets equal to the defaults are stored as nothing, so spelling them out gives the
            // same result as a plain text box.
            part.body.inset = values == defaults ? std::nullopt : std::optional(values);
        }
    }
    part.body.autoFit = vml_true(vml_style_value(textbox.attr("style").value_or(""), "mso-fit-shape-to-text").value_or(""));
    // The prefix test also accepts longer values such as "middle-center". Any other value means
    // top, while an absent property leaves the part's anchor as it was.
    if (auto anchor = vml_style_value(style, "v-text-anchor")) {
        if (anchor->starts_with("middle"))
            part.body.anchor = doc::TextBodyAnchor::Center;
        else if (anchor->starts_with("bottom"))
            part.body.anchor = doc::TextBodyAnchor::Bottom;
        else
            part.body.anchor = doc::TextBodyAnchor::Top;
    }
}

}  // namespace

// Finds one property in a "name:value;name:value" string. Names match without regard to case, the
// first match wins, and pieces without a colon are passed over. In "width:10pt; HEIGHT: 5pt",
// asking for "height" gives "5pt". The result is a view into `style` and must not outlive it.
std::optional<std::string_view> vml_style_value(std::string_view style, std::string_view name)
{
    while (!style.empty()) {
        const std::size_t semi = style.find(';');
        const std::string_view piece = style.substr(0, semi);
        style = semi == std::string_view::npos ? std::string_view() : style.substr(semi + 1);
        const std::size_t colon = piece.find(':');
        if (colon == std::string_view::npos)
            continue;
        if (base::equals_ignore_ascii_case(base::trim_whitespace(piece.substr(0, colon)), name))
            return base::trim_whitespace(piece.substr(colon + 1));
    }
    return std::nullopt;
}

std::optional<float> vml_style_length(std::string_view style, std::string_view name)
{
    auto v = vml_style_value(style, name);
    return v ? attr_f64(*v, 1) : std::nullopt;
}

// Only the text before the first blank is used, so "#c00 [3204]" is read as "#c00". A three-digit
// form has each digit doubled, giving "cc0000". Text without a '#' is looked up as a colour name.
std::optional<doc::Rgb> vml_color(std::string_view text)
{
    text = base::trim_whitespace(text);
    const std::size_t blank = text.find_first_of(" \t\r\n");
    const std::string_view piece = text.substr(0, blank);
    if (piece.empty())
        return std::nullopt;
    if (piece[0] != '#')
        return preset_color(piece);
    const std::string_view digits = piece.substr(1);
    if (digits.size() == 3) {
        std::string doubled;
        for (char c : digits)
            doubled += std::string(2, c);
        return doc::parse_color(doubled);
    }
    return doc::parse_color(digits);
}

// Accepts three notations for a share of one: "50%", "32768f" (in 65536ths) and "0.5" all give
// 0.5. Readable values outside the range are clamped, so "150%" gives 1; unreadable text gives
// nothing, leaving the default to the caller.
std::optional<float> vml_fraction(std::string_view text)
{
    text = base::trim_whitespace(text);
    double divisor = 1;
    if (text.ends_with('%')) {
        divisor = 100;
        text.remove_suffix(1);
    } else if (text.ends_with('f')) {
        divisor = 65536;
        text.remove_suffix(1);
    }
    auto v = read_double(text);
    if (!v)
        return std::nullopt;
    const float value = static_cast<float>(*v / divisor);
    if (!std::isfinite(value))
        return std::nullopt;
    return std::clamp(value, 0.0f, 1.0f);
}

// Tries the shape's own number, then its type's, then the number inside the conventional type
// name, so "_x0000_t202" gives 202. An unreadable number falls through to the next source. The
// last step needs only the reference text and works even when `shape_type` is null.
std::optional<std::uint32_t> vml_shape_type(const XmlNode& shape, const XmlNode* shape_type, std::string_view type_ref)
{
    if (auto v = shape.attr("o:spt"))
        if (auto n = read_u32(*v))
            return n;
    if (shape_type)
        if (auto v = shape_type->attr("o:spt"))
            if (auto n = read_u32(*v))
                return n;
    if (type_ref.starts_with("_x0000_t"))
        return read_u32(type_ref.substr(8));
    return std::nullopt;
}

// Three outcomes matter to callers. The numbers excluded first give nothing, so such a shape is
// kept only if it is an image, holds a text box or brings its own path. Numbers in the table go
// through the DrawingML preset name. Any other number up to 201 is drawn as a rectangle, for
// example 1.
std::optional<doc::ShapeKind> vml_spt_shape_kind(std::uint32_t spt)
{
    if (spt == 0 || spt == 75 || spt == 201 || (spt >= 24 && spt <= 31) || (spt >= 136 && spt <= 175) || spt > 202)
        return std::nullopt;
    if (spt == 202)
        return doc::ShapeKind::TextBox;
    static constexpr std::pair<std::uint32_t, std::string_view> presets[] = {
        {2, "roundRect"},
        {3, "ellipse"},
        {4, "diamond"},
        {5, "triangle"},
        {6, "rtTriangle"},
        {12, "star5"},
        {13, "rightArrow"},
        {20, "line"},
        {32, "line"},
        {21, "plaque"},
        {23, "donut"},
        {33, "bentConnector2"},
        {34, "bentConnector3"},
        {35, "bentConnector4"},
        {36, "bentConnector5"},
        {37, "curvedConnector2"},
        {38, "curvedConnector3"},
        {39, "curvedConnector4"},
        {40, "curvedConnector5"},
        {58, "star8"},
        {59, "star16"},
        {60, "star32"},
        {62, "wedgeRoundRectCallout"},
        {63, "wedgeEllipseCallout"},
        {66, "leftArrow"},
        {67, "downArrow"},
        {68, "upArrow"},
        {69, "leftRightArrow"},
        {70, "upDownArrow"},
        {74, "heart"},
        {92, "star24"},
        {93, "stripedRightArrow"},
        {94, "notchedRightArrow"},
        {106, "cloudCallout"},
        {110, "flowChartDecision"},
        {116, "flowChartTerminator"},
        {120, "flowChartConnector"},
        {127, "flowChartExtract"},
        {128, "flowChartMerge"},
        {130, "flowChartOnlineStorage"},
        {176, "flowChartAlternateProcess"},
        {187, "star4"},
    };
    for (const auto& [number, preset] : presets)
        if (number == spt)
            return preset_shape_kind(preset);
    return doc::ShapeKind::Rectangle;
}

// Angles are plain degrees, or 65536ths of a degree with the "fd" suffix: "5898240fd" is 90. The
// flip value is searched for letters, so "x", "y" and "xy" all work and their order does not
// matter.
VmlRotation vml_rotation_flip(std::string_view style)
{
    VmlRotation out;
    if (auto rotation = vml_style_value(style, "rotation")) {
        std::string_view text = *rotation;
        double divisor = 1;
        if (text.ends_with("fd")) {
            text.remove_suffix(2);
            divisor = 65536;
        }
        if (auto v = read_double(text))
            out.rot = normalize_degrees(static_cast<float>(*v / divisor));
    }
    if (auto flip = vml_style_value(style, "flip")) {
        out.flipH = flip->find('x') != std::string_view::npos;
        out.flipV = flip->find('y') != std::string_view::npos;
    }
    return out;
}

doc::Float read_vml_placement(const XmlNode& shape, std::string_view style)
{
    using R = doc::RelFrom;
    doc::Float f;
    f.hidden = base::equals_ignore_ascii_case(vml_style_value(style, "visibility").value_or(""), "hidden");
    const VmlRotation rotation = vml_rotation_flip(style);
    f.rot = rotation.rot;
    f.flipH = rotation.flipH;
    f.flipV = rotation.flipV;
    // Without absolute positioning the object stays in the text line. Visibility, rotation and
    // flips are already set because they apply there too; wrap, offsets, alignment and distances
    // keep their defaults.
    if (!base::equals_ignore_ascii_case(vml_style_value(style, "position").value_or(""), "absolute"))
        return f;

    const auto z = attr_int(vml_style_value(style, "z-index").value_or(""));
    // The z-index gives the wrap for a shape with no usable wrap element: below zero goes behind
    // the text, anything else in front. The wrap element, read next, replaces this when its type
    // is one of the four known ones.
    f.wrap = z && *z < 0 ? doc::WrapKind::BehindText : doc::WrapKind::InFrontOfText;
    if (const XmlNode* wrap = shape.child("w10:wrap")) {
        const std::string_view type = wrap->attr("type").value_or("");
        if (type == "tight")
            f.wrap = doc::WrapKind::Tight;
        else if (type == "square")
            f.wrap = doc::WrapKind::Square;
        else if (type == "through")
            f.wrap = doc::WrapKind::Through;
        else if (type == "topAndBottom")
            f.wrap = doc::WrapKind::TopAndBottom;
    }
    const std::string_view h = vml_style_value(style, "mso-position-horizontal-relative").value_or("text");
    static constexpr std::pair<std::string_view, R> horizontal[] = {
        {"page", R::Page},
        {"char", R::Character},
        {"margin", R::Margin},
        {"left-margin-area", R::LeftMargin},
        {"right-margin-area", R::RightMargin},
        {"inner-margin-area", R::InsideMargin},
        {"outer-margin-area", R::OutsideMargin},
    };
    // The column is the answer for "text", for an absent property and for unknown names; the
    // vertical case does the same with the paragraph.
    f.hRel = R::Column;
    for (const auto& [name, rel] : horizontal)
        if (name == h)
            f.hRel = rel;
    const std::string_view v = vml_style_value(style, "mso-position-vertical-relative").value_or("text");
    static constexpr std::pair<std::string_view, R> vertical[] = {
        {"page", R::Page},
        {"line", R::Line},
        {"margin", R::Margin},
        {"top-margin-area", R::TopMargin},
        {"bottom-margin-area", R::BottomMargin},
        {"inner-margin-area", R::InsideMargin},
        {"outer-margin-area", R::OutsideMargin},
    };
    f.vRel = R::Paragraph;
    for (const auto& [name, rel] : vertical)
        if (name == v)
            f.vRel = rel;
    // Both properties shift the shape and are added together: a left of 10 with a margin-left of 5
    // gives an offset of 15.
    f.x = std::clamp(length_or_zero(style, "left") + length_or_zero(style, "margin-left"), -14400.0f, 14400.0f);
    f.y = std::clamp(length_or_zero(style, "top") + length_or_zero(style, "margin-top"), -14400.0f, 14400.0f);
    if (auto a = vml_style_value(style, "mso-position-horizontal"))
        f.hAlign = align_keyword(*a);
    if (auto a = vml_style_value(style, "mso-position-vertical"))
        f.vAlign = align_keyword(*a);
    const auto dist = [&](std::string_view name) { return std::clamp(length_or_zero(style, name), 0.0f, doc::kMaxLength); };
    // The model has one distance for both sides, so the larger is taken and neither side ends up
    // with less room than it asked for.
    f.dist = std::max(dist("mso-wrap-distance-left"), dist("mso-wrap-distance-right"));
    f.distTop = dist("mso-wrap-distance-top");
    f.distBottom = dist("mso-wrap-distance-bottom");
    return f;
}

// Depth-first search for a text box that really has content. Callers dereference the content child
// of the result without a test, so that condition has to stay here.
const XmlNode* find_vml_textbox(const XmlNode& element, std::size_t depth)
{
    if (depth > kMaxXmlWalkDepth)
        return nullptr;
    for (const XmlChild& c : element.children) {
        const XmlNode* child = c.element();
        if (!child)
            continue;
        if (child->name == "v:textbox" && child->child(w::kTxbxContent))
            return child;
        if (const XmlNode* found = find_vml_textbox(*child, depth + 1))
            return found;
    }
    return nullptr;
}

// Recognises a watermark by its text path plus either the id that Word gives its watermarks or
// absolute placement centred both ways. A text path switched off, or one with blank text, is not a
// watermark. Text is limited to 200 characters and the font name to 100.
std::optional<doc::Watermark> read_vml_watermark(const XmlNode& shape)
{
    const XmlNode* textpath = shape.child("v:textpath");
    if (!textpath)
        return std::nullopt;
    if (auto on = textpath->attr("on"); on && (*on == "false" || *on == "0" || *on == "f"))
        return std::nullopt;
    const std::string_view style = shape.attr("style").value_or("");
    const bool by_id = shape.attr("id").value_or("").starts_with("PowerPlusWaterMarkObject");
    const auto is = [&](std::string_view name, std::string_view value) {
        return base::equals_ignore_ascii_case(vml_style_value(style, name).value_or(""), value);
    };
    if (!by_id && !(is("position", "absolute") && is("mso-position-horizontal", "center") &&
                    is("mso-position-vertical", "center")))
        return std::nullopt;
    const std::string_view text = base::utf8::take_chars(textpath->attr("string").value_or(""), 200);
    if (base::trim_whitespace(text).empty())
        return std::nullopt;
    doc::Watermark mark;
    mark.text = std::string(text);
    std::string_view font = vml_style_value(textpath->attr("style").value_or(""), "font-family").value_or("");
    const auto strip = [](char c) { return c == '"' || c == '\''; };
    font = base::trim_whitespace(font);
    // Quotes and spaces are removed in one loop because they can be mixed, as in a quoted name
    // with spaces inside the quotes. An empty result falls back to a default font.
    while (!font.empty() && (strip(font.front()) || font.front() == ' '))
        font.remove_prefix(1);
    while (!font.empty() && (strip(font.back()) || font.back() == ' '))
        font.remove_suffix(1);
    font = base::utf8::take_chars(font, 100);
    mark.font = font.empty() ? std::string("Aptos") : std::string(font);
    mark.color = vml_color(shape.attr("fillcolor").value_or("")).value_or(doc::Rgb{0xC0, 0xC0, 0xC0});
    mark.semitransparent = false;
    if (const XmlNode* fill = shape.child("v:fill"))
        if (auto op = fill->attr("opacity"))
            if (auto v = vml_fraction(*op))
                mark.semitransparent = *v < 1;
    // Any rotation other than 0 counts as diagonal; the actual angle is not kept.
    mark.diagonal = vml_rotation_flip(style).rot != 0;
    return mark;
}

// Applies the same test to the same element as read_vml, so the two agree on what a watermark is.
// Nothing is stored.
bool is_vml_watermark(const XmlNode& container)
{
    const XmlNode* el = first_vml_element(container);
    return el && read_vml_watermark(*el).has_value();
}

namespace {

// Declared early because groups and elements call each other. `level` is 0 for the outermost
// element and larger for group members.
std::optional<doc::InlineObject> read_vml_element(ReaderContext& ctx, std::uint32_t text_box_depth,
                                                  const XmlNode& container, const XmlNode* el, Rels rels,
                                                  std::size_t level);

// A VML group: its members are placed in its coordinate space ("coordsize" from "coordorigin"),
// nested groups flattened into it as DrawingML groups are.
void read_vml_group_members(ReaderContext& ctx, std::uint32_t text_box_depth, const XmlNode& container,
                            const XmlNode& group, Rels rels, std::array<double, 4> t, std::size_t level,
                            std::vector<doc::GroupChild>& out)
{
    // `t` is {offset x, offset y, scale x, scale y} and maps this group's coordinates, once its
    // origin is subtracted, into those of the outermost group. `out` is shared by all nesting
    // levels, so the child limit counts the flattened total.
    std::array<float, 2> origin{0, 0};
    if (group.attr("coordorigin"))
        origin = vml_point_pair(group, "coordorigin");
    for (const XmlChild& c : group.children) {
        if (out.size() >= kMaxGroupChildren)
            return;
        const XmlNode* child = c.element();
        if (!child || !is_vml_element(*child) || child->name == "v:shapetype")
            continue;
        const std::string_view style = child->attr("style").value_or("");
        const double left = length_or_zero(style, "left") - origin[0];
        const double top = length_or_zero(style, "top") - origin[1];
        const double width = std::max(0.0f, length_or_zero(style, "width"));
        const double height = std::max(0.0f, length_or_zero(style, "height"));
        if (child->name == "v:group") {
            if (level >= kMaxGroupLevels)
                continue;
            // Without a usable coordinate size, the group's own size serves, giving a scale of 1.
            // The minimum of 1 keeps the divisions below from dividing by zero.
            std::array<float, 2> size{static_cast<float>(std::max(width, 1.0)), static_cast<float>(std::max(height, 1.0))};
            if (child->attr("coordsize")) {
                const auto cs = vml_point_pair(*child, "coordsize");
                if (cs[0] > 0 && cs[1] > 0)
                    size = cs;
            }
            const double sx = width / size[0], sy = height / size[1];
            // Combines the nested group's transform with the outer one. A group at left 100, 200
            // wide with a coordinate width of 400, has scale 0.5, so a member at left 40 and 60
            // wide lands at 100 + 40 × 0.5 = 120 and is 30 wide.
            read_vml_group_members(ctx, text_box_depth, container, *child, rels,
                                   {left * t[2] + t[0], top * t[3] + t[1], sx * t[2], sy * t[3]}, level + 1, out);
            continue;
        }
        auto object = read_vml_element(ctx, text_box_depth, container, child, rels, level + 1);
        if (!object)
            continue;
        const auto clamp_size = [](double v) { return static_cast<float>(std::isfinite(v) ? std::clamp(v, 0.0, 14400.0) : 0.0); };
        const auto clamp_pos = [](double v) { return static_cast<float>(std::isfinite(v) ? std::clamp(v, -14400.0, 14400.0) : 0.0); };
        float x = clamp_pos(left * t[2] + t[0]);
        float y = clamp_pos(top * t[3] + t[1]);
        std::visit(
            [&](auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, doc::InlineObject::Image> || std::is_same_v<T, doc::InlineObject::Shape>) {
                    // Members carry no placement of their own beyond rotation, flips and alternative text.
                    doc::Float member;
                    member.rot = value.placement.rot;
                    member.flipH = value.placement.flipH;
                    member.flipV = value.placement.flipV;
                    member.hidden = value.placement.hidden;
                    if constexpr (std::is_same_v<T, doc::InlineObject::Shape>) {
                        member.alt = value.placement.alt;
                        // A line is positioned by its end points, which read_vml_element has
                        // already folded into its placement, so that replaces the style's left and
                        // top. It has to be read before the placement is overwritten below.
                        if (child->name == "v:line") {
                            x = clamp_pos((value.placement.x - origin[0]) * t[2] + t[0]);
                            y = clamp_pos((value.placement.y - origin[1]) * t[3] + t[1]);
                        }
                    }
                    value.placement = member;
                    value.w = clamp_size(value.w * t[2]);
                    value.h = clamp_size(value.h * t[3]);
                    out.push_back(doc::GroupChild{x, y, doc::InlineObject(value)});
                }
            },
            object->value);
    }
}

std::optional<doc::InlineObject> read_vml_group(ReaderContext& ctx, std::uint32_t text_box_depth,
                                                const XmlNode& container, const XmlNode& group, Rels rels)
{
    const std::string_view style = group.attr("style").value_or("");
    doc::InlineObject::Group out;
    out.w = std::clamp(length_or_zero(style, "width"), 0.0f, 14400.0f);
    out.h = std::clamp(length_or_zero(style, "height"), 0.0f, 14400.0f);
    out.placement = read_vml_placement(group, style);
    // The child space defaults to the group's own size, at least 1 each way, and is replaced only
    // when both parts of "coordsize" are positive.
    out.ch_w = std::max(out.w, 1.0f);
    out.ch_h = std::max(out.h, 1.0f);
    if (group.attr("coordsize")) {
        const auto cs = vml_point_pair(group, "coordsize");
        if (cs[0] > 0 && cs[1] > 0) {
            out.ch_w = cs[0];
            out.ch_h = cs[1];
        }
    }
    // The outermost group starts from the identity transform. Its members stay in its coordinate
    // units, and ch_w and ch_h record how those relate to the drawn size.
    read_vml_group_members(ctx, text_box_depth, container, group, rels, {0, 0, 1, 1}, 0, out.children);
    if (out.children.empty())
        return std::nullopt;
    return doc::InlineObject{std::move(out)};
}

std::optional<doc::InlineObject> read_vml_element(ReaderContext& ctx, std::uint32_t text_box_depth,
                                                  const XmlNode& container, const XmlNode* el, Rels rels,
                                                  std::size_t level)
{
    using IO = doc::InlineObject;
    // A group that yields no members is not given up here: the steps below run on it too, and the
    // text box search can still find content deeper inside.
    if (el->name == "v:group" && level == 0)
        if (auto group = read_vml_group(ctx, text_box_depth, container, *el, rels))
            return group;
    const std::string_view style = el->attr("style").value_or("");
    const auto size = [&](std::string_view name) { return std::clamp(length_or_zero(style, name), 0.0f, 14400.0f); };
    float w = size("width");
    float h = size("height");
    doc::Float placement = read_vml_placement(*el, style);

    // An image wins over any outline or text on the same element. If its relationship is missing
    // or leads to no media, the element is dropped instead of being drawn as an empty shape.
    if (const XmlNode* image = find_named(*el, "v:imagedata")) {
        auto id = image->attr("r:id");
        if (!id)
            id = image->attr("r:pict");
        if (!id)
            return std::nullopt;
        auto media = media_name_for_relationship(ctx, rels, *id);
        if (!media)
            return std::nullopt;
        IO::Image picture;
        picture.media = std::move(*media);
        picture.w = w;
        picture.h = h;
        picture.alt = attr_text(*el, "alt", 10000);
        if (picture.alt.empty())
            picture.alt = attr_text(*image, "o:title", 10000);
        picture.placement = std::move(placement);
        return IO{std::move(picture)};
    }

    std::string_view type_ref = base::trim_whitespace(el->attr("type").value_or(""));
    // Type ids are stored without the '#', and both find_shape_type and the "_x0000_t" prefix test
    // need the bare name.
    while (type_ref.starts_with('#'))
        type_ref.remove_prefix(1);
    // The search starts at the outermost container even for group members, since a type may be
    // defined outside the group that uses it.
    const XmlNode* type = find_shape_type(container, type_ref);

    std::optional<doc::Rgb> stroke;
    // An absent colour means black for the stroke and white for the fill below, but a colour that
    // is present and unreadable leaves the value empty, which counts as no stroke or no fill.
    if (vml_flag(own_or_type(*el, type, "stroked"))) {
        auto color = own_or_type(*el, type, "strokecolor");
        stroke = color ? vml_color(*color) : doc::Rgb{0, 0, 0};
    }
    float stroke_width = 0.75f;
    if (auto weight = own_or_type(*el, type, "strokeweight"))
        if (auto v = attr_f64(*weight, 1))
            stroke_width = *v;
    stroke_width = std::clamp(stroke_width, 0.0f, 100.0f);
    std::optional<doc::Rgb> fill;
    if (vml_flag(own_or_type(*el, type, "filled"))) {
        auto color = own_or_type(*el, type, "fillcolor");
        fill = color ? vml_color(*color) : doc::Rgb{0xFF, 0xFF, 0xFF};
    }

    const std::string_view local = el->local_name();
    std::optional<doc::ShapeKind> kind;
    const XmlNode* vpath = el->child("v:path");
    // A shape that brings its own path gets no preset kind, so its type number cannot override the
    // outline it describes.
    const bool has_path = el->attr("path") || (vpath && vpath->attr("v"));
    if (local == "rect")
        kind = doc::ShapeKind::Rectangle;
    else if (local == "roundrect")
        kind = doc::ShapeKind::RoundedRectangle;
    else if (local == "oval")
        kind = doc::ShapeKind::Ellipse;
    else if (local == "line")
        kind = doc::ShapeKind::Line;
    else if (local == "shape" && !has_path)
        if (auto spt = vml_shape_type(*el, type, type_ref))
            kind = vml_spt_shape_kind(*spt);

    IO::Shape shape;
    shape.w = w;
    shape.h = h;
    shape.fill = fill;
    shape.stroke = stroke;
    shape.stroke_width = stroke_width;
    shape.placement = placement;

    if (const XmlNode* textbox = find_vml_textbox(*el, 0)) {
        // Text needs a kind that can hold it, so lines, connectors, plain rectangles and unknown
        // kinds become text boxes. Others, such as an ellipse, keep their outline and carry the
        // story.
        if (!kind || *kind == doc::ShapeKind::Rectangle || *kind == doc::ShapeKind::Line || doc::is_connector(*kind))
            kind = doc::ShapeKind::TextBox;
        shape.kind = *kind;
        // At the nesting limit the box is still returned, but without a story, which stops text
        // boxes inside text boxes from recursing without end. A text box is also kept when it has
        // neither fill nor stroke, unlike the shapes below.
        if (text_box_depth < kMaxTextBoxDepth) {
            const std::uint32_t story = read_text_box_story(ctx, text_box_depth, *textbox->child(w::kTxbxContent), rels);
            shape.story = story;
            read_vml_text_body(ctx, story, *textbox, style);
        }
        return IO{std::move(shape)};
    }

    if (local == "shape" && !el->child("v:textpath")) {
        if (auto path_text = el->attr("path")) {
            std::array<float, 2> origin{0, 0};
            std::array<float, 2> coords{21600, 21600};
            if (el->attr("coordorigin")) {
                auto o = vml_point_pair(*el, "coordorigin");
                origin = o;
            }
            if (el->attr("coordsize")) {
                auto c = vml_point_pair(*el, "coordsize");
                if (c[0] > 0 && c[1] > 0)
                    coords = c;
            }
            // A shape without a width or height keeps its path coordinates unscaled on that axis;
            // scaling by 0 would collapse the points onto one line.
            const std::array<float, 2> scale{w > 0 ? w / coords[0] : 1.0f, h > 0 ? h / coords[1] : 1.0f};
            auto path = read_vml_path(*path_text, origin, scale);
            if (!path)
                return std::nullopt;
            // The path's own switches and a fully transparent fill are applied before the
            // visibility test, so a shape left with neither fill nor stroke is dropped.
            if (path->noFill)
                fill.reset();
            if (const XmlNode* f = el->child("v:fill"))
                if (auto op = f->attr("opacity"))
                    if (auto v = vml_fraction(*op); v && *v <= 0)
                        fill.reset();
            if (path->noStroke)
                stroke.reset();
            if (!fill && !stroke)
                return std::nullopt;
            doc::Freeform freeform;
            freeform.w = w;
            freeform.h = h;
            freeform.paths = std::move(path->paths);
            freeform.alpha = vml_stroke_opacity(*el);
            shape.kind = doc::ShapeKind::Freeform;
            shape.fill = fill;
            shape.stroke = stroke;
            shape.freeform = std::move(freeform);
            return IO{std::move(shape)};
        }
    }
    if (!kind)
        return std::nullopt;
    shape.kind = *kind;
    if (*kind == doc::ShapeKind::Line) {
        if (const XmlNode* s = el->child("v:stroke")) {
            shape.extra.arrowStart = s->attr("startarrow") && *s->attr("startarrow") != "none";
            shape.extra.arrowEnd = s->attr("endarrow") && *s->attr("endarrow") != "none";
        }
    }
    if (local == "line") {
        // The end points replace the style's size. From (100, 50) to (40, 80) gives width 60,
        // height 30 and a corner at (40, 50). The line runs right to left, so the horizontal flip
        // is toggled; toggling keeps a flip already set by the style in effect.
        const auto from = vml_point_pair(*el, "from");
        const auto to = vml_point_pair(*el, "to");
        shape.w = std::min(std::fabs(to[0] - from[0]), 14400.0f);
        shape.h = std::min(std::fabs(to[1] - from[1]), 14400.0f);
        shape.placement.x = std::clamp(shape.placement.x + std::min(from[0], to[0]), -14400.0f, 14400.0f);
        shape.placement.y = std::clamp(shape.placement.y + std::min(from[1], to[1]), -14400.0f, 14400.0f);
        if (to[0] < from[0])
            shape.placement.flipH = !shape.placement.flipH;
        if (to[1] < from[1])
            shape.placement.flipV = !shape.placement.flipV;
    }
    // A line has no area to fill. Clearing the fill first also means that a line without a stroke
    // is dropped by the next test.
    if (*kind == doc::ShapeKind::Line)
        shape.fill.reset();
    if (!shape.fill && !shape.stroke)
        return std::nullopt;
    return IO{std::move(shape)};
}

}  // namespace

std::optional<doc::InlineObject> read_vml(ReaderContext& ctx, std::uint32_t text_box_depth, bool header_or_footer,
                                          const XmlNode& container, Rels rels)
{
    const XmlNode* el = first_vml_element(container);
    if (!el)
        return std::nullopt;
    // The first watermark found is kept and later ones are ignored. Nothing is returned in either
    // case, so a watermark does not also appear as a drawing in the header. Elsewhere the same
    // markup goes through the ordinary shape rules.
    if (header_or_footer) {
        if (auto mark = read_vml_watermark(*el)) {
            if (!ctx.watermark)
                ctx.watermark = std::move(*mark);
            return std::nullopt;
        }
    }
    return read_vml_element(ctx, text_box_depth, container, el, rels, 0);
}

}
