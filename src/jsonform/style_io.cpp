#include "doc/styles/builtin_styles.h"
#include "doc/styles/style_sheet_fields.h"
#include "jsonform/document_instances.h"
#include "jsonform/instances.h"
#include "jsonform/members_json.h"

CALVERA_JSONFORM_INSTANTIATE(doc::StyleSheet)
CALVERA_JSONFORM_INSTANTIATE(base::Cow<doc::StyleSheet>)
CALVERA_JSONFORM_ENTRY_POINTS(doc::StyleSheet, style_sheet)

namespace calvera::json {

// The built-in sheet is built only for a sheet that leaves a key out; a snapshot writes them all.
void Record<doc::StyleSheet>::fill_absent(doc::StyleSheet& sheet, const bool* given)
{
    doc::StyleSheet builtin = doc::builtin_style_sheet();
    if (!given[0])
        sheet.defaultChr = std::move(builtin.defaultChr);
    if (!given[1])
        sheet.defaultPara = std::move(builtin.defaultPara);
    if (!given[2])
        sheet.defaultParaPresent = builtin.defaultParaPresent;
    if (!given[3])
        sheet.styles = std::move(builtin.styles);
    if (!given[4])
        sheet.latentStyles = std::move(builtin.latentStyles);
}

}
