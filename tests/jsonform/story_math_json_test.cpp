// Every math node and content control kind in a story, written and read back on every route.

#include "story_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

TEST(StoryJson, EveryMathNodeAndControlKindRoundTrips)
{
    // The alternatives come from the variant type itself, so one added to it is tested here
    // without an edit, provided it can be value-initialised. A failure names the kind by its index
    // in the variant.
    for_each_alternative<MNode::Value>([](auto alternative, std::size_t index) {
        InlineObject::Equation equation;
        // The plain run after the node shows that reading resumes properly once the node has
        // ended.
        equation.math.nodes = {MNode(std::move(alternative)), MNode(MRun{})};
        expect_round_trips(one_block(paragraph_with(InlineObject(equation))), "math node " + std::to_string(index));
    });
    for_each_alternative<ControlKind::Value>([](auto alternative, std::size_t index) {
        ContentControl control;
        control.id = -3;
        control.lock = ControlLock::SdtContentLocked;
        control.kind = ControlKind(std::move(alternative));
        // The control is copied here, as the cell, row and table below each take it again.
        Block block = paragraph_with(InlineObject(InlineObject::ControlStart{control}));
        // The same control around a table and in one of its rows.
        Table table;
        table.grid = {100};
        Row row;
        Cell cell;
        cell.blocks = one_block(Block(new_paragraph()));
        // One closing here and two on the table: the counts differ, so mixing them up would break
        // the equality.
        cell.controls.close = 1;
        cell.controls.open.push_back(control);
        row.cells.push_back(cell);
        row.controls.open.push_back(control);
        table.rows.push_back(row);
        table.controls.open.push_back(control);
        table.controls.close = 2;
        BlockList blocks = one_block(std::move(block));
        blocks.push_back(share_block(Block(std::move(table))));
        expect_round_trips(blocks, "control kind " + std::to_string(index));
    });
    // The loop above covers kinds only with default contents; these two carry characters beyond
    // ASCII and a list whose selected value, "2", belongs to its second entry.
    ContentControl check;
    check.kind = ControlKind(ControlKind::CheckBox{true, U'☒', "MS Gothic", U'☐', "MS Gothic"});
    ContentControl list;
    list.kind = ControlKind(ControlKind::DropDown{{{"One", "1"}, {"Two", "2"}}, "2"});
    for (const auto& control : {check, list})
        expect_round_trips(one_block(paragraph_with(InlineObject(InlineObject::ControlStart{control}))),
                           "control with data");
}

}
}
