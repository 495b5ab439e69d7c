/*
 * Checks how save settings are read from JSON, written back and taken over by the program. Reading
 * through save_settings_from_json is strict: one wrong member refuses the whole value.
 * effective_save_settings is lenient, replacing a bad member with its default and pulling numbers
 * into their ranges.
 */
#include "ui/state/save_settings.h"

#include "json/value.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

TEST(SaveSettings, ReadsDefaultsUnknownKeysAndTheArrayForm)
{
    auto empty = save_settings_from_json(*json::parse("{}"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, SaveSettings{});
    // A key the settings do not know is ignored, and one in the wrong case counts as unknown, so
    // its member keeps the default.
    auto extra = save_settings_from_json(*json::parse(R"({"autosaveenabled": false, "later": [1], "quotaMb": 7})"));
    ASSERT_TRUE(extra.has_value());
    EXPECT_TRUE(extra->autoSaveEnabled) << "keys are compared with their case";
    EXPECT_EQ(extra->quotaMb, 7u);
    // The array form goes by position, so the order of its 13 values is part of the format: the
    // third is recoverySeconds, the fifth location, the last knownRoots.
    auto array = save_settings_from_json(
        *json::parse(R"([false, 5, 6, false, "/r", true, 7, 8, 9, true, "~", null, ["/a"]])"));
    ASSERT_TRUE(array.has_value()) << array.error().message();
    EXPECT_FALSE(array->autoSaveEnabled);
    EXPECT_EQ(array->recoverySeconds, 6u);
    EXPECT_EQ(*array->location, "/r");
    EXPECT_EQ(array->knownRoots, std::vector<std::string>{"/a"});
    EXPECT_FALSE(save_settings_from_json(*json::parse(R"({"knownRoots": ["/a", 3]})")).has_value());
    EXPECT_FALSE(save_settings_from_json(*json::parse("3")).has_value());
}

TEST(SaveSettings, WritesEveryKeyAndRefusesPathsJsonCannotCarry)
{
    auto written = save_settings_to_json(SaveSettings{});
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->to_compact(),
              R"({"autoSaveEnabled":true,"autoSaveSeconds":3,"backupEnabled":false,"backupFolder":null,)"
              R"("backupSuffix":".bak","besideFile":false,"knownRoots":[],"location":null,"quotaMb":2048,)"
              R"("recoverySeconds":10,"retainCount":50,"retainDays":30,"revisionsEnabled":true})");
    SaveSettings bad;
    // The byte 0xff cannot occur in UTF-8. One such root refuses the whole write, even though the
    // other is fine.
    bad.knownRoots = {"/ok", std::string("/\xff")};
    EXPECT_EQ(save_settings_to_json(bad).error(), "path contains invalid UTF-8 characters");
}

TEST(SaveSettings, TheProgramTakesThemOverInsideTheirRanges)
{
    struct Case {
        std::string_view saved;
        std::uint64_t autosave, recovery, count, days, quota;
    };
    // Numbers outside their range move to its nearest end: 0 seconds becomes 1 and 100000 becomes
    // 86400. A negative count is no valid number for its key, so it falls back to the default 50,
    // not to the range's lower end.
    const Case cases[] = {
        {R"({"autoSaveSeconds": 0, "recoverySeconds": 0})", 1, 1, 50, 30, 2048},
        {R"({"autoSaveSeconds": 100000, "retainCount": 5000, "retainDays": 0, "quotaMb": 5000000})", 86400, 10,
         1000, 1, 1048576},
        // A member that is not what its key asks for goes alone; the others stay.
        {R"({"retainCount": -5, "recoverySeconds": 4})", 3, 4, 50, 30, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        json::Object kept;
        // The settings lie under their own key within a larger object, not at its top.
        kept.set(std::string(kSaveSettingsKey), *json::parse(c.saved));
        const SaveSettings got = effective_save_settings(kept);
        EXPECT_EQ(got.autoSaveSeconds, c.autosave);
        EXPECT_EQ(got.recoverySeconds, c.recovery);
        EXPECT_EQ(got.retainCount, c.count);
        EXPECT_EQ(got.retainDays, c.days);
        EXPECT_EQ(got.quotaMb, c.quota);
    }
}

}
}
