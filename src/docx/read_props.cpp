/*
 * Turns WordprocessingML property elements into the document model's paragraph, character, border,
 * shading and tab values. read_para_props and read_props each walk the children of one element,
 * choose a branch by element name and fill a fresh props object; the paragraph walk hands a nested
 * w:rPr to the character walk. Children are taken in document order, so where two siblings set the
 * same field the later one decides. Numbers from the file are mostly clamped before they are
 * stored or narrowed. The ReaderContext passed along supplies style lookup, theme fonts and theme
 * colours, and is only read here.
 */
#include "docx/read_props.h"

#include "base/utf8.h"
#include "doc/props/prop_values.h"
#include "docx/read_effects.h"
#include "docx/read_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::docx {

namespace {

// Limits how many w:tab elements are looked at in one w:tabs list, which bounds the work and
// memory a single paragraph can ask for.
constexpr std::size_t kMaxTabStops = 64;
// Marks a NumRef that carries a level but no list number; code that reads NumRef::num has to test
// for it before using the value as a list id.
constexpr std::uint32_t kLevelOnlyNum = 4294967295u;

// std::clamp needs lo to be no greater than hi, so keep the bounds in that order when adding a
// call.
float clampf(float v, float lo, float hi) { return std::clamp(v, lo, hi); }

// Indents come in two independent forms, lengths and character counts, and both are kept side by
// side. A field is written only when its attribute gives a value, so a missing one stays unset
// instead of becoming zero.
void read_ind(const XmlNode& ind, doc::ParaProps& p)
{
    // The divisor 20 turns twips into points, so 720 becomes 36. The second name is tried only
    // when the first yields nothing, so w:left wins over w:start.
    auto twips = [&](std::string_view a, std::string_view b) {
        auto v = len_attr(ind, a, 20);
        return v ? v : len_attr(ind, b, 20);
    };
    if (auto v = twips("w:left", "w:start"))
        p.indentLeft = *v;
    if (auto v = twips("w:right", "w:end"))
        p.indentRight = *v;
    // One signed field holds both first-line forms: w:hanging="360" is stored as -18 and
    // w:firstLine="360" as 18. Hanging is tested first and wins when both are present.
    if (auto h = len_attr(ind, "w:hanging", 20))
        p.indentFirst = -*h;
    else if (auto f = len_attr(ind, "w:firstLine", 20))
        p.indentFirst = *f;
    auto chars = [&](std::string_view a) -> std::optional<float> {
        auto v = int_attr(ind, a);
        if (!v)
            return std::nullopt;
        // The file counts in hundredths of a character, so 250 becomes 2.5. Clamping happens on
        // the integer, which keeps the result within -1584 to 1584.
        return static_cast<float>(std::clamp<std::int64_t>(*v, -158400, 158400)) / 100.0f;
    };
    auto chars2 = [&](std::string_view a, std::string_view b) {
        auto v = chars(a);
        return v ? v : chars(b);
    };
    if (auto v = chars2("w:leftChars", "w:startChars"))
        p.indentLeftChars = *v;
    if (auto v = chars2("w:rightChars", "w:endChars"))
        p.indentRightChars = *v;
    auto h = chars("w:hangingChars");
    auto f = chars("w:firstLineChars");
    if (h && (*h != 0 || !f))
        p.indentFirstChars = -*h;
    else if (f)
        p.indentFirstChars = *f;
}

// Matching is case-sensitive after trimming, and any other text, including an empty value, counts
// as off.
bool auto_spacing_on(std::string_view v)
{
    v = base::trim_whitespace(v);
    return v == "true" || v == "on" || v == "1";
}

// Space before and after cannot go below zero: a negative length is stored as 0. The automatic
// flags are recorded next to the lengths and do not replace them.
void read_spacing(const XmlNode& sp, doc::ParaProps& p)
{
    if (auto v = len_attr(sp, "w:before", 20))
        p.spaceBefore = std::max(*v, 0.0f);
    if (auto v = len_attr(sp, "w:after", 20))
        p.spaceAfter = std::max(*v, 0.0f);
    if (auto v = sp.attr("w:beforeAutospacing"))
        p.spaceBeforeAuto = auto_spacing_on(*v);
    if (auto v = sp.attr("w:afterAutospacing"))
        p.spaceAfterAuto = auto_spacing_on(*v);
    auto line_text = sp.attr("w:line");
    // w:lineRule only says how to read w:line, so without w:line there is nothing to store and the
    // rule is ignored.
    if (!line_text)
        return;
    std::string_view rule = sp.attr("w:lineRule").value_or("auto");
    if (rule == "atLeast" || rule == "exact") {
        // With these two rules w:line is a length in twips: "exact" with 240 gives 12 points. The
        // sign is dropped, so -240 gives 12 as well.
        auto v = attr_f64(*line_text, 20);
        if (!v)
            return;
        p.lineSpacing = doc::LineSpacing{rule == "exact" ? doc::LineRule::Exactly : doc::LineRule::AtLeast, std::fabs(*v)};
        return;
    }
    // For every other rule, unknown names included, w:line counts 240ths of a line: 360 gives a
    // multiple of 1.5. The lower bound keeps a value of 0 from producing lines of no height; it
    // becomes 0.06.
    auto v = attr_f64(*line_text, 240);
    if (!v)
        return;
    p.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, clampf(std::fabs(*v), 0.06f, 132.0f)};
}

// Leaves numbering unset when neither child yields a number. A number without a level means level
// 0, and a level without a number gets kLevelOnlyNum.
void read_num_pr(const XmlNode& numpr, doc::ParaProps& p)
{
    std::optional<std::int64_t> num, level;
    if (const XmlNode* n = numpr.child("w:numId"))
        num = int_attr(*n, "w:val");
    if (const XmlNode* l = numpr.child("w:ilvl"))
        level = int_attr(*l, "w:val");
    if (!num && !level)
        return;
    doc::NumRef ref;
    // Clamping in 64 bits before each cast stops out-of-range values from wrapping: -1 becomes 0
    // here, and a level of 12 becomes 8 below. A list number of 0 is stored as 0 and is not
    // treated as missing.
    ref.num = num ? static_cast<std::uint32_t>(std::clamp<std::int64_t>(*num, 0, kLevelOnlyNum)) : kLevelOnlyNum;
    ref.level = level ? static_cast<std::uint8_t>(std::clamp<std::int64_t>(*level, 0, 8)) : 0;
    p.numbering = ref;
}

// Returns the matching entry from the allowed list, not the attribute's own text. The callers pass
// string literals, so the result stays valid after the XML tree is gone; keep to literals, or
// other storage that lasts, in new calls.
std::string_view one_of(std::optional<std::string_view> v, std::initializer_list<std::string_view> allowed,
                        std::string_view fallback)
{
    if (v)
        for (auto a : allowed)
            if (a == *v)
                return a;
    return fallback;
}

// Produces either a drop cap or a text frame from one element, never both.
void read_frame_pr(const XmlNode& fp, doc::ParaProps& p)
{
    auto drop = fp.attr("w:dropCap");
    // Only these two values select a drop cap; anything else, such as "none", falls through to the
    // frame code. The line count is held to 1 to 10, and 3 is used when w:lines gives no number.
    if (drop && (*drop == "drop" || *drop == "margin")) {
        auto lines = int_attr(fp, "w:lines");
        p.dropCap = static_cast<std::uint8_t>(lines ? std::clamp<std::int64_t>(*lines, 1, 10) : 3);
        return;
    }
    doc::TextFrame f;
    if (auto w = len_attr(fp, "w:w", 20)) {
        float v = clampf(*w, -1584, 1584);
        // A zero or negative width leaves f.w as the default-built frame has it, so no explicit
        // width is recorded.
        if (v > 0)
            f.w = v;
    }
    if (auto h = len_attr(fp, "w:h", 20)) {
        // Height drops its sign first, unlike width, so -400 is kept as 20 points; only zero
        // leaves f.h alone.
        float v = std::min(std::fabs(*h), 1584.0f);
        if (v > 0)
            f.h = v;
    }
    // A missing attribute compares unequal to the wrapped string, so it needs no check of its own
    // and simply yields false.
    f.hExact = fp.attr("w:hRule") == std::optional<std::string_view>("exact");
    f.x = clampf(len_attr(fp, "w:x", 20).value_or(0), -1584, 1584);
    f.y = clampf(len_attr(fp, "w:y", 20).value_or(0), -1584, 1584);
    // The empty fallback stands for "absent or not recognised" and leaves the alignment unset,
    // whereas the anchors and wrap below always receive a named default.
    auto xa = one_of(fp.attr("w:xAlign"), {"left", "right", "center", "inside", "outside"}, "");
    if (!xa.empty())
        f.xAlign = xa;
    auto ya = one_of(fp.attr("w:yAlign"), {"top", "center", "bottom", "inside", "outside"}, "");
    if (!ya.empty())
        f.yAlign = ya;
    f.hAnchor = one_of(fp.attr("w:hAnchor"), {"margin", "text", "page"}, "page");
    f.vAnchor = one_of(fp.attr("w:vAnchor"), {"margin", "text", "page"}, "page");
    f.wrap = one_of(fp.attr("w:wrap"), {"auto", "none", "tight", "around", "through", "notBeside"}, "auto");
    f.hSpace = std::max(0.0f, clampf(len_attr(fp, "w:hSpace", 20).value_or(0), -1584, 1584));
    f.vSpace = std::max(0.0f, clampf(len_attr(fp, "w:vSpace", 20).value_or(0), -1584, 1584));
    p.frame = std::move(f);
}


// Gives nothing when the attribute is absent or its theme slot holds an empty or over-long name,
// which lets read_fonts move on to its next candidate.
std::optional<std::string> theme_attr_font(const ReaderContext& ctx, const XmlNode& fonts, std::string_view name)
{
    auto v = fonts.attr(name);
    if (!v)
        return std::nullopt;
    const std::string& font = ctx.themeFonts[static_cast<std::size_t>(theme_font_slot(*v))];
    if (font.empty() || font.size() > 255)
        return std::nullopt;
    return font;
}

// The value goes through resolve_theme_font because a plain attribute may hold a theme reference
// such as "+mn-lt" in place of a font name.
std::optional<std::string> plain_attr_font(const ReaderContext& ctx, const XmlNode& fonts, std::string_view name)
{
    auto v = fonts.attr(name);
    if (!v)
        return std::nullopt;
    return resolve_theme_font(ctx, *v);
}

// Resolves three fonts (main, complex script, East Asian) and, when a theme was involved, also
// keeps the raw attributes. All three are assigned even when nothing was found, so an element
// replaces whatever an earlier one had set.
void read_fonts(const ReaderContext& ctx, const XmlNode& fonts, doc::CharProps& c)
{
    // The first candidate that yields a name wins, and the theme form precedes the plain form of
    // the same slot. If w:asciiTheme points at an empty slot, w:ascii is used next, and only then
    // the hAnsi pair.
    std::optional<std::string> font = theme_attr_font(ctx, fonts, "w:asciiTheme");
    if (!font)
        font = plain_attr_font(ctx, fonts, "w:ascii");
    if (!font)
        font = theme_attr_font(ctx, fonts, "w:hAnsiTheme");
    if (!font)
        font = plain_attr_font(ctx, fonts, "w:hAnsi");
    if (!font) {
        // With no ascii or hAnsi font, the hint decides whether the complex script or East Asian
        // name may stand in as the main font; without a matching hint it stays empty.
        auto hint = fonts.attr("w:hint");
        if (hint == std::optional<std::string_view>("cs"))
            font = plain_attr_font(ctx, fonts, "w:cs");
        else if (hint == std::optional<std::string_view>("eastAsia"))
            font = plain_attr_font(ctx, fonts, "w:eastAsia");
    }
    c.font = font ? doc::OptStr(*font) : doc::OptStr();
    auto cs = theme_attr_font(ctx, fonts, "w:cstheme");
    if (!cs)
        cs = plain_attr_font(ctx, fonts, "w:cs");
    c.fontCs = cs ? doc::OptStr(*cs) : doc::OptStr();
    auto ea = theme_attr_font(ctx, fonts, "w:eastAsiaTheme");
    if (!ea)
        ea = plain_attr_font(ctx, fonts, "w:eastAsia");
    c.fontEa = ea ? doc::OptStr(*ea) : doc::OptStr();

    static constexpr std::array<std::string_view, 9> kNames = {"w:ascii",      "w:hAnsi",      "w:cs",
                                                               "w:eastAsia",   "w:asciiTheme", "w:hAnsiTheme",
                                                               "w:cstheme",    "w:eastAsiaTheme", "w:hint"};
    doc::FontSource source;
    bool themed = false;
    // Attributes are gathered in the table's order, not the order in the XML, so the stored list
    // does not depend on how the file arranged them.
    for (auto name : kNames) {
        auto pair = collect_font_attr(fonts, name);
        if (!pair)
            continue;
        // The suffix test is case-sensitive and catches the names ending in "Theme"; w:cstheme is
        // spelled with a small t and needs its own comparison.
        if (pair->first.ends_with("Theme") || pair->first == "w:cstheme")
            themed = true;
        static constexpr std::array<std::string_view, 6> kRefs = {"+mn-lt", "+mj-lt", "+mn-cs",
                                                                  "+mj-cs", "+mn-ea", "+mj-ea"};
        if (std::find(kRefs.begin(), kRefs.end(), pair->second) != kRefs.end())
            themed = true;
        // The pair is moved from here, so every test on its name or value has to come before this
        // line.
        source.attrs.push_back(std::move(*pair));
    }
    // The resolved names are saved beside the raw attributes, so this must run after the three
    // fonts are assigned. Fonts given purely by name need no source record.
    if (themed) {
        source.font = c.font;
        source.fontCs = c.fontCs;
        source.fontEa = c.fontEa;
        c.fontSource = std::move(source);
    }
}

// A theme colour that resolves takes precedence over w:val. If the theme lookup fails, w:val is
// still tried, and text that does not parse as a colour leaves c.color untouched.
void read_color(const ReaderContext& ctx, const XmlNode& el, doc::CharProps& c)
{
    if (auto theme = resolve_theme_color(ctx, el, "w:themeColor", "w:themeTint", "w:themeShade")) {
        c.color = doc::Color::rgb(*theme);
        return;
    }
    auto val = el.attr("w:val");
    if (!val)
        return;
    if (base::equals_ignore_ascii_case(*val, "auto")) {
        c.color = doc::Color::automatic();
        return;
    }
    if (auto rgb = doc::parse_color(*val))
        c.color = doc::Color::rgb(*rgb);
}

}

// Rejects empty values and those over 255 bytes, the same limit theme fonts have to meet, and
// returns copies that do not depend on the XML node.
std::optional<std::pair<std::string, std::string>> collect_font_attr(const XmlNode& fonts, std::string_view name)
{
    auto v = fonts.attr(name);
    if (!v || v->empty() || v->size() > 255)
        return std::nullopt;
    return std::pair<std::string, std::string>(std::string(name), std::string(*v));
}

// Fills the paragraph's own properties and, from a nested w:rPr, the separate formatting of the
// paragraph mark. Unknown elements are skipped without an error.
ParaAndMark read_para_props(const ReaderContext& ctx, const XmlNode& ppr)
{
    ParaAndMark out;
    doc::ParaProps& p = out.props;
    for (const XmlChild& child : ppr.children) {
        const XmlNode* el = child.element();
        if (!el)
            continue;
        const std::string& n = el->name;
        if (n == "w:pStyle") {
            // A w:pStyle without a usable value clears the style, including one set by an earlier
            // sibling.
            auto v = el->attr("w:val");
            if (v && !v->empty())
                p.style = lookup_style_id(ctx, *v);
            else
                p.style.reset();
        } else if (n == "w:keepNext") {
            p.keepNext = attr_on_off(*el);
        } else if (n == "w:keepLines") {
            p.keepLines = attr_on_off(*el);
        } else if (n == "w:pageBreakBefore") {
            p.pageBreakBefore = attr_on_off(*el);
        } else if (n == "w:widowControl") {
            p.widowControl = attr_on_off(*el);
        } else if (n == "w:contextualSpacing") {
            p.contextualSpacing = attr_on_off(*el);
        } else if (n == "w:mirrorIndents") {
            p.mirrorIndents = attr_on_off(*el);
        } else if (n == "w:suppressAutoHyphens") {
            p.suppressHyphens = attr_on_off(*el);
        } else if (n == "w:suppressLineNumbers") {
            p.suppressLineNumbers = attr_on_off(*el);
        } else if (n == "w:bidi") {
            p.bidi = attr_on_off(*el);
        } else if (n == "w:kinsoku") {
            p.kinsoku = attr_on_off(*el);
        } else if (n == "w:wordWrap") {
            p.wordWrap = attr_on_off(*el);
        } else if (n == "w:overflowPunct") {
            p.overflowPunct = attr_on_off(*el);
        } else if (n == "w:topLinePunct") {
            p.topLinePunct = attr_on_off(*el);
        } else if (n == "w:autoSpaceDE") {
            p.autoSpaceDE = attr_on_off(*el);
        } else if (n == "w:autoSpaceDN") {
            p.autoSpaceDN = attr_on_off(*el);
        } else if (n == "w:snapToGrid") {
            p.snapToGrid = attr_on_off(*el);
        } else if (n == "w:jc") {
            if (auto v = el->attr("w:val"))
                p.align = parse_jc(*v);
        } else if (n == "w:shd") {
            p.shading = read_shading(ctx, *el);
        } else if (n == "w:ind") {
            read_ind(*el, p);
        } else if (n == "w:spacing") {
            read_spacing(*el, p);
        } else if (n == "w:tabs") {
            std::vector<doc::TabStop> tabs;
            std::size_t seen = 0;
            for (const XmlChild& t : el->children) {
                const XmlNode* tab = t.element();
                if (!tab || tab->name != "w:tab")
                    continue;
                // Elements that read_tab_stop rejects count towards the limit too, so the loop
                // ends at the 65th w:tab however many stops were accepted.
                if (seen++ >= kMaxTabStops)
                    break;
                if (auto stop = read_tab_stop(*tab))
                    tabs.push_back(*stop);
            }
            // The list is assigned even when it is empty, so a w:tabs with no usable stops still
            // counts as given.
            p.tabs = std::move(tabs);
        } else if (n == "w:numPr") {
            read_num_pr(*el, p);
        } else if (n == "w:outlineLvl") {
            if (auto v = int_attr(*el, "w:val"))
                p.outlineLevel = static_cast<std::uint8_t>(std::clamp<std::int64_t>(*v, 0, 9));
        } else if (n == "w:pBdr") {
            p.borders = read_borders(*el);
        } else if (n == "w:framePr") {
            read_frame_pr(*el, p);
        } else if (n == "w:rPr") {
            // This w:rPr formats the paragraph mark, not the text of the runs, so it goes to
            // out.mark and leaves the paragraph properties alone.
            out.mark = read_props(ctx, *el);
        }
    }
    return out;
}

// Serves runs and paragraph marks alike. Many numeric branches assign an empty optional when the
// value cannot be read, so a bad later duplicate clears an earlier good value.
doc::CharProps read_props(const ReaderContext& ctx, const XmlNode& rpr)
{
    doc::CharProps c;
    for (const XmlChild& child : rpr.children) {
        const XmlNode* el = child.element();
        if (!el)
            continue;
        const std::string& n = el->name;
        if (n == "w:rStyle") {
            auto v = el->attr("w:val");
            if (v && !v->empty())
                c.style = lookup_style_id(ctx, *v);
            else
                c.style.reset();
        } else if (n == "w:rFonts") {
            read_fonts(ctx, *el, c);
        } else if (n == "w:b") {
            c.bold = attr_on_off(*el);
        } else if (n == "w:bCs") {
            c.boldCs = attr_on_off(*el);
        } else if (n == "w:i") {
            c.italic = attr_on_off(*el);
        } else if (n == "w:iCs") {
            c.italicCs = attr_on_off(*el);
        } else if (n == "w:caps") {
            c.caps = attr_on_off(*el);
        } else if (n == "w:smallCaps") {
            c.smallCaps = attr_on_off(*el);
        } else if (n == "w:strike") {
            c.strike = attr_on_off(*el);
        } else if (n == "w:dstrike") {
            c.doubleStrike = attr_on_off(*el);
        } else if (n == "w:outline") {
            c.outline = attr_on_off(*el);
        } else if (n == "w:shadow") {
            c.shadow = attr_on_off(*el);
        } else if (n == "w:emboss") {
            c.emboss = attr_on_off(*el);
        } else if (n == "w:imprint") {
            c.engrave = attr_on_off(*el);
        } else if (n == "w:noProof") {
            c.noProof = attr_on_off(*el);
        } else if (n == "w:vanish") {
            c.hidden = attr_on_off(*el);
        } else if (n == "w:rtl") {
            c.rtl = attr_on_off(*el);
        } else if (n == "w:cs") {
            c.cs = attr_on_off(*el);
        } else if (n == "w:color") {
            read_color(ctx, *el, c);
        } else if (n == "w:sz" || n == "w:szCs") {
            // Sizes are in half-points, so 24 becomes 12. Zero, negative or unreadable sizes leave
            // the field empty, while a tiny positive one such as 0.5 is raised to 1.
            auto v = len_attr(*el, "w:val", 2);
            std::optional<float> size;
            if (v && *v > 0)
                size = clampf(*v, 1, 1638);
            (n == "w:sz" ? c.size : c.sizeCs) = size;
        } else if (n == "w:kern") {
            auto v = len_attr(*el, "w:val", 2);
            c.kern = v ? std::optional<float>(clampf(*v, 0, 1638)) : std::nullopt;
        } else if (n == "w:spacing") {
            auto v = len_attr(*el, "w:val", 20);
            c.spacing = v ? std::optional<float>(clampf(*v, -1584, 1584)) : std::nullopt;
        } else if (n == "w:position") {
            auto v = len_attr(*el, "w:val", 2);
            c.position = v ? std::optional<float>(clampf(*v, -1584, 1584)) : std::nullopt;
        } else if (n == "w:w") {
            std::optional<float> scale;
            if (auto raw = el->attr("w:val")) {
                std::string_view t = *raw;
                // The scale may be written with or without a percent sign; stripping it first
                // makes "150%" and "150" both give 150.
                while (!t.empty() && t.back() == '%')
                    t.remove_suffix(1);
                if (auto v = attr_f64(t, 1))
                    scale = clampf(*v, 1, 600);
            }
            c.scale = scale;
        } else if (n == "w:highlight") {
            if (auto v = el->attr("w:val"))
                c.highlight = doc::parse_highlight_name(*v);
        } else if (n == "w:u") {
            // A w:u without w:val still means a single underline. Its colour comes from the theme
            // if that resolves, then from w:color, and is otherwise cleared.
            auto v = el->attr("w:val");
            c.underline = v ? doc::parse_underline_name(*v) : doc::UnderlineKind::Single;
            if (auto theme = resolve_theme_color(ctx, *el, "w:themeColor", "w:themeTint", "w:themeShade"))
                c.underlineColor = *theme;
            else if (auto col = el->attr("w:color"))
                c.underlineColor = doc::parse_color(*col);
            else
                c.underlineColor.reset();
        } else if (n == "w:vertAlign") {
            if (auto v = el->attr("w:val"))
                c.vertAlign = *v == "superscript" ? doc::VertAlign::Superscript
                              : *v == "subscript" ? doc::VertAlign::Subscript
                                                  : doc::VertAlign::Baseline;
        } else if (n == "w:lang") {
            // Language tags that are empty or longer than 63 bytes become an empty OptStr, so an
            // oversized value is dropped whole and not cut short.
            auto keep = [](std::optional<std::string_view> v) {
                return v && !v->empty() && v->size() <= 63 ? doc::OptStr(*v) : doc::OptStr();
            };
            c.lang = keep(el->attr("w:val"));
            c.langBidi = keep(el->attr("w:bidi"));
        } else if (n == "w:bdr") {
            c.border = read_border(*el);
        } else if (n == "w:shd") {
            // Each w14 element starts from the effects gathered so far, so several siblings add up
            // and the last does not replace the others.
            c.shading = read_shading(ctx, *el);
        } else if (n.starts_with("w14:")) {
            // Set only once an effect was read, so a run with only unknown w14 markup compares
            // equal to a plain one.
            doc::TextEffects effects = c.textEffects ? *c.textEffects : doc::TextEffects{};
            read_w14_effect(*el, ctx.themeColors, effects);
            if (effects == doc::TextEffects{})
                c.textEffects.reset();
            else
                c.textEffects = std::move(effects);
        }
    }
    return c;
}

// Reduces a pattern to one flat colour, trying the theme fill, then w:fill, and using the
// foreground colour only for a solid pattern. Other patterns keep just their fill, and an empty
// result means no colour was found.
std::optional<doc::Rgb> read_shading(const ReaderContext& ctx, const XmlNode& shd)
{
    if (auto theme = resolve_theme_color(ctx, shd, "w:themeFill", "w:themeFillTint", "w:themeFillShade"))
        return theme;
    bool solid = shd.attr("w:val") == std::optional<std::string_view>("solid");
    auto fill = shd.attr("w:fill");
    std::optional<doc::Rgb> fill_rgb = fill ? doc::parse_color(*fill) : std::nullopt;
    // In a solid pattern the foreground covers the whole area, so it can stand in when no fill
    // colour is available.
    if (solid && !fill_rgb)
        if (auto theme = resolve_theme_color(ctx, shd, "w:themeColor", "w:themeTint", "w:themeShade"))
            return theme;
    if (fill_rgb)
        return fill_rgb;
    if (solid)
        if (auto col = shd.attr("w:color"))
            return doc::parse_color(*col);
    return std::nullopt;
}

doc::Border read_border(const XmlNode& element)
{
    doc::Border b;
    b.style = doc::parse_border_style(element.attr("w:val").value_or("single"));
    // Widths are in eighths of a point: 4 gives 0.5, which is also the default, and 96 reaches the
    // upper limit of 12. Spacing below is already in points, hence its divisor of 1.
    b.width = clampf(len_attr(element, "w:sz", 8).value_or(0.5f), 0, 12);
    if (auto c = element.attr("w:color"))
        b.color = doc::parse_color(*c);
    b.space = clampf(len_attr(element, "w:space", 1).value_or(0), 0, 31);
    return b;
}

// Matching on the local name ignores the prefix and lets one routine take both paragraph names
// (between) and table names (insideH, insideV). Start and end map to left and right whatever the
// text direction.
doc::Borders read_borders(const XmlNode& element)
{
    doc::Borders out;
    for (const XmlChild& child : element.children) {
        const XmlNode* el = child.element();
        if (!el)
            continue;
        auto local = el->local_name();
        if (local == "top")
            out.top = read_border(*el);
        else if (local == "left" || local == "start")
            out.left = read_border(*el);
        else if (local == "bottom")
            out.bottom = read_border(*el);
        else if (local == "right" || local == "end")
            out.right = read_border(*el);
        else if (local == "between" || local == "insideH")
            out.between = read_border(*el);
        else if (local == "insideV")
            out.inside_v = read_border(*el);
    }
    return out;
}

// Every value without its own case, including "left", "start" and unknown text, ends up as Left;
// the kashida variants are folded into Justify.
doc::ParaAlign parse_jc(std::string_view v)
{
    if (v == "center")
        return doc::ParaAlign::Center;
    if (v == "right" || v == "end")
        return doc::ParaAlign::Right;
    if (v == "both" || v == "justify" || v == "lowKashida" || v == "mediumKashida" || v == "highKashida")
        return doc::ParaAlign::Justify;
    if (v == "distribute" || v == "thaiDistribute")
        return doc::ParaAlign::Distribute;
    return doc::ParaAlign::Left;
}

// A stop without a readable position is dropped, since it has no place on the line. Unknown
// alignments become Left and unknown leaders None.
std::optional<doc::TabStop> read_tab_stop(const XmlNode& tab)
{
    auto pos = len_attr(tab, "w:pos", 20);
    if (!pos)
        return std::nullopt;
    doc::TabStop stop;
    stop.pos = *pos;
    std::string_view a = tab.attr("w:val").value_or("left");
    // Clear is kept as an alignment value of its own, so a "clear" entry stays in the list as a
    // stop and code that uses the list has to handle it.
    stop.align = a == "center"                 ? doc::TabAlign::Center
                 : (a == "right" || a == "end") ? doc::TabAlign::Right
                 : a == "decimal"               ? doc::TabAlign::Decimal
                 : a == "bar"                   ? doc::TabAlign::Bar
                 : a == "clear"                 ? doc::TabAlign::Clear
                                                : doc::TabAlign::Left;
    std::string_view l = tab.attr("w:leader").value_or("none");
    stop.leader = l == "dot"                              ? doc::TabLeader::Dot
                  : l == "hyphen"                         ? doc::TabLeader::Hyphen
                  : (l == "underscore" || l == "heavy")   ? doc::TabLeader::Underscore
                  : l == "middleDot"                      ? doc::TabLeader::MiddleDot
                                                          : doc::TabLeader::None;
    return stop;
}

}
