#pragma once

// Reading one record on each of the three routes: JSON text, a value tree parsed from the same
// text, and buffered content (the record as the data of a tagged block, which the text reader
// captures before it knows the block's kind).

#include "json/record_io.h"
#include "jsonform/instances.h"

#include <string>
#include <string_view>
#include <variant>

namespace calvera::jsonform::test {

template <typename T>
struct Boxed {
    T value{};
};

template <typename T>
struct InBlock {
    std::variant<Boxed<T>> value;
};

}

namespace calvera::json {

template <typename T>
struct Record<jsonform::test::Boxed<T>> {
    static constexpr std::string_view name = "Boxed";
    static constexpr auto fields =
        json::make_fields(field("value", &jsonform::test::Boxed<T>::value, Presence::Required, Omit::Never));
};

template <typename T>
struct Variant<jsonform::test::InBlock<T>> {
    static constexpr std::string_view name = "InBlock";
    static constexpr auto member = &jsonform::test::InBlock<T>::value;
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "kind";
    static constexpr std::array<std::string_view, 1> names = {"block"};
};

}

namespace calvera::jsonform::test {

enum class Route { Text, Tree, Buffered };

inline std::string_view route_name(Route route)
{
    switch (route) {
    case Route::Text: return "text";
    case Route::Tree: return "tree";
    case Route::Buffered: return "buffered";
    }
    return "";
}

// The text wrapped so that the record is the data of a tagged block.
inline std::string in_block(std::string_view text)
{
    return std::string(R"({"kind":"block","value":)") + std::string(text) + "}";
}

template <typename T>
json::Result<T> read_on(Route route, std::string_view text)
{
    switch (route) {
    case Route::Text: return json::read_json<T>(text);
    case Route::Tree: {
        auto tree = json::parse(text);
        if (!tree)
            return tl::make_unexpected(json::Error("(bad test input) " + tree.error().message()));
        return json::read_tree<T>(*tree);
    }
    case Route::Buffered: {
        auto block = json::read_json<InBlock<T>>(in_block(text));
        if (!block)
            return tl::make_unexpected(block.error());
        return std::move(std::get<0>(block->value).value);
    }
    }
    return tl::make_unexpected(json::Error("no route"));
}

// "(read)" for a read that succeeds, else the message without its position.
template <typename T>
std::string error_on(Route route, std::string_view text)
{
    auto r = read_on<T>(route, text);
    return r ? std::string("(read)") : r.error().text();
}

// The same for all three routes, which agree on most inputs.
template <typename T>
std::string error_of(std::string_view text)
{
    const std::string on_text = error_on<T>(Route::Text, text);
    const std::string on_tree = error_on<T>(Route::Tree, text);
    const std::string on_buffered = error_on<T>(Route::Buffered, text);
    if (on_text == on_tree && on_text == on_buffered)
        return on_text;
    return "text: " + on_text + " | tree: " + on_tree + " | buffered: " + on_buffered;
}

// Reads back equal on all three routes.
template <typename T>
bool reads_as(std::string_view text, const T& expected)
{
    for (const Route route : {Route::Text, Route::Tree, Route::Buffered}) {
        auto r = read_on<T>(route, text);
        if (!r || !json::equal(*r, expected))
            return false;
    }
    return true;
}

}

// The routes and the field-by-field comparison of the records that many tests read are compiled
// once, a group to a file (named beside each group), and declared here for the rest: each test
// file compiling them again for the model's larger records made these tests slow to build.
namespace calvera::doc {
struct Borders;
struct Columns;
struct DocGrid;
struct Glow;
struct HeaderSet;
struct LineNumbers;
struct NoteProps;
struct PartFormat;
struct Reflection;
struct Shadow;
struct TextEffects;
struct TextFrame;
struct TextOutline;
}

#define CALVERA_JSONFORM_TEST_ROUTED(X) \
    /* routes_char_props.cpp */         \
    X(doc::CharProps)                   \
    X(doc::Borders)                     \
    X(doc::TextFrame)                   \
    /* routes_text_effects.cpp */       \
    X(doc::TextEffects)                 \
    X(doc::Shadow)                      \
    X(doc::Glow)                        \
    X(doc::Reflection)                  \
    X(doc::TextOutline)                 \
    /* routes_para_props.cpp */         \
    X(doc::ParaProps)                   \
    /* routes_table_props.cpp */        \
    X(doc::TableProps)                  \
    X(doc::RowProps)                    \
    X(doc::CellProps)                   \
    /* routes_sections.cpp */           \
    X(doc::SectionProps)                \
    X(doc::NoteProps)                   \
    /* routes_section_parts.cpp */      \
    X(doc::Columns)                     \
    X(doc::HeaderSet)                   \
    X(doc::LineNumbers)                 \
    X(doc::DocGrid)                     \
    /* routes_styles.cpp */             \
    X(doc::Style)                       \
    X(doc::StyleSheet)                  \
    /* routes_table_styles.cpp */       \
    X(doc::TableStyleParts)             \
    X(doc::PartFormat)                  \
    /* routes_numbering.cpp */          \
    X(doc::Numbering)                   \
    X(doc::AbstractNum)                 \
    X(doc::Num)                         \
    X(doc::Level)                       \
    /* routes_members.cpp */            \
    X(doc::Settings)                    \
    /* routes_review.cpp */             \
    X(doc::Comment)                     \
    X(doc::Revision)                    \
    /* routes_properties.cpp */         \
    X(doc::Source)                      \
    X(doc::CustomProp)                  \
    X(doc::CoreProps)

#define CALVERA_JSONFORM_TEST_ROUTES(prefix, T)                                                     \
    namespace calvera::jsonform::test {                                                             \
    prefix template json::Result<T> read_on<T>(Route, std::string_view);                            \
    prefix template std::string error_on<T>(Route, std::string_view);                               \
    prefix template std::string error_of<T>(std::string_view);                                      \
    prefix template bool reads_as<T>(std::string_view, const T&);                                   \
    }                                                                                               \
    namespace calvera::json {                                                                       \
    prefix template bool equal<T>(const T&, const T&);                                              \
    }

#define CALVERA_JSONFORM_TEST_EXTERN(T) CALVERA_JSONFORM_TEST_ROUTES(extern, T)
CALVERA_JSONFORM_TEST_ROUTED(CALVERA_JSONFORM_TEST_EXTERN)
#undef CALVERA_JSONFORM_TEST_EXTERN

// In the one file that compiles them.
#define CALVERA_JSONFORM_TEST_INSTANTIATE(T) CALVERA_JSONFORM_TEST_ROUTES(, T)
