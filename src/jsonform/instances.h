#pragma once

// The readers and writers of the model's larger records are each compiled once, a group to a file
// (named beside each group below), and every other file of the JSON form uses that one copy: the
// record readers construct, move and destroy their records, and compiling those for the whole model
// in each file that reads a paragraph is what made the JSON form slow to build. The types are only
// declared here, so that a file includes the model's headers it reads and no more; include this
// header before the first read or write.

#include "base/box.h"
#include "base/cow.h"
#include "json/record_io.h"

#include <vector>

namespace calvera::doc {
template <typename T>
class Shared;
struct AbstractNum;
struct CellProps;
struct CharProps;
struct Comment;
struct CoreProps;
struct CustomProp;
struct Level;
struct Num;
struct Numbering;
struct Revision;
struct Settings;
struct Source;
struct Style;
struct StyleSheet;
struct TableStyleParts;
struct ContentControl;
struct Embedded;
struct Float;
struct Freeform;
struct Graphic;
struct GroupChild;
struct InlineObject;
struct Math;
class Paragraph;
struct ParaProps;
struct RowProps;
struct Run;
struct SectionProps;
struct ShapeEffects;
struct ShapeExtra;
struct TableProps;
}

// X(type) for each type compiled apart. A holder's value is listed beside the holder: a required
// holder is read through a value of its own.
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
    /* style_io.cpp */                                  \
    X(doc::StyleSheet)                                  \
    /* style_record_io.cpp */                           \
    X(doc::Style)                                       \
    /* table_style_io.cpp */                            \
    X(doc::TableStyleParts)                             \
    /* numbering_io.cpp */                              \
    X(doc::Numbering)                                   \
    /* level_io.cpp */                                  \
    X(doc::Level)                                       \
    /* settings_io.cpp */                               \
    X(doc::Settings)                                    \
    /* review_io.cpp */                                 \
    X(doc::Comment)                                     \
    X(doc::Revision)                                    \
    X(std::vector<doc::Revision>)                       \
    /* properties_io.cpp */                             \
    X(doc::Source)                                      \
    X(std::vector<doc::Source>)                         \
    X(doc::CustomProp)                                  \
    X(std::vector<doc::CustomProp>)                     \
    X(doc::CoreProps)                                   \
    /* graphic_io.cpp */                                \
    X(doc::Graphic)                                     \
    X(doc::Shared<doc::Graphic>)                        \
    X(doc::Embedded)                                    \
    X(doc::Shared<doc::Embedded>)                       \
    /* float_io.cpp */                                  \
    X(doc::Float)                                       \
    /* shape_io.cpp */                                  \
    X(doc::Freeform)                                    \
    X(doc::Shared<doc::Freeform>)                       \
    X(doc::ShapeEffects)                                \
    X(doc::ShapeExtra)                                  \
    /* group_io.cpp */                                  \
    X(std::vector<doc::GroupChild>)                     \
    /* control_io.cpp */                                \
    X(doc::ContentControl)                              \
    /* math_io.cpp */                                   \
    X(doc::Math)                                        \
    /* inline_object_io.cpp, object_list_io.cpp */      \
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

// Runs and paragraphs hold these behind shared handles, and a document repeats a few of them
// thousands of times.
template <>
inline constexpr bool share_repeats<doc::CharProps> = true;
template <>
inline constexpr bool share_repeats<doc::ParaProps> = true;
}

#undef CALVERA_JSONFORM_EXTERN

// In the one file that compiles them.
#define CALVERA_JSONFORM_INSTANTIATE(...)                               \
    namespace calvera::json {                                           \
    template Result<void> read_into<__VA_ARGS__>(Reader&, __VA_ARGS__&); \
    template Result<void> write_any<__VA_ARGS__>(Writer&, const __VA_ARGS__&); \
    }

// The top-level functions of a record (jsonform/members_json.h), defined beside its instantiation.
#define CALVERA_JSONFORM_ENTRY_POINTS(Type, stem)                                                            \
    namespace calvera::jsonform {                                                                            \
    json::Result<Type> read_##stem##_json(std::string_view text) { return json::read_json<Type>(text); }     \
    json::Result<Type> read_##stem##_value(const json::Value& value) { return json::read_tree<Type>(value); } \
    std::string write_##stem##_pretty(const Type& record) { return json::to_pretty(record); }                \
    json::Result<void> write_##stem##_compact(const Type& record, json::Sink& sink)                          \
    {                                                                                                        \
        return json::to_compact(record, sink);                                                               \
    }                                                                                                        \
    json::Value stem##_to_json(const Type& record) { return json::to_tree(record); }                         \
    }
