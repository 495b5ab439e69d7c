/*
 * Turns math nodes into Office Math elements by mutual recursion: write_math_nodes walks a list,
 * write_node picks the element for each node, and write_argument writes a child list one level
 * deeper. Structures share a pattern in which open_structure writes the start tag and the property
 * block, the arguments follow, and the case itself writes the end tag. Properties that equal the
 * format's default are mostly left out, so an absent element has a meaning and the conditions must
 * match those defaults. The order of properties and arguments follows the Office Math schema and
 * must be kept.
 */
#include "docx/math/write_omml.h"

#include "base/utf8.h"
#include "base/overloaded.h"
#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"
#include "docx/write/write_props.h"
#include "docx/xml.h"

#include <cmath>
#include <limits>

namespace calvera::docx {

namespace {

using doc::MList;
using doc::MNode;
using doc::MRun;

constexpr std::string_view kMathFont = "Cambria Math";

// Suits properties that are off when absent. One that is on by default, such as the growing of
// delimiters, cannot be switched off through this and is written directly.
void write_flag(std::string& out, std::string_view name, bool on)
{
    if (on)
        xml_empty_tag(out, name, {{"m:val", "1"}});
}

// Each structure ends its property block with this, giving the symbols that belong to no run, such
// as a fraction bar, the math font.
void write_ctrl_props(std::string& out)
{
    out += "<m:ctrlPr><w:rPr>";
    xml_empty_tag(out, w::kRFonts, {{w::kAscii, kMathFont}, {w::kHAnsi, kMathFont}});
    out += "<w:i/></w:rPr></m:ctrlPr>";
}

void write_argument(std::string& out, std::string_view name, const MList& nodes, std::size_t depth)
{
    // An empty argument still gets its element, because the position has to exist in the structure
    // even when nothing fills it.
    if (nodes.empty()) {
        xml_empty_tag(out, name);
        return;
    }
    xml_start_tag(out, name);
    // At the depth bound this call adds nothing, yet the tags around it are still written, so the
    // output stays well formed.
    write_math_nodes(out, nodes, depth + 1);
    xml_end_tag(out, name);
}

// Opens the structure and its properties; `props` writes what comes before the control block.
template <typename Props>
void open_structure(std::string& out, std::string_view name, Props&& props)
{
    // This element is left open; the caller has to write its end tag after the arguments.
    xml_start_tag(out, name);
    // The property element is named after the structure: m:f gives m:fPr and m:limLow gives
    // m:limLowPr.
    const std::string pr = std::string(name) + "Pr";
    xml_start_tag(out, pr);
    props();
    write_ctrl_props(out);
    xml_end_tag(out, pr);
}

// Roman has no name here; write_run skips the element for it, so the empty result is not written.
std::string_view scr_name(doc::MathScr scr)
{
    switch (scr) {
    case doc::MathScr::Script: return "script";
    case doc::MathScr::Fraktur: return "fraktur";
    case doc::MathScr::DoubleStruck: return "double-struck";
    case doc::MathScr::SansSerif: return "sans-serif";
    case doc::MathScr::Monospace: return "monospace";
    case doc::MathScr::Roman: break;
    }
    return {};
}

std::string_view sty_name(doc::MathSty sty)
{
    switch (sty) {
    case doc::MathSty::Plain: return "p";
    case doc::MathSty::Bold: return "b";
    case doc::MathSty::Italic: return "i";
    case doc::MathSty::BoldItalic: return "bi";
    }
    return "i";
}

// WordprocessingML gives font sizes in half points, so 10.5 points become 21. The result is kept
// between 2, which is one point, and kMaxFontHalfPoints.
std::string half_point_size(float size)
{
    // NaN has no integer value to round to, so it is dealt with before the conversion.
    if (std::isnan(size))
        return "0";
    return std::to_string(std::clamp<std::int64_t>(round_half_away(doc::points_to_half_points(size)), 2, doc::kMaxFontHalfPoints));
}

void write_run(std::string& out, const MRun& run)
{
    out += "<m:r>";
    // The math properties are opened only when one of them is set, so a plain run has no empty
    // block. A new property has to be added to this condition as well as to the body.
    if (run.sty || run.scr != doc::MathScr::Roman || run.nor || run.lit || run.brk) {
        out += "<m:rPr>";
        if (run.lit)
            out += "<m:lit/>";
        if (run.nor)
            out += "<m:nor/>";
        if (run.scr != doc::MathScr::Roman)
            xml_empty_tag(out, "m:scr", {{"m:val", scr_name(run.scr)}});
        if (run.sty)
            xml_empty_tag(out, "m:sty", {{"m:val", sty_name(*run.sty)}});
        if (run.brk) {
            // Zero stands for a manual break without an alignment point; other values name the
            // operator to align at.
            if (*run.brk == 0)
                out += "<m:brk/>";
            else
                xml_empty_tag(out, "m:brk", {{"m:alnAt", std::to_string(*run.brk)}});
        }
        out += "</m:rPr>";
    }
    out += "<w:rPr>";
    // Only ordinary text may use the run's own font; every other run gets the math font even if it
    // names one.
    const std::string_view font = run.nor && !run.font.view().empty() ? run.font.view() : kMathFont;
    xml_empty_tag(out, w::kRFonts, {{w::kAscii, font}, {w::kHAnsi, font}});
    if (run.color)
        xml_val_element(out, w::kColor, hex_color(*run.color));
    if (run.size) {
        const std::string sz = half_point_size(*run.size);
        // The size goes out twice because complex script text takes its size from a separate
        // element.
        xml_val_element(out, w::kSz, sz);
        xml_val_element(out, w::kSzCs, sz);
    }
    out += "</w:rPr>";
    // Without the preserve attribute, spaces at either end of the text could be dropped on
    // reading.
    xml_text_element(out, "m:t", {{"xml:space", "preserve"}}, run.text);
    out += "</m:r>";
}

std::string_view col_jc_name(doc::ColJc jc)
{
    switch (jc) {
    case doc::ColJc::Left: return "left";
    case doc::ColJc::Right: return "right";
    case doc::ColJc::Center: break;
    }
    return "center";
}

// Every case passes its own depth on unchanged; write_argument adds the one level. Adding it here
// too would halve the nesting that gets written.
void write_node(std::string& out, const MNode& node, std::size_t depth)
{
    std::visit(
        base::overloaded{
            [&](const MRun& run) { write_run(out, run); },
            [&](const MNode::Frac& n) {
                open_structure(out, "m:f", [&] {
                    switch (n.kind) {
                    case doc::FracKind::Skewed: xml_empty_tag(out, "m:type", {{"m:val", "skw"}}); break;
                    case doc::FracKind::Linear: xml_empty_tag(out, "m:type", {{"m:val", "lin"}}); break;
                    case doc::FracKind::NoBar: xml_empty_tag(out, "m:type", {{"m:val", "noBar"}}); break;
                    // A fraction with a bar is the format's default and needs no type element.
                    case doc::FracKind::Bar: break;
                    }
                });
                write_argument(out, "m:num", n.num, depth);
                write_argument(out, "m:den", n.den, depth);
                out += "</m:f>";
            },
            [&](const MNode::Script& n) {
                // The kind alone decides which lists are written, so a Sup node's sub list is
                // ignored. Each case must name the same element in its start and end tags.
                switch (n.kind) {
                case doc::ScriptKind::Sup:
                    open_structure(out, "m:sSup", [] {});
                    write_argument(out, "m:e", n.base, depth);
                    write_argument(out, "m:sup", n.sup, depth);
                    out += "</m:sSup>";
                    break;
                case doc::ScriptKind::Sub:
                    open_structure(out, "m:sSub", [] {});
                    write_argument(out, "m:e", n.base, depth);
                    write_argument(out, "m:sub", n.sub, depth);
                    out += "</m:sSub>";
                    break;
                case doc::ScriptKind::SubSup:
                    open_structure(out, "m:sSubSup", [] {});
                    write_argument(out, "m:e", n.base, depth);
                    write_argument(out, "m:sub", n.sub, depth);
                    write_argument(out, "m:sup", n.sup, depth);
                    out += "</m:sSubSup>";
                    break;
                case doc::ScriptKind::Pre:
                    open_structure(out, "m:sPre", [] {});
                    // Scripts in front of the base come before it in the markup too, unlike in the
                    // other three kinds.
                    write_argument(out, "m:sub", n.sub, depth);
                    write_argument(out, "m:sup", n.sup, depth);
                    write_argument(out, "m:e", n.base, depth);
                    out += "</m:sPre>";
                    break;
                }
            },
            [&](const MNode::Rad& n) {
                open_structure(out, "m:rad", [&] { write_flag(out, "m:degHide", n.deg_hide); });
                // The degree element is written even when it is hidden; the flag above is what
                // keeps it from showing.
                write_argument(out, "m:deg", n.deg, depth);
                write_argument(out, "m:e", n.e, depth);
                out += "</m:rad>";
            },
            [&](const MNode::Nary& n) {
                open_structure(out, "m:nary", [&] {
                    // The integral sign, U+222B, is what an n-ary operator shows when no character
                    // is given, so only other operators are named.
                    if (n.chr != 0x222B)
                        write_char_val(out, "m:chr", n.chr);
                    // An unset limit position is left out, which leaves the placement to the
                    // reading program's default.
                    if (n.lim_loc)
                        xml_empty_tag(out, "m:limLoc",
                                      {{"m:val", *n.lim_loc == doc::LimLoc::UndOvr ? "undOvr" : "subSup"}});
                    write_flag(out, "m:grow", n.grow);
                    write_flag(out, "m:subHide", n.sub_hide);
                    write_flag(out, "m:supHide", n.sup_hide);
                });
                write_argument(out, "m:sub", n.sub, depth);
                write_argument(out, "m:sup", n.sup, depth);
                write_argument(out, "m:e", n.e, depth);
                out += "</m:nary>";
            },
            [&](const MNode::Delim& n) {
                open_structure(out, "m:d", [&] {
                    // Absent characters mean "(", "|" and ")". A delimiter with no character must
                    // therefore be written with an empty value: for a brace open on the right, end
                    // is none and differs from ")", so an empty m:endChr goes out. Leaving it out
                    // would bring the parenthesis back.
                    if (n.beg != std::optional<char32_t>(U'('))
                        write_char_val(out, "m:begChr", n.beg);
                    if (n.sep != std::optional<char32_t>(U'|'))
                        write_char_val(out, "m:sepChr", n.sep);
                    if (n.end != std::optional<char32_t>(U')'))
                        write_char_val(out, "m:endChr", n.end);
                    // Delimiters grow by default, so here it is the off state that has to be
                    // written.
                    if (!n.grow)
                        xml_empty_tag(out, "m:grow", {{"m:val", "0"}});
                    if (n.shp_match)
                        xml_empty_tag(out, "m:shp", {{"m:val", "match"}});
                });
                for (const MList& e : n.elems)
                    write_argument(out, "m:e", e, depth);
                out += "</m:d>";
            },
            [&](const MNode::Func& n) {
                open_structure(out, "m:func", [] {});
                write_argument(out, "m:fName", n.name, depth);
                write_argument(out, "m:e", n.e, depth);
                out += "</m:func>";
            },
            [&](const MNode::Lim& n) {
                // The chosen name serves both the start and the end tag, so the two cannot drift
                // apart.
                const std::string_view name = n.upper ? "m:limUpp" : "m:limLow";
                open_structure(out, name, [] {});
                write_argument(out, "m:e", n.e, depth);
                write_argument(out, "m:lim", n.lim, depth);
                xml_end_tag(out, name);
            },
            [&](const MNode::Acc& n) {
                open_structure(out, "m:acc", [&] { write_char_val(out, "m:chr", n.chr); });
                write_argument(out, "m:e", n.e, depth);
                out += "</m:acc>";
            },
            [&](const MNode::Bar& n) {
                open_structure(out, "m:bar", [&] { xml_empty_tag(out, "m:pos", {{"m:val", n.top ? "top" : "bot"}}); });
                write_argument(out, "m:e", n.e, depth);
                out += "</m:bar>";
            },
            [&](const MNode::BorderBox& n) {
                open_structure(out, "m:borderBox", [&] {
                    // Positions in these tables match the indexes of n.hide and n.strike, so
                    // hide[2] is the left edge and strike[3] the diagonal from top left to bottom
                    // right. Reordering one side alone would move borders or strikes.
                    static constexpr std::string_view hide[] = {"m:hideTop", "m:hideBot", "m:hideLeft", "m:hideRight"};
                    static constexpr std::string_view strike[] = {"m:strikeH", "m:strikeV", "m:strikeBLTR",
                                                                  "m:strikeTLBR"};
                    for (std::size_t i = 0; i < 4; ++i)
                        write_flag(out, hide[i], n.hide[i]);
                    for (std::size_t i = 0; i < 4; ++i)
                        write_flag(out, strike[i], n.strike[i]);
                });
                write_argument(out, "m:e", n.e, depth);
                out += "</m:borderBox>";
            },
            [&](const MNode::Boxed& n) {
                open_structure(out, "m:box", [] {});
                write_argument(out, "m:e", n.e, depth);
                out += "</m:box>";
            },
            [&](const MNode::GroupChr& n) {
                open_structure(out, "m:groupChr", [&] {
                    write_char_val(out, "m:chr", n.chr);
                    xml_empty_tag(out, "m:pos", {{"m:val", n.top ? "top" : "bot"}});
                    // The vertical alignment is the opposite of the position: a character on top
                    // is written with pos "top" and vertJc "bot".
                    xml_empty_tag(out, "m:vertJc", {{"m:val", n.top ? "bot" : "top"}});
                });
                write_argument(out, "m:e", n.e, depth);
                out += "</m:groupChr>";
            },
            [&](const MNode::EqArr& n) {
                open_structure(out, "m:eqArr", [&] {
                    // Rows are checked only through their own runs, so a '#' inside a fraction or
                    // as literal text does not set this.
                    if (std::any_of(n.rows.begin(), n.rows.end(), math_runs_contain_hash))
                        xml_empty_tag(out, "m:maxDist", {{"m:val", "1"}});
                });
                for (const MList& row : n.rows)
                    write_argument(out, "m:e", row, depth);
                out += "</m:eqArr>";
            },
            [&](const MNode::Matrix& n) {
                // The widest row sets the column count, with a minimum of one. Rows of two and
                // three cells give three columns, and the shorter row is filled up with one empty
                // argument.
                std::size_t columns = 1;
                for (const auto& row : n.rows)
                    columns = std::max(columns, row.size());
                open_structure(out, "m:m", [&] {
                    out += "<m:mcs>";
                    for (std::size_t i = 0; i < columns; ++i) {
                        out += "<m:mc><m:mcPr>";
                        // Each column gets its own entry with count 1, even beside equal
                        // neighbours, so that every column can carry its own alignment.
                        xml_empty_tag(out, "m:count", {{"m:val", "1"}});
                        // Columns past the end of the alignment list are centred.
                        const doc::ColJc jc = i < n.col_jc.size() ? n.col_jc[i] : doc::ColJc::Center;
                        xml_empty_tag(out, "m:mcJc", {{"m:val", col_jc_name(jc)}});
                        out += "</m:mcPr></m:mc>";
                    }
                    out += "</m:mcs>";
                });
                // Having a named empty list lets the choice below yield a reference, so existing
                // cells are not copied.
                static const MList empty;
                for (const auto& row : n.rows) {
                    out += "<m:mr>";
                    for (std::size_t i = 0; i < columns; ++i)
                        write_argument(out, "m:e", i < row.size() ? row[i] : empty, depth);
                    out += "</m:mr>";
                }
                out += "</m:m>";
            },
            [&](const MNode::Phant& n) {
                open_structure(out, "m:phant", [&] {
                    // Visibility is written in both states, while the zero-size flags appear only
                    // when set.
                    xml_empty_tag(out, "m:show", {{"m:val", n.show ? "1" : "0"}});
                    write_flag(out, "m:zeroWid", n.zero_wid);
                    write_flag(out, "m:zeroAsc", n.zero_asc);
                    write_flag(out, "m:zeroDesc", n.zero_desc);
                });
                write_argument(out, "m:e", n.e, depth);
                out += "</m:phant>";
            },
        },
        node.value);
}

}  // namespace

void write_char_val(std::string& out, std::string_view name, std::optional<char32_t> ch)
{
    // The largest char32_t value is treated like an absent character, which keeps it away from the
    // UTF-8 encoder; both give an empty value.
    const std::string value = ch && *ch != std::numeric_limits<char32_t>::max() ? base::utf8::encode(*ch) : std::string();
    xml_empty_tag(out, name, {{"m:val", value}});
}

// Callers start at depth 0 for the equation's own list. Lists at depths 0 to 64 are written, and
// this check is what ends the recursion.
void write_math_nodes(std::string& out, const doc::MList& nodes, std::size_t depth)
{
    if (depth > kMaxMathWriteDepth)
        return;
    for (const MNode& node : nodes)
        write_node(out, node, depth);
}

}
