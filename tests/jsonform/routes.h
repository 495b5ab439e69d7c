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
