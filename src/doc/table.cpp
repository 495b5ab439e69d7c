/*
 * Compiles the copying, moving, destruction and comparison of tables, rows and cells in one place.
 * The header only forward declares Block, so block.h is included here to complete the type behind
 * the shared handles.
 */
#include "doc/table.h"

#include "doc/block.h"

#include <type_traits>
#include <utility>

namespace calvera::doc {

// The moves are noexcept because every member's are, so that vectors of rows and cells keep
// moving them.
template <typename... Members>
constexpr bool kNothrowMovable =
    ((std::is_nothrow_move_constructible_v<Members> && std::is_nothrow_move_assignable_v<Members>) && ...);
// A member type whose move may throw fails the build here. Without the check, the noexcept on the
// moves below would turn such an exception into termination.
static_assert(kNothrowMovable<CellProps, RowProps, TableProps, BlockList, ControlWrap, std::vector<float>>);

// The parameters hide the members of the same name, so each initializer moves from the argument
// into the member.
Cell::Cell(CellProps props, BlockList blocks, ControlWrap controls)
    : props(std::move(props)), blocks(std::move(blocks)), controls(std::move(controls))
{
}

Cell::Cell(const Cell& other) = default;
Cell::Cell(Cell&& other) noexcept = default;
Cell& Cell::operator=(const Cell& other) = default;
Cell& Cell::operator=(Cell&& other) noexcept = default;
Cell::~Cell() = default;
bool operator==(const Cell& a, const Cell& b) = default;

Row::Row(const Row& other) = default;
Row::Row(Row&& other) noexcept = default;
Row& Row::operator=(const Row& other) = default;
Row& Row::operator=(Row&& other) noexcept = default;
Row::~Row() = default;
bool operator==(const Row& a, const Row& b) = default;

Table::Table(const Table& other) = default;
Table::Table(Table&& other) noexcept = default;
Table& Table::operator=(const Table& other) = default;
Table& Table::operator=(Table&& other) noexcept = default;
Table::~Table() = default;
bool operator==(const Table& a, const Table& b) = default;

}
