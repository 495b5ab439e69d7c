// Every enumeration's names on the three reading routes.

#include "enumerations.h"

#include "doc/lists/numbering.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace calvera::jsonform::test {
namespace {

// Pins the JSON names of the model's enumerations: each call hands check_enumeration a type and
// its names in order. The check is a template, and sibling files instantiate it explicitly for
// groups of these types. NumFormat has too many names to spell out, so it is read directly
// instead: its size, its first two names, its last name and the shape of its error message stand
// for the whole list.
TEST(EnumerationsJson, NamesInMemberOrder)
{
    check_enumeration<RevisionKind>({"insert", "delete", "format"});
    check_enumeration<ZoomFit>({"onePage", "pageWidth", "textWidth"});
    check_enumeration<MathBreakBin>({"before", "after", "repeat"});
    check_enumeration<MathBreakBinSub>({"minusMinus", "minusPlus", "plusMinus"});
    check_enumeration<UnderlineKind>({"none", "single", "words", "double", "thick", "dotted", "dash", "dotDash",
                                      "dotDotDash", "wave", "doubleWave"});
    check_enumeration<VertAlign>({"baseline", "superscript", "subscript"});
    check_enumeration<HighlightColor>({"none", "yellow", "brightGreen", "turquoise", "pink", "blue", "red",
                                       "darkBlue", "teal", "green", "violet", "darkRed", "darkYellow", "gray50",
                                       "gray25", "black", "white"});
    check_enumeration<ContentVAlign>({"top", "center", "bottom"});
    check_enumeration<TextDirection>({"horizontal", "down", "up"});
    check_enumeration<TextBodyVert>({"horz", "vert", "vert270", "stacked"});
    check_enumeration<TextBodyAnchor>({"top", "center", "bottom"});
    check_enumeration<ParaAlign>({"left", "center", "right", "justify", "distribute"});
    check_enumeration<LineRule>({"multiple", "atLeast", "exactly"});
    check_enumeration<TabAlign>({"left", "center", "right", "decimal", "bar", "clear"});
    check_enumeration<TabLeader>({"none", "dot", "hyphen", "underscore", "middleDot"});
    check_enumeration<BorderStyle>({"none", "single", "double", "dotted", "dashed", "thick", "triple", "dotDash",
                                    "wave"});
    check_enumeration<TableRegion>({"wholeTable", "firstRow", "lastRow", "firstCol", "lastCol", "band1Vert",
                                    "band2Vert", "band1Horz", "band2Horz", "neCell", "nwCell", "seCell", "swCell"});
    check_enumeration<StyleKind>({"paragraph", "character", "table", "numbering"});
    check_enumeration<SectionStart>({"nextPage", "continuous", "evenPage", "oddPage", "nextColumn"});
    check_enumeration<NotePos>({"pageBottom", "beneathText", "sectEnd", "docEnd"});
    check_enumeration<NoteRestart>({"continuous", "eachSect", "eachPage"});
    check_enumeration<LineNumberRestart>({"page", "section", "continuous"});
    check_enumeration<DocGridType>({"default", "lines", "linesAndChars", "snapToChars"});
    check_enumeration<PageBorderOffset>({"text", "page"});
    check_enumeration<PageBorderDisplay>({"allPages", "firstPage", "notFirstPage"});
    check_enumeration<PageBorderZOrder>({"front", "back"});
    check_enumeration<LevelSuffix>({"tab", "space", "nothing"});
    check_enumeration<PartKind>({"header", "footer", "footnote", "endnote", "comment", "textBox"});
    // Close names are not shared between types: a fixed height is `exact` here, while LineRule
    // spells it `exactly`, so one list cannot be copied for the other.
    check_enumeration<HeightRule>({"auto", "atLeast", "exact"});
    check_enumeration<VMerge>({"none", "restart", "continue"});

    // The long list of number formats, by its ends.
    constexpr auto& formats = json::Enum<NumFormat>::names;
    // An ASSERT, so that front() and formats[1] are not reached when the list has the wrong
    // length.
    ASSERT_EQ(formats.size(), 62u);
    EXPECT_EQ(formats.front(), "decimal");
    EXPECT_EQ(formats[1], "upperRoman");
    // Values count from 0, so the last of 62 names must read as 61.
    EXPECT_EQ(*read_on<NumFormat>(Route::Text, "\"dollarText\""), static_cast<NumFormat>(61));
    const std::string error = error_of<NumFormat>("\"roman\"");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It also shows that the routes agree, since differing routes would put `text: ` in front.
    EXPECT_EQ(error.rfind("unknown variant `roman`, expected one of `decimal`, `upperRoman`, ", 0), 0u) << error;
    // The ten letters of dollarText and its two backticks make 12 characters, so nothing follows
    // the last name.
    EXPECT_EQ(error.substr(error.size() - 12), "`dollarText`");
    // Each name stands between two backticks: the 62 expected ones and the unknown `roman` make 63
    // pairs, 126 marks.
    EXPECT_EQ(std::count(error.begin(), error.end(), '`'), 2 * 63);
}

}
}
