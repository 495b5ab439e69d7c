// The table record of the writer's field check.

#include "write_fields_fixtures.h"

namespace calvera::docx {
namespace write_fields_fixtures {

void check_table_props(Outcome& outcome)
{
    check_record<doc::TableProps>("TableProps", outcome);
}

}
}
