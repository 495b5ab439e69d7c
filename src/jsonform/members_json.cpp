/*
 * Defines the top-level functions declared in the header by expanding one macro for each record.
 * Each function is a thin call into the json templates, which in turn run the record's read_into
 * or write_any. Including instances.h before the expansions lets its extern declarations keep
 * those record templates from being compiled again here.
 */
#include "jsonform/members_json.h"

#include "jsonform/instances.h"

namespace calvera::jsonform {

// The records themselves are compiled in their own files.
#define CALVERA_MEMBER_JSON(Type, stem)                                                             \
    json::Result<Type> read_##stem##_json(std::string_view text) { return json::read_json<Type>(text); } \
    json::Result<Type> read_##stem##_value(const json::Value& value) { return json::read_tree<Type>(value); } \
    std::string write_##stem##_pretty(const Type& record) { return json::to_pretty(record); }        \
    json::Result<void> write_##stem##_compact(const Type& record, json::Sink& sink)                  \
    {                                                                                               \
        return json::to_compact(record, sink);                                                      \
    }                                                                                               \
    json::Value stem##_to_json(const Type& record) { return json::to_tree(record); }

// The stem is pasted into the five function names, so style_sheet gives read_style_sheet_json
// through style_sheet_to_json; it must match the header's spelling or callers will not link.
CALVERA_MEMBER_JSON(doc::StyleSheet, style_sheet)
CALVERA_MEMBER_JSON(doc::Style, style)
CALVERA_MEMBER_JSON(doc::TableStyleParts, table_style_parts)
CALVERA_MEMBER_JSON(doc::Numbering, numbering)
CALVERA_MEMBER_JSON(doc::Level, level)
CALVERA_MEMBER_JSON(doc::Settings, settings)
CALVERA_MEMBER_JSON(doc::Comment, comment)
CALVERA_MEMBER_JSON(doc::Revision, revision)
CALVERA_MEMBER_JSON(doc::Source, source)
CALVERA_MEMBER_JSON(doc::CustomProp, custom_prop)
CALVERA_MEMBER_JSON(doc::CoreProps, core_props)

#undef CALVERA_MEMBER_JSON

}
