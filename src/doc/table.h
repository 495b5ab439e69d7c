#pragma once

// Tables hold their rows and cells directly; each cell holds a list of shared blocks again, so
// tables nest to any depth and a copy of a table shares the blocks of its cells until one of them
// is written.

#include "base/cow.h"
#include "doc/content_control.h"
#include "doc/props/table_props.h"
#include "json/field_table.h"

#include <string_view>
#include <tuple>
#include <vector>

namespace calvera::doc {

struct Block;

// Every story, cell and separator holds its blocks through shared handles: copies of a document
// share the blocks that neither of them has changed.
using SharedBlock = base::Cow<Block>;
using BlockList = std::vector<SharedBlock>;

// Copying, moving, destroying and comparing tables, rows and cells reach every property record
// and content control they hold; the model's headers reach nearly every file, so these are
// compiled once, in table.cpp.
struct Cell {
    CellProps props;
    BlockList blocks;  // at least one block in a repaired document
    ControlWrap controls;

    Cell() = default;
    Cell(CellProps props, BlockList blocks, ControlWrap controls = {});
    Cell(const Cell& other);
    Cell(Cell&& other) noexcept;
    Cell& operator=(const Cell& other);
    Cell& operator=(Cell&& other) noexcept;
    ~Cell();

    friend bool operator==(const Cell& a, const Cell& b);
};

struct Row {
    RowProps props;
    std::vector<Cell> cells;
    ControlWrap controls;

    Row() = default;
    Row(const Row& other);
    Row(Row&& other) noexcept;
    Row& operator=(const Row& other);
    Row& operator=(Row&& other) noexcept;
    ~Row();

    friend bool operator==(const Row& a, const Row& b);
};

struct Table {
    TableProps props;
    std::vector<float> grid;  // column widths, points
    std::vector<Row> rows;
    ControlWrap controls;  // the content controls around the table

    Table() = default;
    Table(const Table& other);
    Table(Table&& other) noexcept;
    Table& operator=(const Table& other);
    Table& operator=(Table&& other) noexcept;
    ~Table();

    friend bool operator==(const Table& a, const Table& b);
};

}
