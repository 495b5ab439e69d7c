#pragma once

// What the XLSX, ODS and XLS readers share inside the module: the package of ZIP entries under
// byte limits, the XML walk with its bounded depth, and the relationships of a part.

#include "formats/sheets/sheets.h"

#include <functional>
#include <memory>

namespace calvera::formats::sheets {

inline constexpr std::uint64_t kMaxPartBytes = 67'108'864;
inline constexpr std::uint64_t kMaxPackageBytes = 167'772'160;

class SpreadsheetPackage {
public:
    [[nodiscard]] static SheetResult<SpreadsheetPackage> open(std::span<const std::uint8_t> bytes);
    SpreadsheetPackage(SpreadsheetPackage&&) noexcept;
    SpreadsheetPackage& operator=(SpreadsheetPackage&&) noexcept;
    ~SpreadsheetPackage();

    [[nodiscard]] bool has_entry(std::string_view name) const;
    [[nodiscard]] SheetResult<std::string> read_part(std::string_view name);

private:
    struct Archive;
    explicit SpreadsheetPackage(std::unique_ptr<Archive> archive);
    std::unique_ptr<Archive> m_archive;
    std::uint64_t m_read = 0;
};

struct XmlAttribute {
    std::string_view name;  // local name
    std::string_view value;
};

struct XmlHandler {
    std::function<void(std::string_view local, std::span<const XmlAttribute> attributes)> start;
    std::function<void(std::string_view local)> end;
    std::function<void(std::string_view text)> text;
};

// Walks the part; a syntax error ends the walk quietly. Entity references other than the five
// predefined ones and character references give nothing, so no declared entity is ever expanded.
void walk_xml(std::string_view bytes, const XmlHandler& handler);

[[nodiscard]] std::optional<std::string_view> attribute_value(std::span<const XmlAttribute> attributes,
                                                              std::string_view local);

struct Relationship {
    std::string id;
    std::string rel_type;
    std::string target;
};
[[nodiscard]] std::vector<Relationship> read_relationships(std::string_view bytes, std::string_view base_folder);

[[nodiscard]] std::optional<std::uint64_t> parse_unsigned_text(std::string_view text);

// XLSX.
[[nodiscard]] std::optional<std::string> find_workbook_part(SpreadsheetPackage& package);
struct WorkbookSheet {
    std::string name;
    std::string part;
};
struct WorkbookInfo {
    std::vector<WorkbookSheet> sheets;
    std::optional<std::string> shared_strings_part;
    std::optional<std::string> styles_part;
    bool date1904 = false;
};
[[nodiscard]] SheetResult<WorkbookInfo> read_workbook_info(SpreadsheetPackage& package);
[[nodiscard]] SheetResult<std::vector<SheetRow>> read_xlsx_sheet(SpreadsheetPackage& package, std::string_view part);

// ODS.
struct OdsContent {
    std::vector<std::string> names;
    std::vector<SheetRow> rows;
};
[[nodiscard]] SheetResult<OdsContent> read_ods_content(std::string_view content, std::optional<std::size_t> position);

// XLS.
[[nodiscard]] bool is_xls_workbook(std::span<const std::uint8_t> bytes);
[[nodiscard]] SheetResult<std::vector<std::string>> xls_sheet_names(std::span<const std::uint8_t> bytes);
[[nodiscard]] SheetResult<SheetTable> read_xls_sheet(std::span<const std::uint8_t> bytes, const SheetSelector& selector);

}
