#pragma once

// What the record tests share: a tagged wrapper around whole records, the error texts of a read on
// either route, and the readers and writers of the test records. Those are compiled once, in the
// two fixture files named below: each test file compiling them again made the record tests the
// slowest of the tests to build.

#include "json/record_io.h"
#include "test_records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::json::test {

// A tagged wrapper whose one alternative is a whole record, so that the record is read from
// buffered content.
struct Wrap {
    std::variant<Shape, NumRef, Zoom> value;
    friend bool operator==(const Wrap&, const Wrap&) = default;
};

// "(read)" for a read that succeeds, else the message of its error.
template <typename T>
std::string text_error(std::string_view text)
{
    auto r = read_json<T>(text);
    return r ? std::string("(read)") : r.error().message();
}

template <typename T>
std::string tree_error(std::string_view text)
{
    auto v = parse(text);
    if (!v)
        return "(bad test input) " + v.error().message();
    auto r = read_tree<T>(*v);
    return r ? std::string("(read)") : r.error().message();
}

}

namespace calvera::json {
template <>
struct Variant<test::Wrap> {
    static constexpr std::string_view name = "Wrap";
    static constexpr auto member = &test::Wrap::value;
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "kind";
    static constexpr std::array<std::string_view, 3> names = {"shape", "num", "zoom"};
};
}

// X(type) for each type the tests read or write, a group to a file: record_fixtures.cpp compiles
// the plain records and the containers, record_fixtures_choices.cpp the tagged choices and the
// records that hold them.
#define CALVERA_JSON_TEST_PLAIN_TYPES(X) \
    X(test::NumRef)                      \
    X(test::Zoom)                        \
    X(test::Frame)                       \
    X(test::Props)                       \
    X(std::vector<test::Align>)          \
    X(base::Bytes)                       \
    X(std::vector<std::uint8_t>)

#define CALVERA_JSON_TEST_CHOICE_TYPES(X) \
    X(test::Fill)                         \
    X(test::Seg)                          \
    X(test::Shape)                        \
    X(test::Change)                       \
    X(test::Wrap)

#define CALVERA_JSON_TEST_EXTERN(...)                                                    \
    extern template Result<void> read_into<__VA_ARGS__>(Reader&, __VA_ARGS__&);          \
    extern template Result<void> write_any<__VA_ARGS__>(Writer&, const __VA_ARGS__&);    \
    extern template Result<__VA_ARGS__> read_json<__VA_ARGS__>(std::string_view);        \
    extern template Result<__VA_ARGS__> read_tree<__VA_ARGS__>(const Value&);            \
    extern template std::string to_pretty<__VA_ARGS__>(const __VA_ARGS__&);              \
    extern template std::string to_compact_string<__VA_ARGS__>(const __VA_ARGS__&);      \
    extern template Value to_tree<__VA_ARGS__>(const __VA_ARGS__&);                      \
    extern template bool equal<__VA_ARGS__>(const __VA_ARGS__&, const __VA_ARGS__&);     \
    extern template std::string test::text_error<__VA_ARGS__>(std::string_view);         \
    extern template std::string test::tree_error<__VA_ARGS__>(std::string_view);

namespace calvera::json {
CALVERA_JSON_TEST_PLAIN_TYPES(CALVERA_JSON_TEST_EXTERN)
CALVERA_JSON_TEST_CHOICE_TYPES(CALVERA_JSON_TEST_EXTERN)
}

#undef CALVERA_JSON_TEST_EXTERN

// In the file that compiles them.
#define CALVERA_JSON_TEST_INSTANTIATE(...)                                        \
    template Result<void> read_into<__VA_ARGS__>(Reader&, __VA_ARGS__&);          \
    template Result<void> write_any<__VA_ARGS__>(Writer&, const __VA_ARGS__&);    \
    template Result<__VA_ARGS__> read_json<__VA_ARGS__>(std::string_view);        \
    template Result<__VA_ARGS__> read_tree<__VA_ARGS__>(const Value&);            \
    template std::string to_pretty<__VA_ARGS__>(const __VA_ARGS__&);              \
    template std::string to_compact_string<__VA_ARGS__>(const __VA_ARGS__&);      \
    template Value to_tree<__VA_ARGS__>(const __VA_ARGS__&);                      \
    template bool equal<__VA_ARGS__>(const __VA_ARGS__&, const __VA_ARGS__&);     \
    template std::string test::text_error<__VA_ARGS__>(std::string_view);         \
    template std::string test::tree_error<__VA_ARGS__>(std::string_view);
