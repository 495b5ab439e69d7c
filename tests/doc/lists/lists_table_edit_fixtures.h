#pragma once

// What the lists table edit tests share, for the files that hold them by subject.

#include "doc/edit/table_edit.h"

#include "doc/block.h"
#include "doc/paragraph.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace calvera::doc {
namespace lists_table_edit_fixtures {

SharedBlock text_block(std::string_view text);

// Rows of cells given by their spans; every column 72 pt wide, the grid as wide as the widest row.
// Cell texts name their place: "r0c1".
Table table_of(const std::vector<std::vector<std::uint32_t>>& spans);

std::string cell_text(const Cell& cell);

// The cells row by row: cells apart by spaces, rows by " / ".
template <typename Describe>
std::string each_cell(const Table& table, Describe describe)
{
    std::string out;
    for (const Row& row : table.rows) {
        if (!out.empty())
            out += " / ";
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            if (c > 0)
                out += ' ';
            out += describe(row.cells[c]);
        }
    }
    return out;
}

// "2r 1 / 2c 1": each cell's stored span, "r" or "c" for a vertical merge it starts or continues.
std::string shape(const Table& table);

std::string texts(const Table& table);
std::string grid_text(const Table& table);

// Every row's cells cover the grid exactly.
::testing::AssertionResult grid_consistent(const Table& table);

struct EditCase {
    const char* name;
    std::vector<std::vector<std::uint32_t>> spans;
    std::function<void(Table&)> edit;
    std::string shape;
    std::string texts;
    std::string grid;
};

void check_edits(const std::vector<EditCase>& cases);

}
}
