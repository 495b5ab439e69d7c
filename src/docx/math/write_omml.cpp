/*
 * Writes one equation as Office Math, either by copying its stored markup or by generating it from
 * the math nodes. write_equation compares the colour carried by the stored markup with the colour
 * of the holding run; when the two differ it works on a copy that has no markup, which forces
 * generation through write_math_nodes. Stored markup is parsed inside a wrapper that declares the
 * namespaces, both to find its colour and to check that it can be copied. The justification goes
 * around the equation, so it is written afresh on either path.
 */
#include "docx/math/write_omml.h"

#include "doc/math_parse.h"
#include "base/overloaded.h"
#include "docx/math/read_math.h"
#include "docx/xml.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::docx {

namespace {

using doc::MList;
using doc::MNode;
using doc::MRun;

template <typename Visit>
void walk_runs(MList& nodes, Visit&& visit, std::size_t depth);

// The last case takes the kinds whose only list is e, such as bars and boxes. A kind with further
// lists needs a case of its own, or the runs in those lists would be passed over.
template <typename Visit>
void walk_node_runs(MNode& node, Visit&& visit, std::size_t depth)
{
    std::visit(base::overloaded{
                   [&](MRun& run) { visit(run); },
                   [&](MNode::Frac& n) {
                       walk_runs(n.num, visit, depth + 1);
                       walk_runs(n.den, visit, depth + 1);
                   },
                   [&](MNode::Script& n) {
                       walk_runs(n.base, visit, depth + 1);
                       walk_runs(n.sub, visit, depth + 1);
                       walk_runs(n.sup, visit, depth + 1);
                   },
                   [&](MNode::Rad& n) {
                       walk_runs(n.deg, visit, depth + 1);
                       walk_runs(n.e, visit, depth + 1);
                   },
                   [&](MNode::Nary& n) {
                       walk_runs(n.sub, visit, depth + 1);
                       walk_runs(n.sup, visit, depth + 1);
                       walk_runs(n.e, visit, depth + 1);
                   },
                   [&](MNode::Delim& n) {
                       for (MList& e : n.elems)
                           walk_runs(e, visit, depth + 1);
                   },
                   [&](MNode::Func& n) {
                       walk_runs(n.name, visit, depth + 1);
                       walk_runs(n.e, visit, depth + 1);
                   },
                   [&](MNode::Lim& n) {
                       walk_runs(n.e, visit, depth + 1);
                       walk_runs(n.lim, visit, depth + 1);
                   },
                   [&](MNode::EqArr& n) {
                       for (MList& row : n.rows)
                           walk_runs(row, visit, depth + 1);
                   },
                   [&](MNode::Matrix& n) {
                       for (auto& row : n.rows)
                           for (MList& cell : row)
                               walk_runs(cell, visit, depth + 1);
                   },
                   [&](auto& n) { walk_runs(n.e, visit, depth + 1); },
               },
               node.value);
}

// Every run of the tree in document order; lists below the writer's depth bound are not visited.
template <typename Visit>
void walk_runs(MList& nodes, Visit&& visit, std::size_t depth)
{
    // The check also ends the recursion on very deep trees; every argument adds one to the depth.
    if (depth > kMaxMathWriteDepth)
        return;
    for (MNode& node : nodes)
        walk_node_runs(node, visit, depth);
}

// The colour every run of the stored markup carries; none when it does not read or the runs differ.
std::optional<doc::Rgb> stored_color(std::string_view omml)
{
    if (omml.empty())
        return std::nullopt;
    auto wrapper = parse_xml(wrap_math_xml(omml));
    if (!wrapper)
        return std::nullopt;
    const XmlNode* omath = wrapper->child("m:oMath");
    if (!omath)
        return std::nullopt;
    // The markup is read again instead of using the model's nodes, because hoist_math_color can
    // take the colour off those.
    doc::Math math = read_math(*omath, std::nullopt);
    std::optional<doc::Rgb> common;
    bool any = false;
    bool uniform = true;
    walk_runs(math.nodes, [&](MRun& run) {
        // A run without colour breaks uniformity too: red and red give red, while red and none, or
        // red and blue, give no common colour.
        if (!run.color || (any && common != run.color))
            uniform = false;
        if (!any)
            common = run.color;
        any = true;
    }, 0);
    if (!any || !uniform)
        return std::nullopt;
    return common;
}

// Markup that does not parse, or that starts with another element, is rejected here so that
// write_equation falls back to the nodes instead of copying it into the output.
bool stored_markup_usable(std::string_view omml)
{
    return omml.size() >= 8 && omml.starts_with("<m:oMath") && parse_xml(wrap_math_xml(omml)).has_value();
}

// Centre-group yields an empty name, which makes the caller leave the properties out;
// omath_para_jc reads their absence back as centre-group.
std::string_view para_jc_name(doc::MathJc jc)
{
    switch (jc) {
    case doc::MathJc::Center: return "center";
    case doc::MathJc::Left: return "left";
    case doc::MathJc::Right: return "right";
    case doc::MathJc::CenterGroup: break;
    }
    return {};
}

}  // namespace

bool math_runs_contain_hash(const doc::MList& nodes)
{
    return std::any_of(nodes.begin(), nodes.end(), [](const MNode& node) {
        const MRun* run = std::get_if<MRun>(&node.value);
        return run && !run->lit && !run->nor && run->text.find('#') != std::string::npos;
    });
}

std::string wrap_math_xml(std::string_view omml)
{
    std::string out = "<w:x";
    for (const auto& [name, value] : root_namespace_attrs()) {
        // Only prefix declarations are taken over; other root attributes do not matter for
        // resolving the names in the markup.
        if (!name.starts_with("xmlns:"))
            continue;
        out += ' ';
        out += name;
        out += "=\"";
        out += value;
        out += '"';
    }
    out += '>';
    out += omml;
    out += "</w:x>";
    return out;
}

void write_equation(std::string& out, std::string_view linear, bool display, const doc::Math& math,
                    std::optional<doc::Rgb> holding_color)
{
    const doc::Math* record = &math;
    doc::Math copy;
    // Markup without a common colour counts as having none, so it is kept as long as the holding
    // run has no explicit colour either.
    if (stored_color(math.omml) != holding_color) {
        copy.nodes = math.nodes;
        copy.jc = math.jc;
        copy.linear = math.linear;
        // Without nodes there would be no runs to colour, so they are built from the linear text
        // first.
        if (copy.nodes.empty())
            copy.nodes = doc::parse_linear_math(linear);
        if (holding_color)
            walk_runs(copy.nodes, [&](MRun& run) {
                // A run with its own colour keeps it; the holding colour only fills the gaps.
                if (!run.color)
                    run.color = holding_color;
            }, 0);
        // The copy's omml was left empty on purpose: that is what makes the usability check below
        // fail and the nodes be written.
        record = &copy;
    }
    if (display) {
        out += "<m:oMathPara>";
        if (const std::string_view jc = para_jc_name(record->jc.value_or(doc::MathJc::CenterGroup)); !jc.empty()) {
            out += "<m:oMathParaPr>";
            xml_empty_tag(out, "m:jc", {{"m:val", jc}});
            out += "</m:oMathParaPr>";
        }
    }
    if (stored_markup_usable(record->omml)) {
        out += record->omml;
    } else {
        out += "<m:oMath>";
        if (record->nodes.empty())
            write_math_nodes(out, doc::parse_linear_math(linear), 0);
        else
            write_math_nodes(out, record->nodes, 0);
        out += "</m:oMath>";
    }
    if (display)
        out += "</m:oMathPara>";
}

}
