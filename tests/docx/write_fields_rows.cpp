// The row and cell records of the writer's field check.

#include "write_fields_fixtures.h"

namespace calvera::docx {
namespace write_fields_fixtures {

void check_row_props(Outcome& outcome)
{
    check_record<doc::RowProps>("RowProps", outcome);
}

void check_cell_props(Outcome& outcome)
{
    check_record<doc::CellProps>("CellProps", outcome);
}

}
}
