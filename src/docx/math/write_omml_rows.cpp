/*
 * Numbers the rows of a display equation that consists of a single equation array, working on a
 * copy so that the source stays as it was. The result carries no stored markup, so write_equation
 * generates it from the numbered nodes.
 */
#include "docx/math/write_omml.h"

#include <algorithm>
#include <limits>

namespace calvera::docx {

using doc::MList;
using doc::MNode;
using doc::MRun;

std::optional<doc::Math> number_equation_rows(const doc::Math& math, bool display, std::uint32_t& counter)
{
    if (!display || math.nodes.size() != 1)
        return std::nullopt;
    const auto* array = std::get_if<MNode::EqArr>(&math.nodes.front().value);
    if (!array)
        return std::nullopt;
    MNode::EqArr numbered = *array;
    bool any = false;
    for (MList& row : numbered.rows) {
        // Counting stops at the largest value instead of wrapping to zero. From 0, rows "a#",
        // "b#(7)" and "c#" get (1), nothing and (3).
        if (math_runs_contain_hash(row) && counter < std::numeric_limits<std::uint32_t>::max())
            ++counter;
        const auto marker = std::find_if(row.begin(), row.end(), [](const MNode& node) {
            const MRun* run = std::get_if<MRun>(&node.value);
            return run && run->text.find('#') != std::string::npos;
        });
        if (marker == row.end() || marker + 1 != row.end())
            continue;
        const std::string& text = std::get<MRun>(marker->value).text;
        // The first '#' must also be the last character.
        if (text.find('#') + 1 != text.size())
            continue;
        MNode::Delim number;
        number.beg = U'(';
        number.end = U')';
        number.sep = std::nullopt;
        number.grow = true;
        number.shp_match = false;
        MRun digits;
        digits.text = std::to_string(counter);
        number.elems.push_back(MList{MNode(std::move(digits))});
        // Appending may move the row's nodes, so marker and text must not be used after this.
        row.push_back(MNode(std::move(number)));
        any = true;
    }
    if (!any)
        return std::nullopt;
    doc::Math result;
    result.nodes.push_back(MNode(std::move(numbered)));
    result.jc = math.jc;
    result.linear = math.linear;
    return result;
}

}
