/*
 * Turns the Office Math markup of a formula into a tree of doc::MNode values. read_math walks the
 * children of the formula element and hands them to read_math_element, which picks the node by
 * element name and reads its arguments through named and listed; these come back to
 * read_math_element for nested content. The depth passed along that loop bounds the recursion, and
 * content beyond the limit is dropped while the structure around it stays. Missing or unreadable
 * properties fall back to defaults, so reading reports no errors. omath_para_jc and
 * hoist_math_color work apart from the walk, on a paragraph's alignment and on the colours of a
 * finished tree.
 */
#include "docx/math/read_math.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"
#include "doc/text/char_class.h"
#include "doc/props/prop_values.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

namespace calvera::docx {

namespace {

using doc::MList;
using doc::MNode;
using doc::MRun;

// Lies above the last Unicode code point, 0x10FFFF, so it cannot be mistaken for a real character.
constexpr char32_t kNoChar = 0xFFFFFFFF;

// A property element without a value is on, and so is a value not listed here.
bool math_on_off(const XmlNode& el)
{
    auto v = el.attr("m:val");
    if (!v)
        return true;
    auto t = base::trim_whitespace(*v);
    return !(t == "0" || t == "off" || t == "false" || t == "False" || t == "FALSE");
}

// An absent property is off. Properties that are on by default, such as the delimiters' m:grow and
// the phantom's m:show, are therefore tested by hand in read_math_element.
bool flag(const XmlNode* pr, std::string_view name)
{
    if (!pr)
        return false;
    const XmlNode* el = pr->child(name);
    return el && math_on_off(*el);
}

// Gives nothing alike for a missing property block, a missing element and a missing value, so
// callers can chain it on child() without a null test.
std::optional<std::string_view> val(const XmlNode* pr, std::string_view name)
{
    if (!pr)
        return std::nullopt;
    const XmlNode* el = pr->child(name);
    return el ? el->attr("m:val") : std::nullopt;
}

// The first character of the property's value: `absent` without the element, "no character"
// when the value is missing or empty.
char32_t char_prop(const XmlNode* pr, std::string_view name, char32_t absent)
{
    const XmlNode* el = pr ? pr->child(name) : nullptr;
    if (!el)
        return absent;
    auto v = el->attr("m:val");
    if (!v || v->empty())
        return kNoChar;
    return base::utf8::decode(*v, 0).scalar;
}

// A character property where "no character" cannot be represented: the default stands in.
char32_t char_prop_or(const XmlNode* pr, std::string_view name, char32_t fallback)
{
    char32_t c = char_prop(pr, name, fallback);
    return c == kNoChar ? fallback : c;
}

// Turns the marker into an empty optional, for the delimiter characters that may really be absent.
std::optional<char32_t> optional_char(char32_t c)
{
    if (c == kNoChar)
        return std::nullopt;
    return c;
}

// A missing argument or one too deep gives an empty list, so the structure keeps its slot. The
// depth is handed on as it is, because the caller has already added the levels.
MList read_argument_at(const XmlNode* arg, std::size_t depth)
{
    MList out;
    if (!arg || depth > kMaxMathDepth)
        return out;
    for (const XmlChild& c : arg->children)
        if (const XmlNode* el = c.element())
            read_math_element(*el, depth, out);
    return out;
}

// A named argument's children stand two levels below the structure.
MList named(const XmlNode& el, std::string_view name, std::size_t depth)
{
    return read_argument_at(el.child(name), depth + 2);
}

// Collects the direct children of the given name, one list for each, and keeps an empty child as
// an empty list. Other children do not count towards the limit.
std::vector<MList> listed(const XmlNode& el, std::string_view name, std::size_t depth, std::size_t limit = SIZE_MAX)
{
    std::vector<MList> out;
    for (const XmlChild& c : el.children) {
        const XmlNode* child = c.element();
        if (!child || child->name != name)
            continue;
        if (out.size() == limit)
            break;
        out.push_back(read_argument_at(child, depth + 1));
    }
    return out;
}

std::optional<std::uint32_t> parse_unsigned(std::string_view text)
{
    text = base::trim_whitespace(text);
    // from_chars takes no plus sign, so one is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be a number in range: "12" is read, while "12px", "-1" and 4294967296
    // give nothing.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

void read_w_rpr(const XmlNode& rpr, MRun& run)
{
    if (const XmlNode* sz = rpr.child(w::kSz))
        if (auto v = sz->attr(w::kVal)) {
            auto t = base::trim_whitespace(*v);
            float f = 0;
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), f);
            if (ec == std::errc() && end == t.data() + t.size()) {
                // The value counts half points, so 24 means 12 points. Results below 1 or above
                // the largest font size leave run.size untouched.
                f /= 2;
                if (std::isfinite(f) && f >= 1 && f <= doc::kMaxFontSize)
                    run.size = f;
            }
        }
    if (const XmlNode* color = rpr.child(w::kColor))
        if (auto v = color->attr(w::kVal))
            if (auto rgb = doc::parse_color(*v))
                run.color = *rgb;
    if (!run.nor)
        return;
    if (const XmlNode* fonts = rpr.child(w::kRFonts)) {
        auto f = fonts->attr(w::kAscii);
        if (!f)
            f = fonts->attr(w::kHAnsi);
        if (f)
            run.font = *f;
    }
    // The same rule as math_on_off, applied to the w: value attribute.
    auto on = [&](std::string_view name) {
        const XmlNode* el = rpr.child(name);
        auto v = el ? el->attr(w::kVal) : std::nullopt;
        if (!el)
            return false;
        if (!v)
            return true;
        auto t = base::trim_whitespace(*v);
        return !(t == "0" || t == "off" || t == "false" || t == "False" || t == "FALSE");
    };
    // With neither flag on, the style the run already has stays.
    bool b = on(w::kB);
    bool i = on(w::kI);
    if (b && i)
        run.sty = doc::MathSty::BoldItalic;
    else if (b)
        run.sty = doc::MathSty::Bold;
    else if (i)
        run.sty = doc::MathSty::Italic;
}

// Text and tabs are joined in the order they appear. `math_run` tells an m:r from a plain w:r,
// which has no math properties to read.
void read_run(const XmlNode& r, bool math_run, MList& out)
{
    MRun run;
    for (const XmlChild& c : r.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        if (el->name == "m:t" || el->name == w::kT)
            run.text += el->text();
        else if (el->name == w::kTab)
            run.text += '\t';
    }
    // A run without text leaves no node behind, even when it carries formatting.
    if (run.text.empty())
        return;
    if (math_run) {
        if (const XmlNode* mrpr = r.child("m:rPr")) {
            auto sty = val(mrpr, "m:sty");
            // A missing or unknown style matches none of these and leaves the run's default.
            if (sty == std::optional<std::string_view>("p"))
                run.sty = doc::MathSty::Plain;
            else if (sty == std::optional<std::string_view>("b"))
                run.sty = doc::MathSty::Bold;
            else if (sty == std::optional<std::string_view>("i"))
                run.sty = doc::MathSty::Italic;
            else if (sty == std::optional<std::string_view>("bi"))
                run.sty = doc::MathSty::BoldItalic;
            auto scr = val(mrpr, "m:scr").value_or("");
            if (scr == "script")
                run.scr = doc::MathScr::Script;
            else if (scr == "fraktur")
                run.scr = doc::MathScr::Fraktur;
            else if (scr == "double-struck")
                run.scr = doc::MathScr::DoubleStruck;
            else if (scr == "sans-serif")
                run.scr = doc::MathScr::SansSerif;
            else if (scr == "monospace")
                run.scr = doc::MathScr::Monospace;
            run.nor = flag(mrpr, "m:nor");
            run.lit = flag(mrpr, "m:lit");
            if (const XmlNode* brk = mrpr->child("m:brk")) {
                // A break without a readable alignment is stored as 0. The number is capped before
                // the cast, because 300 would otherwise wrap to 44 instead of becoming 255.
                std::uint32_t at = 0;
                if (auto v = brk->attr("m:alnAt"))
                    at = parse_unsigned(*v).value_or(0);
                run.brk = static_cast<std::uint8_t>(std::min<std::uint32_t>(at, 255));
            }
        }
    } else {
        // A word-processing run inside a formula is treated as upright normal text. Setting nor
        // here lets read_w_rpr take its font, bold and italic below.
        run.nor = true;
        run.sty = doc::MathSty::Plain;
    }
    // Comes after the math properties: it depends on run.nor, and for normal text its bold and
    // italic replace the style set from m:sty.
    if (const XmlNode* wrpr = r.child(w::kRPr))
        read_w_rpr(*wrpr, run);
    out.emplace_back(std::move(run));
}

// Column alignments come from the matrix properties and cells from the rows; the two are not
// matched against each other, so their numbers may differ.
MNode read_matrix(const XmlNode& m, std::size_t depth)
{
    MNode::Matrix matrix;
    if (const XmlNode* mpr = m.child("m:mPr"))
        if (const XmlNode* mcs = mpr->child("m:mcs"))
            for (const XmlChild& c : mcs->children) {
                const XmlNode* mc = c.element();
                if (!mc || mc->name != "m:mc")
                    continue;
                const XmlNode* mcpr = mc->child("m:mcPr");
                auto jc_val = val(mcpr, "m:mcJc").value_or("");
                doc::ColJc jc = jc_val == "right" ? doc::ColJc::Right
                                : jc_val == "left" ? doc::ColJc::Left
                                                   : doc::ColJc::Center;
                std::uint32_t count = 1;
                // One m:mc can stand for several columns: right with a count of 3, then left,
                // gives right, right, right, left. A count that is 0 or unreadable means one
                // column.
                if (auto v = val(mcpr, "m:count"))
                    count = parse_unsigned(*v).value_or(1);
                if (count == 0)
                    count = 1;
                // The second condition ends the loop at the column limit, however large the count
                // in the markup is.
                for (std::uint32_t k = 0; k < count && matrix.col_jc.size() < kMaxMatrixColumns; ++k)
                    matrix.col_jc.push_back(jc);
            }
    for (const XmlChild& c : m.children) {
        const XmlNode* mr = c.element();
        if (!mr || mr->name != "m:mr")
            continue;
        // Rows and cells past their limits are dropped, and what was read before them is kept.
        if (matrix.rows.size() == kMaxMatrixRows)
            break;
        matrix.rows.push_back(listed(*mr, "m:e", depth, kMaxMatrixColumns));
    }
    return MNode{std::move(matrix)};
}

// Calls f on the runs of the tree, going down through the child lists of the other nodes. Lists
// nested deeper than the bound are not visited.
template <typename F>
void for_each_run(MList& nodes, F&& f, std::size_t depth = 0)
{
    if (depth > kMaxMathDepth * 2 + 2)
        return;
    for (MNode& node : nodes) {
        if (auto* run = std::get_if<MRun>(&node.value)) {
            f(*run);
            continue;
        }
        // The number of child lists depends on the kind of node; the first null marks the end.
        for (std::size_t slot = 0;; ++slot) {
            MList* list = doc::math_child_list_mut(node, slot);
            if (!list)
                break;
            for_each_run(*list, f, depth + 1);
        }
    }
}

}

// Appends what the element yields to `out`. Wrappers such as a nested m:oMath or a content control
// add no node of their own, so their content lands in the same list. Names not handled here,
// property elements such as m:fPr among them, append nothing.
void read_math_element(const XmlNode& el, std::size_t depth, MList& out)
{
    const std::string_view n = el.name;
    if (n == "m:r" || n == w::kR) {
        read_run(el, n == "m:r", out);
    } else if (n == "m:oMath" || n == w::kIns || n == w::kMoveTo || n == w::kSmartTag || n == w::kCustomXml ||
               n == w::kSdt) {
        // Wrappers recurse directly and not through read_argument_at, so they need a depth test of
        // their own.
        if (depth > kMaxMathDepth)
            return;
        const XmlNode* parent = &el;
        if (n == w::kSdt) {
            // The content of a w:sdt stands one element further in; without that element it adds
            // nothing.
            parent = el.child(w::kSdtContent);
            if (!parent)
                return;
        }
        for (const XmlChild& c : parent->children)
            if (const XmlNode* child = c.element())
                read_math_element(*child, depth + 1, out);
    } else if (n == "m:f") {
        MNode::Frac f;
        auto type = val(el.child("m:fPr"), "m:type").value_or("");
        // An absent or unknown type gives the ordinary fraction with a bar.
        f.kind = type == "noBar" ? doc::FracKind::NoBar
                 : type == "skw" ? doc::FracKind::Skewed
                 : type == "lin" ? doc::FracKind::Linear
                                 : doc::FracKind::Bar;
        f.num = named(el, "m:num", depth);
        f.den = named(el, "m:den", depth);
        out.emplace_back(std::move(f));
    } else if (n == "m:sSup" || n == "m:sSub" || n == "m:sSubSup" || n == "m:sPre") {
        MNode::Script s;
        s.kind = n == "m:sSup"   ? doc::ScriptKind::Sup
                 : n == "m:sSub" ? doc::ScriptKind::Sub
                 : n == "m:sPre" ? doc::ScriptKind::Pre
                                 : doc::ScriptKind::SubSup;
        s.base = named(el, "m:e", depth);
        // The two tests skip the slot a lone superscript or subscript lacks; the other two kinds
        // fill both.
        if (n != "m:sSup")
            s.sub = named(el, "m:sub", depth);
        if (n != "m:sSub")
            s.sup = named(el, "m:sup", depth);
        out.emplace_back(std::move(s));
    } else if (n == "m:rad") {
        MNode::Rad r;
        // The degree is read even when it is hidden, so the flag and the content are both kept.
        r.deg_hide = flag(el.child("m:radPr"), "m:degHide");
        r.deg = named(el, "m:deg", depth);
        r.e = named(el, "m:e", depth);
        out.emplace_back(std::move(r));
    } else if (n == "m:nary") {
        MNode::Nary a;
        const XmlNode* pr = el.child("m:naryPr");
        // The integral sign stands in both when m:chr is absent and when it is empty.
        a.chr = char_prop_or(pr, "m:chr", 0x222B);
        // Without a known value lim_loc keeps its default, so a position stated in the markup is
        // told apart by being set here.
        auto loc = val(pr, "m:limLoc");
        if (loc == std::optional<std::string_view>("undOvr"))
            a.lim_loc = doc::LimLoc::UndOvr;
        else if (loc == std::optional<std::string_view>("subSup"))
            a.lim_loc = doc::LimLoc::SubSup;
        a.grow = flag(pr, "m:grow");
        a.sub_hide = flag(pr, "m:subHide");
        a.sup_hide = flag(pr, "m:supHide");
        a.sub = named(el, "m:sub", depth);
        a.sup = named(el, "m:sup", depth);
        a.e = named(el, "m:e", depth);
        out.emplace_back(std::move(a));
    } else if (n == "m:d") {
        MNode::Delim dl;
        const XmlNode* pr = el.child("m:dPr");
        // An absent property means the usual character, while a present but empty one means none.
        // A begChr of "{" with an empty endChr gives a brace on the left alone, as for a list of
        // cases.
        dl.beg = optional_char(char_prop(pr, "m:begChr", '('));
        dl.end = optional_char(char_prop(pr, "m:endChr", ')'));
        dl.sep = optional_char(char_prop(pr, "m:sepChr", '|'));
        const XmlNode* grow = pr ? pr->child("m:grow") : nullptr;
        // Growing is on unless switched off, which flag() could not express.
        dl.grow = !grow || math_on_off(*grow);
        dl.shp_match = val(pr, "m:shp") == std::optional<std::string_view>("match");
        dl.elems = listed(el, "m:e", depth);
        // Keeps at least one element, empty if need be, between the delimiters.
        if (dl.elems.empty())
            dl.elems.emplace_back();
        out.emplace_back(std::move(dl));
    } else if (n == "m:func") {
        MNode::Func f;
        f.name = named(el, "m:fName", depth);
        f.e = named(el, "m:e", depth);
        out.emplace_back(std::move(f));
    } else if (n == "m:limLow" || n == "m:limUpp") {
        MNode::Lim l;
        l.upper = n == "m:limUpp";
        l.e = named(el, "m:e", depth);
        l.lim = named(el, "m:lim", depth);
        out.emplace_back(std::move(l));
    } else if (n == "m:acc") {
        MNode::Acc a;
        // The default accent is the combining circumflex.
        a.chr = char_prop_or(el.child("m:accPr"), "m:chr", 0x0302);
        a.e = named(el, "m:e", depth);
        out.emplace_back(std::move(a));
    } else if (n == "m:bar") {
        MNode::Bar b;
        // The bar stands below unless the markup says "top".
        b.top = val(el.child("m:barPr"), "m:pos") == std::optional<std::string_view>("top");
        b.e = named(el, "m:e", depth);
        out.emplace_back(std::move(b));
    } else if (n == "m:box") {
        out.emplace_back(MNode::Boxed{named(el, "m:e", depth)});
    } else if (n == "m:borderBox") {
        MNode::BorderBox b;
        const XmlNode* pr = el.child("m:borderBoxPr");
        // The position in each list carries the meaning: top, bottom, left, right for the hidden
        // edges, then horizontal, vertical and the two diagonals for the strikes.
        b.hide = {flag(pr, "m:hideTop"), flag(pr, "m:hideBot"), flag(pr, "m:hideLeft"), flag(pr, "m:hideRight")};
        b.strike = {flag(pr, "m:strikeH"), flag(pr, "m:strikeV"), flag(pr, "m:strikeBLTR"), flag(pr, "m:strikeTLBR")};
        b.e = named(el, "m:e", depth);
        out.emplace_back(std::move(b));
    } else if (n == "m:groupChr") {
        MNode::GroupChr g;
        const XmlNode* pr = el.child("m:groupChrPr");
        // The default is the curly bracket for the bottom, which fits the default position below
        // set on the next line.
        g.chr = char_prop_or(pr, "m:chr", 0x23DF);
        g.top = val(pr, "m:pos") == std::optional<std::string_view>("top");
        g.e = named(el, "m:e", depth);
        out.emplace_back(std::move(g));
    } else if (n == "m:eqArr") {
        // No limit on the number of equations is passed, unlike for matrix rows.
        out.emplace_back(MNode::EqArr{listed(el, "m:e", depth)});
    } else if (n == "m:m") {
        out.push_back(read_matrix(el, depth));
    } else if (n == "m:phant") {
        MNode::Phant p;
        const XmlNode* pr = el.child("m:phantPr");
        const XmlNode* show = pr ? pr->child("m:show") : nullptr;
        // The content is shown unless m:show turns it off; the zero-size flags are off by default.
        p.show = !show || math_on_off(*show);
        p.zero_wid = flag(pr, "m:zeroWid");
        p.zero_asc = flag(pr, "m:zeroAsc");
        p.zero_desc = flag(pr, "m:zeroDesc");
        p.e = named(el, "m:e", depth);
        out.emplace_back(std::move(p));
    }
}

doc::Math read_math(const XmlNode& omath, std::optional<doc::MathJc> jc)
{
    doc::Math math;
    // Starts with the children at depth 0, so the formula element itself uses up no level.
    for (const XmlChild& c : omath.children)
        if (const XmlNode* el = c.element())
            read_math_element(*el, 0, math.nodes);
    math.nodes = doc::merge_math_runs(std::move(math.nodes));
    // The markup is taken from the source element and not from the nodes, so it still holds what
    // the walk skipped.
    math.omml = omath.to_xml();
    math.jc = jc;
    return math;
}

// Grouped centring is the answer for a missing property block, a missing value and an unknown one.
doc::MathJc omath_para_jc(const XmlNode& omath_para)
{
    const XmlNode* pr = omath_para.child("m:oMathParaPr");
    auto v = val(pr, "m:jc");
    if (v == std::optional<std::string_view>("center"))
        return doc::MathJc::Center;
    if (v == std::optional<std::string_view>("left"))
        return doc::MathJc::Left;
    if (v == std::optional<std::string_view>("right"))
        return doc::MathJc::Right;
    return doc::MathJc::CenterGroup;
}

// Lifts a colour shared by all visited runs out of them and returns it. Two red runs give red and
// lose their own colour; a red run beside one without colour gives nothing and changes nothing, as
// does a formula without runs.
std::optional<doc::Rgb> hoist_math_color(MList& nodes)
{
    bool any = false;
    bool uniform = true;
    std::optional<doc::Rgb> first;
    for_each_run(nodes, [&](MRun& run) {
        if (!any) {
            any = true;
            first = run.color;
        }
        // A run without a colour breaks uniformity even when it comes first.
        if (!run.color || run.color != first)
            uniform = false;
    });
    if (!any || !first || !uniform)
        return std::nullopt;
    // Clearing waits for a second pass, since the first has to see all the runs before it is known
    // that they agree.
    for_each_run(nodes, [](MRun& run) { run.color.reset(); });
    return first;
}

}
