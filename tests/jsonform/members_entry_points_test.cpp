// The entry points of every record around the text.

#include "members_support.h"

#include "doc/styles/builtin_styles.h"
#include "doc/model_fields.h"
#include "jsonform/members_json.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Takes a style sheet and the settings through the module's own functions instead of the test
// helpers. Each writer's output goes back through the matching reader and must equal the record it
// came from. The last part checks an error, which here carries a position.
TEST(MembersJson, EntryPointsOnEveryRoute)
{
    // The module's own functions: text, tree, and the three writers read back.
    StyleSheet sheet = builtin_style_sheet();
    // Keeps the sheet at three styles, so a failed comparison stays small.
    sheet.styles.resize(3);
    sheet.latentStyles = "<w:latentStyles/>";
    const std::string pretty = write_style_sheet_pretty(sheet);
    auto from_text = read_style_sheet_json(pretty);
    ASSERT_TRUE(from_text) << from_text.error().message();
    EXPECT_EQ(*from_text, sheet);
    json::StringSink sink;
    ASSERT_TRUE(write_style_sheet_compact(sheet, sink));
    EXPECT_EQ(*read_style_sheet_json(sink.take()), sheet);
    EXPECT_EQ(*read_style_sheet_value(style_sheet_to_json(sheet)), sheet);

    Settings settings;
    settings.zoom = Zoom{150, ZoomFit::TextWidth};
    EXPECT_EQ(*read_settings_value(settings_to_json(settings)), settings);
    EXPECT_EQ(*read_settings_json(write_settings_pretty(settings)), settings);
    auto bad = read_settings_json("{\n\"zoom\": {\"fit\": \"onePage\"}}");
    ASSERT_FALSE(bad);
    // Columns count from 1: column 26 of the second line is the brace that closes the zoom record,
    // the first point at which `percent` is known to be missing.
    EXPECT_EQ(bad.error().message(), "missing field `percent` at line 2 column 26");
}

}
}
