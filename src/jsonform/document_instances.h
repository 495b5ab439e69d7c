#pragma once

// The holders of the document's large members, each compiled once beside its record (in the file
// named beside each group below): reading a holder builds, moves and destroys its record, and doing
// that for every member of the document in the document's own file made it the slowest of the
// JSON form. Include after jsonform/instances.h.

#include "doc/document_fields.h"
#include "jsonform/instances.h"

#include <vector>

#define CALVERA_JSONFORM_DOCUMENT_TYPES(X)       \
    /* style_io.cpp */                           \
    X(base::Cow<doc::StyleSheet>)                \
    /* numbering_io.cpp */                       \
    X(base::Cow<doc::Numbering>)                 \
    /* settings_io.cpp */                        \
    X(base::Cow<doc::Settings>)                  \
    /* review_io.cpp */                          \
    X(base::Cow<doc::CommentMap>)                \
    X(base::Cow<std::vector<doc::Revision>>)     \
    /* properties_io.cpp */                      \
    X(base::Cow<doc::CoreProps>)                 \
    X(base::Cow<std::vector<doc::Source>>)       \
    X(base::Cow<std::vector<doc::CustomProp>>)   \
    /* part_io.cpp */                            \
    X(base::Cow<doc::PartMap>)

#define CALVERA_JSONFORM_DOCUMENT_EXTERN(...)                                  \
    extern template Result<void> read_into<__VA_ARGS__>(Reader&, __VA_ARGS__&); \
    extern template Result<void> write_any<__VA_ARGS__>(Writer&, const __VA_ARGS__&);

namespace calvera::json {
CALVERA_JSONFORM_DOCUMENT_TYPES(CALVERA_JSONFORM_DOCUMENT_EXTERN)
}

#undef CALVERA_JSONFORM_DOCUMENT_EXTERN
