/*
 * Checks that an enumeration and its JSON names agree in both directions: names are read to
 * members by three routes, members are written back as names, and an unknown name must give an
 * error that lists the valid ones. The template is defined here, but the extern declarations at
 * the end keep files that include this header from instantiating it for the listed types. Each of
 * those types needs exactly one explicit instantiation, in the source file named above its group.
 * A new enumeration therefore needs its declaration, its extern line and its instantiation
 * together.
 */
#pragma once

// The check of an enumeration's names. Each enumeration's check is compiled once, in the file of
// its group (listed below): all of them in one file made it the slowest of the tests to build.

#include "error_cases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <initializer_list>
#include <string_view>

// The enumerations are only declared here: each file of checks includes the model's headers of its
// own group.
namespace calvera::doc {
// With the underlying type given, these declarations are complete enough for the casts in the
// check. The type must match the one in the model's own definition, or a file that sees both will
// not compile.
enum class UnderlineKind : std::uint8_t;
enum class VertAlign : std::uint8_t;
enum class HighlightColor : std::uint8_t;
enum class BorderStyle : std::uint8_t;
enum class ContentVAlign : std::uint8_t;
enum class TextDirection : std::uint8_t;
enum class TextBodyVert : std::uint8_t;
enum class TextBodyAnchor : std::uint8_t;
enum class ParaAlign : std::uint8_t;
enum class LineRule : std::uint8_t;
enum class TabAlign : std::uint8_t;
enum class TabLeader : std::uint8_t;
enum class SectionStart : std::uint8_t;
enum class NotePos : std::uint8_t;
enum class NoteRestart : std::uint8_t;
enum class LineNumberRestart : std::uint8_t;
enum class DocGridType : std::uint8_t;
enum class PageBorderOffset : std::uint8_t;
enum class PageBorderDisplay : std::uint8_t;
enum class PageBorderZOrder : std::uint8_t;
enum class PartKind : std::uint8_t;
enum class RevisionKind : std::uint8_t;
enum class ZoomFit : std::uint8_t;
enum class MathBreakBin : std::uint8_t;
enum class MathBreakBinSub : std::uint8_t;
enum class TableRegion : std::uint8_t;
enum class StyleKind : std::uint8_t;
enum class LevelSuffix : std::uint8_t;
enum class HeightRule : std::uint8_t;
enum class VMerge : std::uint8_t;
}

namespace calvera::jsonform::test {

using namespace doc;

// Each enumeration reads every one of its names (both forms, every route) to its member, writes
// the member as that name, and lists all its names for one it does not hold.
template <typename E>
void check_enumeration(std::initializer_list<std::string_view> expected)
{
    // This is looked up when the template is instantiated, so the instantiating file must have
    // json::Enum for the type in view by then.
    constexpr auto& names = json::Enum<E>::names;
    // Stops the test on a difference in count, since the loop below indexes names by the position
    // in expected.
    ASSERT_EQ(names.size(), expected.size());
    std::size_t i = 0;
    // The error text has two shapes: two names give `a` or `b`, while three give one of `a`, `b`,
    // `c`. The list is built up in the loop and used only after it.
    std::string listed = expected.size() == 2 ? "" : "one of ";
    for (const std::string_view name : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(names[i], name);
        const std::string plain = "\"" + std::string(name) + "\"";
        for (const Route route : {Route::Text, Route::Tree, Route::Buffered}) {
            auto read = read_on<E>(route, plain);
            ASSERT_TRUE(read) << read.error().message();
            // The member's number must equal the position of its name, so enumerators have to
            // count up from 0 without gaps, in the same order as the names. Inserting a member in
            // the middle means inserting its name at the same place.
            EXPECT_EQ(static_cast<std::size_t>(*read), i);
            // The second form is a map with the name as its only key and null as its value, for
            // example {"single" : null}; the blanks around the colon are there to be skipped.
            auto mapped = read_on<E>(route, "{" + plain + " : null}");
            ASSERT_TRUE(mapped) << mapped.error().message();
            EXPECT_EQ(static_cast<std::size_t>(*mapped), i);
        }
        // The opposite direction: the number is turned back into a member and must be written as
        // the quoted name, not as the map form.
        EXPECT_EQ(json::to_compact_string(static_cast<E>(i)), plain);
        if (i)
            listed += expected.size() == 2 ? " or " : ", ";
        listed += "`" + std::string(name) + "`";
        ++i;
    }
    // The question mark is a name that no enumeration is expected to hold, so the read must fail,
    // and the message must give the full list in order.
    EXPECT_EQ(error_of<E>("\"?\""), "unknown variant `?`, expected " + listed);
}

// enumerations_props.cpp
extern template void check_enumeration<UnderlineKind>(std::initializer_list<std::string_view> expected);
// An extern line without its matching instantiation compiles, but a test that calls the check then
// fails to link.
extern template void check_enumeration<VertAlign>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<HighlightColor>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<BorderStyle>(std::initializer_list<std::string_view> expected);
// enumerations_text_body.cpp
extern template void check_enumeration<ContentVAlign>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<TextDirection>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<TextBodyVert>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<TextBodyAnchor>(std::initializer_list<std::string_view> expected);
// enumerations_paragraphs.cpp
extern template void check_enumeration<ParaAlign>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<LineRule>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<TabAlign>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<TabLeader>(std::initializer_list<std::string_view> expected);
// enumerations_sections.cpp
extern template void check_enumeration<SectionStart>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<NotePos>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<NoteRestart>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<LineNumberRestart>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<DocGridType>(std::initializer_list<std::string_view> expected);
// enumerations_page_borders.cpp
extern template void check_enumeration<PageBorderOffset>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<PageBorderDisplay>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<PageBorderZOrder>(std::initializer_list<std::string_view> expected);
// enumerations_members.cpp
extern template void check_enumeration<RevisionKind>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<MathBreakBin>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<MathBreakBinSub>(std::initializer_list<std::string_view> expected);
// enumerations_settings.cpp
extern template void check_enumeration<ZoomFit>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<PartKind>(std::initializer_list<std::string_view> expected);
// enumerations_tables.cpp
extern template void check_enumeration<TableRegion>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<StyleKind>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<LevelSuffix>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<HeightRule>(std::initializer_list<std::string_view> expected);
extern template void check_enumeration<VMerge>(std::initializer_list<std::string_view> expected);

}
