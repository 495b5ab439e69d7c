// The array form of the table, row, cell and section properties.

#include "story_array_form.h"

namespace calvera::jsonform::test {

template json::Value array_form<doc::TableProps>(const doc::TableProps& v);
template json::Value array_form<doc::RowProps>(const doc::RowProps& v);
template json::Value array_form<doc::CellProps>(const doc::CellProps& v);
template json::Value array_form<doc::SectionProps>(const doc::SectionProps& v);

}
