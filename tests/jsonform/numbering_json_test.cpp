// Numbering on the three reading routes.

#include "members_support.h"

#include "doc/lists/numbering.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Goes from a single Level up through AbstractNum and Num to the whole Numbering. For each it
// checks what may be left out, which wrong values are refused and with what message. The closing
// part covers writing, where each member has its own rule for being left out.
TEST(NumberingJson, EdgeCases)
{
    const Level level;
    EXPECT_TRUE(reads_as("{}", level));
    EXPECT_TRUE(reads_as("[]", level));
    EXPECT_TRUE(reads_as(R"({"tab":null,"restartAfter":null,"lvlJc":{"x":1}})", level));
    // reads_as compares with a default Level, so a changed default would pass unnoticed above;
    // these lines fix the values themselves.
    EXPECT_EQ(level.text, "%1.");
    EXPECT_EQ(level.indent, 36);
    EXPECT_EQ(level.hanging, 18);
    EXPECT_TRUE(level.restart);
    Level five;
    five.start = 5;
    EXPECT_TRUE(reads_as("[5]", five));
    five.format = NumFormat::LowerRoman;
    five.text = "%1)";
    // The `x` in the raw string delimiter is needed because the text `%1)` followed by a quote
    // would end a plain raw string.
    EXPECT_TRUE(reads_as(R"x([5,"lowerRoman","%1)"])x", five));
    Level spaced;
    spaced.suffix = LevelSuffix::Space;
    EXPECT_TRUE(reads_as(R"({"suffix":"space"})", spaced));
    EXPECT_TRUE(reads_as(R"({"suffix":{"space":null}})", spaced));
    Level tab;
    tab.tab = 12;
    EXPECT_TRUE(reads_as(R"({"tab":12})", tab));

    // Null is refused for `start` and `restart`, though `tab` and `restartAfter` took it above,
    // because only those two may be unset. 256 is one above the largest u8.
    expect_errors<Level>({
        {R"("x")", "invalid type: string \"x\", expected struct Level"},
        {R"({"start":true})", "invalid type: boolean `true`, expected u32"},
        {R"({"start":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"start":null})", "invalid type: null, expected u32"},
        {R"({"restart":null})", "invalid type: null, expected a boolean"},
        {R"({"restartAfter":256})", "invalid value: integer `256`, expected u8"},
        {R"({"suffix":"Space"})", "unknown variant `Space`, expected one of `tab`, `space`, `nothing`"},
        {R"({"suffix":{"tab":0}})", "invalid type: integer `0`, expected unit"},
        {R"({"chr":null})", "invalid type: null, expected struct CharProps"},
        {R"({"format":"UpperRoman"})", error_of<Level>(R"({"format":"UpperRoman"})")},
        {R"({"text":"a","text":"b"})", duplicate("text")},
        {R"({"start":1,"start":2})", duplicate("start")},
    });
    // The list of formats is long, so only the start of the message is compared; the trace of
    // differing routes, `text: `, would fail here too.
    EXPECT_EQ(error_of<Level>(R"({"format":"UpperRoman"})").rfind("unknown variant `UpperRoman`", 0), 0u);
    // Thirteen values fill a Level; the fourteenth is left over.
    EXPECT_EQ(error_on<Level>(Route::Text, "[1,\"decimal\",\"\",\"left\",1,1,\"tab\",{},true,null,null,false,null,1]"),
              "trailing characters");

    AbstractNum named;
    named.name = std::nullopt;
    EXPECT_TRUE(reads_as(R"({"name":null,"multiLevelType":"x"})", named));
    // An absent list keeps its default, but null does not count as an empty list.
    expect_errors<AbstractNum>({
        {R"({"levels":null})", "invalid type: null, expected a sequence"},
        {R"({"levels":{}})", "invalid type: map, expected a sequence"},
    });

    Num num;
    num.id = 2;
    num.abstractId = 1;
    // An override is a pair, written as the array [0,5]: the first number must fit a u8, as the
    // row with 300 shows.
    num.startOverrides = {{0, 5}};
    EXPECT_TRUE(reads_as(R"({"id":2,"abstractId":1,"startOverrides":[[0,5]]})", num));
    Num replaced;
    replaced.levelOverrides = {{2, Level{}}};
    // The second half of the pair is a complete Level record, and {} gives one with all defaults.
    EXPECT_TRUE(reads_as(R"({"levelOverrides":[[2,{}]]})", replaced));
    expect_errors<Num>({
        {R"({"startOverrides":[[0]]})", "invalid length 1, expected a tuple of size 2"},
        {R"({"startOverrides":[[300,1]]})", "invalid value: integer `300`, expected u8"},
        {R"({"startOverrides":[{}]})", "invalid type: map, expected a tuple of size 2"},
        {R"({"levelOverrides":[[256,{}]]})", "invalid value: integer `256`, expected u8"},
    });
    // Checked on the text route alone, where a third element shows up as leftover input.
    EXPECT_EQ(error_on<Num>(Route::Text, R"({"startOverrides":[[0,5,1]]})"), "trailing characters");

    for (const auto* text : {"{}", "[]", "[[],[]]", R"({"nums":[]})"})
        EXPECT_TRUE(reads_as(text, Numbering{})) << text;

    // Written: `restart` always, `tab` and `restartAfter` only when set, start overrides even when
    // empty and level overrides only when there are some.
    Level plain;
    plain.restart = false;
    const std::string written = json::to_compact_string(plain);
    EXPECT_NE(written.find(R"("restart":false)"), std::string::npos) << written;
    // The colon limits the search to the key, since `tab` is also a name of LevelSuffix and may
    // appear as a value.
    EXPECT_EQ(written.find("\"tab\":"), std::string::npos) << written;
    EXPECT_EQ(written.find("restartAfter"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("style":null)"), std::string::npos) << written;
    // Level overrides are empty here and have no key, while the empty start overrides are written.
    EXPECT_EQ(json::to_compact_string(Num{}), R"({"id":0,"abstractId":0,"startOverrides":[]})");
    EXPECT_EQ(json::to_compact_string(Numbering{}), R"({"abstracts":[],"nums":[]})");
    // The first half is a byte-sized integer and must come out as the number 2, not as a
    // character.
    EXPECT_EQ(json::to_compact_string(std::pair<std::uint8_t, std::uint32_t>{2, 5}), "[2,5]");
}

}
}
