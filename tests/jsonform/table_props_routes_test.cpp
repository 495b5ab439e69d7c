// The edge cases of the table, row and cell properties on the three reading routes.

#include "error_cases.h"

#include "doc/props/props.h"
#include "doc/props/table_props.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Checks that empty JSON gives default table, row and cell properties, and which values are
// refused. The text "(read)" stands for a read that succeeded, so those cases assert acceptance
// and not the value.
TEST(TablePropsJson, EdgeCases)
{
    EXPECT_TRUE(reads_as("{}", TableProps{}));
    EXPECT_TRUE(reads_as("[]", TableProps{}));
    EXPECT_TRUE(reads_as("{}", RowProps{}));
    EXPECT_TRUE(reads_as("{}", CellProps{}));
    // An array of margins must have all four sides, but null is accepted in its place.
    EXPECT_EQ(error_of<TableProps>(R"({"cellMargins":[1,2,3]})"), "invalid length 3, expected an array of length 4");
    EXPECT_EQ(error_of<TableProps>(R"({"cellMargins":null})"), "(read)");
    // The near miss `exactly` is refused, not taken for `exact`.
    EXPECT_EQ(error_of<RowProps>(R"({"heightRule":"exactly"})"),
              "unknown variant `exactly`, expected one of `auto`, `atLeast`, `exact`");
    EXPECT_EQ(error_of<CellProps>(R"({"textDirectionSet":true,"hideMark":true})"), "(read)");
    EXPECT_EQ(error_of<TableProps>(R"({"look":{}})"), "(read)");
}

}
}
