#pragma once

// Table, row and cell property elements into the model's records.

#include "doc/props/table_props.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <optional>
#include <string_view>

namespace calvera::docx {

[[nodiscard]] doc::TableProps read_table_props(ReaderContext& ctx, const XmlNode& tbl_pr);
[[nodiscard]] doc::RowProps read_row_props(ReaderContext& ctx, const XmlNode& tr_pr);
[[nodiscard]] doc::CellProps read_cell_props(ReaderContext& ctx, const XmlNode& tc_pr);
// "w:tblpXSpec" and "w:tblpYSpec": the words of either axis on either attribute; others give none.

}
