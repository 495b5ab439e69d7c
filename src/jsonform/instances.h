#pragma once

// The readers and writers of the model's larger records are each compiled once, a group to a file
// (named beside each group below), and every other file of the JSON form uses that one copy: the
// record readers construct, move and destroy their records, and compiling those for the whole model
// in each file that reads a paragraph is what made the JSON form slow to build. Include this header
// right after json/record_io.h, before the first read or write.

#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/props.h"
#include "doc/section.h"
#include "doc/table_props.h"
#include "json/record_io.h"

#include <vector>

// X(type) for each type compiled apart.
#define CALVERA_JSONFORM_TYPES(X)                       \
    /* char_props_io.cpp */                             \
    X(doc::CharProps)                                   \
    X(base::Cow<doc::CharProps>)                        \
    /* para_props_io.cpp */                             \
    X(doc::ParaProps)                                   \
    /* table_props_io.cpp */                            \
    X(doc::TableProps)                                  \
    X(doc::RowProps)                                    \
    X(doc::CellProps)                                   \
    /* section_props_io.cpp */                          \
    X(doc::SectionProps)                                \
    X(base::Box<doc::SectionProps>)                     \
    /* graphic_io.cpp */                                \
    X(doc::Shared<doc::Graphic>)                        \
    X(doc::Shared<doc::Embedded>)                       \
    /* shape_io.cpp */                                  \
    X(doc::Shared<doc::Freeform>)                       \
    X(doc::ShapeEffects)                                \
    X(doc::ShapeExtra)                                  \
    X(std::vector<doc::GroupChild>)                     \
    /* control_io.cpp */                                \
    X(doc::ContentControl)                              \
    /* math_io.cpp */                                   \
    X(doc::Math)                                        \
    /* inline_object_io.cpp */                          \
    X(doc::InlineObject)                                \
    X(std::vector<doc::InlineObject>)                   \
    /* paragraph_json.cpp */                            \
    X(doc::Paragraph)                                   \
    X(std::vector<doc::Run>)

#define CALVERA_JSONFORM_EXTERN(...)                                           \
    extern template Result<void> read_into<__VA_ARGS__>(Reader&, __VA_ARGS__&); \
    extern template Result<void> write_any<__VA_ARGS__>(Writer&, const __VA_ARGS__&);

namespace calvera::json {
CALVERA_JSONFORM_TYPES(CALVERA_JSONFORM_EXTERN)
}

#undef CALVERA_JSONFORM_EXTERN

// In the one file that compiles them.
#define CALVERA_JSONFORM_INSTANTIATE(...)                               \
    namespace calvera::json {                                           \
    template Result<void> read_into<__VA_ARGS__>(Reader&, __VA_ARGS__&); \
    template Result<void> write_any<__VA_ARGS__>(Writer&, const __VA_ARGS__&); \
    }
