#include "formats/sheets/sheets_internal.h"

namespace calvera::formats::sheets {

bool is_xls_workbook(std::span<const std::uint8_t>) { return false; }

SheetResult<std::vector<std::string>> xls_sheet_names(std::span<const std::uint8_t>)
{
    return tl::make_unexpected(std::string("not an Excel or OpenDocument spreadsheet"));
}

SheetResult<SheetTable> read_xls_sheet(std::span<const std::uint8_t>, const SheetSelector&)
{
    return tl::make_unexpected(std::string("not an Excel or OpenDocument spreadsheet"));
}

}
