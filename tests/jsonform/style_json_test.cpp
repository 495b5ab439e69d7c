// The styles of a style sheet on the three reading routes.

#include "members_support.h"

#include "doc/styles/builtin_styles.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Pins how JSON text becomes a Style, and what a default Style looks like when written. Accepted
// texts are compared with a Style built in code, so a member the text leaves out must equal its
// default. Refused texts are compared by their exact message, which makes the wording part of the
// contract. Objects are matched by key and arrays by position.
TEST(StyleSheetJson, StyleEdgeCases)
{
    EXPECT_TRUE(reads_as("{}", Style{}));
    EXPECT_TRUE(reads_as("[]", Style{}));
    // Null leaves these members unset, while `Id` differs from `id` in case and is skipped as an
    // unknown key, so its "x" must not arrive in the id.
    EXPECT_TRUE(reads_as(R"({"basedOn":null,"next":null,"linked":null,"priority":null,"table":null,"Id":"x"})",
                         Style{}));
    Style heading;
    heading.id = "Heading1";
    heading.name = "Heading 1";
    EXPECT_TRUE(reads_as(R"(["Heading1","Heading 1"])", heading));
    heading.basedOn = "Normal";
    heading.next = "Normal";
    heading.priority = 9;
    heading.quick = true;
    EXPECT_TRUE(reads_as(R"({"id":"Heading1","name":"Heading 1","basedOn":"Normal","next":"Normal","priority":9,"quick":true})",
                         heading));
    Style table;
    table.kind = StyleKind::Table;
    // A variant without content may be written as a map of its name to null or as the bare name.
    EXPECT_TRUE(reads_as(R"({"kind":{"table":null}})", table));
    EXPECT_TRUE(reads_as(R"({"kind":"table"})", table));
    // Zero counts as a given priority; only null or an absent key leaves it unset.
    Style zero;
    zero.priority = 0;
    EXPECT_TRUE(reads_as(R"({"priority":0})", zero));
    Style centred;
    centred.id = "Normal";
    centred.para.align = ParaAlign::Center;
    EXPECT_TRUE(reads_as(R"({"id":"Normal","para":{"align":"center"},"chr":{}})", centred));

    const std::string kinds = "one of `paragraph`, `character`, `table`, `numbering`";
    // Names of kinds are matched with their case. The last priority is 2^32, one above the largest
    // u32.
    expect_errors<Style>({
        {R"({"kind":"list"})", "unknown variant `list`, expected " + kinds},
        {R"({"kind":"linked"})", "unknown variant `linked`, expected " + kinds},
        {R"({"kind":"Table"})", "unknown variant `Table`, expected " + kinds},
        {R"({"id":null})", "invalid type: null, expected a string"},
        {R"({"hidden":null})", "invalid type: null, expected a boolean"},
        {R"({"para":null})", "invalid type: null, expected struct ParaProps"},
        {R"({"priority":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"priority":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"id":"x","id":"y"})", duplicate("id")},
    });
    EXPECT_EQ(error_on<Style>(Route::Text, R"({"kind":null})"), "expected value");
    std::string sixteen = "[";
    for (int i = 0; i < 16; ++i)
        sixteen += i ? ",null" : "\"\"";
    sixteen += "]";
    // The text route reads members until it has them all and then wants the closing bracket, so a
    // surplus element is reported as trailing characters.
    EXPECT_EQ(error_on<Style>(Route::Text, "[\"\",\"\",\"paragraph\",null,null,null,{},{},null,false,false,false,false,"
                                           "false,null,null]"),
              "trailing characters");

    // `locked` and `default` only when true; `table` null when unset.
    const std::string written = json::to_compact_string(Style{});
    // The bare words are searched for, so a new key containing either one would fail here too.
    EXPECT_EQ(written.find("locked"), std::string::npos);
    EXPECT_EQ(written.find("default"), std::string::npos);
    EXPECT_NE(written.find(R"("table":null)"), std::string::npos) << written;
}

}
}
