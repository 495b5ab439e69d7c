// The placement of a floating object: the flags that are on unless a document turns them off.

#include "routes.h"

#include "doc/inline_object_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform::test {
namespace {

using doc::Float;

// Checks which members of a Float reach the text and that what is written reads back to an equal
// value. The two flags are true by default and written only when false, so a missing key has to
// read as true. The name is written whenever it is set, even when it is empty.
TEST(FloatJson, CellAndOverlapFlagsAreWrittenOnlyWhenOff)
{
    const std::string plain = json::to_compact_string(Float{});
    EXPECT_EQ(plain.find("layoutInCell"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("allowOverlap"), std::string::npos) << plain;
    EXPECT_TRUE(reads_as("{}", Float{}));

    struct Case {
        bool layoutInCell;
        bool allowOverlap;
        const char* written;  // the part of the record the two flags add
    };
    const Case cases[] = {
        {false, true, R"(,"layoutInCell":false})"},
        {true, false, R"(,"allowOverlap":false})"},
        {false, false, R"(,"layoutInCell":false,"allowOverlap":false})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Float f;
        f.layoutInCell = c.layoutInCell;
        f.allowOverlap = c.allowOverlap;
        const std::string text = json::to_compact_string(f);
        // The closing brace of the default text is cut off and the flags are appended, which works
        // only while they are the last keys, layoutInCell before allowOverlap.
        EXPECT_EQ(text, plain.substr(0, plain.size() - 1) + c.written);
        EXPECT_TRUE(reads_as(text, f));
    }
    Float on;
    EXPECT_TRUE(reads_as(R"({"layoutInCell":true,"allowOverlap":true})", on));
}

TEST(FloatJson, AGivenNameIsWrittenAndAnUnsetOneIsNot)
{
    EXPECT_EQ(json::to_compact_string(Float{}).find("\"name\""), std::string::npos);
    Float named;
    named.name = "\u0634\u0639\u0627\u0631 \"1\"";
    const std::string text = json::to_compact_string(named);
    // Arabic letters are written as they are; only the quotes inside the name gain a backslash.
    EXPECT_NE(text.find("\"name\":\"\u0634\u0639\u0627\u0631 \\\"1\\\"\""), std::string::npos) << text;
    EXPECT_TRUE(reads_as(text, named));
    Float empty;
    empty.name = "";
    EXPECT_TRUE(reads_as(json::to_compact_string(empty), empty)) << "an empty name is still a name";
}

}
}
