/*
 * Turns the XML of paragraph and run properties into the model's ParaProps and CharProps.
 * read_para_props and read_props each walk the child elements once, in document order, and pass
 * the larger ones to helpers that write into the same result, so a repeated element overrides what
 * it sets again. A w:rPr inside the paragraph properties goes through read_props too and comes
 * back beside them as the mark. Shading, borders, tab stops and alignment have readers of their
 * own. The ReaderContext supplies style ids, theme colours and theme fonts, and its fontNames list
 * is a cache that grows while fonts are read. Numbers are mostly clamped to model ranges here, and
 * an element that is absent leaves its field at the default.
 */
#include "docx/read/read_props.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/prop_values.h"
#include "doc/props/wordml_names.h"
#include "docx/ooxml_words.h"
#include "docx/drawing/read_effects.h"
#include "docx/read/read_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::docx {

namespace {

// Counts w:tab elements looked at, not stops kept, so it also bounds the work spent on a list of
// unusable ones.
constexpr std::size_t kMaxTabStops = 64;
// Stands in NumRef::num for a w:numPr that gives a level but no numId, which keeps that case apart
// from an explicit numId of 0.
constexpr std::uint32_t kLevelOnlyNum = 4294967295u;

float clampf(float v, float lo, float hi) { return std::clamp(v, lo, hi); }

// Writes just the fields whose attributes are present, so a second w:ind overlays the first
// attribute by attribute instead of replacing it.
void read_ind(const XmlNode& ind, doc::ParaProps& p)
{
    // The physical name wins over the logical one: w:start is consulted when w:left gives no
    // length, and likewise w:end after w:right.
    auto twips = [&](std::string_view a, std::string_view b) {
        auto v = len_attr(ind, a, doc::kTwipsPerPoint);
        return v ? v : len_attr(ind, b, doc::kTwipsPerPoint);
    };
    if (auto v = twips(w::kLeft, w::kStart))
        p.indentLeft = *v;
    if (auto v = twips(w::kRight, w::kEnd))
        p.indentRight = *v;
    // Hanging and first-line indents share one signed field, with hanging stored as negative: a
    // hanging indent of 360 twips becomes -18 points. When both are present the hanging one wins,
    // even if it is zero.
    if (auto h = len_attr(ind, w::kHanging, doc::kTwipsPerPoint))
        p.indentFirst = -*h;
    else if (auto f = len_attr(ind, w::kFirstLine, doc::kTwipsPerPoint))
        p.indentFirst = *f;
    auto chars = [&](std::string_view a) -> std::optional<float> {
        auto v = int_attr(ind, a);
        if (!v)
            return std::nullopt;
        // The attribute counts hundredths of a character, so 200 becomes 2.0. The clamp is done on
        // the integer, before the conversion to float, and limits the result to 1584 characters
        // either way.
        return static_cast<float>(std::clamp<std::int64_t>(*v, -158400, 158400)) / 100.0f;
    };
    auto chars2 = [&](std::string_view a, std::string_view b) {
        auto v = chars(a);
        return v ? v : chars(b);
    };
    if (auto v = chars2(w::kLeftChars, w::kStartChars))
        p.indentLeftChars = *v;
    if (auto v = chars2(w::kRightChars, w::kEndChars))
        p.indentRightChars = *v;
    auto h = chars(w::kHangingChars);
    auto f = chars(w::kFirstLineChars);
    // Unlike the twips form above, a zero hanging value yields to a first-line value: hangingChars
    // 0 with firstLineChars 200 gives 2.0, while hangingChars 100 with the same first line gives
    // -1.0.
    if (h && (*h != 0 || !f))
        p.indentFirstChars = -*h;
    else if (f)
        p.indentFirstChars = *f;
}

// The match is case-sensitive after trimming, and any other text counts as off. The callers run
// this when the attribute is present, so "0" records an explicit false rather than leaving the
// field unset.
bool auto_spacing_on(std::string_view v)
{
    v = base::trim_whitespace(v);
    return v == "true" || v == "on" || v == "1";
}

// Space before and after is stored ahead of the line rule because the early returns below end the
// function when w:line is missing or unreadable.
void read_spacing(const XmlNode& sp, doc::ParaProps& p)
{
    // Negative space is raised to zero, not turned positive as a negative line height is below.
    if (auto v = len_attr(sp, w::kBefore, doc::kTwipsPerPoint))
        p.spaceBefore = std::max(*v, 0.0f);
    if (auto v = len_attr(sp, w::kAfter, doc::kTwipsPerPoint))
        p.spaceAfter = std::max(*v, 0.0f);
    if (auto v = sp.attr(w::kBeforeAutospacing))
        p.spaceBeforeAuto = auto_spacing_on(*v);
    if (auto v = sp.attr(w::kAfterAutospacing))
        p.spaceAfterAuto = auto_spacing_on(*v);
    auto line_text = sp.attr(w::kLine);
    if (!line_text)
        return;
    // The unit of w:line depends on this rule, so it has to be known before the number is
    // converted. A missing rule, or one that is not recognised, takes the multiple path at the
    // end.
    std::string_view rule = sp.attr(w::kLineRule).value_or("auto");
    if (rule == "atLeast" || rule == "exact") {
        auto v = attr_f64(*line_text, doc::kTwipsPerPoint);
        if (!v)
            return;
        // The sign is dropped, so an exact height of -240 twips is kept as 12 points.
        p.lineSpacing = doc::LineSpacing{rule == "exact" ? doc::LineRule::Exactly : doc::LineRule::AtLeast, std::fabs(*v)};
        return;
    }
    auto v = attr_f64(*line_text, 240);
    if (!v)
        return;
    // Here the value is in 240ths of a line: 360 gives a multiple of 1.5. The lower bound keeps a
    // line value of 0 from producing lines of no height.
    p.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, clampf(std::fabs(*v), 0.06f, 132.0f)};
}

void read_num_pr(const XmlNode& numpr, doc::ParaProps& p)
{
    std::optional<std::int64_t> num, level;
    if (const XmlNode* n = numpr.child(w::kNumId))
        num = int_attr(*n, w::kVal);
    if (const XmlNode* l = numpr.child(w::kIlvl))
        level = int_attr(*l, w::kVal);
    // With neither number readable the field is left alone, so an empty w:numPr does not look like
    // a reference to list 0.
    if (!num && !level)
        return;
    doc::NumRef ref;
    // The clamp comes before the narrowing cast, since a negative numId would otherwise wrap to a
    // huge one; -1 becomes 0.
    ref.num = num ? static_cast<std::uint32_t>(std::clamp<std::int64_t>(*num, 0, kLevelOnlyNum)) : kLevelOnlyNum;
    // Levels run from 0 to 8, so an ilvl of 12 becomes 8. A missing level means the first one.
    ref.level = level ? static_cast<std::uint8_t>(std::clamp<std::int64_t>(*level, 0, 8)) : 0;
    p.numbering = ref;
}

// Returns the matching entry of the list, or the fallback, and never a view of the attribute
// itself. The callers pass literals, so the result does not depend on the XML staying alive. The
// comparison is exact, including case.
std::string_view one_of(std::optional<std::string_view> v, std::initializer_list<std::string_view> allowed,
                        std::string_view fallback)
{
    if (v)
        for (auto a : allowed)
            if (a == *v)
                return a;
    return fallback;
}

// A w:framePr describes either a drop cap or a positioned text frame, and this sets one of the
// two: the drop cap branch returns before a frame is built.
void read_frame_pr(const XmlNode& fp, doc::ParaProps& p)
{
    auto drop = fp.attr(w::kDropCap);
    if (drop && (*drop == "drop" || *drop == "margin")) {
        auto lines = int_attr(fp, w::kLines);
        // The line count is held to 1 to 10, and 3 is used when the attribute is missing or not a
        // number.
        p.dropCap = static_cast<std::uint8_t>(lines ? std::clamp<std::int64_t>(*lines, 1, 10) : 3);
        return;
    }
    doc::TextFrame f;
    if (auto w = len_attr(fp, w::kW, doc::kTwipsPerPoint)) {
        // A width that is zero or negative leaves f.w at its default.
        float v = clampf(*w, -doc::kMaxLength, doc::kMaxLength);
        if (v > 0)
            f.w = v;
    }
    if (auto h = len_attr(fp, w::kH, doc::kTwipsPerPoint)) {
        // The height is taken by magnitude, unlike the width, so -400 twips gives 20 points. Zero
        // still leaves f.h at its default.
        float v = std::min(std::fabs(*h), doc::kMaxLength);
        if (v > 0)
            f.h = v;
    }
    f.hExact = fp.attr(w::kHRule) == std::optional<std::string_view>("exact");
    f.x = clampf(len_attr(fp, w::kX, doc::kTwipsPerPoint).value_or(0), -doc::kMaxLength, doc::kMaxLength);
    f.y = clampf(len_attr(fp, w::kY, doc::kTwipsPerPoint).value_or(0), -doc::kMaxLength, doc::kMaxLength);
    // The empty fallback means no recognised alignment. The field is then not assigned, and the x
    // offset read above remains the stated position.
    auto xa = one_of(fp.attr(w::kXAlign), {"left", "right", "center", "inside", "outside"}, "");
    if (!xa.empty())
        f.xAlign = xa;
    auto ya = one_of(fp.attr(w::kYAlign), {"top", "center", "bottom", "inside", "outside"}, "");
    if (!ya.empty())
        f.yAlign = ya;
    f.hAnchor = one_of(fp.attr(w::kHAnchor), {"margin", "text", "page"}, "page");
    f.vAnchor = one_of(fp.attr(w::kVAnchor), {"margin", "text", "page"}, "page");
    f.wrap = one_of(fp.attr(w::kWrap), {"auto", "none", "tight", "around", "through", "notBeside"}, "auto");
    // The inner clamp bounds the top of the range and the outer max lifts negative distances to
    // zero.
    f.hSpace = std::max(0.0f, clampf(len_attr(fp, w::kHSpace, doc::kTwipsPerPoint).value_or(0), -doc::kMaxLength, doc::kMaxLength));
    f.vSpace = std::max(0.0f, clampf(len_attr(fp, w::kVSpace, doc::kTwipsPerPoint).value_or(0), -doc::kMaxLength, doc::kMaxLength));
    p.frame = std::move(f);
}


// The font attributes of w:rFonts, in the order a font source keeps them.
enum FontAttr : std::size_t { kAscii, kHAnsi, kCs, kEastAsia, kAsciiTheme, kHAnsiTheme, kCsTheme, kEastAsiaTheme, kHint };
// Indexed by FontAttr, so the two lists must keep the same order. The names carry the
// two-character prefix "w:", which font_attrs strips when it compares local names.
constexpr std::array<std::string_view, 9> kFontAttrNames = {w::kAscii,      w::kHAnsi,      w::kCs,
                                                            w::kEastAsia,   w::kAsciiTheme, w::kHAnsiTheme,
                                                            w::kCstheme,    w::kEastAsiaTheme, w::kHint};

// Every run carries w:rFonts and the reader asks it for nine names: one pass over its attributes
// finds them all, under XmlNode::attr's rule (the exact name first, failing that the bare local name).
std::array<std::optional<std::string_view>, 9> font_attrs(const XmlNode& fonts)
{
    // Prefixed and bare matches are gathered apart, so the preference for the prefixed name holds
    // whichever comes first in the element. The views point into the element's attributes and are
    // valid while those are unchanged.
    std::array<std::optional<std::string_view>, 9> exact;
    std::array<std::optional<std::string_view>, 9> bare;
    // The names differ in length but for two pairs, so the length picks the one name to compare.
    auto index_of = [](std::string_view local) -> std::optional<std::size_t> {
        std::size_t i = 0;
        switch (local.size()) {
        case 2: i = kCs; break;
        case 4: i = kHint; break;
        // Lengths 5 and 10 are the two shared ones: "ascii" and "hAnsi", "asciiTheme" and
        // "hAnsiTheme". The first letter separates each pair.
        case 5: i = local[0] == 'a' ? kAscii : kHAnsi; break;
        case 7: i = kCsTheme; break;
        case 8: i = kEastAsia; break;
        case 10: i = local[0] == 'a' ? kAsciiTheme : kHAnsiTheme; break;
        case 13: i = kEastAsiaTheme; break;
        default: return std::nullopt;
        }
        // The length only proposes a candidate; this comparison rejects an unrelated attribute
        // that happens to be as long.
        if (kFontAttrNames[i].substr(2) != local)
            return std::nullopt;
        return i;
    };
    for (const auto& [key, value] : fonts.attrs) {
        std::string_view k = key;
        const bool prefixed = k.starts_with(w::kPrefix);
        // An attribute of another namespace is skipped, so its local name cannot be taken for a
        // font attribute.
        if (!prefixed && k.find(':') != std::string_view::npos)
            continue;
        const auto i = index_of(prefixed ? k.substr(2) : k);
        if (!i)
            continue;
        auto& slot = prefixed ? exact[*i] : bare[*i];
        // The first occurrence is kept if a name turns up twice.
        if (!slot)
            slot = value;
    }
    for (std::size_t i = 0; i < exact.size(); ++i)
        if (!exact[i])
            exact[i] = bare[i];
    return exact;
}

// The shared name of a font, made once per font the document names.
doc::OptStr font_name(const ReaderContext& ctx, std::string_view name)
{
    constexpr std::size_t kMaxKeptFontNames = 64;
    for (const doc::OptStr& known : ctx.fontNames)
        if (known.view() == name)
            return known;
    doc::OptStr made(name);
    // Once 64 names are cached, further fonts still get a name, but each use makes a new one. The
    // cap also bounds the linear search above.
    if (ctx.fontNames.size() < kMaxKeptFontNames)
        ctx.fontNames.push_back(made);
    return made;
}

// Assigns the three font fields outright: a script for which no usable name is found ends up
// empty, even if an earlier w:rFonts had set it. The attributes themselves are kept as well when
// they refer to the theme.
void read_fonts(const ReaderContext& ctx, const XmlNode& fonts, doc::CharProps& c)
{
    const auto attrs = font_attrs(fonts);
    // Fonts are looked at as views into the context and the element, and only the chosen one made.
    auto usable = [](std::string_view font) -> std::optional<std::string_view> {
        if (font.empty() || font.size() > 255)
            return std::nullopt;
        return font;
    };
    auto theme_font = [&](FontAttr which) -> std::optional<std::string_view> {
        const auto& v = attrs[which];
        if (!v)
            return std::nullopt;
        // An empty theme slot counts as no font, which lets the caller fall back to the plain
        // attribute.
        return usable(ctx.themeFonts[static_cast<std::size_t>(theme_font_slot(*v))]);
    };
    auto plain_font = [&](FontAttr which) -> std::optional<std::string_view> {
        const auto& v = attrs[which];
        if (!v)
            return std::nullopt;
        // A plain attribute can hold a theme reference such as "+mn-lt" in place of a font name,
        // so it goes through the context before its length is checked.
        return usable(theme_font_reference(ctx, *v));
    };
    // For the main font the order is asciiTheme, ascii, hAnsiTheme, hAnsi, stopping at the first
    // usable name. The complex-script or East Asian font is borrowed only after these fail and
    // only if the hint asks for it.
    std::optional<std::string_view> font = theme_font(kAsciiTheme);
    if (!font)
        font = plain_font(kAscii);
    if (!font)
        font = theme_font(kHAnsiTheme);
    if (!font)
        font = plain_font(kHAnsi);
    if (!font) {
        const auto& hint = attrs[kHint];
        if (hint == std::optional<std::string_view>("cs"))
            font = plain_font(kCs);
        else if (hint == std::optional<std::string_view>("eastAsia"))
            font = plain_font(kEastAsia);
    }
    c.font = font ? font_name(ctx, *font) : doc::OptStr();
    auto cs = theme_font(kCsTheme);
    if (!cs)
        cs = plain_font(kCs);
    c.fontCs = cs ? font_name(ctx, *cs) : doc::OptStr();
    auto ea = theme_font(kEastAsiaTheme);
    if (!ea)
        ea = plain_font(kEastAsia);
    c.fontEa = ea ? font_name(ctx, *ea) : doc::OptStr();

    // Kept in the order of the names above, as collect_font_attr would give them one by one.
    static constexpr std::array<FontAttr, 9> kKeptOrder = {kAscii,      kHAnsi,      kCs,       kEastAsia, kAsciiTheme,
                                                           kHAnsiTheme, kCsTheme,    kEastAsiaTheme, kHint};
    // Decides whether the original attributes are worth keeping: plain names are already held by
    // the three fields, but a theme reference is lost once it is resolved to a font name.
    bool themed = false;
    std::size_t kept = 0;
    for (auto which : kKeptOrder) {
        const auto& v = attrs[which];
        if (!v || v->empty() || v->size() > 255)
            continue;
        ++kept;
        if (which == kAsciiTheme || which == kHAnsiTheme || which == kEastAsiaTheme || which == kCsTheme)
            themed = true;
        static constexpr std::array<std::string_view, 6> kRefs = {"+mn-lt", "+mj-lt", "+mn-cs",
                                                                  "+mj-cs", "+mn-ea", "+mj-ea"};
        // Catches a theme reference written in a plain attribute, such as ascii="+mj-lt", which
        // the test on attribute names misses.
        if (std::find(kRefs.begin(), kRefs.end(), *v) != kRefs.end())
            themed = true;
    }
    if (!themed)
        return;
    doc::FontSource source;
    source.attrs.reserve(kept);
    for (auto which : kKeptOrder) {
        const auto& v = attrs[which];
        // Must apply the same conditions as the counting loop above, because that count sized the
        // reservation.
        if (v && !v->empty() && v->size() <= 255)
            source.attrs.emplace_back(std::string(kFontAttrNames[which]), std::string(*v));
    }
    source.font = c.font;
    source.fontCs = c.fontCs;
    source.fontEa = c.fontEa;
    c.fontSource = std::move(source);
}

void read_color(const ReaderContext& ctx, const XmlNode& el, doc::CharProps& c)
{
    // A theme colour that resolves wins over w:val; one that does not resolve falls through to it.
    if (auto theme = resolve_theme_color(ctx, el, w::kThemeColor, w::kThemeTint, w::kThemeShade)) {
        c.color = doc::Color::rgb(*theme);
        return;
    }
    auto val = el.attr(w::kVal);
    if (!val)
        return;
    if (base::equals_ignore_ascii_case(*val, "auto")) {
        c.color = doc::Color::automatic();
        return;
    }
    // A value that does not parse leaves the colour as it was instead of clearing it.
    if (auto rgb = doc::parse_color(*val))
        c.color = doc::Color::rgb(*rgb);
}

}

// Returns owned copies, so the pair may outlive the element. Empty values and values over 255
// bytes are refused, the same limits read_fonts applies to the attributes it keeps.
std::optional<std::pair<std::string, std::string>> collect_font_attr(const XmlNode& fonts, std::string_view name)
{
    auto v = fonts.attr(name);
    if (!v || v->empty() || v->size() > 255)
        return std::nullopt;
    return std::pair<std::string, std::string>(std::string(name), std::string(*v));
}

// Elements with names not listed here are passed over. The result starts from defaults, with
// nothing inherited from a style: w:pStyle is only resolved to an id.
ParaAndMark read_para_props(const ReaderContext& ctx, const XmlNode& ppr)
{
    ParaAndMark out;
    doc::ParaProps& p = out.props;
    for (const XmlChild& child : ppr.children) {
        const XmlNode* el = child.element();
        if (!el)
            continue;
        const std::string_view n = el->name;
        // An empty or missing style id clears the style, so it undoes an earlier w:pStyle.
        if (n == w::kPStyle) {
            auto v = el->attr(w::kVal);
            if (v && !v->empty())
                p.style = lookup_style_id(ctx, *v);
            else
                p.style.reset();
        } else if (n == w::kKeepNext) {
            p.keepNext = attr_on_off(*el);
        } else if (n == w::kKeepLines) {
            p.keepLines = attr_on_off(*el);
        } else if (n == w::kPageBreakBefore) {
            p.pageBreakBefore = attr_on_off(*el);
        } else if (n == w::kWidowControl) {
            p.widowControl = attr_on_off(*el);
        } else if (n == w::kContextualSpacing) {
            p.contextualSpacing = attr_on_off(*el);
        } else if (n == w::kMirrorIndents) {
            p.mirrorIndents = attr_on_off(*el);
        } else if (n == w::kSuppressAutoHyphens) {
            p.suppressHyphens = attr_on_off(*el);
        } else if (n == w::kSuppressLineNumbers) {
            p.suppressLineNumbers = attr_on_off(*el);
        } else if (n == w::kBidi) {
            p.bidi = attr_on_off(*el);
        } else if (n == w::kKinsoku) {
            p.kinsoku = attr_on_off(*el);
        } else if (n == w::kWordWrap) {
            p.wordWrap = attr_on_off(*el);
        } else if (n == w::kOverflowPunct) {
            p.overflowPunct = attr_on_off(*el);
        } else if (n == w::kTopLinePunct) {
            p.topLinePunct = attr_on_off(*el);
        } else if (n == w::kAutoSpaceDE) {
            p.autoSpaceDE = attr_on_off(*el);
        } else if (n == w::kAutoSpaceDN) {
            p.autoSpaceDN = attr_on_off(*el);
        } else if (n == w::kSnapToGrid) {
            p.snapToGrid = attr_on_off(*el);
        } else if (n == w::kJc) {
            if (auto v = el->attr(w::kVal))
                p.align = parse_jc(*v);
        } else if (n == w::kShd) {
            p.shading = read_shading(ctx, *el);
        } else if (n == w::kInd) {
            read_ind(*el, p);
        } else if (n == w::kSpacing) {
            read_spacing(*el, p);
        } else if (n == w::kTabs) {
            std::vector<doc::TabStop> tabs;
            std::size_t seen = 0;
            for (const XmlChild& t : el->children) {
                const XmlNode* tab = t.element();
                if (!tab || tab->name != w::kTab)
                    continue;
                // The count goes up before the stop is read, so a w:tab without a usable position
                // still uses up one of the 64 places.
                if (seen++ >= kMaxTabStops)
                    break;
                if (auto stop = read_tab_stop(*tab))
                    tabs.push_back(*stop);
            }
            // The list is replaced as a whole, so a second w:tabs does not add to the first.
            p.tabs = std::move(tabs);
        } else if (n == w::kNumPr) {
            read_num_pr(*el, p);
        } else if (n == w::kOutlineLvl) {
            // Clamped to 0 to 9 before the narrowing cast, so 300 becomes 9 and does not wrap to
            // 44.
            if (auto v = int_attr(*el, w::kVal))
                p.outlineLevel = static_cast<std::uint8_t>(std::clamp<std::int64_t>(*v, 0, 9));
        } else if (n == w::kPBdr) {
            p.borders = read_borders(*el);
        } else if (n == w::kFramePr) {
            read_frame_pr(*el, p);
        } else if (n == w::kRPr) {
            out.mark = read_props(ctx, *el);
        }
    }
    return out;
}

namespace {

// The run properties the reader knows, so that each child of every w:rPr costs one look-up
// instead of a walk down a chain of name comparisons.
enum class RunProp : std::uint8_t {
    // Other is the answer for a name missing from the look-up table; read_props still examines
    // those for the w14 prefix.
    Other, RStyle, RFonts, Color, Sz, SzCs, Kern, Spacing, Position, W, Highlight, U, VertAlign, Lang, Bdr, Shd,
    OnOff
};

// An entry with OnOff must also carry a flag, because read_props dereferences the member pointer
// without a check.
struct RunPropName {
    RunProp prop;
    std::optional<bool> doc::CharProps::*flag = nullptr;  // for the on/off properties
};

// The returned reference is to static storage, so callers may hold it. The result for an unknown
// name is an entry with RunProp::Other, not an error.
const RunPropName& run_prop_of(std::string_view name)
{
    using C = doc::CharProps;
    // Names are stored without "w:" and must begin with a lower-case letter and stay shorter than
    // kLengths, since both feed the bucket index. To support another on/off property, add a row
    // here and raise the array size; read_props needs no new case.
    static constexpr std::array<std::pair<std::string_view, RunPropName>, 31> kTable = {{
        {"rStyle", {RunProp::RStyle}},       {"rFonts", {RunProp::RFonts}},
        {"b", {RunProp::OnOff, &C::bold}},   {"bCs", {RunProp::OnOff, &C::boldCs}},
        {"i", {RunProp::OnOff, &C::italic}}, {"iCs", {RunProp::OnOff, &C::italicCs}},
        {"caps", {RunProp::OnOff, &C::caps}}, {"smallCaps", {RunProp::OnOff, &C::smallCaps}},
        {"strike", {RunProp::OnOff, &C::strike}}, {"dstrike", {RunProp::OnOff, &C::doubleStrike}},
        {"outline", {RunProp::OnOff, &C::outline}}, {"shadow", {RunProp::OnOff, &C::shadow}},
        {"emboss", {RunProp::OnOff, &C::emboss}}, {"imprint", {RunProp::OnOff, &C::engrave}},
        {"noProof", {RunProp::OnOff, &C::noProof}}, {"vanish", {RunProp::OnOff, &C::hidden}},
        {"rtl", {RunProp::OnOff, &C::rtl}},   {"cs", {RunProp::OnOff, &C::cs}},
        {"color", {RunProp::Color}},         {"sz", {RunProp::Sz}},
        {"szCs", {RunProp::SzCs}},           {"kern", {RunProp::Kern}},
        {"spacing", {RunProp::Spacing}},     {"position", {RunProp::Position}},
        {"w", {RunProp::W}},                 {"highlight", {RunProp::Highlight}},
        {"u", {RunProp::U}},                 {"vertAlign", {RunProp::VertAlign}},
        {"lang", {RunProp::Lang}},           {"bdr", {RunProp::Bdr}},
        {"shd", {RunProp::Shd}},
    }};
    // Each child of every w:rPr is looked up, so the names are bucketed by their length and first
    // letter once and a look-up compares only the few that share both.
    constexpr std::size_t kLengths = 10;
    // A bucket holds up to four table indices. As the buckets are filled in a constant expression,
    // a fifth name of the same length and first letter would stop the build rather than overflow
    // at run time.
    struct Buckets {
        std::array<std::array<std::uint8_t, 4>, kLengths * 26> slots{};
        std::array<std::uint8_t, kLengths * 26> counts{};
    };
    static constexpr Buckets kBuckets = [] {
        Buckets b;
        for (std::size_t i = 0; i < kTable.size(); ++i) {
            const std::string_view local = kTable[i].first;
            // The index is length times 26 plus the letter's position: "sz" lands at 2 * 26 + 18 =
            // 70, while "bCs" and "bdr" share 3 * 26 + 1 = 79.
            const std::size_t at = local.size() * 26 + static_cast<std::size_t>(local[0] - 'a');
            b.slots[at][b.counts[at]++] = static_cast<std::uint8_t>(i);
        }
        return b;
    }();
    static constexpr RunPropName other{RunProp::Other};
    // These tests keep the index below inside the arrays. The size check comes first because the
    // subtraction and the character reads rely on at least three characters. A name such as
    // "w14:glow" fails at its second character and is reported as Other.
    if (name.size() < 3 || name.size() - 2 >= kLengths || name[0] != 'w' || name[1] != ':' || name[2] < 'a' ||
        name[2] > 'z')
        return other;
    const std::string_view local = name.substr(2);
    const std::size_t at = local.size() * 26 + static_cast<std::size_t>(local[0] - 'a');
    for (std::size_t k = 0; k < kBuckets.counts[at]; ++k) {
        const auto& entry = kTable[kBuckets.slots[at][k]];
        if (entry.first == local)
            return entry.second;
    }
    return other;
}

}

// Starts from an empty CharProps and reads direct formatting only, without merging in the style it
// names. read_para_props also calls it for the paragraph mark.
doc::CharProps read_props(const ReaderContext& ctx, const XmlNode& rpr)
{
    doc::CharProps c;
    for (const XmlChild& child : rpr.children) {
        const XmlNode* el = child.element();
        if (!el)
            continue;
        const std::string_view n = el->name;
        const RunPropName& known = run_prop_of(n);
        switch (known.prop) {
        case RunProp::OnOff:
            // One case serves each on/off property, because the table entry names the member to
            // set.
            c.*known.flag = attr_on_off(*el);
            break;
        case RunProp::RStyle: {
            auto v = el->attr(w::kVal);
            if (v && !v->empty())
                c.style = lookup_style_id(ctx, *v);
            else
                c.style.reset();
            break;
        }
        case RunProp::RFonts:
            read_fonts(ctx, *el, c);
            break;
        case RunProp::Color:
            read_color(ctx, *el, c);
            break;
        // Sizes are in half-points, so 24 gives 12 points. Zero, negative or unreadable values
        // leave the size unset, and being assigned either way they also cancel an earlier element.
        case RunProp::Sz:
        case RunProp::SzCs: {
            auto v = len_attr(*el, w::kVal, 2);
            std::optional<float> size;
            if (v && *v > 0)
                size = clampf(*v, 1, doc::kMaxFontSize);
            (known.prop == RunProp::Sz ? c.size : c.sizeCs) = size;
            break;
        }
        case RunProp::Kern: {
            // Zero is kept as a real value here, unlike a font size of zero, and a negative one is
            // raised to it.
            auto v = len_attr(*el, w::kVal, 2);
            c.kern = v ? std::optional<float>(clampf(*v, 0, doc::kMaxFontSize)) : std::nullopt;
            break;
        }
        case RunProp::Spacing: {
            auto v = len_attr(*el, w::kVal, doc::kTwipsPerPoint);
            c.spacing = v ? std::optional<float>(clampf(*v, -doc::kMaxLength, doc::kMaxLength)) : std::nullopt;
            break;
        }
        case RunProp::Position: {
            auto v = len_attr(*el, w::kVal, 2);
            c.position = v ? std::optional<float>(clampf(*v, -doc::kMaxLength, doc::kMaxLength)) : std::nullopt;
            break;
        }
        case RunProp::W: {
            std::optional<float> scale;
            if (auto raw = el->attr(w::kVal)) {
                std::string_view t = *raw;
                // The scale may be written with or without a percent sign: "150%" and "150" both
                // give 150. The sign is removed before parsing, and the result is held to 1 to
                // 600.
                while (!t.empty() && t.back() == '%')
                    t.remove_suffix(1);
                if (auto v = attr_f64(t, 1))
                    scale = clampf(*v, 1, 600);
            }
            c.scale = scale;
            break;
        }
        case RunProp::Highlight:
            if (auto v = el->attr(w::kVal))
                c.highlight = parse_highlight_name(*v);
            break;
        case RunProp::U: {
            auto v = el->attr(w::kVal);
            // A w:u without w:val counts as a single underline, so an element that only carries a
            // colour still underlines.
            c.underline = v ? parse_underline_name(*v) : doc::UnderlineKind::Single;
            // The theme colour is preferred, then w:color. With neither present the colour is
            // reset, so it cannot linger from an earlier w:u.
            if (auto theme = resolve_theme_color(ctx, *el, w::kThemeColor, w::kThemeTint, w::kThemeShade))
                c.underlineColor = *theme;
            else if (auto col = el->attr(w::kColor))
                c.underlineColor = doc::parse_color(*col);
            else
                c.underlineColor.reset();
            break;
        }
        case RunProp::VertAlign:
            if (auto v = el->attr(w::kVal))
                c.vertAlign = parse_vert_align(*v);
            break;
        case RunProp::Lang: {
            // A tag that is empty or longer than 63 bytes is dropped rather than shortened, since
            // a cut tag could name another language.
            auto keep = [](std::optional<std::string_view> v) {
                return v && !v->empty() && v->size() <= 63 ? doc::OptStr(*v) : doc::OptStr();
            };
            c.lang = keep(el->attr(w::kVal));
            c.langBidi = keep(el->attr(w::kBidi));
            break;
        }
        case RunProp::Bdr:
            c.border = read_border(*el);
            break;
        case RunProp::Shd:
            c.shading = read_shading(ctx, *el);
            break;
        case RunProp::Other:
            if (n.starts_with("w14:")) {
                // Set only once an effect was read, so a run with only unknown w14 markup compares
                // equal to a plain one.
                doc::TextEffects effects = c.textEffects ? *c.textEffects : doc::TextEffects{};
                // The effects passed in start from those that earlier w14 siblings left, so
                // several effect elements gather in one TextEffects.
                read_w14_effect(*el, ctx.themeColors, effects);
                if (effects == doc::TextEffects{})
                    c.textEffects.reset();
                else
                    c.textEffects = std::move(effects);
            }
            break;
        }
    }
    return c;
}

// Reduces a shading pattern to one colour. The order is the theme fill, then the plain fill, and
// for a solid pattern without a usable fill the theme colour and last w:color. Other patterns have
// their foreground ignored, so a 50 percent pattern with no fill gives no shading.
std::optional<doc::Rgb> read_shading(const ReaderContext& ctx, const XmlNode& shd)
{
    if (auto theme = resolve_theme_color(ctx, shd, w::kThemeFill, w::kThemeFillTint, w::kThemeFillShade))
        return theme;
    bool solid = shd.attr(w::kVal) == std::optional<std::string_view>("solid");
    auto fill = shd.attr(w::kFill);
    std::optional<doc::Rgb> fill_rgb = fill ? doc::parse_color(*fill) : std::nullopt;
    // In a solid pattern the foreground covers the area, so it can stand in for the fill: val
    // "solid", no fill and color "FF0000" gives red. A fill that parses still takes precedence.
    if (solid && !fill_rgb)
        if (auto theme = resolve_theme_color(ctx, shd, w::kThemeColor, w::kThemeTint, w::kThemeShade))
            return theme;
    if (fill_rgb)
        return fill_rgb;
    if (solid)
        if (auto col = shd.attr(w::kColor))
            return doc::parse_color(*col);
    return std::nullopt;
}

doc::Border read_border(const XmlNode& element)
{
    doc::Border b;
    b.style = parse_border_style(element.attr(w::kVal).value_or("single"));
    // Widths are in eighths of a point: 4 gives 0.5, which is also the width used when w:sz is
    // missing, and anything above 96 is held at 12 points.
    b.width = clampf(len_attr(element, w::kSz, 8).value_or(0.5f), 0, 12);
    if (auto c = element.attr(w::kColor))
        b.color = doc::parse_color(*c);
    b.space = clampf(len_attr(element, w::kSpace, 1).value_or(0), 0, 31);
    return b;
}

// Children are matched by local name, whatever their prefix. Logical and physical sides share a
// field, as do "between" and "insideH", so if both spellings occur the later one wins.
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

// "start" and unknown words fall through to Left. "end" is Right regardless of the paragraph's
// direction, which is not known here, and the kashida variants are reduced to plain justification.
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

// A stop without a readable position is refused, as the position has no sensible default, while a
// missing alignment or leader is read as "left" or "none". The position is not clamped here and
// may be negative.
std::optional<doc::TabStop> read_tab_stop(const XmlNode& tab)
{
    auto pos = len_attr(tab, w::kPos, doc::kTwipsPerPoint);
    if (!pos)
        return std::nullopt;
    doc::TabStop stop;
    stop.pos = *pos;
    stop.align = parse_tab_align(tab.attr(w::kVal).value_or("left"));
    stop.leader = parse_tab_leader(tab.attr(w::kLeader).value_or("none"));
    return stop;
}

}
